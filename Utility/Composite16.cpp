// Compositing of 16-bit 1-5-5-5 runs: the normal and multiply types.
#include "CompositeScans.h"
#include "CompositeScans_p.h"

#include <algorithm>

namespace
{
using composite_detail::Weight;

COMPOSITE_INLINE int32_t Field(uint32_t p, int shift)
{
    return int32_t((p >> shift) & 31);
}

COMPOSITE_INLINE uint16_t Pack16(uint32_t flag, int32_t r, int32_t g, int32_t b)
{
    return uint16_t((flag & 0x8000u) | (uint32_t(r & 31) << 10) | (uint32_t(g & 31) << 5) | uint32_t(b & 31));
}

// mix16 without branches (t clamped, ends by selects).
COMPOSITE_INLINE uint16_t Mix16(uint16_t a, uint16_t b, int32_t t)
{
    int32_t w = std::clamp(t, 0, 0xFFFF) >> 1;
    auto channel = [&](int shift)
    {
        int32_t ca = Field(a, shift);
        return std::max(0, ca + (((Field(b, shift) - ca) * w + 0x4000) >> 15));
    };
    uint16_t blended = Pack16(a, channel(10), channel(5), channel(0));
    uint16_t result = t > 0xFFFF ? b : blended;
    return t <= 0 ? a : result;
}

// (s x d) >> 5 per channel, with the given bit 15.
COMPOSITE_INLINE uint16_t Multiply16(uint16_t d, uint16_t s, uint32_t flag)
{
    return Pack16(flag, (Field(s, 10) * Field(d, 10)) >> 5, (Field(s, 5) * Field(d, 5)) >> 5,
                  (Field(s, 0) * Field(d, 0)) >> 5);
}

enum class Form16
{
    Scan,         // source, coverage int
    Scan8,        // source, coverage byte
    Alpha,        // source where its bit 15 is set, weight = opacity
    FlatOnSource, // colour where the source's bit 15 is set, weight = opacity
    Flat,         // colour, coverage int
    Flat8,        // colour, coverage byte
    Flat8Inverse, // colour, inverted coverage byte
    OverlayFlat,  // colour, weight = opacity
};

template <Form16 F> struct Run16
{
    uint16_t* destination;
    const uint16_t* source;
    const int32_t* coverage;
    const uint8_t* coverage8;
    uint16_t colour;
    int32_t opacity;
    int count;

    static constexpr bool kSelective = F == Form16::Alpha || F == Form16::FlatOnSource;

    uint16_t S(int i) const
    {
        if constexpr (F == Form16::Scan || F == Form16::Scan8 || F == Form16::Alpha)
            return source[i];
        else
            return colour;
    }

    int32_t W(int i) const
    {
        if constexpr (F == Form16::Scan || F == Form16::Flat)
            return Weight(opacity, coverage[i]);
        else if constexpr (F == Form16::Scan8 || F == Form16::Flat8)
            return Weight(opacity, int32_t(coverage8[i]) * 257);
        else if constexpr (F == Form16::Flat8Inverse)
            return Weight(opacity, (255 - int32_t(coverage8[i])) * 257);
        else
            return opacity;
    }

    bool Touched(int i) const
    {
        if constexpr (kSelective)
            return (source[i] & 0x8000u) != 0;
        else
            return true;
    }

    // Bit 15 of the multiply target: it shows only at full weight.
    uint32_t MultiplyFlag(int i) const
    {
        if constexpr (F == Form16::Scan || F == Form16::Scan8)
            return source[i];
        else if constexpr (F == Form16::Alpha)
            return 0x8000u;
        else if constexpr (F == Form16::FlatOnSource)
            return colour;
        else
            return 0;
    }

    template <class Op> void Each(Op op) const
    {
        uint16_t* dst = destination;
        for (int i = 0; i < count; ++i)
        {
            uint16_t result = op(dst[i], S(i), W(i), i);
            dst[i] = Touched(i) ? result : dst[i];
        }
    }
};

template <Form16 F> void FullNormal16(const Run16<F>& run)
{
    uint16_t* dst = run.destination;
    const int n = run.count;
    if constexpr (F == Form16::Scan)
    {
        for (int i = 0; i < n; ++i)
            dst[i] = Mix16(dst[i], run.source[i], run.coverage[i]);
    }
    else if constexpr (F == Form16::Scan8 || F == Form16::Flat8)
    {
        for (int i = 0; i < n; ++i)
        {
            int32_t q = run.coverage8[i];
            uint16_t s = run.S(i);
            uint16_t whole = F == Form16::Scan8 ? s : uint16_t((s & 0x7FFFu) | (dst[i] & 0x8000u));
            uint16_t blended = Mix16(dst[i], s, q * 257);
            dst[i] = q == 255 ? whole : blended;
        }
    }
    else if constexpr (F == Form16::Alpha || F == Form16::FlatOnSource)
    {
        for (int i = 0; i < n; ++i)
            dst[i] = run.Touched(i) ? run.S(i) : dst[i];
    }
    else if constexpr (F == Form16::Flat)
    {
        const uint16_t c = run.colour;
        const int32_t cr = Field(c, 10), cg = Field(c, 5), cb = Field(c, 0);
        for (int i = 0; i < n; ++i)
        {
            uint16_t d = dst[i];
            int32_t cov = run.coverage[i];
            int32_t w = std::clamp(cov, 0, 0xFFFF) >> 1;
            int32_t r = Field(d, 10), g = Field(d, 5), b = Field(d, 0);
            uint16_t partial = c != 0
                                   ? Pack16(d, r + (((cr - r) * w) >> 15), g + (((cg - g) * w) >> 15),
                                            b + (((cb - b) * w) >> 15))
                                   : Pack16(d, r - ((r * w) >> 15), g - ((g * w) >> 15), b - ((b * w) >> 15));
            uint16_t result = cov >= 0x10000 ? c : partial;
            dst[i] = cov <= 0 ? d : result;
        }
    }
    else if constexpr (F == Form16::Flat8Inverse)
    {
        for (int i = 0; i < n; ++i)
        {
            int32_t q = run.coverage8[i];
            uint16_t blended = Mix16(dst[i], run.colour, (255 - q) * 257);
            dst[i] = q == 0 ? run.colour : blended;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            dst[i] = run.colour;
    }
}

template <Form16 F> void Composite16(int16_t type, const Run16<F>& run)
{
    if (run.opacity == 0 || run.count < 1)
        return;
    if (type == kCompositeNormal)
    {
        if (run.opacity == 0x10000)
            FullNormal16(run);
        else
            run.Each([](uint16_t d, uint16_t s, int32_t w, int) { return Mix16(d, s, w); });
    }
    else if (type == kCompositeMultiply)
    {
        run.Each([&run](uint16_t d, uint16_t s, int32_t w, int i)
                 { return Mix16(d, Multiply16(d, s, run.MultiplyFlag(i)), w); });
    }
}
} // namespace

Pixel16 mix16(Pixel16 a, Pixel16 b, int32_t t)
{
    return Mix16(a, b, t);
}

void composite_scan16(int16_t type, int32_t opacity, Pixel16* destination, const Pixel16* source,
                      const int32_t* coverage, int16_t count)
{
    Composite16(type, Run16<Form16::Scan>{destination, source, coverage, nullptr, 0, opacity, count});
}

void composite_scan8_16(int16_t type, int32_t opacity, Pixel16* destination, const Pixel16* source,
                        const uint8_t* coverage, int16_t count)
{
    Composite16(type, Run16<Form16::Scan8>{destination, source, nullptr, coverage, 0, opacity, count});
}

void composite_scan16_alpha(int16_t type, int32_t opacity, Pixel16* destination, const Pixel16* source,
                            int16_t count)
{
    Composite16(type, Run16<Form16::Alpha>{destination, source, nullptr, nullptr, 0, opacity, count});
}

void composite_scan16_flat_color(int16_t type, int32_t opacity, Pixel16* destination, const Pixel16* source,
                                 int16_t count, Pixel16 colour)
{
    Composite16(type,
                Run16<Form16::FlatOnSource>{destination, source, nullptr, nullptr, colour, opacity, count});
}

void composite_flat_color16(int16_t type, int32_t opacity, Pixel16* destination, Pixel16 colour,
                            const int32_t* coverage, int16_t count)
{
    Composite16(type, Run16<Form16::Flat>{destination, nullptr, coverage, nullptr, colour, opacity, count});
}

void composite_flat_color8_16(int16_t type, int32_t opacity, Pixel16* destination, Pixel16 colour,
                              const uint8_t* coverage, int16_t count)
{
    Composite16(type, Run16<Form16::Flat8>{destination, nullptr, nullptr, coverage, colour, opacity, count});
}

void composite_flat_color8_inverse16(int16_t type, int32_t opacity, Pixel16* destination, Pixel16 colour,
                                     const uint8_t* coverage, int16_t count)
{
    Composite16(type,
                Run16<Form16::Flat8Inverse>{destination, nullptr, nullptr, coverage, colour, opacity, count});
}

void composite_overlay_flat_color16(int16_t type, int32_t opacity, Pixel16* destination, Pixel16 colour,
                                    int16_t count)
{
    Composite16(type,
                Run16<Form16::OverlayFlat>{destination, nullptr, nullptr, nullptr, colour, opacity, count});
}
