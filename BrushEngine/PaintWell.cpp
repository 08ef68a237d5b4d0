#include "PaintWell.h"

#include "BrushEngineHost.h"
#include "BrushExpressions.h"
#include "BrushState.h"
#include "CloneMapping.h"
#include "DigitalWet.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "Utility/ColorOps.h"

uint32_t pickup_color = 0;

namespace
{
constexpr int32_t kResaturationInvert = 1 << 12;
constexpr int32_t kBleedInvert = 1 << 13;
constexpr int16_t kLayerPixels = 0, kLayerWet = 1, kLayerDigitalWet = 3;

const BrushDefinition& Variant()
{
    return *glbTavrin.bdef;
}

picture* Layer()
{
    return glbTavrin.main_drawing_picture ? *glbTavrin.main_drawing_picture : nullptr;
}

canvas* Document()
{
    return glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
}

// The drawing picture as a layer of the document, or null on the canvas.
layer* DrawingLayer()
{
    picture* P = Layer();
    if (!P || static_cast<const void*>(P) == static_cast<const void*>(Document()))
        return nullptr;
    return dynamic_cast<layer*>(P);
}

bool DigitalWatercolourMethod()
{
    const BrushDefinition& v = Variant();
    return v.pen_type >= 41 && v.pen_type <= 45 && v.stroke_type != 3;
}

bool HasDigitalWetPaint(picture* P)
{
    IPictureDatabase* d = P ? P->fd.database() : nullptr;
    return d && d->valid;
}

// A layer pixel seen over white, the mask byte cleared:
// c -> 255 - (((255 - c) (255 - m) 257 + 32768) >> 16) when m is not 0.
uint32_t OverWhite(uint32_t p)
{
    const uint32_t m = p >> 24;
    if (!m)
        return p;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const uint32_t c = (p >> shift) & 0xFF;
        out |= (255 - (((255 - c) * (255 - m) * 257 + 32768) >> 16)) << shift;
    }
    return out;
}

uint32_t CanvasColour(int16_t h, int16_t v)
{
    picture* P = Layer();
    const BrushDefinition& var = Variant();
    mask_entry* mask = glbTavrin.main_drawing_mask ? *glbTavrin.main_drawing_mask : nullptr;
    if (mask && mask->mask_type >= 2 && mask->mask_type <= 4)
    {
        const uint32_t m = glbFunc.load_pixel_mask(P, mask, mask->mask_type, h, v) >> 24;
        return m << 16 | m << 8 | m;
    }
    if (var.wet)
        return glbFunc.load_pixel_layer(P, kLayerWet, h, v);
    if (DigitalWatercolourMethod() && HasDigitalWetPaint(P))
    {
        const uint32_t k = glbFunc.load_pixel_layer(P, kLayerDigitalWet, h, v);
        return k ? k : 0xFFFFFFFFu;
    }
    uint32_t k = glbFunc.load_pixel_layer(P, kLayerPixels, h, v);
    if (pBSR->pick_up_underlying)
    {
        layer* L = DrawingLayer();
        if (L && (k >> 24))
        {
            uint32_t below = glbFunc.load_pixel_composited_below_floater(
                Document(), L, h + glbFunc.GetOrgX(L), v + glbFunc.GetOrgY(L));
            glbFunc.pixel_combine(L, &below, &k, false);
            k = below;
        }
        return k;
    }
    return pBSR->layer_alpha ? OverWhite(k) : k;
}

// The source's colour at a document point, composited through its layers
// when it is a document.
uint32_t ClonePixel(picture* source, Point q, bool averaged)
{
    const int32_t radius = glbTavrin.cur_radius ? *glbTavrin.cur_radius : 0;
    if (source->is_canvas)
    {
        canvas* doc = static_cast<canvas*>(source);
        return averaged ? glbFunc.load_averaged_pixel_composited(doc, q.h, q.v, radius)
                        : glbFunc.load_pixel_composited(doc, q.h, q.v);
    }
    return averaged ? glbFunc.load_averaged_pixel(source, q.h, q.v, radius)
                    : glbFunc.load_pixel(source, q.h, q.v);
}

// A sample's whole pixel in document coordinates.
Point DocumentPoint(int32_t x, int32_t y)
{
    Point p;
    p.h = int16_t(x >> 16);
    p.v = int16_t(y >> 16);
    if (layer* L = DrawingLayer())
    {
        p.h = int16_t(p.h + glbFunc.GetOrgX(L));
        p.v = int16_t(p.v + glbFunc.GetOrgY(L));
    }
    return p;
}
} // namespace

uint32_t well_init(const BrushSavePnt* sample, uint32_t colour, bool fromClone, bool mapClone)
{
    if (fromClone)
    {
        picture* source = glbTavrin.clone_source ? *glbTavrin.clone_source : nullptr;
        if (!source)
            return 1;
        Point p = DocumentPoint(sample->x, sample->y);
        if (mapClone)
        {
            Point q;
            map_clone_point(&p, &q);
            p = q;
        }
        return ClonePixel(source, p, false);
    }
    const BrushDefinition& v = Variant();
    if (v.resat == 1.0f)
        return colour;
    const int16_t h = int16_t(sample->x >> 16), vv = int16_t(sample->y >> 16);
    picture* P = Layer();
    if (P && DigitalWatercolourMethod() && !P->digital_wet)
        P->digital_wet = make_digital_wet(P); // the layer owns it from now on
    const uint32_t k = CanvasColour(h, vv);
    if (v.resat == 0.0f)
        return k;
    return mix_colors_float(k, colour, v.resat);
}

int32_t well_preproc(Point p, int32_t radius, uint32_t wellColour, float strokeResat,
                     const BrushTrackingState* state)
{
    const BrushDefinition& v = Variant();
    if (v.bleed != 0)
    {
        picture* P = Layer();
        const int16_t type = v.wet                                                   ? kLayerWet
                             : (DigitalWatercolourMethod() && HasDigitalWetPaint(P)) ? kLayerDigitalWet
                                                                                     : kLayerPixels;
        pickup_color = glbFunc.load_median_dye_pixel(P, type, p.h, p.v, radius);
    }
    if (strokeResat == 1.0f)
        return 0;
    const int32_t a = get_animation_fraction(v.resat_animator, v.behavior_flags & kResaturationInvert,
                                             v.direction_resaturation, 0, state, kControllerResaturation);
    double f = a / 65536.0 * double(strokeResat);
    f = f < 0 ? 0 : f > 1 ? 1 : f;
    pBSR->cur_color = mix_colors_float(wellColour, pBSR->cur_color, float(f));
    return 0;
}

uint32_t well_postproc(const BrushTrackingState* state)
{
    const BrushDefinition& v = Variant();
    if (v.bleed != 0)
    {
        // Not clamped: an expression above 1 bleeds fully.
        const int32_t a = get_animation_fraction(v.bleed_animator, v.behavior_flags & kBleedInvert,
                                                 v.direction_bleed, 0, state, kControllerBleed);
        const double g = a / 65536.0 * double(v.bleed);
        pBSR->cur_color = mix_colors_float(pBSR->cur_color, pickup_color, float(g));
    }
    return pBSR->cur_color;
}

int32_t clone_sample_color(const int32_t* position)
{
    picture* source = glbTavrin.clone_source ? *glbTavrin.clone_source : nullptr;
    if (!source)
        return 0;
    Point p = DocumentPoint(position[0], position[1]), q;
    map_clone_point(&p, &q);
    set_brush_state_cur_color(ClonePixel(source, q, true));
    if (glbTavrin.fore_rgb)
        *glbTavrin.fore_rgb = pBSR->cur_color;
    return 0;
}
