#include "ColorOps.h"

#include "Utility/CompositeScans.h"
#include "Utility/FixedMath.h"
#include "Utility/PackedColorSpace.h"

#include "Platform/Renderer/PigmentTables.h"

#include <algorithm>
#include <atomic>

namespace
{
inline int32_t Ch(uint32_t p, int shift)
{
    return int32_t((p >> shift) & 0xFF);
}

inline uint32_t Rgb(int32_t r, int32_t g, int32_t b)
{
    return (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

inline uint32_t Blend(uint32_t a, uint32_t b, int32_t w, int channels)
{
    uint32_t result = 0;
    for (int i = 0; i < channels; ++i)
    {
        int shift = i * 8;
        int32_t ca = Ch(a, shift);
        result |= uint32_t((ca + (((Ch(b, shift) - ca) * w + 0x3FFF) >> 15)) & 0xFF) << shift;
    }
    return result;
}
} // namespace

uint32_t mix_colors(uint32_t a, uint32_t b, unsigned short t)
{
    return Blend(a, b, t >> 1, 3);
}
uint32_t mix_colors_mask(uint32_t a, uint32_t b, unsigned short t)
{
    return Blend(a, b, t >> 1, 4);
}

uint32_t mix_colors_float(uint32_t a, uint32_t b, float x)
{
    // Weights below -256 (a hostile variant's -1e30) are held where the
    // channel products still fit in 32 bits; every other weight is as before.
    int32_t w = x >= 1.0f ? 0x7FFF : std::min(0x7FFF, TruncateToInt32(double(x) * 65536.0 + 0.5) >> 1);
    return Blend(a, b, std::max(w, -0x800000), 3);
}

uint32_t remove_color(uint32_t a, uint32_t b, unsigned short t)
{
    int32_t w = t >> 1;
    auto channel = [&](int shift)
    {
        int32_t ca = Ch(a, shift);
        return std::clamp(ca - (((Ch(b, shift) - ca) * w) >> 15), 0, 255);
    };
    return Rgb(channel(16), channel(8), channel(0));
}

uint32_t rgb2hsv(uint32_t p)
{
    return PackedRgbToHsl(p);
}

uint32_t hsv2rgb(uint32_t p)
{
    return PackedHslToRgb(p);
}

void rgb2hsv2(uint32_t p, int16_t* hsl)
{
    int32_t r = Ch(p, 16), g = Ch(p, 8), b = Ch(p, 0);
    int32_t mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    int32_t diff = mx - mn, sum = mx + mn;
    int32_t lightness = (sum * 4095 + 255) / 510;
    int32_t hue = 0, saturation = 0;
    if (diff != 0)
    {
        saturation = std::min(4095, diff * 4096 / (sum >= 256 ? 510 - sum : sum));
        if (r == mx)
            hue = ((g - b) << 12) / (6 * diff) + 1365;
        else if (g == mx)
            hue = ((b - r) << 12) / (6 * diff) - 1365;
        else
            hue = ((r - g) << 12) / (6 * diff);
        hue &= 0xFFF;
    }
    hsl[0] = int16_t(hue);
    hsl[1] = int16_t(saturation);
    hsl[2] = int16_t(lightness);
}

uint32_t hsv2rgb2(const int16_t* hsl)
{
    int32_t h = hsl[0], s = hsl[1], l = hsl[2];
    int32_t hi = l <= 2048 ? (l * (s + 4096)) >> 12 : l + s - ((l * s) >> 12);
    int32_t top = hi < 4095 ? hi >> 4 : 255;
    int32_t lo = std::min(2 * l - hi, 4095);
    int32_t bottom = lo >> 4;
    int32_t k = (hi - l) * 12;
    int32_t r, g, b;
    if (h < 683)
        r = (lo + ((h * k) >> 12)) >> 4, g = bottom, b = top;
    else if (h < 1365)
        r = top, g = bottom, b = (lo + (((1365 - h) * k) >> 12)) >> 4;
    else if (h < 2048)
        r = top, g = (lo + (((h - 1365) * k) >> 12)) >> 4, b = bottom;
    else if (h < 2731)
        r = (lo + (((2731 - h) * k) >> 12)) >> 4, g = top, b = bottom;
    else if (h < 3413)
        r = bottom, g = top, b = (lo + (((h - 2731) * k) >> 12)) >> 4;
    else
        r = bottom, g = (lo + (((4095 - h) * k) >> 12)) >> 4, b = top;
    return Rgb(r, g, b);
}

uint32_t rgb2hsb(uint32_t p)
{
    return PackedRgbToHsb(p);
}
uint32_t hsb2rgb(uint32_t p)
{
    return PackedHsbToRgb(p);
}

uint32_t rgb2gray(uint32_t p)
{
    double grey = 0.299 * Ch(p, 16) + 0.587 * Ch(p, 8) + 0.114 * Ch(p, 0);
    int32_t g = int32_t(grey);
    return Rgb(g, g, g);
}

// ---------------------------------------------------------------------------
// Pigment mix.

namespace
{
std::atomic<const int16_t**> gAbsorptionField{nullptr};
std::atomic<const uint8_t**> gDensityField{nullptr};
// The rendering framework's own tables unless a test installs others.
const int16_t* RendererAbsorption()
{
    return Renderer::getAbsorptionTable();
}
const uint8_t* RendererDensity()
{
    return Renderer::getDensityTable();
}
std::atomic<AbsorptionTableSource> gAbsorptionSource{RendererAbsorption};
std::atomic<DensityTableSource> gDensitySource{RendererDensity};

template <int Shift> uint32_t ColorMix(uint32_t a, uint32_t b, unsigned short t)
{
    const int16_t** absorptionField = gAbsorptionField.load(std::memory_order_acquire);
    const uint8_t** densityField = gDensityField.load(std::memory_order_acquire);
    const int16_t* absorption = absorptionField ? *absorptionField : nullptr;
    const uint8_t* density = densityField ? *densityField : nullptr;
    if (!absorption || !density)
        return a & 0x00FFFFFFu; // no tables loaded: nothing to mix with
    auto channel = [&](int shift)
    {
        int32_t index = absorption[Ch(a, shift)] + ((int32_t(t) * absorption[Ch(b, shift)]) >> Shift);
        return int32_t(density[std::max(index, 0)]);
    };
    return Rgb(channel(16), channel(8), channel(0));
}
} // namespace

void SetColorMixTableFields(const int16_t** absorptionField, const uint8_t** densityField)
{
    gAbsorptionField.store(absorptionField, std::memory_order_release);
    gDensityField.store(densityField, std::memory_order_release);
}

void SetColorMixTableSources(AbsorptionTableSource absorption, DensityTableSource density)
{
    gAbsorptionSource.store(absorption, std::memory_order_release);
    gDensitySource.store(density, std::memory_order_release);
}

int load_colormix_tables()
{
    AbsorptionTableSource absorptionSource = gAbsorptionSource.load(std::memory_order_acquire);
    DensityTableSource densitySource = gDensitySource.load(std::memory_order_acquire);
    const int16_t* absorption = absorptionSource ? absorptionSource() : nullptr;
    const uint8_t* density = densitySource ? densitySource() : nullptr;
    const int16_t** absorptionField = gAbsorptionField.load(std::memory_order_acquire);
    const uint8_t** densityField = gDensityField.load(std::memory_order_acquire);
    if (!absorptionField || !densityField)
        return 0; // no brush engine record to keep them in
    *absorptionField = absorption;
    *densityField = density;
    return absorption && density ? 1 : 0;
}

uint32_t colormix1(uint32_t a, uint32_t b, unsigned short t)
{
    return ColorMix<16>(a, b, t);
}
uint32_t colormix3(uint32_t a, uint32_t b, unsigned short t)
{
    return ColorMix<13>(a, b, t);
}

// ---------------------------------------------------------------------------

uint32_t TransMix(uint32_t a, uint32_t p, int32_t d)
{
    int32_t h = (d - (d >> 8)) >> 8; // the amount on 0..255
    int32_t m = int32_t(p >> 24);
    if (m == 255)
        return (a & 0x00FFFFFFu) | (uint32_t((255 - h) & 0xFF) << 24);
    int32_t g = 255 - m, e = g * 257;
    // Flatten p over white, then move toward a.
    int32_t v[3];
    for (int i = 0; i < 3; ++i)
    {
        int shift = 16 - 8 * i;
        int32_t q = 255 - (((255 - Ch(p, shift)) * e + 0x8000) >> 16);
        v[i] = q + (((Ch(a, shift) - q) * d + 0x8000) >> 16);
    }
    int32_t o = g == 255 ? 0 : 255 - h - (((255 - h) * g * 257 + 0x8000) >> 16);
    int32_t transparency = o;
    if (o != 0 && o != 255)
    {
        // Take the white back out.
        int32_t n = std::min(o, std::min(v[0], std::min(v[1], v[2])));
        int32_t divisor = 0x7F8000 / (255 - n);
        for (int32_t& c : v)
            c = ((c - n) * divisor + 0x4000) >> 15;
        transparency = n;
    }
    uint32_t mask = uint32_t(transparency & 0xFF) << 24;
    if ((a & 0x00FFFFFFu) == (p & 0x00FFFFFFu))
        return (p & 0x00FFFFFFu) | mask;
    return Rgb(v[0], v[1], v[2]) | mask;
}
