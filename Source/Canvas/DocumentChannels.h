// A document's channels are made by the channel library above this one; it
// installs how, and making or resetting a document calls through here.
#pragma once

#include <cstdint>

class canvas;
class picture;
class mask_entry;
class TZkStringUTF8;

struct DocumentChannels
{
    using NewMask = mask_entry* (*)(canvas* document, picture* owner, int16_t mask_type,
                                    const TZkStringUTF8& name, const void* data);
    using SelectMask = void (*)(canvas* document, mask_entry* entry, bool record);
    static inline NewMask new_mask = nullptr;
    static inline SelectMask select_mask = nullptr;
};

// The string list and entry of the first channel's name.
constexpr int16_t kFirstChannelNameList = 400;
constexpr int16_t kFirstChannelNameEntry = 22;

// Makes the document's first channel and selects it without recording;
// false when it cannot be made (or no channel library is installed).
bool make_first_channel(canvas* document);
