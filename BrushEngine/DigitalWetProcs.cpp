#include "DigitalWetProcs.h"

#include "BrushState.h"
#include "CoverProcs.h"
#include "PenSpans.h"

#include <algorithm>
#include <cstdint>

namespace
{
// What every procedure reads once per call.
struct WetSpan
{
    int mode;
    int n;
    uint32_t* cell;
    const uint8_t* cov;
    const uint8_t* grain;
    const uint32_t* picture; // the picture's own pixels (transparency test)
    const uint32_t* frisket;
    const int16_t* A;      // absorbance 0..1023 of a channel byte
    const uint8_t* D;      // channel byte of an absorbance, 10,000 entries
    bool keepTransparency; // a layer whose transparency is preserved
};

bool SpanOf(VectorBrushMessage* m, const BrushStateRec* s, WetSpan& w)
{
    if (!m || !s || m->count <= 0 || !m->dest || !m->coverage || !m->frisket || !s->absorbance_table ||
        !s->density_table)
        return false;
    w.mode = m->mode & 0xF;
    w.n = m->count;
    w.cell = static_cast<uint32_t*>(m->dest);
    w.cov = m->coverage;
    w.grain = m->grain;
    w.picture = static_cast<const uint32_t*>(m->aux);
    w.frisket = m->frisket;
    w.A = s->absorbance_table;
    w.D = s->density_table;
    w.keepTransparency = !s->layer_alpha && !BrushTargetIsCanvas();
    return true;
}

inline uint32_t Den(const uint8_t* D, int i)
{
    return D[std::clamp(i, 0, 9999)];
}

// Selection: mode 2 skips s = 0, mode 3 skips s = 255.
inline bool SkippedBySelection(int mode, uint32_t s)
{
    return (mode == 2 && s == 0) || (mode == 3 && s == 255);
}

// Paint does not start on a transparent pixel of a layer that keeps its
// transparency: an unpainted cell (control byte 0) over mask byte 255.
inline bool SkippedByTransparency(const WetSpan& w, int i)
{
    return w.keepTransparency && (w.cell[i] >> 24) == 0 && w.picture && (w.picture[i] >> 24) == 255;
}

// Grain height q = 255 - ((A (255 - g)) >> 16): g at full grain, 255 at none.
inline int GrainHeight(uint32_t A, const uint8_t* grain, int i)
{
    const uint32_t g = grain ? grain[i] : 255u;
    return 255 - int((A * (255u - g)) >> 16);
}

// The coverage rule of the control byte, then bit 1 cleared and wet_mode set.
inline uint32_t ControlByte(uint32_t cell, uint32_t cov, uint32_t wetMode)
{
    uint32_t m2;
    if (cell == 0)
        m2 = cov;
    else
    {
        const uint32_t m = cell >> 24;
        if (m & 1)
            m2 = (cov & 1) ? std::min(m, cov) : m;
        else
            m2 = (cov & 1) ? cov : std::max(m, cov);
    }
    return (m2 & ~2u) | wetMode;
}

struct PaintAbsorbance
{
    int r, g, b;
};
PaintAbsorbance PaintOf(const BrushStateRec* s)
{
    const int16_t* A = s->absorbance_table;
    return {A[(s->cur_color >> 16) & 0xFF], A[(s->cur_color >> 8) & 0xFF], A[s->cur_color & 0xFF]};
}
} // namespace

namespace DigitalWetReference
{
// Per channel with old absorbance d and paint absorbance p:
//   delta = ((O16 >> 1) (p - d) + 0x4000) >> 15,  new = D(((d + delta) h) >> 8)
// with e = (((O16 O257) >> 16) (q - 128) + 65536) >> 8 in 128..383 and h = e,
// (s e) >> 8 or ((255 - s) e) >> 8 by mode. An empty cell mixes as white.
void grain_digital_wet_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    WetSpan w;
    if (!SpanOf(m, s, w))
        return;
    const PaintAbsorbance paint = PaintOf(s);
    const int o16 = s->opacity_u16, o257 = s->opacity_k257;
    const int half = o16 >> 1, strength = (o16 * o257) >> 16;
    const uint32_t A = uint32_t(std::clamp(s->grain, 0, 0x10000));
    const uint32_t wetMode = s->wet_mode;
    for (int i = 0; i < w.n; ++i)
    {
        const uint32_t cov = w.cov[i];
        const uint32_t sel = w.frisket[i] >> 24;
        if (cov == 0 || SkippedBySelection(w.mode, sel) || SkippedByTransparency(w, i))
            continue;
        const uint32_t cell = w.cell[i];
        const int q = GrainHeight(A, w.grain, i);
        const int e = (strength * (q - 128) + 65536) >> 8;
        const int h = w.mode == 2   ? int(sel * uint32_t(e)) >> 8
                      : w.mode == 3 ? int((255 - sel) * uint32_t(e)) >> 8
                                    : e;
        const uint32_t c = cell == 0 ? 0x00FFFFFFu : cell;
        const int dr = w.A[(c >> 16) & 0xFF], dg = w.A[(c >> 8) & 0xFF], db = w.A[c & 0xFF];
        const int nr = ((dr + ((half * (paint.r - dr) + 0x4000) >> 15)) * h) >> 8;
        const int ng = ((dg + ((half * (paint.g - dg) + 0x4000) >> 15)) * h) >> 8;
        const int nb = ((db + ((half * (paint.b - db) + 0x4000) >> 15)) * h) >> 8;
        w.cell[i] =
            ControlByte(cell, cov, wetMode) << 24 | Den(w.D, nr) << 16 | Den(w.D, ng) << 8 | Den(w.D, nb);
    }
}

