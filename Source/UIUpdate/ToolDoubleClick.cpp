#include "ToolDoubleClick.h"

#include "ZkCore/TZkStringUTF8.h"

#include <map>

namespace
{
struct ToolActions
{
    std::map<short, ToolDoubleClickAction> byId;
    std::map<std::string, short> idByName;
};

ToolActions& Actions()
{
    static auto* actions = new ToolActions;
    return *actions;
}

void Run(short toolId)
{
    auto it = Actions().byId.find(toolId);
    if (it == Actions().byId.end())
        return;
    // A copy: the action may replace itself.
    ToolDoubleClickAction action = it->second;
    action();
}
} // namespace

void set_tool_double_click_action(short toolId, const std::string& toolName, ToolDoubleClickAction action)
{
    ToolActions& actions = Actions();
    if (!action)
    {
        actions.byId.erase(toolId);
        std::erase_if(actions.idByName, [&](const auto& entry) { return entry.second == toolId; });
        return;
    }
    actions.byId[toolId] = std::move(action);
    if (!toolName.empty())
        actions.idByName[toolName] = toolId;
}

void tool_double_click(short toolId)
{
    Run(toolId);
}

void tool_double_click(const TZkStringUTF8& toolName)
{
    auto it = Actions().idByName.find(std::string(toolName.GetUTF8()));
    if (it != Actions().idByName.end())
        Run(it->second);
}
