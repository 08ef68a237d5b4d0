// The simple compositing kernels against their formulas written out plainly,
// one pixel at a time, on random pixels at a spread of opacities: a check
// independent of the kernels' templates (and so of their scalar reference).
#include "IRIP.h"
#include "RIPColor.h"
#include "RIPCombineKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// Pigment tables of the test's own, covering every index formed; the
// density moves by at most one per index step of 1.5, so the last bit of an
// index (the implementation's) moves a channel by at most one. The host's
// tables come back when the test ends, however it ends.
struct PigmentTables
{
    PigmentTables()
    {
        for (int v = 0; v < 256; ++v)
            absorption[size_t(v)] = int16_t((255 - v) * 3 / 2);
        for (int i = 0; i < 1024; ++i)
            density[size_t(i)] = uint8_t(std::max(0, 255 - i * 2 / 3));
        RIP_instance()->SetAbsorbtionDensityTables(absorption.data(), density.data());
    }
    ~PigmentTables() { RIP_instance()->SetAbsorbtionDensityTables(savedAbsorption, savedDensity); }
    PigmentTables(const PigmentTables&) = delete;
    PigmentTables& operator=(const PigmentTables&) = delete;
    int16_t* const savedAbsorption = HostInfoStorage::absorption_table;
    uint8_t* const savedDensity = HostInfoStorage::density_table;
    std::vector<int16_t> absorption = std::vector<int16_t>(256);
    std::vector<uint8_t> density = std::vector<uint8_t>(1024);
};

// Pixels and opacities drawn by a small xorshift, the same every run.
struct XorShift
{
    uint32_t x;
    uint32_t operator()()
    {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        return x;
    }
    // The i-th destination and source of a run: every fifth destination
    // fully transparent, every seventh source opaque.
    void Pair(int i, uint32_t& d, uint32_t& s)
    {
        d = (*this)(), s = (*this)();
        if (i % 5 == 0)
            d |= 0xFF000000;
        if (i % 7 == 0)
            s &= 0x00FFFFFF;
    }
};

uint32_t Top(uint32_t p)
{
    return p >> 24;
}
uint32_t Ch(uint32_t p, int shift)
{
    return (p >> shift) & 0xFF;
}

// B_c of the simple integer methods.
uint32_t Blend(int family, uint32_t d, uint32_t s)
{
    switch (family)
    {
    case kRIPCombine_opacity:
    case kRIPCombine_max:
        return s;
    case kRIPCombine_mul:
        return (d * s + 127) / 255;
    case kRIPCombine_screen:
        return 255 - ((255 - s) * (255 - d)) / 255;
    case kRIPCombine_overlay:
        return d >= 128 ? 255 - ((255 - s) * (511 - 2 * d)) / 255 : (2 * s * d) / 255;
    case kRIPCombine_hard_light:
        return s >= 128 ? 255 - ((511 - 2 * s) * (255 - d)) / 255 : (2 * s * d) / 255;
    case kRIPCombine_soft_light:
        return s < 128 ? d - ((128 - s) * d) / 510 : d + ((s - 128) * (255 - d)) / 510;
    case kRIPCombine_darken:
        return std::min(d, s);
    case kRIPCombine_lighten:
        return std::max(d, s);
    case kRIPCombine_rev:
        return 255 - d;
    }
    return 0;
}

uint32_t Coverage(int variant, uint32_t ms)
{
    switch (variant)
    {
    case kRIPCombine_mask_flat:
    case kRIPCombine_mask_norm:
    case kRIPCombine_mask_inv:
        return 255 - ms;
    case kRIPCombine_invmask_flat:
    case kRIPCombine_invmask_norm:
    case kRIPCombine_invmask_inv:
        return ms;
    }
    return 255;
}

uint32_t Factor(int variant, uint32_t md)
{
    switch (variant)
    {
    case kRIPCombine_unmask_norm:
    case kRIPCombine_mask_norm:
    case kRIPCombine_invmask_norm:
        return md;
    case kRIPCombine_unmask_inv:
    case kRIPCombine_mask_inv:
    case kRIPCombine_invmask_inv:
        return 255 - md;
    }
    return 255;
}