// k = 0xFFFF - ((cov O16 257) >> 16), or with s weighing in modes 2 and 3;
// each channel becomes D((a k + 0x8000) >> 16). The control byte keeps its
// bits but bit 1, which becomes wet_mode's.
void digital_wet_remove_density(VectorBrushMessage* m, BrushStateRec* s)
{
    WetSpan w;
    if (!SpanOf(m, s, w))
        return;
    const uint32_t o16 = s->opacity_u16;
    const uint32_t wetMode = s->wet_mode;
    for (int i = 0; i < w.n; ++i)
    {
        const uint32_t cov = w.cov[i];
        const uint32_t cell = w.cell[i];
        if (cov == 0 || cell == 0)
            continue;
        const uint32_t sel = w.frisket[i] >> 24;
        uint32_t k;
        if (w.mode == 2)
            k = 0xFFFFu - ((sel * o16 * cov) >> 16);
        else if (w.mode == 3)
            k = 0xFFFFu - ((cov * (255u * o16 - sel * o16)) >> 16);
        else
            k = 0xFFFFu - ((cov * o16 * 257u) >> 16);
        const uint32_t r = w.D[(uint32_t(w.A[(cell >> 16) & 0xFF]) * k + 0x8000u) >> 16];
        const uint32_t g = w.D[(uint32_t(w.A[(cell >> 8) & 0xFF]) * k + 0x8000u) >> 16];
        const uint32_t b = w.D[(uint32_t(w.A[cell & 0xFF]) * k + 0x8000u) >> 16];
        w.cell[i] = ((cell >> 24 & ~2u) | wetMode) << 24 | r << 16 | g << 8 | b;
    }
}

// e = ((q - 128) O257 + 0x10000) >> 8; h = (O16 e) >> 16, (s O257 e) >> 16 or
// ((255 - s) e O257) >> 16 by mode; new = D(a + ((p h) >> 8)).
void digital_wet_diffuse_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    WetSpan w;
    if (!SpanOf(m, s, w))
        return;
    const PaintAbsorbance paint = PaintOf(s);
    const uint32_t o16 = s->opacity_u16, o257 = s->opacity_k257;
    const uint32_t A = uint32_t(std::clamp(s->grain, 0, 0x10000));
    const uint32_t wetMode = s->wet_mode;
    for (int i = 0; i < w.n; ++i)
    {
        const uint32_t cov = w.cov[i];
        const uint32_t sel = w.frisket[i] >> 24;
        if (cov == 0 || SkippedBySelection(w.mode, sel) || SkippedByTransparency(w, i))
            continue;
        const uint32_t cell = w.cell[i];
        const int q = GrainHeight(A, w.grain, i);
        const uint32_t e = uint32_t(((q - 128) * int(o257) + 0x10000) >> 8);
        const uint32_t h = w.mode == 2   ? (sel * o257 * e) >> 16
                           : w.mode == 3 ? ((255u - sel) * e * o257) >> 16
                                         : (o16 * e) >> 16;
        const uint32_t c = cell == 0 ? 0x00FFFFFFu : cell;
        const int nr = w.A[(c >> 16) & 0xFF] + int((uint32_t(paint.r) * h) >> 8);
        const int ng = w.A[(c >> 8) & 0xFF] + int((uint32_t(paint.g) * h) >> 8);
        const int nb = w.A[c & 0xFF] + int((uint32_t(paint.b) * h) >> 8);
        w.cell[i] =
            ControlByte(cell, cov, wetMode) << 24 | Den(w.D, nr) << 16 | Den(w.D, ng) << 8 | Den(w.D, nb);
    }
}

