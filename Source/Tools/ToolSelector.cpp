#include "ToolSelector.h"

CToolSelector* CToolSelector::g_Tool = nullptr;
int16_t direct_selection_subtool_index = 0;
