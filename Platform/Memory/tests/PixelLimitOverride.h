// Tests: lowers the image pixel limit for as long as the object lives, so
// that images at and past the limit can be small.
#pragma once

#include "Platform/Memory/ImageLimits.h"

#include <cstdint>

class PixelLimitOverride
{
public:
    explicit PixelLimitOverride(uint64_t pixels) { Platform::SetImagePixelLimitOverride(pixels); }
    ~PixelLimitOverride() { Platform::SetImagePixelLimitOverride(0); }
    PixelLimitOverride(const PixelLimitOverride&) = delete;
    PixelLimitOverride& operator=(const PixelLimitOverride&) = delete;
};
