#include "CloneSampling.h"

#include "BrushEngineHost.h"
#include "CloneMapping.h"
#include "CloneSpans.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <cstring>

void (*clone_read_probe)(int16_t v, int16_t h, int16_t count) = nullptr;

namespace
{
enum class Reader
{
    Plain,
    Lum,
    Composited
};

// Floor division and the non-negative remainder (d > 0).
int FloorDiv(int a, int d)
{
    int q = a / d;
    return (a % d != 0 && a < 0) ? q - 1 : q;
}
int Mod(int a, int d)
{
    int r = a % d;
    return r < 0 ? r + d : r;
}

template <Reader K> void ReadPiece(picture* source, int v, int h, int n, uint32_t* out)
{
    if (n <= 0)
        return;
    if (clone_read_probe)
        clone_read_probe(int16_t(v), int16_t(h), int16_t(n));
    if (K == Reader::Composited && source->is_canvas)
    {
        glbFunc.pb_get_composited(static_cast<canvas*>(source), int16_t(v), int16_t(h), int16_t(n), out,
                                  false, false, false);
        return;
    }
    if (IPictureDatabase* d = source->pd.database())
        d->pb_get(short(v), short(h), short(n), out);
}

void Fill(uint32_t* out, int n, uint32_t value)
{
    std::fill(out, out + std::max(n, 0), value);
}

template <Reader K> void PlainSpan(picture* s, int v, int h, int count, uint32_t* span)
{
    const int W = s->width, H = s->height;
    const bool fill = K != Reader::Composited;
    uint32_t value = 0;
    if (K == Reader::Plain)
        value = s->is_canvas ? static_cast<canvas*>(s)->paper_color : 0xFFFFFFFFu;
    if (v < 0 || v >= H || h + count <= 0 || h >= W)
    {
        if (fill)
            Fill(span, count, value);
        return;
    }
    const int left = std::max(h, 0), right = std::min(h + count, W);
    if (fill)
    {
        Fill(span, left - h, value);
        Fill(span + (right - h), h + count - right, value);
    }
    ReadPiece<K>(s, v, left, right - left, span + (left - h));
}

// Kinds 1 and 2 run along one row of tiles: the first whole-width piece is
// read once and later pieces copy it.
template <Reader K> void RowPieces(picture* s, int v, int h, int count, uint32_t* span)
{
    const int W = s->width;
    if (count <= W - h)
    {
        ReadPiece<K>(s, v, h, count, span);
        return;
    }
    const uint32_t* whole = nullptr;
    int done = 0;
    auto piece = [&](int column, int n)
    {
        if (whole && n <= W)
            std::memcpy(span + done, whole + column, size_t(n) * sizeof(uint32_t));
        else
        {
            ReadPiece<K>(s, v, column, n, span + done);
            if (column == 0 && n == W)
                whole = span + done;
        }
        done += n;
    };
    piece(h, W - h);
    while (count - done >= W)
        piece(0, W);
    if (count > done)
        piece(0, count - done);
}

// Kind 3 runs across columns of tiles, each shifted by one more S: every
// piece is read.
template <Reader K> void ColumnPieces(picture* s, int v, int h, int count, uint32_t* span)
{
    const int W = s->width, H = s->height, S = uint16_t(s->pattern_offset);
    int done = 0, n = std::min(count, W - h);
    ReadPiece<K>(s, v, h, n, span);
    done = n;
    while (done < count)
    {
        v = Mod(v - S, H);
        n = std::min(count - done, W);
        ReadPiece<K>(s, v, 0, n, span + done);
        done += n;
    }
}

template <Reader K> void PatternSpan(picture* s, int v, int h, int count, uint32_t* span)
{
    const int W = s->width, H = s->height, S = uint16_t(s->pattern_offset);
    if (W <= 0 || H <= 0)
        return;
    switch (s->pattern_type)
    {
    case 1:
        RowPieces<K>(s, Mod(v, H), Mod(h, W), count, span);
        break;
    case 2:
    {
        int q = FloorDiv(v, H);
        RowPieces<K>(s, v - q * H, Mod(h - q * S, W), count, span);
        break;
    }
    case 3:
    {
        int q = FloorDiv(h, W);
        ColumnPieces<K>(s, Mod(v - q * S, H), h - q * W, count, span);
        break;
    }
    default:
        break;
    }
}

template <Reader K> void CloneRead(int16_t v, int16_t h, int16_t count, uint32_t* span)
{
    picture* source = glbTavrin.clone_source ? *glbTavrin.clone_source : nullptr;
    if (!source || count < 1)
        return;
    const int mode = *glbTavrin.clone_max;
    if (mode >= 2)
    {
        canvas* document = glbTavrin.main_buffer ? *glbTavrin.main_buffer : nullptr;
        Fill(span, count, document ? document->paper_color : 0xFFFFFFFFu);
        if (mode <= 3)
            get_affine_clone_span(h, v, count, span);
        else if (mode == 4)
        {
            if (glbTavrin.bdef->clone_type == 8)
                get_perspective_clone_span(h, v, count, span);
            else
                get_bilinear_clone_span(h, v, count, span);
        }
        return;
    }
    if (K != Reader::Composited)
        map_clone_short_short(h, v, &h, &v);
    if (source->pattern_on)
        PatternSpan<K>(source, v, h, count, span);
    else
        PlainSpan<K>(source, v, h, count, span);
}
} // namespace

void clone_get(int16_t v, int16_t h, int16_t count, uint32_t* span)
{
    CloneRead<Reader::Plain>(v, h, count, span);
}

void clone_get_lum(int16_t v, int16_t h, int16_t count, uint32_t* span)
{
    CloneRead<Reader::Lum>(v, h, count, span);
}

void clone_get_composited(int16_t v, int16_t h, int16_t count, uint32_t* span)
{
    CloneRead<Reader::Composited>(v, h, count, span);
}