// x = 256 + ((Gu (q - 256)) >> 16), y = (O16 x) >> 16, m = (cov O257 y) >> 8
// (weighed by s in modes 2 and 3); channels D((a m) >> 16) and their mean t.
// The deposit replaces the cell when the cell is unpainted or t is at most
// its control byte (the darker deposit stays).
void grain_marker_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    WetSpan w;
    if (!SpanOf(m, s, w))
        return;
    const PaintAbsorbance paint = PaintOf(s);
    const int gu = s->grain_u16;
    const uint32_t o16 = s->opacity_u16, o257 = s->opacity_k257;
    const uint32_t A = uint32_t(std::clamp(s->grain, 0, 0x10000));
    for (int i = 0; i < w.n; ++i)
    {
        const uint32_t cov = w.cov[i];
        const uint32_t sel = w.frisket[i] >> 24;
        if (cov == 0 || SkippedBySelection(w.mode, sel) || SkippedByTransparency(w, i))
            continue;
        const int q = GrainHeight(A, w.grain, i);
        const uint32_t x = uint32_t(256 + ((gu * (q - 256)) >> 16));
        const uint32_t y = (o16 * x) >> 16;
        uint32_t amount = (cov * o257 * y) >> 8;
        if (w.mode == 2)
            amount = (sel * amount) >> 8;
        else if (w.mode == 3)
            amount = ((255u - sel) * amount) >> 8;
        const uint32_t r = Den(w.D, int((uint32_t(paint.r) * amount) >> 16));
        const uint32_t g = Den(w.D, int((uint32_t(paint.g) * amount) >> 16));
        const uint32_t b = Den(w.D, int((uint32_t(paint.b) * amount) >> 16));
        // A black deposit would be the value 0, which reads as no paint: its
        // control byte is at least 1, and it still keeps out lighter ones.
        const uint32_t t = std::max((r + g + b) / 3, 1u);
        const uint32_t old = w.cell[i] >> 24;
        if (old == 0 || t <= old)
            w.cell[i] = t << 24 | r << 16 | g << 8 | b;
    }
}
} // namespace DigitalWetReference

