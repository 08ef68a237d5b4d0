#include "ShapeLayers.h"

#include "DataBinding/LayersDataSource/LayerListItem.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Shapes/ShapeOrientation.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/Shapes/ShapeCreation.h"
#include "Source/Undo/UndoOperations.h"

ShapeLayerHost shape_layer_host;

namespace
{
using namespace Halvane::Tavrin::DataBinding;

// type, top, left, bottom, right, flags.
struct MakeShapeFields
{
    int16_t values[6];
};
constexpr int32_t kMakeShapeBytes = 8 + 12;
constexpr short kLabelType = 351;
constexpr short kLabelTop = 82;
constexpr short kLabelLeft = 83;
constexpr short kLabelBottom = 84;
constexpr short kLabelRight = 85;
constexpr short kLabelFlags = 95;

void WriteMakeShape(session_channel* channel, const MakeShapeFields& f)
{
    token_header h{kMakeShapeToken, 0, kMakeShapeBytes};
    MakeShapeFields copy = f;
    if (channel)
    {
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        token_put_inner(channel, copy.values, sizeof copy.values, kField16);
    }
    else
    {
        token_put(&h, sizeof h, kFieldHeader);
        token_put(copy.values, sizeof copy.values, kField16);
    }
}

void MenuUpdate()
{
    if (layer_operations_host.menu_update)
        layer_operations_host.menu_update();
}
} // namespace

namespace LayerOperations
{
OperationChangeDescription CreateShape::operator()(LayersDataSource& source)
{
    canvas* document = Document();
    if (!document)
        return OperationChangeDescription();
    const bool outline = mType == kShapeRectangle || mType == kShapeOval;
    shape* made = make_shape(document, mRect, mType, outline ? 4 : 0, -1);
    if (!made)
    {
        MenuUpdate();
        stop_alert(kMakeShapeFailedAlert);
        return OperationChangeDescription();
    }
    if (shape_defaults && (shape_defaults->flags & kShapeFill) && shape_layer_host.default_fill_color)
        made->fill_color = shape_layer_host.default_fill_color();
    if (shape_defaults && (shape_defaults->flags & kShapeStroke) && shape_layer_host.default_stroke_color)
        made->stroke_color = shape_layer_host.default_stroke_color();
    if (::layer_list_host.shape_bounds)
        ::layer_list_host.shape_bounds(made);
    else if (mRect)
        made->bounds = *mRect;
    orient_shape(made, 1);

    const Rect r = mRect ? *mRect : Rect{0, 0, 0, 0};
    WriteMakeShape(nullptr, MakeShapeFields{{mType, r.top, r.left, r.bottom, r.right, mFlags}});

    init_operations_undo(kMakeShapeToken, document);
    insqueue(document->members.prev, static_cast<queue*>(made));
    made->level = 1;
    add_undo_insert(made, document, document);

    LayerListItem* item = Utility::WrapperForCruiser(made);
    item->SetDataSource(&source);
    Private::ShellOperation inserted(
        OperationChangeDescription(Layers::kSuccess, Layers::ItemInserted, item, 0ul));
    source.PerformOperation(inserted);

    made->selected = 1;
    set_floating_picture(document, made, true, true);
    document->changed = true;
    MenuUpdate();
    if (layer_operations_host.mask_list_reset)
        layer_operations_host.mask_list_reset();
    if (layer_operations_host.flo_reset)
        layer_operations_host.flo_reset(true);
    if (shape_layer_host.inval_floating_selection)
        shape_layer_host.inval_floating_selection(document, document->selected_cruiser);
    MenuUpdate();
    return OperationChangeDescription(Layers::kSuccess, Layers::ListRefreshed);
}
} // namespace LayerOperations

void create_shape(canvas* document, const Rect* rect, short type)
{
    LayerOperations::CreateShape operation(document, rect, type, 0);
    TavrinLayersDataSource().PerformOperation(operation);
}

bool proc_make_shape(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kMakeShapeToken, proc_make_shape);
    case 1:
    {
        MakeShapeFields f{};
        if (!text || !kw_short(text, "type", &f.values[0], kShapeRectangle, kShapeOval) ||
            !kw_short(text, "top", &f.values[1], -32768, 32767) ||
            !kw_short(text, "left", &f.values[2], -32768, 32767) ||
            !kw_short(text, "bottom", &f.values[3], -32768, 32767) ||
            !kw_short(text, "right", &f.values[4], -32768, 32767) ||
            !kw_short(text, "flags", &f.values[5], -32768, 32767) || !assure_eol(text))
            return false;
        WriteMakeShape(channel, f);
        return true;
    }
    case 2:
    case 3:
    {
        MakeShapeFields f{};
        if (!header || header->length != kMakeShapeBytes ||
            session_get_bytes(channel, f.values, sizeof f.values, kField16) != 0)
            return false;
        if (mode == 2)
        {
            script_printf("make_shape type %d top %d left %d bottom %d right %d flags %d\n", f.values[0],
                          f.values[1], f.values[2], f.values[3], f.values[4], f.values[5]);
            return true;
        }
        const Rect r{f.values[1], f.values[2], f.values[3], f.values[4]};
        LayerOperations::CreateShape operation(canvas_main_buffer, &r, f.values[0], f.values[5]);
        TavrinLayersDataSource().PerformOperation(operation);
        return true;
    }
    case 4:
    {
        const int32_t at = get_session_offset(channel);
        add_sl_short(kLabelType, at, kShapeRectangle, kShapeOval);
        const short labels[5] = {kLabelTop, kLabelLeft, kLabelBottom, kLabelRight, kLabelFlags};
        for (int i = 0; i < 5; ++i)
            add_sl_short(labels[i], at + 2 * (i + 1), -32768, 32767);
        MakeShapeFields f{};
        return session_get_bytes(channel, f.values, sizeof f.values, kField16) == 0;
    }
    default:
        return true;
    }
}

void bind_shape_layer_script_handlers()
{
    bind_script_handler("proc_make_shape", proc_make_shape);
}
