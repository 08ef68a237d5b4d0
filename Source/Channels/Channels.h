// A document's channels: named 8-bit masks listed in the document's
// mask-entry list, numbered in the order they are made.
#pragma once

#include "Source/Layers/Cruiser.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class canvas;
class picture;
class user_mask;

class mask_entry : public base_cruiser
{
public:
    TZkStringUTF8 name;
    int16_t mask_type = 0;
    int16_t number = 0;
    // The picture whose channel it is.
    picture* owner = nullptr;
    // The document's current channel.
    bool selected = false;
    // Types 2 to 4: the entry's own 8-bit channel; owned only when the
    // entry made it (new_user_mask).
    user_mask* mask = nullptr;
    bool owns_mask = false;
    ~mask_entry() override;
};

// A new channel of the document named name, numbered with the document's
// next channel number, at the end of its mask-entry list; null when memory
// is short.
mask_entry* new_mask(canvas* document, picture* owner, int16_t mask_type, const TZkStringUTF8& name,
                     const void* data);
// A new channel of the document over owner's size (every value 0), listed
// like new_mask with type 2; the entry owns the channel. Null when memory
// is short or the picture holds its 32 channels already.
mask_entry* new_user_mask(canvas* document, picture* owner, const TZkStringUTF8& name);
constexpr int kMaxChannels = 32;
// The channels of a picture in list order: the document's mask entries of
// owner, or a layer's own list, those with values only.
int count_user_masks(const canvas* document, const picture* owner);
// Makes entry (one of the document's) its current channel; null: none.
void select_mask(canvas* document, mask_entry* entry, bool record);
// The document's current channel, or null.
mask_entry* current_mask(const canvas* document);
// The channel shown for a picture: its own layer mask when visible; on a
// document, the selected layer's mask when visible; else, for a pixel
// picture, the first visible channel of its list; else null.
user_mask* get_visible_user_mask(picture* p);
// The picture's layer mask (on a document, the selected layer's) is shown.
bool is_layer_mask_visible(picture* p);
// Frees the picture's channels.
void dispose_mask_params(picture* p);

// Installs the channel operations that documents call; start-up does it.
void InstallChannels();

// One channel value at (x, y) for a mask kind, in the top byte: a layer
// mask (kind 4) clamps the point to its database's extent; other kinds
// follow the picture's pattern wrap, else clamp to the picture. 0 without a
// mask or database.
uint32_t load_pixel_mask(picture* target, user_mask* mask, int16_t kind, int32_t x, int32_t y);