bool BothMasked(int variant)
{
    return variant == kRIPCombine_mask_norm || variant == kRIPCombine_mask_inv ||
           variant == kRIPCombine_invmask_norm || variant == kRIPCombine_invmask_inv;
}

uint32_t Weight(int variant, uint32_t md, uint32_t ms, uint32_t op)
{
    switch (variant)
    {
    case kRIPCombine_unmask_flat:
        return op;
    case kRIPCombine_unmask_norm:
        return (md * 257 * op) >> 16;
    case kRIPCombine_unmask_inv:
        return ((65535 - md * 257) * op) >> 16;
    case kRIPCombine_mask_flat:
        return ((65535 - ms * 257) * op) >> 16;
    case kRIPCombine_invmask_flat:
        return (ms * 257 * op) >> 16;
    }
    return (Factor(variant, md) * Coverage(variant, ms) * op) >> 16;
}

uint32_t MaxWeight(int variant, uint32_t md, uint32_t ms)
{
    switch (variant)
    {
    case kRIPCombine_unmask_flat:
        return 65535;
    case kRIPCombine_unmask_norm:
        return md * 257;
    case kRIPCombine_unmask_inv:
        return 65535 - md * 257;
    case kRIPCombine_mask_flat:
        return 65535 - ms * 257;
    case kRIPCombine_invmask_flat:
        return ms * 257;
    }
    return Factor(variant, md) * Coverage(variant, ms);
}

uint32_t DifferenceWeight(int variant, uint32_t md, uint32_t ms, uint32_t op)
{
    switch (variant)
    {
    case kRIPCombine_unmask_inv:
        return ((65535 - md * 257) * op + 32767) / 65535;
    case kRIPCombine_invmask_flat:
        return (ms * 257 * op + 32767) / 65535;
    }
    if (BothMasked(variant))
        return (op * ((Coverage(variant, ms) * 66049 * Factor(variant, md)) >> 16) + 32767) / 65535;
    return Weight(variant, md, ms, op);
}

uint32_t Expected(int family, int variant, uint32_t d, uint32_t s, uint32_t op)
{
    const uint32_t md = Top(d), ms = Top(s);
    if (family == kRIPCombine_difference)
    {
        uint64_t w = DifferenceWeight(variant, md, ms, op);
        uint32_t out = d & 0xFF000000;
        for (int shift : {16, 8, 0})
        {
            int64_t sc = int64_t((w * Ch(s, shift) + 32767) / 65535);
            out |= uint32_t(std::llabs(int64_t(Ch(d, shift)) - sc)) << shift;
        }
        return out;
    }
    uint32_t w;
    if (family == kRIPCombine_max)
    {
        if (variant == kRIPCombine_mask_flat && ms == 255)
            return d;
        w = MaxWeight(variant, md, ms);
        if (variant == kRIPCombine_mask_flat && ms == 0)
            w = 65535;
    }
    else
    {
        if (family == kRIPCombine_opacity && variant == kRIPCombine_mask_flat && ms == 255)
            return d;
        w = Weight(variant, md, ms, op);
        if (family == kRIPCombine_opacity && variant == kRIPCombine_mask_flat && ms == 0)
            w = op;
    }
    uint32_t b = 0;
    for (int shift : {16, 8, 0})
        b |= Blend(family, Ch(d, shift), Ch(s, shift)) << shift;
    return (d & 0xFF000000) | RIP_mix_colors(d, b, uint16_t(w));
}

class CompositingFormulaTest : public ::testing::Test
{
protected:
    void SetUp() override { IRIP::InitializeFloatCombine(); }
    void TearDown() override { IRIP::FinalizeFloatCombine(); }
};
} // namespace

