#include "CloneSpans.h"

#include "BrushEngineHost.h"
#include "CloneMapping.h"
#include "PenSpans.h"
#include "QuadWarp.h"

#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"

#include <cstring>

namespace
{
struct CloneSource
{
    picture* pic;
    int32_t width, height;
    bool pattern;
};

bool SourceOf(CloneSource& s)
{
    s.pic = glbTavrin.clone_source ? *glbTavrin.clone_source : nullptr;
    if (!s.pic)
        return false;
    s.width = s.pic->width;
    s.height = s.pic->height;
    s.pattern = s.pic->pattern_on != 0;
    return true;
}

int32_t Fix(double x)
{
    // trunc(x * 65536 + 0.5), held to 32 bits.
    double f = x * 65536.0 + 0.5;
    if (!(f == f))
        return 0;
    if (f <= -2147483648.0)
        return INT32_MIN;
    if (f >= 2147483647.0)
        return INT32_MAX;
    return int32_t(f);
}

// One 16.16 sample position; outside a non-pattern source the word is only
// marked (arithmetic shifts, so positions left of 0 are outside).
inline void Sample(const CloneSource& s, int64_t sx, int64_t sy, uint32_t& word)
{
    if (!s.pattern && ((sx >> 16) < 0 || (sy >> 16) < 0 || (sx >> 16) >= s.width || (sy >> 16) >= s.height))
    {
        word |= 0xFF000000u;
        return;
    }
    const int32_t x = sx < INT32_MIN ? INT32_MIN : sx > INT32_MAX ? INT32_MAX : int32_t(sx);
    const int32_t y = sy < INT32_MIN ? INT32_MIN : sy > INT32_MAX ? INT32_MAX : int32_t(sy);
    uint32_t upper[2], lower[2];
    int16_t fh = 0, fv = 0;
    glbFunc.pb_get_tmap_neighborhood(s.pic, 0, x, y, upper, lower, &fh, &fv, nullptr, 0);
    word = glbFunc.interpolate_neighborhood(upper, lower, fh, fv);
}

// The affine reader: the start in doubles, then integer 16.16 steps (the
// step rounded once).
void AffineSpan(const CloneSource& s, int16_t h, int16_t v, int16_t count, uint32_t* span)
{
    const double* m = clone_lxf;
    const double x = (double(h) * 65536.0 + 32768.0) / 65536.0, y = (double(v) * 65536.0 + 32768.0) / 65536.0;
    int64_t sx = Fix(m[0] * x + m[2] * y + m[4]), sy = Fix(m[1] * x + m[3] * y + m[5]);
    const int64_t dsx = Fix(m[0]), dsy = Fix(m[1]);
    for (int i = 0; i < count; ++i, sx += dsx, sy += dsy)
        Sample(s, sx, sy, span[i]);
}

template <bool Perspective>
void QuadSpan(const CloneSource& s, int16_t h, int16_t v, int16_t count, uint32_t* span)
{
    const bool tiling = glbTavrin.bdef->clone_flags & kClone4PtTiling;
    const double y = v + 0.5;
    for (int i = 0; i < count; ++i)
    {
        const double in[2] = {h + i + 0.5, y};
        double r[2];
        if constexpr (Perspective)
            (tiling ? perspective_quad_wrap_map : perspective_quad_map)(coef1, coef2, in, r);
        else
            (tiling ? bilinear_quad_wrap_map : bilinear_quad_map)(coef1, coef2, in, r, bilinear_ccw);
        Sample(s, Fix(r[0]), Fix(r[1]), span[i]);
    }
}

enum class Warp
{
    Affine,
    Perspective,
    Bilinear
};

template <Warp W> void Reader(int16_t h, int16_t v, int16_t count, uint32_t* span)
{
    CloneSource s;
    if (count < 1 || !SourceOf(s))
        return;
    if constexpr (W == Warp::Affine)
        AffineSpan(s, h, v, count, span);
    else
        QuadSpan<W == Warp::Perspective>(s, h, v, count, span);
}

template <Warp W> void WarpProc(VectorBrushMessage* m)
{
    if (m->count < 1)
        return;
    // The clone row is the store's own buffer row for this span.
    uint32_t* clone = const_cast<uint32_t*>(m->clone);
    std::memcpy(clone, m->dest, size_t(m->count) * sizeof(uint32_t));
    Reader<W>(m->h, m->v, m->count, clone);
}
} // namespace

void get_affine_clone_span(int16_t h, int16_t v, int16_t count, uint32_t* span)
{
    Reader<Warp::Affine>(h, v, count, span);
}

void get_perspective_clone_span(int16_t h, int16_t v, int16_t count, uint32_t* span)
{
    Reader<Warp::Perspective>(h, v, count, span);
}

void get_bilinear_clone_span(int16_t h, int16_t v, int16_t count, uint32_t* span)
{
    Reader<Warp::Bilinear>(h, v, count, span);
}

void affine_warpproc(VectorBrushMessage* m, BrushStateRec*)
{
    WarpProc<Warp::Affine>(m);
}

void perspective_warpproc(VectorBrushMessage* m, BrushStateRec*)
{
    WarpProc<Warp::Perspective>(m);
}

void bilinear_warpproc(VectorBrushMessage* m, BrushStateRec*)
{
    WarpProc<Warp::Bilinear>(m);
}

void get_affine_clone_span_reference(int16_t h, int16_t v, int16_t count, uint32_t* span)
{
    CloneSource s;
    if (count < 1 || !SourceOf(s))
        return;
    const double* m = clone_lxf;
    for (int i = 0; i < count; ++i)
    {
        const double x = h + i + 0.5, y = v + 0.5;
        Sample(s, Fix(m[0] * x + m[2] * y + m[4]), Fix(m[1] * x + m[3] * y + m[5]), span[i]);
    }
}
