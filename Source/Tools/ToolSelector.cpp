#include "ToolSelector.h"

CToolSelector* CToolSelector::g_Tool = nullptr;
int16_t direct_selection_subtool_index = 0;
int CToolSelector::StateManager::sInstanceCount = 0;

bool CToolSelector::StateManager::AcceptStateChange(uint32_t change)
{
    if (sInstanceCount != 1)
        return true;
    CToolSelector* tool = g_Tool;
    if (!tool || !tool->RequiresReset(change))
        return true;
    return tool->QueryEndTool();
}