TEST_F(CompositingFormulaTest, SimpleIntegerKernelsFollowTheirFormulas)
{
    const int families[] = {kRIPCombine_opacity,    kRIPCombine_max,     kRIPCombine_mul,
                            kRIPCombine_screen,     kRIPCombine_overlay, kRIPCombine_hard_light,
                            kRIPCombine_soft_light, kRIPCombine_darken,  kRIPCombine_lighten,
                            kRIPCombine_difference, kRIPCombine_rev};
    XorShift next{2463534242u};
    const uint32_t special[] = {0x00000000, 0xFFFFFFFF, 0x00FFFFFF, 0xFF000000,
                                0x80808080, 0x7F7F7F7F, 0x01FE01FE};
    for (uint32_t op : {65535u, 65534u, 32768u, 12345u, 1u})
    {
        IRIP::SetFloatCombineOpacity(uint16_t(op));
        for (int family : families)
            for (int variant = 0; variant < kRIPCombine_mask_flat_alpha; ++variant)
            {
                RIPCombineProc kernel = RIP_fc_kernel(family, variant);
                ASSERT_TRUE(kernel);
                for (int i = 0; i < 3000; ++i)
                {
                    uint32_t d = i < 49 ? special[i % 7] : next();
                    uint32_t s = i < 49 ? special[i / 7] : next();
                    uint32_t out = d, in = s;
                    kernel(&out, &in, 1);
                    ASSERT_EQ(out, Expected(family, variant, d, s, op))
                        << RIP_fc_kernel_name(family, variant) << std::hex << " d " << d << " s " << s
                        << " op " << op;
                }
            }
    }
}

namespace
{
float AlphaColour(int family, float Sc, float Dc, float Sa, float Da)
{
    const float rest = Sc * (1 - Da) + Dc * (1 - Sa);
    switch (family)
    {
    case kRIPCombine_opacity:
        return Sc + Dc * (1 - Sa);
    case kRIPCombine_mul:
        return Sc * Dc + rest;
    case kRIPCombine_screen:
        return Sc + Dc - Sc * Dc;
    case kRIPCombine_overlay:
        return 2 * Dc < Da ? 2 * Sc * Dc + rest : Sa * Da - 2 * (Da - Dc) * (Sa - Sc) + rest;
    case kRIPCombine_hard_light:
        return 2 * Sc < Sa ? 2 * Sc * Dc + rest : Sa * Da - 2 * (Da - Dc) * (Sa - Sc) + rest;
    case kRIPCombine_soft_light:
    {
        const float m = Da == 0 ? 0.0f : Dc / Da;
        if (2 * Sc < Sa)
            return Dc * (Sa + (2 * Sc - Sa) * (1 - m)) + rest;
        if (8 * Dc <= Da)
            return Dc * (Sa + (2 * Sc - Sa) * (1 - m) * (3 - 8 * m)) + rest;
        return Dc * Sa + (float(std::sqrt(double(m))) * Da - Dc) * (2 * Sc - Sa) + rest;
    }
    case kRIPCombine_darken:
        return std::min(Sc * Da, Dc * Sa) + rest;
    case kRIPCombine_lighten:
        return std::max(Sc * Da, Dc * Sa) + rest;
    case kRIPCombine_difference:
        return Sc + Dc - 2 * std::min(Sc * Da, Dc * Sa);
    case kRIPCombine_rev:
        return rest + Sa * (Da - Dc);
    }
    return 0;
}
} // namespace

TEST_F(CompositingFormulaTest, SimplePremultipliedKernelsFollowTheirFormulas)
{
    // The last bit of a channel is the implementation's: within one.
    const int families[] = {kRIPCombine_opacity, kRIPCombine_mul,        kRIPCombine_screen,
                            kRIPCombine_overlay, kRIPCombine_hard_light, kRIPCombine_soft_light,
                            kRIPCombine_darken,  kRIPCombine_lighten,    kRIPCombine_difference,
                            kRIPCombine_rev};
    XorShift next{88172645u};
    for (uint32_t op : {65535u, 40000u, 1u})
    {
        IRIP::SetFloatCombineOpacity(uint16_t(op));
        for (int family : families)
        {
            RIPCombineProc kernel = RIP_fc_kernel(family, kRIPCombine_mask_flat_alpha);
            ASSERT_TRUE(kernel);
            for (int i = 0; i < 3000; ++i)
            {
                uint32_t d, s;
                next.Pair(i, d, s);
                float Sa, Sr, Sg, Sb, Da, Dr, Dg, Db;
                RIP_premultiply_alpha(s, Sa, Sr, Sg, Sb);
                RIP_premultiply_alpha(d, Da, Dr, Dg, Db);
                RIP_ApplyOpacity(float(op) / 65536.0f, Sa, Sr, Sg, Sb);
                const float Ra = Sa + Da - Sa * Da;
                const uint32_t expected = RIP_unpremultiply_alpha(Ra, AlphaColour(family, Sr, Dr, Sa, Da),
                                                                  AlphaColour(family, Sg, Dg, Sa, Da),
                                                                  AlphaColour(family, Sb, Db, Sa, Da));
                uint32_t out = d, in = s;
                kernel(&out, &in, 1);
                for (int shift = 0; shift < 32; shift += 8)
                    ASSERT_LE(std::abs(int(Ch(out, shift)) - int(Ch(expected, shift))), 1)
                        << RIP_fc_kernel_name(family, kRIPCombine_mask_flat_alpha) << std::hex << " d " << d
                        << " s " << s << " op " << op << ": " << out << " against " << expected;
            }
        }
    }
}

