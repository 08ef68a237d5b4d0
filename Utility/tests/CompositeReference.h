// Plain per-pixel statements of the compositing rules, written apart from
// the library's loops; the tests hold the fast scans to them.
#pragma once

#include <cstdint>

namespace reference
{
enum class Form
{
    Scan,
    Scan8,
    Scan32,
    Scan32Flat,
    Flat,
    Flat8,
    Flat8Inverse,
    OverlayFlat,
};

uint32_t Mix(uint32_t a, uint32_t b, int32_t t);
uint32_t RgbToHsb(uint32_t p);
uint32_t HsbToRgb(uint32_t p);

// One destination pixel d after compositing with source pixel s (the source
// run's pixel, or the colour for the colour-only forms), colour c for the
// forms that read both, and raw coverage (int, byte or unused).
uint32_t Composite32(Form form, int type, int32_t opacity, uint32_t d, uint32_t s, uint32_t colour,
                     int32_t coverage);

enum class Form16
{
    Scan,
    Scan8,
    Alpha,
    FlatOnSource,
    Flat,
    Flat8,
    Flat8Inverse,
    OverlayFlat,
};
uint16_t Mix16(uint16_t a, uint16_t b, int32_t t);
uint16_t Composite16(Form16 form, int type, int32_t opacity, uint16_t d, uint16_t s, uint16_t colour,
                     int32_t coverage);

// Front to back; form: 0 scan8, 1 scan32, 2 flat colour 8, 3 flat colour.
uint32_t FrontToBack(int form, int32_t opacity, uint32_t d, uint32_t s, int32_t coverage);
} // namespace reference
