// Layer masks: an 8-bit mask over a layer (255 shows the layer, 0 hides it),
// kept in a packed mask database (four values to a 32-bit cell) over the
// mask's full rectangle in document pixels.
#pragma once

#include "Source/Picture/PictureDatabaseHandle.h"
#include "Source/Layers/Cruiser.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class canvas;
class layer;

class user_mask : public base_cruiser
{
public:
    user_mask() = default;
    ~user_mask() override = default;

    picture_database pd; // packed 8-bit mask values
    Rect full_rect = {0, 0, 0, 0};
    // Shown in the channel list; drawn in colour at opacity (0xFFFF full)
    // when channels are laid over the image.
    uint8_t visible = 0;
    uint32_t color = 0x00FF0000;
    uint16_t opacity = 0x8000;
    // Set when the channel's values are read inverted (dark selects).
    uint8_t polarity = 0;
};

class layer_mask : public user_mask
{
public:
    // The top-left of the mask's rectangle: top in the low 16 bits, left in
    // the high 16 bits.
    int32_t GetFullRect() const
    {
        return int32_t(uint32_t(uint16_t(full_rect.top)) | (uint32_t(uint16_t(full_rect.left)) << 16));
    }
    // Reads count mask values of document row `row` from document column
    // `column`; values outside the mask's rectangle read as 255 (shown).
    bool read_row(int row, int column, int count, uint8_t* out) const;

    // The calling thread's 240 rows of mask values, 960 bytes apart, for the
    // display tile whose document top-left is (v, h): from layer's mask when
    // layer has one, else from this mask; outside the mask's rectangle 255.
    // Null when the rows cannot be had.
    const uint8_t* GetApplyTile(int v, int h, cruiser* layer) const;

    // The mask takes part in compositing only when set.
    uint8_t enabled = 1;
    // The layer the mask belongs to (the display lends it to the layer's
    // composite cache while drawing and gives it back).
    cruiser* owner = nullptr;
};

// A new mask over area (document pixels) filled with value, or null.
layer_mask* make_layer_mask(const Rect& area, uint8_t value);
// Gives destination a copy of source's mask over area (the source mask's
// own rectangle when null); nothing when source has none. False when memory
// runs out (destination then has no mask).
bool copy_layer_mask(canvas* document, cruiser* source, cruiser* destination, const Rect* area);
// Grows the layer's mask so that it also covers area (new values 255);
// false when memory runs out (the mask is kept as it was).
bool cover_layer_mask(layer* l, const Rect* area, bool undo);
// Frees the layer's mask and sets its pointer to null.
void dispose_layer_mask(cruiser* layer_object);