namespace
{
uint32_t Hsb(uint32_t p)
{
    return RIP_rgb2hsb(p);
}
uint32_t Hsl(uint32_t p)
{
    return RIP_rgb2hsv(p);
}

// Thomas Wang's hash as written, on signed values (done here in 64 bits and
// cut to 32, so the test itself has no signed overflow).
uint32_t WangHash(int32_t key)
{
    auto cut = [](int64_t v) { return int32_t(uint32_t(uint64_t(v))); };
    key = cut(int64_t(key) + int64_t(~cut(int64_t(key) * 32768)));
    key = key ^ (key >> 10);
    key = cut(int64_t(key) * 9);
    key = key ^ (key >> 6);
    key = cut(int64_t(key) + int64_t(~cut(int64_t(key) * 2048)));
    key = int32_t(uint32_t(key) ^ (uint32_t(key) >> 16));
    return uint32_t(key) & 0xFFFF;
}

// The colour-space, pigment, depth and dissolve families, integer style, for
// the pixel at dissolve position (x, y).
uint32_t ExpectedColour(int family, int variant, uint32_t d, uint32_t s, uint32_t op, int32_t x, int32_t y,
                        const int16_t* absorption, const uint8_t* density)
{
    const uint32_t w = Weight(variant, Top(d), Top(s), op);
    uint32_t b = 0;
    switch (family)
    {
    case kRIPCombine_hue:
        b = RIP_hsb2rgb((Hsb(d) & 0x00FFFFFF) | (Hsb(s) & 0xFF000000));
        break;
    case kRIPCombine_saturation:
        if ((Hsb(s) & 0x00FF0000) == 0)
            return d;
        b = RIP_hsb2rgb((Hsb(s) & 0x00FF0000) | (Hsb(d) & 0xFF00FFFF));
        break;
    case kRIPCombine_color:
        b = RIP_hsb2rgb((Hsb(d) & 0x0000FFFF) | (Hsb(s) & 0xFFFF0000));
        break;
    case kRIPCombine_luminosity:
        b = RIP_hsb2rgb((Hsb(d) & 0xFFFF00FF) | (Hsb(s) & 0x0000FF00));
        break;
    case kRIPCombine_colorize:
        b = RIP_hsv2rgb((Hsl(d) & 0x0000FFFF) | (Hsl(s) & 0xFFFF0000));
        break;
    case kRIPCombine_psc:
        b = RIP_hsv2rgb(((Hsl(s) >> 8) << 24) | (Hsl(d) & 0x00FFFFFF));
        break;
    case kRIPCombine_zb:
    {
        auto luma = [](uint32_t p) { return 30 * Ch(p, 16) + 59 * Ch(p, 8) + 11 * Ch(p, 0); };
        if (!(luma(d) < luma(s)))
            return d;
        b = s;
        break;
    }
    case kRIPCombine_dye:
    {
        if (variant == kRIPCombine_mask_flat && Top(s) == 255)
            return d;
        uint32_t out = d & 0xFF000000;
        for (int shift : {16, 8, 0})
            out |=
                uint32_t(density[absorption[Ch(d, shift)] + ((int32_t(w) * absorption[Ch(s, shift)]) >> 16)])
                << shift;
        return out;
    }
    case kRIPCombine_gelcover:
    {
        if (w == 0)
            return d;
        if (w == 65535)
            return (d & 0xFF000000) | (s & 0x00FFFFFF);
        const uint32_t h = w >> 1, L = (h * h) >> 14, G = (h * ((65535 - w) >> 1)) >> 14;
        uint32_t out = d & 0xFF000000;
        for (int shift : {16, 8, 0})
        {
            const int32_t dc = int32_t(Ch(d, shift)), sc = int32_t(Ch(s, shift));
            const int32_t m = dc + (((sc - dc) * int32_t(L)) >> 16);
            out |= uint32_t(density[absorption[m] + ((int32_t(G) * absorption[sc]) >> 16)]) << shift;
        }
        return out;
    }
    case kRIPCombine_dissolve:
    {
        const int32_t key = int32_t(uint32_t(x) << 16) + int32_t(int16_t(uint16_t(y)));
        uint32_t r = WangHash(key);
        if (variant == kRIPCombine_invmask_norm)
            r >>= 8;
        return r < w ? (d & 0xFF000000) | (s & 0x00FFFFFF) : d;
    }
    }
    return (d & 0xFF000000) | RIP_mix_colors(d, b, uint16_t(w));
}
} // namespace

