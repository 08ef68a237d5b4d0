// Soft shadows and highlights around a rectangle, drawn into the 32-bit
// pixels of a 'pic' buffer (a handle to a Rect header and the pixels row by
// row). Every renderer takes a clip Rect in the shadow's coordinates: it is
// the buffer's own area there (pixel (v, h) is buffer pixel (v - clip.top,
// h - clip.left)), and nothing outside it, or outside the buffer, changes.
//
// Strength S is 16.16 (65,536 full). A pixel with falloff entry K gets the
// factor F = 4096 - ((S·K + 32768) >> 16); darkening makes each colour byte
// (c·F) >> 12, lightening 255 - (((255 - c)·F) >> 12); the top byte becomes 0.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

// The falloff 4096·(1 - 3s² + 2s³), s = i/512, in 512 entries.
const int16_t* arbshadow_kernal_table();

// The rectangle moved by (dh, dv) and grown by d/2 (as -((-d)/2)) on every side.
void get_outside_shadow_rect(const Rect& rect, int16_t dh, int16_t dv, int16_t d, Rect* out);
// The union of the rectangle moved by (dh, dv) and by (-dh, -dv), each grown so.
void get_outside_emphasis_rect(const Rect& rect, int16_t dh, int16_t dv, int16_t d, Rect* out);

// Darken the whole rectangle, falling off from its top edge downwards (or
// from its left edge rightwards) over its height (width).
void render_top_shadow(const Rect& rect, int32_t strength, Handle buffer, const Rect& clip);
void render_left_shadow(const Rect& rect, int32_t strength, Handle buffer, const Rect& clip);
// Two bands inside the rectangle: its top w rows, falling off downwards,
// and its left w columns, falling off rightwards (the corner gets both).
void render_inside_shadow(const Rect& rect, int16_t w, int32_t strength, Handle buffer, const Rect& clip,
                          bool lighten);
// A soft shadow (highlight) of the rectangle moved by (dh, dv), fading over
// a blur width d outside and strongest towards the middle.
void render_outside_shadow(const Rect& rect, int16_t dh, int16_t dv, int16_t d, int32_t strength,
                           Handle buffer, const Rect& clip, bool lighten);
// A highlight toward (dh, dv) and a shadow toward (-dh, -dv).
void render_outside_emphasis(const Rect& rect, int16_t dh, int16_t dv, int16_t d, int32_t strength,
                             Handle buffer, const Rect& clip);
