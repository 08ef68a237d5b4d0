#include "LayerCursor.h"

#include "LayerControls.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Shapes/ShapeCursor.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Tools/ToolSelector.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Text/CText.h"

namespace
{
bool cmd_key_was_down = false;

// Tools by id.
enum : int16_t
{
    kShapeSelectionTool = 11,
    kPenTool = 12,
    kTextTool = 15,
    kPointerTool = 18,
};

// The text cursor over the current text layer's box, else the arrow.
int16_t TextToolCursor(const ToolEvent& event)
{
    canvas* document = event.document;
    cruiser* current = document ? document->selected_cruiser : nullptr;
    if (!current || current->kind != kCruiserText)
        return 2;
    const CText* text = static_cast<text_cruiser*>(current)->text;
    const int32_t point[2] = {int32_t(event.where.h) * 65536, int32_t(event.where.v) * 65536};
    return text && text->PointInsideTextBox(point) ? 98 : 2;
}

int16_t ToolCursor(int16_t tool, bool command, const ToolEvent& event)
{
    switch (tool)
    {
    case 6:
        return 212;
    case kPenTool:
        return command ? 212 : set_shapes_cursor(event);
    case kShapeSelectionTool:
        return set_shapes_cursor(event);
    case 13:
    case 14:
    case kPointerTool:
        return 2;
    case kTextTool:
        return TextToolCursor(event);
    case 16:
        return 144;
    case 17:
        return 145;
    case 20:
        return 147;
    default:
        return -1;
    }
}
} // namespace

void set_floater_cursor_and_palettes(const ToolEvent& event)
{
    const bool command = (event.modifiers & kToolCommandKey) != 0;
    const int16_t tool = CToolSelector::CurrentToolId();
    // Once the command key's values are in the controls, nothing changes
    // while it stays down, except for the pointer.
    if (command && cmd_key_was_down && tool != kPointerTool)
        return;
    int16_t cursor = ToolCursor(tool, command, event);
    if (!command)
    {
        CCursor::set_cursor(cursor);
        return;
    }
    cursor = direct_selection_subtool_index == 0 ? 144 : -1;
    CCursor::set_cursor(cursor);
    cruiser* first = nullptr;
    if (floating_picture_selection(nullptr, nullptr, &first) && first->kind == kCruiserShape)
    {
        auto* s = static_cast<shape*>(first);
        set_shape_linewidth(s->stroke_width);
        if (layer_control_hooks::set_floater_opacity)
            layer_control_hooks::set_floater_opacity(s->fill_opacity);
        update_bool_dispatcher(kShapeFillUpdateId, (s->flags & kCruiserHasFill) != 0, false);
    }
    cmd_key_was_down = true;
    CCursor::set_cursor(cursor);
}

void reset_floater_cursor_state()
{
    cmd_key_was_down = false;
}