TEST_F(CompositingFormulaTest, ColourPigmentDepthAndDissolveKernelsFollowTheirFormulas)
{
    const PigmentTables tables;

    const int families[] = {kRIPCombine_hue,        kRIPCombine_saturation, kRIPCombine_color,
                            kRIPCombine_luminosity, kRIPCombine_colorize,   kRIPCombine_psc,
                            kRIPCombine_dye,        kRIPCombine_gelcover,   kRIPCombine_zb,
                            kRIPCombine_dissolve};
    XorShift next{1234567u};
    for (uint32_t op : {65535u, 40000u, 300u})
    {
        IRIP::SetFloatCombineOpacity(uint16_t(op));
        for (int family : families)
            for (int variant = 0; variant < kRIPCombine_mask_flat_alpha; ++variant)
            {
                RIPCombineProc kernel = RIP_fc_kernel(family, variant);
                ASSERT_TRUE(kernel);
                // runs of 37 pixels from positions that cross the sign of y
                // and the 16-bit wrap of x
                for (int run = 0; run < 40; ++run)
                {
                    uint32_t d[37], s[37], out[37];
                    for (int i = 0; i < 37; ++i)
                    {
                        d[i] = out[i] = next();
                        s[i] = next();
                        if (i % 9 == 0)
                            s[i] = (s[i] & 0xFF000000) | (s[i] & 0xFF) * 0x010101; // greys
                    }
                    const int32_t px = int32_t(next() % 70000) - 1000, py = int32_t(next() % 140000) - 70000;
                    SetDissolvePosition(px, py);
                    kernel(out, s, 37);
                    for (int i = 0; i < 37; ++i)
                        ASSERT_EQ(out[i], ExpectedColour(family, variant, d[i], s[i], op, px + i, py,
                                                         tables.absorption.data(), tables.density.data()))
                            << RIP_fc_kernel_name(family, variant) << std::hex << " d " << d[i] << " s "
                            << s[i] << std::dec << " op " << op << " at " << px + i << "," << py;
                }
            }
    }
}

