// Pen spans: a dab mask clipped to a rectangle and cut into one span per
// mask row, handed to the caller's procedures; the one place a dab's rows
// may be shared among threads.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct pen_header;
struct BrushStateRec;

// One span as a vector procedure receives it.
struct VectorBrushMessage
{
    uint16_t mode; // bits 0-3: mask mode 1, 2 or 3; 0x2000 wet, 0x4000 clone, 0x8000 grain spans
    int16_t count; // pixels in the span
    void* dest;    // first destination pixel (or mask byte)
    const uint8_t* coverage;
    const uint8_t* grain;
    const uint32_t* clone;
    uint32_t* depth;
    void* aux;
    const uint32_t* frisket; // top byte: the selection value of each pixel
    int16_t h;               // picture column of the first pixel
    int16_t v;               // picture row
};

typedef void* (*PenSpanGetDataProc)(void* data);
typedef void (*PenSpanRectProc)(const Rect* clipped, const Rect* penRelative, Point penTopLeft, int16_t hot_h,
                                int16_t hot_v, void* context);
typedef void (*PenSpanRowProc)(int16_t row, void* context);
typedef void (*PenSpanSpanProc)(const uint8_t* coverage, int16_t count, int16_t column, int16_t row,
                                void* context);

// The pen's rectangle at anchor: top = v - hot_v, left = h - hot_h, and the
// pen's height and width beyond.
void get_pen_rect(const pen_header* pen, Point anchor, Rect* rect);

// A pen at anchor clipped to a rectangle: the clipped rectangle, the same
// relative to the pen's top-left, and that top-left.
struct PenSpanClip
{
    Rect clipped, relative;
    Point penTopLeft;
};
PenSpanClip ClipPenSpans(const pen_header* pen, Point anchor, const Rect* clip);
// Whether for_all_pen_spans would share the rows of this clip among threads
// (the variant and host allow it and the clip is large enough).
bool PenSpansShareRows(const PenSpanClip& clip);

// Clips the pen at anchor to clip and calls, per context, rectProc once and
// then rowProc and spanProc for each remaining row. Rows are shared among
// the engine's threads (contiguous static blocks, one get-data call per
// thread) when getData is given and the variant and host allow it.
void for_all_pen_spans(void* pen, Point anchor, const Rect* clip, void* data, PenSpanRectProc rectProc,
                       PenSpanRowProc rowProc, PenSpanSpanProc spanProc, PenSpanGetDataProc getData);

// Whether for_all_pen_spans would share rows among threads now.
bool PenSpansRunParallel();
// The smallest clipped pen (rows x columns) whose rows are shared among
// threads: below it forking costs more than it saves. Measured with
// bench/bench_dabs on a shared 8-core host: a fork per tile visit of a
// 132 x 132 or 324 x 324 dab cost hundreds of times the serial dab whenever
// other programs kept the cores busy, so only a whole tile's share forks.
inline constexpr int32_t kDefaultParallelSpanPixels = 240 * 240;
extern int32_t gParallelSpanPixels;
