// The text engine composites its glyphs, shadows and placed objects with the
// raster utility library's scans; a layer's composite method is turned into
// the scans' composite type here.
#pragma once

#include <cstdint>

// The compositing-scan type (0-17) for a layer composite method; 0 (normal)
// for methods the scans have no type for.
int16_t convert_composite_method(int16_t method);