TEST_F(CompositingFormulaTest, ColourSpaceDepthAndDissolvePremultipliedFollowTheirFormulas)
{
    // The last bit of a channel is the implementation's: within one.
    XorShift next{362436069u};
    auto blend = [](int family, uint32_t d, uint32_t s)
    {
        d &= 0x00FFFFFF, s &= 0x00FFFFFF; // the packed values' low byte 0: B is opaque
        switch (family)
        {
        case kRIPCombine_hue:
            return RIP_hsb2rgb((Hsb(d) & 0x00FFFFFF) | (Hsb(s) & 0xFF000000));
        case kRIPCombine_saturation:
            return RIP_hsb2rgb((Hsb(s) & 0x00FF0000) | (Hsb(d) & 0xFF00FFFF));
        case kRIPCombine_color:
            return RIP_hsb2rgb((Hsb(d) & 0x0000FFFF) | (Hsb(s) & 0xFFFF0000));
        case kRIPCombine_luminosity:
            return RIP_hsb2rgb((Hsb(d) & 0xFFFF00FF) | (Hsb(s) & 0x0000FF00));
        case kRIPCombine_colorize:
            return RIP_hsv2rgb((Hsl(d) & 0x0000FFFF) | (Hsl(s) & 0xFFFF0000));
        default: // psc
            return RIP_hsv2rgb(((Hsl(s) >> 8) << 24) | (Hsl(d) & 0x00FFFFFF));
        }
    };
    auto luma = [](uint32_t p) { return 30 * Ch(p, 16) + 59 * Ch(p, 8) + 11 * Ch(p, 0); };
    const int families[] = {kRIPCombine_hue,        kRIPCombine_saturation, kRIPCombine_color,
                            kRIPCombine_luminosity, kRIPCombine_colorize,   kRIPCombine_psc,
                            kRIPCombine_zb,         kRIPCombine_dissolve};
    for (uint32_t op : {65535u, 40000u, 700u})
    {
        IRIP::SetFloatCombineOpacity(uint16_t(op));
        const float o = float(op) / 65536.0f;
        for (int family : families)
        {
            RIPCombineProc kernel = RIP_fc_kernel(family, kRIPCombine_mask_flat_alpha);
            ASSERT_TRUE(kernel);
            for (int i = 0; i < 2000; ++i)
            {
                uint32_t d, s;
                next.Pair(i, d, s);
                if (i % 11 == 0)
                    s = (s & 0xFF000000) | (s & 0xFF) * 0x010101; // grey: saturation still composites
                const int32_t px = int32_t(next() % 5000), py = int32_t(next() % 5000) - 2500;
                float Sa, Sr, Sg, Sb, Da, Dr, Dg, Db;
                RIP_premultiply_alpha(s, Sa, Sr, Sg, Sb);
                RIP_premultiply_alpha(d, Da, Dr, Dg, Db);
                uint32_t expected;
                if (family == kRIPCombine_zb)
                {
                    const bool sourceUp = luma(d) < luma(s);
                    float Ua, Ur, Ug, Ub, La, Lr, Lg, Lb;
                    RIP_premultiply_alpha(sourceUp ? s : d, Ua, Ur, Ug, Ub);
                    RIP_premultiply_alpha(sourceUp ? d : s, La, Lr, Lg, Lb);
                    RIP_ApplyOpacity(o, Ua, Ur, Ug, Ub);
                    expected = RIP_unpremultiply_alpha(Ua + La - Ua * La, Ur + Lr * (1 - Ua),
                                                       Ug + Lg * (1 - Ua), Ub + Lb * (1 - Ua));
                }
                else if (family == kRIPCombine_dissolve)
                {
                    const int32_t key = int32_t(uint32_t(px) << 16) + int32_t(int16_t(uint16_t(py)));
                    const uint32_t w = ((65535 - Top(s) * 257) * op) >> 16;
                    RIP_ApplyOpacity(o, Sa, Sr, Sg, Sb);
                    expected = WangHash(key) <= w
                                   ? RIP_unpremultiply_alpha(Sa + Da - Sa * Da, Sr + Dr * (1 - Sa),
                                                             Sg + Dg * (1 - Sa), Sb + Db * (1 - Sa))
                                   : d;
                }
                else
                {
                    RIP_ApplyOpacity(o, Sa, Sr, Sg, Sb);
                    const uint32_t b = blend(family, d, s);
                    auto channel = [&](int shift, float sc, float dc)
                    { return float(Ch(b, shift)) / 255.0f * Sa * Da + sc * (1 - Da) + dc * (1 - Sa); };
                    expected = RIP_unpremultiply_alpha(Sa + Da - Sa * Da, channel(16, Sr, Dr),
                                                       channel(8, Sg, Dg), channel(0, Sb, Db));
                }
                uint32_t out = d, in = s;
                SetDissolvePosition(px, py);
                kernel(&out, &in, 1);
                for (int shift = 0; shift < 32; shift += 8)
                    ASSERT_LE(std::abs(int(Ch(out, shift)) - int(Ch(expected, shift))), 1)
                        << RIP_fc_kernel_name(family, kRIPCombine_mask_flat_alpha) << std::hex << " d " << d
                        << " s " << s << std::dec << " op " << op << ": " << std::hex << out << " against "
                        << expected;
            }
        }
    }
}

