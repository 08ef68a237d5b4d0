#include "PenSpans.h"

#include "BrushEngineHost.h"
#include "Pens.h"

#include "Source/Variants/BrushDefinition.h"

#include <omp.h>

#include <algorithm>

int32_t gParallelSpanPixels = kDefaultParallelSpanPixels;

void get_pen_rect(const pen_header* pen, Point anchor, Rect* rect)
{
    rect->top = int16_t(anchor.v - pen->hot_v);
    rect->left = int16_t(anchor.h - pen->hot_h);
    rect->bottom = int16_t(rect->top + pen->height);
    rect->right = int16_t(rect->left + pen->width);
}

bool PenSpansRunParallel()
{
    const BrushDefinition* v = glbTavrin.bdef;
    return v && v->use_multicore && v->dab_type != kDabSinglePixel && glbTavrin.gMulticoreEnabled &&
           *glbTavrin.gMulticoreEnabled && BrushEngineTeamSize() > 1;
}

namespace
{
int32_t ClipArea(const PenSpanClip& g)
{
    return int32_t(std::max(0, g.relative.bottom - g.relative.top)) *
           std::max(0, g.relative.right - g.relative.left);
}
} // namespace

PenSpanClip ClipPenSpans(const pen_header* p, Point anchor, const Rect* clip)
{
    PenSpanClip g;
    Rect pen;
    get_pen_rect(p, anchor, &pen);
    g.penTopLeft.v = pen.top;
    g.penTopLeft.h = pen.left;
    g.clipped.top = std::max(clip->top, pen.top);
    g.clipped.bottom = std::min(clip->bottom, pen.bottom);
    g.clipped.left = std::max(clip->left, pen.left);
    g.clipped.right = std::min(clip->right, pen.right);
    g.relative.top = int16_t(g.clipped.top - pen.top);
    g.relative.bottom = int16_t(g.clipped.bottom - pen.top);
    g.relative.left = int16_t(g.clipped.left - pen.left);
    g.relative.right = int16_t(g.clipped.right - pen.left);
    return g;
}

bool PenSpansShareRows(const PenSpanClip& g)
{
    // The area first: the small dabs never read the variant.
    return ClipArea(g) >= gParallelSpanPixels && PenSpansRunParallel();
}

namespace
{
inline void RunRow(pen_header* p, const PenSpanClip& g, int row, void* context, PenSpanRowProc rowProc,
                   PenSpanSpanProc spanProc)
{
    if (rowProc)
        rowProc(int16_t(row), context);
    if (spanProc)
        spanProc(PenMask(p) + row * p->width + g.relative.left, int16_t(g.relative.right - g.relative.left),
                 g.relative.left, int16_t(row), context);
}
} // namespace

void for_all_pen_spans(void* pen, Point anchor, const Rect* clip, void* data, PenSpanRectProc rectProc,
                       PenSpanRowProc rowProc, PenSpanSpanProc spanProc, PenSpanGetDataProc getData)
{
    pen_header* p = static_cast<pen_header*>(pen);
    const PenSpanClip g = ClipPenSpans(p, anchor, clip);
    const int first = g.relative.top, end = g.relative.bottom;

    if (!getData || !PenSpansShareRows(g))
    {
        void* context = getData ? getData(data) : data;
        if (rectProc)
            rectProc(&g.clipped, &g.relative, g.penTopLeft, p->hot_h, p->hot_v, context);
        for (int row = first; row < end; ++row)
            RunRow(p, g, row, context, rowProc, spanProc);
        return;
    }
    // Never more threads than the per-thread records were made for.
#pragma omp parallel num_threads(BrushEngineTeamSize())
    {
        void* context = getData(data);
        if (rectProc)
            rectProc(&g.clipped, &g.relative, g.penTopLeft, p->hot_h, p->hot_v, context);
        if (first < end)
        {
#pragma omp for schedule(static)
            for (int row = first; row < end; ++row)
                RunRow(p, g, row, context, rowProc, spanProc);
        }
    }
}
