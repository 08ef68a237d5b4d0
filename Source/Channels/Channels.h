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
    // Types 2 to 4: the entry's own 8-bit channel (not owned here).
    user_mask* mask = nullptr;
};

// A new channel of the document named name, numbered with the document's
// next channel number, at the end of its mask-entry list; null when memory
// is short.
mask_entry* new_mask(canvas* document, picture* owner, int16_t mask_type, const TZkStringUTF8& name,
                     const void* data);
// Makes entry (one of the document's) its current channel; null: none.
void select_mask(canvas* document, mask_entry* entry, bool record);
// The document's current channel, or null.
mask_entry* current_mask(const canvas* document);
// Frees the picture's channels.
void dispose_mask_params(picture* p);

// Installs the channel operations that documents call; start-up does it.
void InstallChannels();