// ---- Fast forms: per block, each pixel's weight and whether it is painted
// in lanes (mode fixed for the span), then the look-ups of the painted
// pixels one by one. The plain forms above are their reference.
namespace
{
constexpr int kWetBlock = 64;

enum class Wet
{
    Subtractive, // grain_digital_wet_subtractive
    Remove,      // digital_wet_remove_density
    Diffuse,     // digital_wet_diffuse_subtractive
    Marker       // grain_marker_opacity
};

struct WetFactors
{
    uint32_t o16, o257, A;
    int strength; // (O16 O257) >> 16
    int gu;
};

// The weight of one pixel: h (Subtractive, Diffuse), k (Remove) or the
// amount m (Marker); branch-free so that a block runs in lanes.
template <Wet K, int Mode>
inline uint32_t WeightOf(const WetFactors& f, uint32_t cov, uint32_t sel, uint32_t g)
{
    const int q = 255 - int((f.A * (255u - g)) >> 16);
    if constexpr (K == Wet::Subtractive)
    {
        const uint32_t e = uint32_t((f.strength * (q - 128) + 65536) >> 8);
        return Mode == 2 ? (sel * e) >> 8 : Mode == 3 ? ((255 - sel) * e) >> 8 : e;
    }
    else if constexpr (K == Wet::Diffuse)
    {
        const uint32_t e = uint32_t(((q - 128) * int(f.o257) + 0x10000) >> 8);
        return Mode == 2   ? (sel * f.o257 * e) >> 16
               : Mode == 3 ? ((255u - sel) * e * f.o257) >> 16
                           : (f.o16 * e) >> 16;
    }
    else if constexpr (K == Wet::Remove)
    {
        return Mode == 2   ? 0xFFFFu - ((sel * f.o16 * cov) >> 16)
               : Mode == 3 ? 0xFFFFu - ((cov * (255u * f.o16 - sel * f.o16)) >> 16)
                           : 0xFFFFu - ((cov * f.o16 * 257u) >> 16);
    }
    else
    {
        const uint32_t x = uint32_t(256 + ((f.gu * (q - 256)) >> 16));
        const uint32_t y = (f.o16 * x) >> 16;
        const uint32_t amount = (cov * f.o257 * y) >> 8;
        return Mode == 2 ? (sel * amount) >> 8 : Mode == 3 ? ((255u - sel) * amount) >> 8 : amount;
    }
}

template <Wet K, int Mode> void WetBlocks(const WetSpan& w, const WetFactors& f, const BrushStateRec* s)
{
    const PaintAbsorbance paint = PaintOf(s);
    const uint32_t wetMode = s->wet_mode;
    const int half = int(f.o16 >> 1);
    uint32_t weight[kWetBlock];
    uint8_t go[kWetBlock];
    for (int from = 0; from < w.n; from += kWetBlock)
    {
        const int n = std::min(kWetBlock, w.n - from);
        const uint8_t* cov = w.cov + from;
        const uint32_t* frisket = w.frisket + from;
        const uint8_t* grain = w.grain ? w.grain + from : nullptr;
#pragma omp simd
        for (int j = 0; j < n; ++j)
        {
            const uint32_t c = cov[j], sel = frisket[j] >> 24;
            const uint32_t g = K == Wet::Remove || !grain ? 255u : grain[j];
            weight[j] = WeightOf<K, Mode>(f, c, sel, g);
            // Density removal weighs the selection but never skips on it.
            const bool skip = K != Wet::Remove && ((Mode == 2 && sel == 0) || (Mode == 3 && sel == 255));
            go[j] = uint8_t(c != 0 && !skip);
        }
        uint32_t* cell = w.cell + from;
        for (int j = 0; j < n; ++j)
        {
            if (!go[j])
                continue;
            const int i = from + j;
            const uint32_t old = cell[j];
            if constexpr (K == Wet::Remove)
            {
                if (old == 0)
                    continue;
                const uint32_t k = weight[j];
                const uint32_t r = w.D[(uint32_t(w.A[(old >> 16) & 0xFF]) * k + 0x8000u) >> 16];
                const uint32_t g = w.D[(uint32_t(w.A[(old >> 8) & 0xFF]) * k + 0x8000u) >> 16];
                const uint32_t b = w.D[(uint32_t(w.A[old & 0xFF]) * k + 0x8000u) >> 16];
                cell[j] = ((old >> 24 & ~2u) | wetMode) << 24 | r << 16 | g << 8 | b;
            }
            else
            {
                if (SkippedByTransparency(w, i))
                    continue;
                if constexpr (K == Wet::Marker)
                {
                    const uint32_t m = weight[j];
                    const uint32_t r = Den(w.D, int((uint32_t(paint.r) * m) >> 16));
                    const uint32_t g = Den(w.D, int((uint32_t(paint.g) * m) >> 16));
                    const uint32_t b = Den(w.D, int((uint32_t(paint.b) * m) >> 16));
                    const uint32_t t = std::max((r + g + b) / 3, 1u);
                    const uint32_t control = old >> 24;
                    if (control == 0 || t <= control)
                        cell[j] = t << 24 | r << 16 | g << 8 | b;
                }
                else
                {
                    const uint32_t c = old == 0 ? 0x00FFFFFFu : old;
                    const int dr = w.A[(c >> 16) & 0xFF], dg = w.A[(c >> 8) & 0xFF], db = w.A[c & 0xFF];
                    int nr, ng, nb;
                    if constexpr (K == Wet::Subtractive)
                    {
                        const int h = int(weight[j]);
                        nr = ((dr + ((half * (paint.r - dr) + 0x4000) >> 15)) * h) >> 8;
                        ng = ((dg + ((half * (paint.g - dg) + 0x4000) >> 15)) * h) >> 8;
                        nb = ((db + ((half * (paint.b - db) + 0x4000) >> 15)) * h) >> 8;
                    }
                    else
                    {
                        const uint32_t h = weight[j];
                        nr = dr + int((uint32_t(paint.r) * h) >> 8);
                        ng = dg + int((uint32_t(paint.g) * h) >> 8);
                        nb = db + int((uint32_t(paint.b) * h) >> 8);
                    }
                    cell[j] = ControlByte(old, cov[j], wetMode) << 24 | Den(w.D, nr) << 16 |
                              Den(w.D, ng) << 8 | Den(w.D, nb);
                }
            }
        }
    }
}

template <Wet K> void WetFast(VectorBrushMessage* m, BrushStateRec* s)
{
    WetSpan w;
    if (!SpanOf(m, s, w))
        return;
    WetFactors f;
    f.o16 = s->opacity_u16;
    f.o257 = s->opacity_k257;
    f.A = uint32_t(std::clamp(s->grain, 0, 0x10000));
    f.strength = int((f.o16 * f.o257) >> 16);
    f.gu = s->grain_u16;
    if (w.mode == 2)
        WetBlocks<K, 2>(w, f, s);
    else if (w.mode == 3)
        WetBlocks<K, 3>(w, f, s);
    else
        WetBlocks<K, 1>(w, f, s);
}
} // namespace

void grain_digital_wet_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    WetFast<Wet::Subtractive>(m, s);
}
void digital_wet_remove_density(VectorBrushMessage* m, BrushStateRec* s)
{
    WetFast<Wet::Remove>(m, s);
}
void digital_wet_diffuse_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    WetFast<Wet::Diffuse>(m, s);
}
void grain_marker_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    WetFast<Wet::Marker>(m, s);
}
