// The current tool, as much of it as the layer and shape code reads: its
// tool id and the direct-selection tool's sub-tool; and the plain record of
// a mouse event over a document that the tools' cursor tracking passes on.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class canvas;

class CToolSelector
{
public:
    explicit CToolSelector(int16_t id) : tool_id(id) {}
    virtual ~CToolSelector() = default;
    CToolSelector(const CToolSelector&) = default;
    CToolSelector& operator=(const CToolSelector&) = default;

    // The user cancelled the stroke this tool is drawing; a tool that
    // tracks strokes ends its own here. The base has none.
    virtual void AbortAction() {}

    int16_t tool_id;

    // Whether the tool must end what it is doing before the program's state
    // changes this way (a state-change code, such as 849 for undo and
    // redo); and whether it agrees to end it now.
    virtual bool RequiresReset(uint32_t /*change*/) const { return false; }
    virtual bool QueryEndTool() { return true; }

    // Asks the current tool before a change of state. Scoped: nested
    // managers let the outermost one ask, so a command run from inside
    // another asks the tool once.
    class StateManager
    {
    public:
        StateManager() { ++sInstanceCount; }
        ~StateManager() { --sInstanceCount; }
        StateManager(const StateManager&) = delete;
        StateManager& operator=(const StateManager&) = delete;

        // False when the current tool must end for the change and refuses.
        bool AcceptStateChange(uint32_t change);

        static int sInstanceCount;
    };

    // The current tool, or none.
    static CToolSelector* g_Tool;
    // The current tool's id, -1 without a tool.
    static int16_t CurrentToolId() { return g_Tool ? g_Tool->tool_id : -1; }
};

// The sub-tool index of the direct-selection tool.
extern int16_t direct_selection_subtool_index;

// Modifier bits of a tool event.
enum : uint16_t
{
    kToolCommandKey = 0x100,
    kToolOptionKey = 0x800,
};

// A mouse event over a document, as the tools read it.
struct ToolEvent
{
    canvas* document = nullptr;
    void* edit_area = nullptr;
    Point where = {0, 0};            // document pixels (v, h)
    int32_t where_fixed[2] = {0, 0}; // 16.16 document point (h, v)
    uint16_t modifiers = 0;
    // One screen pixel in document units (16.16) at the edit area's zoom.
    int32_t one_pixel = 0x10000;
};
