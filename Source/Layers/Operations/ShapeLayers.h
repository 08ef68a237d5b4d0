// Making a rectangle or oval shape layer in the current document with undo,
// a Layers-panel row and script token 176 ("make_shape").
//
// Main thread only.
#pragma once

#include "LayerOperations.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class shape;
struct session_channel;
struct token_header;

constexpr short kMakeShapeToken = 176;
constexpr short kMakeShapeFailedAlert = 249;

// What making a shape layer asks of the shape code above; missing: none.
struct ShapeLayerHost
{
    uint32_t (*default_fill_color)() = nullptr;
    uint32_t (*default_stroke_color)() = nullptr;
    void (*inval_floating_selection)(canvas* document, cruiser* layer) = nullptr;
};
extern ShapeLayerHost shape_layer_host;

namespace LayerOperations
{
// Adds a new rectangle or oval over the rectangle (document pixels) as the
// top layer; flags is only carried into the token.
class CreateShape : public BaseLayerOperation
{
public:
    CreateShape(canvas* document, const Rect* rect, short type, short flags)
        : BaseLayerOperation(document), mRect(rect), mType(type), mFlags(flags)
    {
    }
    OperationChangeDescription operator()(LayersDataSource& source) override;

private:
    const Rect* mRect;
    short mType;
    short mFlags;
};
} // namespace LayerOperations

void create_shape(canvas* document, const Rect* rect, short type);

bool proc_make_shape(short mode, session_channel* channel, token_header* header, char** text, bool flag);
void bind_shape_layer_script_handlers();
