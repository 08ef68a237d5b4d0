// Per-pixel rules shared by the subtractive, eraser, colorize, density and
// mask procedures: the cover mix, the transparent rule, the grain term and
// band, and the span inputs read once before the pixels.
#pragma once

#include "BrushState.h"
#include "CoverProcs.h"
#include "PenSpans.h"

#include <algorithm>
#include <cstdint>

namespace PixelMix
{
// Pixels handled per block by the two-pass fast forms: the weights of a
// block are computed in lanes, then the table look-ups run one by one.
constexpr int kBlock = 64;

struct SpanInputs
{
    int n = 0;
    int mode = 1; // 1, 2 or 3
    bool canvas = false, alpha = false;
    uint32_t* dest = nullptr;
    const uint8_t* cov = nullptr;
    const uint8_t* grain = nullptr;
    const uint32_t* clone = nullptr;
    const uint32_t* frisket = nullptr;
};

inline SpanInputs InputsOf(const VectorBrushMessage* m, const BrushStateRec* s)
{
    SpanInputs c;
    c.n = m->count > 0 ? m->count : 0;
    int mode = m->mode & 0xF;
    c.mode = (mode == 2 || mode == 3) ? mode : 1;
    c.canvas = BrushTargetIsCanvas();
    c.alpha = s->layer_alpha != 0;
    c.dest = static_cast<uint32_t*>(m->dest);
    c.cov = m->coverage;
    c.grain = m->grain;
    c.clone = m->clone;
    c.frisket = m->frisket;
    return c;
}

// s' of pixel i: the selection value (the destination's own top byte on the
// canvas, the frisket's on a layer), inverted in mode 3.
inline uint32_t SelectionOf(const SpanInputs& c, int i)
{
    uint32_t s = (c.canvas ? c.dest[i] : c.frisket[i]) >> 24;
    return c.mode == 2 ? s : 255u - s;
}

// X + ((r + u (P - X)) >> 15): always between X and P.
inline int Mix(int X, int P, int u, int r)
{
    return X + ((r + u * (P - X)) >> 15);
}

inline uint32_t PlainMix(uint32_t d, uint32_t P, int u)
{
    int R = Mix(int(d >> 16) & 0xFF, int(P >> 16) & 0xFF, u, 16384);
    int G = Mix(int(d >> 8) & 0xFF, int(P >> 8) & 0xFF, u, 16384);
    int B = Mix(int(d) & 0xFF, int(P) & 0xFF, u, 16384);
    return (d & 0xFF000000u) | uint32_t(R << 16) | uint32_t(G << 8) | uint32_t(B);
}

// Seen over white: 255 - (((255 - X)(65535 - 257 t) + 32768) >> 16).
inline int Seen(int X, int t)
{
    return 255 - int(((255u - uint32_t(X)) * (65535u - 257u * uint32_t(t)) + 32768u) >> 16);
}

// The new transparency for coverage k over transparency t.
inline int NewTransparency(int t, int k)
{
    if (t == 0 || k == 255)
        return 0;
    int a = 255 - k;
    if (t == 255)
        return a;
    return a - int((uint32_t(255 - t) * uint32_t(a) * 257u + 32768u) >> 16);
}

// The channels with as much white removed as transparency g allows.
inline uint32_t Reencode(int R, int G, int B, int g)
{
    if (g == 0 || g == 255)
        return uint32_t(g) << 24 | uint32_t(R << 16) | uint32_t(G << 8) | uint32_t(B);
    int m = std::min({R, G, B, g});
    int w = 8355840 / (255 - m);
    auto x = [&](int X) { return (w * (X - m) + 16384) >> 15; };
    return uint32_t(m) << 24 | uint32_t(x(R) << 16) | uint32_t(x(G) << 8) | uint32_t(x(B));
}

inline uint32_t TransparentMix(uint32_t d, uint32_t P, int u, int k)
{
    int t = int(d >> 24);
    int g = NewTransparency(t, k);
    int R = Mix(Seen(int(d >> 16) & 0xFF, t), int(P >> 16) & 0xFF, u, 16384);
    int G = Mix(Seen(int(d >> 8) & 0xFF, t), int(P >> 8) & 0xFF, u, 16384);
    int B = Mix(Seen(int(d) & 0xFF, t), int(P) & 0xFF, u, 16384);
    return Reencode(R, G, B, g);
}

// G = 255 - ((A x 255 - A x g) >> 16): the grain byte pulled toward 255 as
// the grain amount A (16.16) falls.
inline uint32_t GrainTerm(uint32_t A, uint32_t g)
{
    return 255u - ((A * 255u - A * g) >> 16);
}

// The band weight for level L and grain byte g: min(8 (L - q), 255) with
// q = g >> 3, or 0 outside the band (q >= L).
inline uint32_t BandWeight(uint32_t L, uint32_t g)
{
    uint32_t q = g >> 3;
    return q < L ? std::min(8u * (L - q), 255u) : 0u;
}

// The paint's three absorbances, looked up once per span.
struct PaintAbsorbance
{
    uint32_t r, g, b;
};
inline PaintAbsorbance AbsorbanceOf(const int16_t* A, uint32_t paint)
{
    return {uint32_t(A[(paint >> 16) & 0xFF]), uint32_t(A[(paint >> 8) & 0xFF]), uint32_t(A[paint & 0xFF])};
}

// D[A[X] + ((A[P] h) >> 16)] for each channel; the top byte is given.
inline uint32_t Subtract(const int16_t* A, const uint8_t* D, uint32_t top, int R, int G, int B,
                         const PaintAbsorbance& p, uint32_t h)
{
    uint32_t r = D[uint32_t(A[R]) + ((p.r * h) >> 16)];
    uint32_t g = D[uint32_t(A[G]) + ((p.g * h) >> 16)];
    uint32_t b = D[uint32_t(A[B]) + ((p.b * h) >> 16)];
    return top << 24 | r << 16 | g << 8 | b;
}

// Plain (mask byte kept) or transparent (seen over white, new transparency
// from k, re-encoded) subtractive mixing of one pixel.
inline uint32_t SubtractPixel(const int16_t* A, const uint8_t* D, uint32_t d, const PaintAbsorbance& p,
                              uint32_t h, int k, bool transparent)
{
    int R = int(d >> 16) & 0xFF, G = int(d >> 8) & 0xFF, B = int(d) & 0xFF;
    if (!transparent)
        return Subtract(A, D, d >> 24, R, G, B, p, h);
    int t = int(d >> 24);
    int g = NewTransparency(t, k);
    uint32_t s = Subtract(A, D, 0, Seen(R, t), Seen(G, t), Seen(B, t), p, h);
    return Reencode(int(s >> 16) & 0xFF, int(s >> 8) & 0xFF, int(s) & 0xFF, g);
}
} // namespace PixelMix