TEST_F(CompositingFormulaTest, PigmentPremultipliedKernelsFollowTheirFormulas)
{
    // Tables whose density moves by at most one per index step of 1.5, so
    // the last bit of an index (the implementation's) moves a channel by at
    // most one.
    const PigmentTables tables;
    auto index = [](float ax, float as, float xa, float sa, float ra)
    {
        const float p = xa * sa;
        return size_t(
            int16_t(int32_t(((ax * xa + as * sa) * p + ax * xa * (1 - sa) + as * sa * (1 - xa)) / ra)));
    };
    auto dye = [&](uint32_t d, uint32_t s, uint32_t op)
    {
        const float Da = 1 - float(Top(d)) / 255, Sa = float(op) / 65536.0f * (1 - float(Top(s)) / 255);
        const float Ra = Sa + Da - Sa * Da;
        if (Ra == 0)
            return 0xFF000000u;
        uint32_t out = uint32_t(int32_t(255 - 255 * Ra)) << 24;
        for (int shift : {16, 8, 0})
            out |= uint32_t(tables.density[index(tables.absorption[Ch(d, shift)],
                                                 tables.absorption[Ch(s, shift)], Da, Sa, Ra)])
                   << shift;
        return out;
    };
    // The colour laid over is truncated; where it lies a rounding away from a
    // whole number either neighbour is right, so nudge picks one.
    auto gel = [&](uint32_t d, uint32_t s, uint32_t op, float nudge)
    {
        const float Sa = (1 - float(Top(s)) / 255) * float(op) / 65536.0f, F = Sa * Sa;
        const float Da = 1 - float(Top(d)) / 255, H = Da + F - F * Da;
        if (H == 0)
            return 0xFF000000u;
        const float E = Sa - F, R = H + E - H * E;
        uint32_t out = uint32_t(int32_t(255 - 255 * R)) << 24;
        for (int shift : {16, 8, 0})
        {
            const float xc =
                (float(Ch(s, shift)) / 255 * F + float(Ch(d, shift)) / 255 * Da * (1 - F)) * (255 / H);
            const int32_t xi = std::min(255, std::max(0, int32_t(xc + nudge)));
            out |= uint32_t(tables.density[index(tables.absorption[size_t(xi)],
                                                 tables.absorption[Ch(s, shift)], H, E, R)])
                   << shift;
        }
        return out;
    };
    XorShift next{521288629u};
    for (uint32_t op : {65535u, 32768u, 900u})
    {
        IRIP::SetFloatCombineOpacity(uint16_t(op));
        for (int i = 0; i < 3000; ++i)
        {
            uint32_t d, s;
            next.Pair(i, d, s);
            if (i % 13 == 0)
                d |= 0xFF000000, s |= 0xFF000000;
            const uint32_t dyed = dye(d, s, op);
            const uint32_t dyeExpected[3] = {dyed, dyed, dyed};
            const uint32_t gelExpected[3] = {gel(d, s, op, 0.0f), gel(d, s, op, 0.001f),
                                             gel(d, s, op, -0.001f)};
            for (int k = 0; k < 2; ++k)
            {
                const uint32_t* expected = k == 0 ? dyeExpected : gelExpected;
                uint32_t out = d, in = s;
                (k == 0 ? RIP_fc_dye_mask_flat_alpha : RIP_fc_gelcover_mask_flat_alpha)(&out, &in, 1);
                for (int shift = 0; shift < 32; shift += 8)
                {
                    int nearest = 256;
                    for (int e = 0; e < 3; ++e)
                        nearest =
                            std::min(nearest, std::abs(int(Ch(out, shift)) - int(Ch(expected[e], shift))));
                    ASSERT_LE(nearest, 1)
                        << (k == 0 ? "dye" : "gel cover") << std::hex << " d " << d << " s " << s << std::dec
                        << " op " << op << ": " << std::hex << out << " against " << expected[0];
                }
            }
        }
    }
}
