// What the display walk (canvas::Image, canvas::ImageDepth) asks of the
// parts above it, and the small rules it shares with its tests.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct COffsetAffine2D;
class CText;
class shape;

// Entries installed by their owners at start-up; a missing one is a part
// that is not there: shapes and text draw nothing. (A masked layer that is
// not plain pixels is drawn from cruiser::CreateLMCache, whose builder the
// layer operations install; without it the layer itself is drawn.)
struct DisplayHost
{
    // screen_render_shape: a shape's fill (stroke false) or stroke under the
    // picture-to-buffer affine into buffer (height x width), clipped to clip.
    void (*screen_render_shape)(shape* item, const COffsetAffine2D& affine, uint32_t* buffer, int16_t height,
                                int16_t width, const Rect& clip, bool stroke) = nullptr;
    // CText::Render of a text layer's text under the same affine.
    void (*render_text)(CText* text, const COffsetAffine2D& affine, uint32_t* buffer, int16_t height,
                        int16_t width, const Rect& clip, bool flag) = nullptr;
};
extern DisplayHost display_host;

// The scale the display resamples at: view_scale (16.16), or 100 % while a
// canvas has none yet (no edit area has shown it).
int32_t display_view_scale(int32_t view_scale);
// How far into a tile (0..240) its used part must reach before the
// neighbouring tile is read for smoothing: 240 - trunc(1 / zoom).
int16_t display_reach(int32_t view_scale);

// The background of the depth buffer.
constexpr uint32_t kDepthBackground = 0xFF080000u;
