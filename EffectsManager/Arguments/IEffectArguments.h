// The fields every effect's arguments share: where the effect writes. The
// effects manager builds on it; the picture module reads it to write
// through the selection, so it stays below both.
#pragma once

#include <cstdint>

class IPictureDatabase;

class IEffectArguments
{
public:
    virtual ~IEffectArguments() = default;

    // The database the effect changes (the document's pixels or a layer's).
    IPictureDatabase* target_database = nullptr;
    // The target is a layer, not the document itself.
    bool target_is_layer = false;
    // The layer's document position: its pixel (row, column) lies over the
    // document pixel (row + target_v, column + target_h).
    int16_t target_h = 0;
    int16_t target_v = 0;
};
