// The double-click actions of the toolbox tools, by tool id and by tool
// name. The tools register their actions when they are set up.
#pragma once

#include <functional>
#include <string>

class TZkStringUTF8;

using ToolDoubleClickAction = std::function<void()>;

// Sets (or, with an empty action, clears) the action of the tool with that
// id, which also answers to the name.
void set_tool_double_click_action(short toolId, const std::string& toolName, ToolDoubleClickAction action);
// Run the action of the tool with that id or name; nothing for a tool
// without one.
void tool_double_click(short toolId);
void tool_double_click(const TZkStringUTF8& toolName);
