// Free functions on platform images: bitmap contexts, and the effect chains
// behind disabled, coloured and glowing pictures.
#pragma once

#include "Platform/Images/CoreGraphics.h"

#include <cstddef>
#include <vector>

class CIFilter;

namespace Halvane::Tavrin::Utility
{
// A context over a new zeroed buffer of width x 4 x height bytes (the
// caller frees it with free()): generic RGB, premultiplied alpha first.
CGContextRef CreateBitmapContext(size_t width, size_t height, void** buffer);
// A context of the image's size over new memory (size receives its bytes):
// device RGB, no alpha (the fourth byte skipped, last). Null when it can't
// be made; the caller frees CGBitmapContextGetData of it with free().
CGContextRef CreateARGBBitmapContext(CGImageRef image, size_t* size);

// Runs the filters in order over the image; a new image, or null.
CGImageRef applyFilters(CGImageRef image, const std::vector<CIFilter*>& filters);
CGImageRef CreateDisabledEffect(CGImageRef image, float alpha);
CGImageRef colorizeImage(float red, float green, float blue, CGImageRef image);
// colour: red, green, blue, alpha.
CGImageRef glowImage(CGImageRef image, const float colour[4], float scale, float radius);
CGImageRef CreateHoverGlowEffect(CGImageRef image);
CGImageRef CreateSelectedGlowEffect(CGImageRef image);
} // namespace Halvane::Tavrin::Utility
