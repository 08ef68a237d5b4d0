// The 32-bit compositing scans. One type selection per call, one loop per
// type. The normal type and the per-channel types are written without
// branches inside the loop (selects instead) so that they vectorise; the
// colour-space types convert per pixel and stay scalar.
#include "CompositeScans.h"
#include "CompositeScans_p.h"

#include "Utility/PackedColorSpace.h"
#include "Utility/PixelColor.h"
#include "Utility/Random.h"

#include <algorithm>
#include <cstdlib>

namespace
{
using namespace composite_detail;

enum class Form
{
    Scan,         // source[i], coverage int
    Scan8,        // source[i], coverage byte
    Scan32,       // source[i], coverage from the source's mask byte
    Scan32Flat,   // colour, coverage from the source's mask byte
    Flat,         // colour, coverage int
    Flat8,        // colour, coverage byte
    Flat8Inverse, // colour, inverted coverage byte
    OverlayFlat,  // colour, the weight is the opacity
};

constexpr bool IsFlat(Form f)
{
    return f != Form::Scan && f != Form::Scan8 && f != Form::Scan32;
}

// Multiply and screen carry no mask byte in the two colour-only forms.
constexpr bool ClearsTargetMask(Form f)
{
    return f == Form::Flat || f == Form::OverlayFlat;
}

COMPOSITE_INLINE int32_t Luma(uint32_t p)
{
    return 30 * Channel(p, 16) + 59 * Channel(p, 8) + 11 * Channel(p, 0);
}

// Integer HSB (see rgb2hsb in the header).
inline uint32_t ToHSB(uint32_t p)
{
    return PackedRgbToHsb(p);
}

inline uint32_t FromHSB(uint32_t p)
{
    return PackedHsbToRgb(p);
}

// The per-channel targets. Divisions are of non-negative values by
// constants, done unsigned so the compiler can turn them into multiplies.
COMPOSITE_INLINE uint32_t Div255(uint32_t x)
{
    return x / 255u;
}
COMPOSITE_INLINE uint32_t Div510(uint32_t x)
{
    return x / 510u;
}

template <int Type> COMPOSITE_INLINE int32_t ChannelTarget(int32_t d, int32_t s)
{
    if constexpr (Type == kCompositeMultiply)
        return (d * s) >> 8;
    else if constexpr (Type == kCompositeScreen)
        return 255 - int32_t(Div255(uint32_t((255 - d) * (255 - s))));
    else if constexpr (Type == kCompositeOverlay)
        return d < 128 ? int32_t(Div255(uint32_t(2 * d * s)))
                       : 255 - int32_t(Div255(uint32_t((511 - 2 * d) * (255 - s))));
    else if constexpr (Type == kCompositeSoftLight)
        return s < 128 ? d - int32_t(Div510(uint32_t((128 - s) * d)))
                       : d + int32_t(Div510(uint32_t((255 - d) * (s - 128))));
    else if constexpr (Type == kCompositeHardLight)
        return s < 128 ? int32_t(Div255(uint32_t(2 * s * d)))
                       : 255 - int32_t(Div255(uint32_t((511 - 2 * s) * (255 - d))));
    else if constexpr (Type == kCompositeDarken)
        return std::min(d, s);
    else
        return std::max(d, s);
}

template <int Type> COMPOSITE_INLINE uint32_t PerChannelTarget(uint32_t d, uint32_t s, uint32_t targetMask)
{
    return Pack(targetMask, ChannelTarget<Type>(Channel(d, 16), Channel(s, 16)),
                ChannelTarget<Type>(Channel(d, 8), Channel(s, 8)),
                ChannelTarget<Type>(Channel(d, 0), Channel(s, 0)));
}

// One run: where the target source and the coverage come from.
template <Form F> struct Run
{
    uint32_t* destination;
    const uint32_t* source;
    const int32_t* coverage;
    const uint8_t* coverage8;
    uint32_t colour;
    int32_t opacity;
    int count;

    uint32_t S(int i) const
    {
        if constexpr (IsFlat(F))
            return colour;
        else
            return source[i];
    }

    int32_t Base(int i) const
    {
        if constexpr (F == Form::Scan || F == Form::Flat)
            return coverage[i];
        else if constexpr (F == Form::Scan8 || F == Form::Flat8)
            return int32_t(coverage8[i]) * 257;
        else if constexpr (F == Form::Flat8Inverse)
            return (255 - int32_t(coverage8[i])) * 257;
        else if constexpr (F == Form::Scan32 || F == Form::Scan32Flat)
            return 0xFFFF - int32_t(source[i] >> 24) * 257;
        else
            return 0;
    }

    int32_t W(int i) const
    {
        if constexpr (F == Form::OverlayFlat)
            return opacity;
        else
            return Weight(opacity, Base(i));
    }

    // Every pixel: destination = op(d, s, w).
    template <class Op> void Each(Op op) const
    {
        uint32_t* dst = destination;
        for (int i = 0; i < count; ++i)
            dst[i] = op(dst[i], S(i), W(i));
    }
};

// Type 0 at opacity exactly 0x10000: the raw coverage decides.
template <Form F> void FullNormal(const Run<F>& run)
{
    uint32_t* dst = run.destination;
    const int n = run.count;
    if constexpr (F == Form::Scan)
    {
        for (int i = 0; i < n; ++i)
            dst[i] = Mix(dst[i], run.source[i], run.coverage[i]);
    }
    else if constexpr (F == Form::Scan8)
    {
        for (int i = 0; i < n; ++i)
        {
            int32_t q = run.coverage8[i];
            uint32_t s = run.source[i];
            uint32_t blended = Mix(dst[i], s, q * 257);
            dst[i] = q == 255 ? s : blended;
        }
    }
    else if constexpr (F == Form::Scan32 || F == Form::Scan32Flat)
    {
        for (int i = 0; i < n; ++i)
        {
            int32_t m = int32_t(run.source[i] >> 24);
            uint32_t s = run.S(i);
            uint32_t blended = Mix(dst[i], s, 0xFFFF - m * 257);
            dst[i] = m == 0 ? s : blended;
        }
    }
    else if constexpr (F == Form::Flat)
    {
        const uint32_t c = run.colour;
        const int32_t cr = Channel(c, 16), cg = Channel(c, 8), cb = Channel(c, 0);
        if (c == 0)
        {
            // Black with no mask: darken by the coverage, no rounding.
            for (int i = 0; i < n; ++i)
            {
                uint32_t d = dst[i];
                int32_t cov = run.coverage[i];
                int32_t w = std::clamp(cov, 0, 0xFFFF) >> 1;
                int32_t r = Channel(d, 16), g = Channel(d, 8), b = Channel(d, 0);
                uint32_t darker = Pack(d, r - ((r * w) >> 15), g - ((g * w) >> 15), b - ((b * w) >> 15));
                uint32_t result = cov >= 0x10000 ? 0u : darker;
                dst[i] = cov < 0 ? d : result;
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                uint32_t d = dst[i];
                int32_t cov = run.coverage[i];
                int32_t w = std::clamp(cov, 0, 0xFFFF) >> 1;
                int32_t r = Channel(d, 16), g = Channel(d, 8), b = Channel(d, 0);
                uint32_t toward = Pack(d, r + (((cr - r) * w) >> 15), g + (((cg - g) * w) >> 15),
                                       b + (((cb - b) * w) >> 15));
                uint32_t result = cov >= 0x10000 ? c : toward;
                dst[i] = cov <= 0 ? d : result;
            }
        }
    }
    else if constexpr (F == Form::Flat8)
    {
        const uint32_t c = run.colour;
        for (int i = 0; i < n; ++i)
        {
            uint32_t d = dst[i];
            int32_t q = run.coverage8[i];
            uint32_t blended = Mix(d, c, q * 257);
            dst[i] = q == 255 ? ((c & 0x00FFFFFFu) | (d & 0xFF000000u)) : blended;
        }
    }
    else if constexpr (F == Form::Flat8Inverse)
    {
        const uint32_t c = run.colour;
        for (int i = 0; i < n; ++i)
        {
            int32_t q = run.coverage8[i];
            uint32_t blended = Mix(dst[i], c, (255 - q) * 257);
            dst[i] = q == 0 ? c : blended;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            dst[i] = run.colour;
    }
}

// Type 0 at any other opacity: mix(d, s, w), one plain loop per form, with
// everything the loop reads held in locals so that it vectorises.
template <Form F> void PartialNormal(const Run<F>& run)
{
    uint32_t* dst = run.destination;
    const uint32_t* src = run.source;
    const int32_t* coverage = run.coverage;
    const uint8_t* coverage8 = run.coverage8;
    const uint32_t colour = run.colour;
    const int n = run.count;
    const int32_t opacity = run.opacity;
    const uint32_t scaled = uint32_t(opacity >> 3);
    auto weight = [scaled](int32_t base) { return int32_t(scaled * uint32_t(base >> 1)) >> 12; };
    for (int i = 0; i < n; ++i)
    {
        int32_t w;
        uint32_t s;
        if constexpr (F == Form::Scan || F == Form::Flat)
            w = weight(coverage[i]);
        else if constexpr (F == Form::Scan8 || F == Form::Flat8)
            w = weight(int32_t(coverage8[i]) * 257);
        else if constexpr (F == Form::Flat8Inverse)
            w = weight((255 - int32_t(coverage8[i])) * 257);
        else if constexpr (F == Form::Scan32 || F == Form::Scan32Flat)
            w = weight(0xFFFF - int32_t(src[i] >> 24) * 257);
        else
            w = opacity;
        if constexpr (IsFlat(F))
            s = colour;
        else
            s = src[i];
        dst[i] = Mix(dst[i], s, w);
    }
}

template <Form F> void Composite(int16_t type, const Run<F>& run)
{
    if (run.opacity == 0 || run.count < 1 || type < 0 || type > 17)
        return;
    if (type == kCompositeNormal && run.opacity == 0x10000)
    {
        FullNormal(run);
        return;
    }
    constexpr bool flat = IsFlat(F);
    const uint32_t colourHSL = flat ? uint32_t(RGBToHSV(CPixel(run.colour))) : 0;
    const uint32_t colourHSB = flat ? ToHSB(run.colour) : 0;
    auto hslOf = [&](uint32_t s) { return flat ? colourHSL : uint32_t(RGBToHSV(CPixel(s))); };
    auto hsbOf = [&](uint32_t s) { return flat ? colourHSB : ToHSB(s); };

    switch (type)
    {
    case kCompositeNormal:
        PartialNormal(run);
        break;
    case kCompositeColorize:
        run.Each(
            [&](uint32_t d, uint32_t s, int32_t w)
            {
                uint32_t hsl = (hslOf(s) & 0xFFFF0000u) | (uint32_t(RGBToHSV(CPixel(d))) & 0xFFFFu);
                return Mix(d, hsv2rgb(CPixel(hsl)), w);
            });
        break;
    case kCompositeReverseOut:
        run.Each([](uint32_t d, uint32_t, int32_t w) { return Mix(d, ~d, w); });
        break;
    case kCompositeZBuffer:
        run.Each(
            [](uint32_t d, uint32_t s, int32_t w)
            {
                uint32_t blended = Mix(d, s, w);
                return Luma(d) < Luma(s) ? blended : d;
            });
        break;
    case kCompositePseudocolor:
        run.Each(
            [&](uint32_t d, uint32_t s, int32_t w)
            {
                uint32_t hsl =
                    (uint32_t(RGBToHSV(CPixel(d))) & 0x00FFFFFFu) | (((hslOf(s) >> 8) & 0xFF) << 24);
                return Mix(d, hsv2rgb(CPixel(hsl)), w);
            });
        break;
    case kCompositeDissolve:
    {
        // Sequential: each pixel takes one step of the engine's generator.
        uint32_t* dst = run.destination;
        for (int i = 0; i < run.count; ++i)
        {
            int32_t r = (eng_rnd() >> 12) & 0xFFFF;
            if (run.W(i) < r)
                continue;
            if constexpr (F == Form::Flat8)
                dst[i] = (run.colour & 0x00FFFFFFu) | (dst[i] & 0xFF000000u);
            else
                dst[i] = run.S(i);
        }
        break;
    }
    case kCompositeMultiply:
        run.Each(
            [](uint32_t d, uint32_t s, int32_t w)
            { return Mix(d, PerChannelTarget<kCompositeMultiply>(d, s, ClearsTargetMask(F) ? 0u : s), w); });
        break;
    case kCompositeScreen:
        run.Each(
            [](uint32_t d, uint32_t s, int32_t w)
            { return Mix(d, PerChannelTarget<kCompositeScreen>(d, s, ClearsTargetMask(F) ? 0u : s), w); });
        break;
    case kCompositeOverlay:
        run.Each([](uint32_t d, uint32_t s, int32_t w)
                 { return Mix(d, PerChannelTarget<kCompositeOverlay>(d, s, s), w); });
        break;
    case kCompositeSoftLight:
        run.Each([](uint32_t d, uint32_t s, int32_t w)
                 { return Mix(d, PerChannelTarget<kCompositeSoftLight>(d, s, s), w); });
        break;
    case kCompositeHardLight:
        run.Each([](uint32_t d, uint32_t s, int32_t w)
                 { return Mix(d, PerChannelTarget<kCompositeHardLight>(d, s, s), w); });
        break;
    case kCompositeDarken:
        run.Each([](uint32_t d, uint32_t s, int32_t w)
                 { return Mix(d, PerChannelTarget<kCompositeDarken>(d, s, s), w); });
        break;
    case kCompositeLighten:
        run.Each([](uint32_t d, uint32_t s, int32_t w)
                 { return Mix(d, PerChannelTarget<kCompositeLighten>(d, s, s), w); });
        break;
    case kCompositeDifference:
        run.Each(
            [](uint32_t d, uint32_t s, int32_t w)
            {
                // The source scaled by the weight and rounded; colour bytes only.
                int64_t w64 = w;
                auto channel = [&](int shift)
                {
                    int32_t scaled = int32_t((w64 * Channel(s, shift) + 0x8000) >> 16);
                    return std::abs(Channel(d, shift) - scaled);
                };
                return Pack(d, channel(16), channel(8), channel(0));
            });
        break;
    case kCompositeHue:
        run.Each(
            [&](uint32_t d, uint32_t s, int32_t w)
            {
                uint32_t hsb = (ToHSB(d) & 0x00FFFFFFu) | (hsbOf(s) & 0xFF000000u);
                return Mix(d, FromHSB(hsb), w);
            });
        break;
    case kCompositeSaturation:
        run.Each(
            [&](uint32_t d, uint32_t s, int32_t w)
            {
                uint32_t sourceHSB = hsbOf(s);
                if ((sourceHSB & 0x00FF0000u) == 0)
                    return d;
                uint32_t hsb = (ToHSB(d) & 0xFF00FFFFu) | (sourceHSB & 0x00FF0000u);
                return Mix(d, FromHSB(hsb), w);
            });
        break;
    case kCompositeColor:
        run.Each(
            [&](uint32_t d, uint32_t s, int32_t w)
            {
                uint32_t hsb = (hsbOf(s) & 0xFFFF0000u) | (ToHSB(d) & 0x0000FFFFu);
                return Mix(d, FromHSB(hsb), w);
            });
        break;
    case kCompositeLuminosity:
        run.Each(
            [&](uint32_t d, uint32_t s, int32_t w)
            {
                uint32_t brightness =
                    uint32_t(std::max(Channel(s, 16), std::max(Channel(s, 8), Channel(s, 0))));
                uint32_t hsb = (ToHSB(d) & 0xFFFF00FFu) | (brightness << 8);
                return Mix(d, FromHSB(hsb), w);
            });
        break;
    }
}

// The pixel arrays are read as plain 32-bit words.
inline uint32_t* Words(CPixel* p)
{
    return reinterpret_cast<uint32_t*>(p);
}
inline const uint32_t* Words(const CPixel* p)
{
    return reinterpret_cast<const uint32_t*>(p);
}
} // namespace

CPixel mix(CPixel a, CPixel b, int32_t t)
{
    return CPixel(Mix(a, b, t));
}

CPixel mix_float(CPixel a, CPixel b, float x)
{
    if (x >= 1.0f)
        return b;
    if (x <= 0.0f)
        return a;
    int32_t t = int32_t(double(x) * 65536.0 + 0.5);
    return CPixel(Blend(a, b, t >> 1));
}

CPixel rgb2hsb(CPixel p)
{
    return CPixel(ToHSB(p));
}
CPixel hsb2rgb(CPixel p)
{
    return CPixel(FromHSB(p));
}

void composite_scan(int16_t type, int32_t opacity, CPixel* destination, const CPixel* source,
                    const int32_t* coverage, int16_t count)
{
    Composite(type, Run<Form::Scan>{Words(destination), Words(source), coverage, nullptr, 0, opacity, count});
}

void composite_scan8(int16_t type, int32_t opacity, CPixel* destination, const CPixel* source,
                     const uint8_t* coverage, int16_t count)
{
    Composite(type,
              Run<Form::Scan8>{Words(destination), Words(source), nullptr, coverage, 0, opacity, count});
}

void composite_scan32(int16_t type, int32_t opacity, CPixel* destination, const CPixel* source, int16_t count)
{
    Composite(type,
              Run<Form::Scan32>{Words(destination), Words(source), nullptr, nullptr, 0, opacity, count});
}

void composite_scan32_flat_color(int16_t type, int32_t opacity, CPixel* destination, const CPixel* source,
                                 int16_t count, CPixel colour)
{
    Composite(type, Run<Form::Scan32Flat>{Words(destination), Words(source), nullptr, nullptr, colour,
                                          opacity, count});
}

void composite_flat_color(int16_t type, int32_t opacity, CPixel* destination, CPixel colour,
                          const int32_t* coverage, int16_t count)
{
    Composite(type, Run<Form::Flat>{Words(destination), nullptr, coverage, nullptr, colour, opacity, count});
}

void composite_flat_color8(int16_t type, int32_t opacity, CPixel* destination, CPixel colour,
                           const uint8_t* coverage, int16_t count)
{
    Composite(type, Run<Form::Flat8>{Words(destination), nullptr, nullptr, coverage, colour, opacity, count});
}

void composite_flat_color8_inverse(int16_t type, int32_t opacity, CPixel* destination, CPixel colour,
                                   const uint8_t* coverage, int16_t count)
{
    Composite(type, Run<Form::Flat8Inverse>{Words(destination), nullptr, nullptr, coverage, colour, opacity,
                                            count});
}

void composite_overlay_flat_color(int16_t type, int32_t opacity, CPixel* destination, CPixel colour,
                                  int16_t count)
{
    Composite(type,
              Run<Form::OverlayFlat>{Words(destination), nullptr, nullptr, nullptr, colour, opacity, count});
}

void composite_flat_color_opacity(int32_t opacity, CPixel* destination, CPixel colour,
                                  const int32_t* coverage, int16_t count, const bool* pattern,
                                  uint16_t patternLength, uint16_t phase)
{
    if (opacity == 0 || count < 1 || patternLength == 0)
        return;
    // Touched pixels follow the normal type of composite_flat_color: each run
    // of consecutive "on" entries goes through it in one call.
    int i = 0;
    while (i < count)
    {
        if (!pattern[uint16_t(phase + i) % patternLength])
        {
            ++i;
            continue;
        }
        int start = i;
        while (i < count && pattern[uint16_t(phase + i) % patternLength])
            ++i;
        composite_flat_color(kCompositeNormal, opacity, destination + start, colour, coverage + start,
                             int16_t(i - start));
    }
}
