// What the document shows at a pixel or at a fractional position: the
// canvas with every visible layer over it, or only the layers below a
// floating one; and one pixel combined onto another by a layer's method.
#pragma once

#include <cstdint>

class canvas;
class cruiser;
class layer;

// The document's colour at (x, y) after the canvas's edge rule; the mask
// byte is 0 unless the document has no layers (then the canvas cell's).
uint32_t load_pixel_composited(canvas* document, int32_t x, int32_t y);
// The canvas and the layers below floater at (x, y); mask byte 0.
uint32_t load_pixel_composited_below_floater(canvas* document, cruiser* floater, int32_t x, int32_t y);
// The cross average of load_averaged_pixel over composited colours.
uint32_t load_averaged_pixel_composited(canvas* document, int32_t x, int32_t y, int32_t radius);
// Bilinear reads (16.16, centres at half-integers) of the same two
// composites; mask byte 0.
uint32_t pb_get_tmap_composited(canvas* document, int32_t x, int32_t y);
uint32_t pb_get_tmap_composited_below_floater(canvas* document, cruiser* floater, int32_t x, int32_t y);
// Combines source onto *destination with the layer's composite method,
// opacity and masks (the second set-up flag is flag).
void pixel_combine(layer* target, uint32_t* destination, uint32_t* source, bool flag);

class picture;
class user_mask;

// The stroke in progress as the mean dye read sees it; the brush engine's
// host fills it in at start-up (dye_sample_target), so the read follows
// the drawing target, its channel and the brush state's pigment tables.
struct DyeSampleTarget
{
    picture* drawing_picture = nullptr;
    canvas* drawing_buffer = nullptr;
    int16_t mask_kind = 0; // of the channel the stroke paints through
    user_mask* mask = nullptr;
    const int16_t* absorption = nullptr; // 256 absorbances by channel value
    const uint8_t* density = nullptr;    // channel value by absorbance
    bool seen_over_below = false;        // the layer is seen over the layers below
    bool lighten = false;                // colours lightened by their transparency
};
extern DyeSampleTarget (*dye_sample_target)();

// The mean colour of a cross of five samples (one below 1.5 pixels of
// radius) taken in dye space through the pigment tables, for wet media;
// mask byte 0. On the drawing picture the samples follow its channel, the
// drawing buffer's mask and the brush state's flags. 0 without the tables
// or a picture.
uint32_t load_median_dye_pixel(picture* source, int16_t plane, int32_t x, int32_t y, int32_t radius);
