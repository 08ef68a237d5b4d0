// Off-screen pixel maps of 32-bit pixels, with pixels of their own or set
// up over a caller's buffer.
#pragma once

#include "Platform/QuickDraw/QuickDraw.h"

// A rows x columns map with its own pixels, or null.
PixMapHandle make_pixmap(int rows, int columns);
// A map without pixels (to be pointed at a buffer), or null.
PixMapHandle make_empty_pixmap();
// Points the map at a caller's rows x columns pixels; the map does not own
// them.
void dummy_up_pixmap(PixMapHandle map, int rows, int columns, uint32_t* pixels);
// Frees the map and the pixels it owns; null does nothing.
void free_pixmap(PixMapHandle map);
