// The compositing kernels: worked pixels per family, the premultiplied
// members, dissolve, and every fast kernel against its scalar reference.
#include "IRIP.h"
#include "RIPCombineAlphaLanes_p.h"
#include "RIPCombineColorSpace_p.h"
#include "RIPCombineKernels.h"
#include "RIPCombineKernels_p.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <string>
#include <vector>

namespace
{
uint32_t Px(uint32_t top, uint32_t r, uint32_t g, uint32_t b)
{
    return top << 24 | r << 16 | g << 8 | b;
}

// The premultiplied members whose vector forms group their products per
// pixel and round each byte once (soft light, the colour-space families):
// the last bit of a channel is theirs, so they are held to within 1 of the
// scalar form in every byte; every other fast kernel gives its bits.
bool RoundsOnItsOwn(int family, int variant)
{
    if (variant != kRIPCombine_mask_flat_alpha)
        return false;
    for (int f : {kRIPCombine_soft_light, kRIPCombine_hue, kRIPCombine_saturation, kRIPCombine_color,
                  kRIPCombine_luminosity, kRIPCombine_colorize, kRIPCombine_psc})
        if (family == f)
            return true;
    return false;
}

bool WithinOne(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

// Where two runs of a kernel first part (the fast form against the
// reference: equal, or within 1 for the members above); -1 if nowhere.
long FirstApart(int family, int variant, const std::vector<uint32_t>& fast, const std::vector<uint32_t>& reference)
{
    bool near = RoundsOnItsOwn(family, variant);
    for (size_t i = 0; i < fast.size(); ++i)
        if (near ? !WithinOne(fast[i], reference[i]) : fast[i] != reference[i])
            return long(i);
    return -1;
}

// Pigment tables of the tests' own: absorption 255 - v (+ bias), density
// 255 - i held at 0, long enough for every index the kernels form.
struct PigmentTables
{
    std::vector<int16_t> absorption = std::vector<int16_t>(256);
    std::vector<uint8_t> density = std::vector<uint8_t>(2048);
    explicit PigmentTables(int bias = 0)
    {
        for (int v = 0; v < 256; ++v)
            absorption[size_t(v)] = int16_t(255 - v + bias);
        for (int i = 0; i < 2048; ++i)
            density[size_t(i)] = uint8_t(i >= 255 ? 0 : 255 - i);
    }
};

class CompositingKernelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedAbsorption = HostInfoStorage::absorption_table;
        savedDensity = HostInfoStorage::density_table;
        UseTables(tables);
        IRIP::InitializeFloatCombine();
    }
    void TearDown() override
    {
        HostInfoStorage::absorption_table = savedAbsorption;
        HostInfoStorage::density_table = savedDensity;
        IRIP::FinalizeFloatCombine();
        SetDissolvePosition(1, 1);
    }
    void UseTables(PigmentTables& t)
    {
        RIP_instance()->SetAbsorbtionDensityTables(t.absorption.data(), t.density.data());
    }
    // One pixel through a kernel at an opacity.
    static uint32_t Run(RIPCombineProc kernel, uint32_t d, uint32_t s, uint16_t op)
    {
        IRIP::SetFloatCombineOpacity(op);
        kernel(&d, &s, 1);
        return d;
    }

    PigmentTables tables;
    int16_t* savedAbsorption = nullptr;
    uint8_t* savedDensity = nullptr;
};

struct PixelCase
{
    const char* what;
    RIPCombineProc kernel;
    uint32_t d, s;
    uint16_t op;
    uint32_t expected;
};

// d = (200, 100, 50), s = (128, 255, 0) unless a case says otherwise.
constexpr uint32_t kD = 0x00C86432, kS = 0x0080FF00, kBlue = 0x000000FF;

const PixelCase kIntegerCases[] = {
    // opacity: B = s
    {"normal full weight", RIP_fc_opacity_unmask_flat, kD, kS, 65535, 0x0080FF00},
    {"normal half black to white", RIP_fc_opacity_unmask_flat, 0x00000000, 0x00FFFFFF, 32768, 0x007F7F7F},
    {"normal keeps destination top byte", RIP_fc_opacity_unmask_flat, 0x7F000000, 0x22FFFFFF, 65535,
     0x7FFFFFFF},
    {"normal mask_flat ms 255 untouched", RIP_fc_opacity_mask_flat, 0x12345678, 0xFFFFFFFF, 65535,
     0x12345678},
    {"normal mask_flat ms 0 full op exact", RIP_fc_opacity_mask_flat, 0x40000000, 0x00FF8001, 65535,
     0x40FF8001},
    {"normal invmask_flat ms 0 untouched", RIP_fc_opacity_invmask_flat, kD, kS, 65535, kD},
    {"normal unmask_norm md 0 untouched", RIP_fc_opacity_unmask_norm, kD, kS, 65535, kD},
    {"normal unmask_inv md 0 full", RIP_fc_opacity_unmask_inv, kD, kS, 65535, 0x0080FF00},
    // max: no opacity read
    {"max unmask_flat copies", RIP_fc_max_unmask_flat, 0x55C86432, 0x99123456, 1, 0x55123456},
    {"max mask_flat ms 255 untouched", RIP_fc_max_mask_flat, kD, 0xFF123456, 1, kD},
    {"max mask_flat ms 0 copies", RIP_fc_max_mask_flat, kD, 0x00123456, 1, 0x00123456},
    {"max mask_flat ms 128 mixes", RIP_fc_max_mask_flat, 0x00000000, 0x80FFFFFF, 1, 0x007F7F7F},
    {"max mask_norm full coverage 65025", RIP_fc_max_mask_norm, 0xFF000000, 0x00FFFFFF, 1, 0xFFFDFDFD},
    // multiply: (d s + 127) / 255
    {"multiply", RIP_fc_mul_unmask_flat, kD, kS, 65535, 0x00646400},
    {"multiply mask_norm weight 65024", RIP_fc_mul_mask_norm, 0xFFC86432, 0x0080FF00, 65535, 0xFF656400},
    // screen: 255 - (255 - s)(255 - d) / 255
    {"screen", RIP_fc_screen_unmask_flat, kD, kS, 65535, 0x00E4FF32},
    // overlay: d >= 128 screen-like, else 2 s d / 255
    {"overlay", RIP_fc_overlay_unmask_flat, kD, kS, 65535, 0x00C8C800},
    {"hard light", RIP_fc_hard_light_unmask_flat, kD, kS, 65535, 0x00C8FF00},
    {"soft light", RIP_fc_soft_light_unmask_flat, kD, kS, 65535, 0x00C88A26},
    {"darken", RIP_fc_darken_unmask_flat, kD, kS, 65535, 0x00806400},
    {"lighten", RIP_fc_lighten_unmask_flat, kD, kS, 65535, 0x00C8FF32},
    // difference: |d - s| at full weight
    {"difference", RIP_fc_difference_unmask_flat, 0x00102030, 0x00302010, 65535, 0x00200020},
    {"difference half", RIP_fc_difference_unmask_flat, 0x00000000, 0x00FF8000, 32768, 0x00804000},
    {"difference mask_norm", RIP_fc_difference_mask_norm, 0xFF000000, 0x00FF0000, 65535, 0xFFFF0000},
    {"difference mask_norm half", RIP_fc_difference_mask_norm, 0x80000000, 0x00FF0000, 65535, 0x80800000},
    // reverse-out: 255 - d whatever s
    {"reverse-out", RIP_fc_rev_unmask_flat, kD, kS, 65535, 0x00379BCD},
    {"reverse-out other source", RIP_fc_rev_unmask_flat, kD, 0x00FFFFFF, 65535, 0x00379BCD},
    // colour-space methods (worked through the packed conversions)
    {"hue of blue", RIP_fc_hue_unmask_flat, kD, kBlue, 65535, 0x003333C8},
    {"hue over grey stays grey", RIP_fc_hue_unmask_flat, 0x00808080, kBlue, 65535, 0x00808080},
    {"saturation of red", RIP_fc_saturation_unmask_flat, kD, 0x00FF0000, 65535, 0x00C84100},
    {"saturation of grey untouched", RIP_fc_saturation_unmask_flat, kD, 0x00777777, 65535, kD},
    {"color of blue", RIP_fc_color_unmask_flat, kD, kBlue, 65535, 0x000000C8},
    {"luminosity of blue", RIP_fc_luminosity_unmask_flat, kD, kBlue, 65535, 0x00FF7E40},
    {"replace chroma of blue", RIP_fc_colorize_unmask_flat, kD, kBlue, 65535, 0x000101F9},
    {"pseudocolour of blue", RIP_fc_psc_unmask_flat, kD, kBlue, 65535, 0x00C6C733},
    // z-buffer: the brighter pixel wins
    {"z-buffer darker source", RIP_fc_zb_unmask_flat, kD, kBlue, 65535, kD},
    {"z-buffer brighter source", RIP_fc_zb_unmask_flat, kD, 0x00FFFFFF, 65535, 0x00FFFFFF},
    {"z-buffer equal luma", RIP_fc_zb_unmask_flat, 0x00646464, 0x00646464, 65535, 0x00646464},
    {"z-buffer mask_flat ms 255", RIP_fc_zb_mask_flat, kD, 0xFFFFFFFF, 65535, kD},
    // pigments through the test tables (absorption 255 - v, density 255 - i)
    {"dye", RIP_fc_dye_unmask_flat, kD, kS, 65535, 0x004A6400},
    {"gel cover full copies", RIP_fc_gelcover_unmask_flat, 0x33C86432, kS, 65535, 0x3380FF00},
    {"gel cover half", RIP_fc_gelcover_unmask_flat, kD, kS, 32768, 0x00978A00},
    {"gel cover mask_flat ms 255", RIP_fc_gelcover_mask_flat, kD, 0xFF80FF00, 65535, kD},
    // mask display
    {"view mask grey of ms", RIP_fc_viewmask_flat, 0x11000000, 0x80FFFFFF, 65535, 0x11808080},
    {"view mask half", RIP_fc_viewmask_flat, 0x00000000, 0xFF000000, 32768, 0x007F7F7F},
    {"max view mask", RIP_fc_max_viewmask_flat, 0x22C86432, 0x40FFFFFF, 0, 0x22404040},
    {"zero opacity", RIP_fc_zero_opacity, kD, kS, 65535, kD},
};
} // namespace

TEST(CompositingArithmeticTest, DivisionsByShiftAreExact)
{
    for (uint32_t x = 0; x <= 65534; ++x)
        ASSERT_EQ(Div255(x), x / 255) << x;
    for (uint32_t x = 0; x < 65535u * 256; ++x)
        if (Div65535(x) != x / 65535)
            FAIL() << x;
    // and the exact division by 510 used by soft light
    for (uint32_t x = 0; x <= 65534; ++x)
        ASSERT_EQ(Div255(x >> 1), x / 510) << x;
    // and the HSL ramp's 6 y / 255 in 16-bit lanes, for every y below 2^16
    for (uint32_t y = 0; y <= 65535; ++y)
        ASSERT_EQ(((y * 49345) >> 16) >> 5, 6 * y / 255) << y;
}

TEST(CompositingArithmeticTest, LaneDivisionsRoundAsTheDivision)
{
    // The premultiplied vector forms divide through a reciprocal and one
    // correction. Every quotient they form: a destination channel over its
    // alpha (each colour byte under each top byte, as the premultiplied pair
    // forms them) and a blend byte over 255, against the plain division.
    const float k = 0.003921569f;
    for (int top = 0; top < 256; ++top)
    {
        alignas(32) float x[256], y[256], q[8];
        for (int c = 0; c < 256; ++c)
        {
            y[c] = 1.0f - float(top) * k;
            x[c] = float(c) * k * y[c];
        }
        if (y[0] == 0.0f) // the formulas select 0 there without the quotient
            continue;
        for (int c = 0; c < 256; c += 8)
        {
            _mm256_store_ps(q, Divide(Float8(_mm256_load_ps(x + c)), Float8(_mm256_load_ps(y + c))).v);
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(q[i], Divide(x[c + i], y[c + i])) << "channel " << c + i << " top " << top;
        }
    }
    for (int b = 0; b < 256; b += 8)
    {
        alignas(32) float q[8];
        _mm256_store_ps(
            q, DivideBy255(Float8(_mm256_setr_ps(float(b), float(b + 1), float(b + 2), float(b + 3),
                                                 float(b + 4), float(b + 5), float(b + 6), float(b + 7))))
                   .v);
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(q[i], float(b + i) / 255.0f) << b + i;
    }
}

namespace
{
// Alpha and channel values for the unpremultiply: the specials (none, NaN,
// infinities, signed zeros, subnormals, past 1, huge), every alpha the
// premultiplied frame forms from two top bytes at full opacity, and random
// ones; channels at the rounding edges of each alpha (c = (n + 1/2) alpha /
// 255 and the floats beside it, for every n), the specials and random ones.
struct UnpremultiplyCases
{
    std::vector<float> alpha, red, green, blue;
    UnpremultiplyCases()
    {
        const float inf = std::numeric_limits<float>::infinity(),
                    nan = std::numeric_limits<float>::quiet_NaN();
        const float tiny = std::numeric_limits<float>::denorm_min();
        std::vector<float> alphas = {
            0.0f, -0.0f, -1.0f, nan, tiny, 1e-30f, 1e-12f, 6e-8f, 0.5f, 1.0f, std::nextafter(1.0f, 2.0f),
            2.0f, inf};
        const float k = 0.003921569f;
        for (int dt = 0; dt < 256; dt += 9)
            for (int st = 0; st < 256; st += 3)
            {
                float da = 1.0f - float(dt) * k, sa = 1.0f - float(st) * k;
                alphas.push_back(UnionAlpha(sa, da));
            }
        uint32_t x = 2463534242u;
        auto next = [&x]
        {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            return float(x >> 8) / float(1 << 24);
        };
        for (int i = 0; i < 200; ++i)
            alphas.push_back(next());
        const std::vector<float> specials = {
            nan, -inf, -1.0f, -1e-30f, -0.0f, 0.0f, tiny, 1.0f, std::nextafter(1.0f, 2.0f), 1.5f, 1e30f, inf};
        for (float a : alphas)
        {
            // the scalar form converts c 255 / alpha to int, undefined from
            // 2^31 on (channels far above their alpha, which the frame never
            // forms): those channels are taken as 0 here
            const float scale = a > 0.0f ? 255.0f / std::min(a, 1.0f) : 0.0f;
            std::vector<float> channels = specials;
            for (int n = 0; n < 256; ++n)
            {
                float edge = (float(n) + 0.5f) * a / 255.0f;
                channels.push_back(edge);
                channels.push_back(std::nextafter(edge, -inf));
                channels.push_back(std::nextafter(edge, inf));
            }
            for (int i = 0; i < 16; ++i)
                channels.push_back(next() * 1.3f - 0.1f);
            while (channels.size() % 16)
                channels.push_back(next());
            for (float& c : channels)
                if (ClampChannel(c) * scale >= 2147483648.0f)
                    c = 0.0f;
            for (size_t i = 0; i < channels.size(); ++i)
            {
                alpha.push_back(a);
                red.push_back(channels[i]);
                green.push_back(channels[(i + 7) % channels.size()]);
                blue.push_back(channels[(i * 5 + 3) % channels.size()]);
            }
        }
    }
};
} // namespace

TEST(CompositingArithmeticTest, LaneUnpremultiplyMatchesTheScalarOne)
{
    // The vector forms hold the channels by saturating packs instead of
    // clamping each to 0-1: the same pixel for every value, in both widths.
    UnpremultiplyCases cases;
    const size_t n = cases.alpha.size();
    ASSERT_EQ(n % 16, 0u);
    std::vector<uint32_t> expected(n), eight(n), sixteen(n);
    for (size_t i = 0; i < n; ++i)
        expected[i] = RIP_unpremultiply_alpha(cases.alpha[i], cases.red[i], cases.green[i], cases.blue[i]);
    for (size_t i = 0; i < n; i += 8)
        AlphaOps8::Store(eight.data() + i, AlphaOps8::Unpremultiply(_mm256_loadu_ps(&cases.alpha[i]),
                                                                    _mm256_loadu_ps(&cases.red[i]),
                                                                    _mm256_loadu_ps(&cases.green[i]),
                                                                    _mm256_loadu_ps(&cases.blue[i])));
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(eight[i], expected[i]) << "eight lanes: alpha " << cases.alpha[i] << " channels "
                                         << cases.red[i] << " " << cases.green[i] << " " << cases.blue[i];
    if (!RIP_fc_cpu_has_avx512())
        GTEST_SKIP() << "this CPU has no AVX-512: the sixteen-lane form is not tested";
    RIP_unpremultiply_avx512(cases.alpha.data(), cases.red.data(), cases.green.data(), cases.blue.data(),
                             sixteen.data(), int(n));
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(sixteen[i], expected[i]) << "sixteen lanes: alpha " << cases.alpha[i] << " channels "
                                           << cases.red[i] << " " << cases.green[i] << " " << cases.blue[i];
}

TEST(CompositingArithmeticTest, SoftLightLanesMatchTheScalarFormula)
{
    // The vector steps fuse 2 Sc - Sa, 3 - 8 m and the tests 2 Sc < Sa, 8 Dc
    // <= Da. Every destination colour byte under every top byte, against
    // source pixels of every top byte at a spread of colour bytes and
    // opacities (as the premultiplied pair forms them), and random sources
    // in and past 0-1: the scalar formula's floats bit for bit.
    const float k = 0.003921569f;
    std::vector<float> dc, da;
    for (int top = 0; top < 256; ++top)
        for (int c = 0; c < 256; ++c)
        {
            float a = 1.0f - float(top) * k;
            da.push_back(a);
            dc.push_back(float(c) * k * a);
        }
    std::vector<std::pair<float, float>> sources; // (Sc, Sa)
    for (float o : {1.0f, 0.5f, 40000.0f / 65536.0f, 1.0f / 65536.0f})
        for (int top = 0; top < 256; top += 3)
            for (int c : {0, 1, 63, 64, 127, 128, 129, 200, 254, 255})
            {
                float a = 1.0f - float(top) * k;
                sources.push_back({float(c) * k * a * o, a * o});
            }
    uint32_t x = 88172645u;
    auto next = [&x]
    {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        return float(x >> 8) / float(1 << 24) * 1.2f - 0.1f;
    };
    for (int i = 0; i < 64; ++i)
        sources.push_back({next(), next()});
    alignas(32) float result[8];
    // four passes over every destination, each vector with the next source
    for (size_t j = 0; j < 4 * 997; j += 997)
        for (size_t i = 0; i < dc.size(); i += 8)
        {
            auto [sc, sa] = sources[(j + i / 8) % sources.size()];
            Float8 v = AlphaSoftLight::C(Float8(sc), Float8(_mm256_loadu_ps(&dc[i])), Float8(sa),
                                         Float8(_mm256_loadu_ps(&da[i])));
            _mm256_store_ps(result, v.v);
            for (size_t l = 0; l < 8; ++l)
            {
                float expected = AlphaSoftLight::C(sc, dc[i + l], sa, da[i + l]);
                ASSERT_EQ(std::memcmp(&result[l], &expected, 4), 0)
                    << "Sc " << sc << " Sa " << sa << " Dc " << dc[i + l] << " Da " << da[i + l] << ": "
                    << result[l] << " against " << expected;
            }
        }
}

TEST_F(CompositingKernelTest, WorkedPixels)
{
    for (const PixelCase& c : kIntegerCases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.kernel, c.d, c.s, c.op), c.expected) << std::hex << Run(c.kernel, c.d, c.s, c.op);
    }
}

TEST_F(CompositingKernelTest, CountZeroOrNegativeLeavesRunAlone)
{
    for (int f = 0; f < kRIPCombineFamilyCount; ++f)
        for (int v = 0; v < kRIPCombineVariantCount; ++v)
        {
            RIPCombineProc kernel = RIP_fc_kernel(f, v);
            if (!kernel)
                continue;
            uint32_t d[2] = {kD, kD}, s[2] = {kS, kS};
            IRIP::SetFloatCombineOpacity(65535);
            SetDissolvePosition(5, 5);
            kernel(d, s, 0);
            kernel(d, s, -3);
            EXPECT_EQ(d[0], kD) << RIP_fc_kernel_name(f, v);
            EXPECT_EQ(DissolveSeedX, 5) << RIP_fc_kernel_name(f, v);
        }
}

TEST_F(CompositingKernelTest, EveryKernelHasItsNameAndMaxHasNoPremultipliedMember)
{
    int count = 0;
    for (int f = 0; f < kRIPCombineFamilyCount; ++f)
        for (int v = 0; v < kRIPCombineVariantCount; ++v)
            if (RIP_fc_kernel(f, v))
            {
                ++count;
                EXPECT_NE(std::string(RIP_fc_kernel_name(f, v)), "");
                EXPECT_TRUE(RIP_fc_reference_kernel(f, v));
            }
    EXPECT_EQ(count, 209); // with the empty and the two mask display kernels, 212
    EXPECT_EQ(RIP_fc_kernel(kRIPCombine_max, kRIPCombine_mask_flat_alpha), nullptr);
    EXPECT_EQ(RIP_fc_kernel(kRIPCombine_screen, kRIPCombine_invmask_norm), &RIP_fc_screen_invmask_norm);
    EXPECT_STREQ(RIP_fc_kernel_name(kRIPCombine_screen, kRIPCombine_invmask_norm),
                 "RIP_fc_screen_invmask_norm");
    EXPECT_EQ(RIP_fc_kernel(-1, 0), nullptr);
    EXPECT_EQ(RIP_fc_kernel(0, kRIPCombineVariantCount), nullptr);
}

TEST_F(CompositingKernelTest, IntegerWeightsPerVariant)
{
    // A black destination and a white source at opacity 65535: the channel
    // shows the weight. md = 0x40, ms = 0x80.
    struct
    {
        RIPCombineProc kernel;
        uint32_t weight;
    } cases[] = {
        {RIP_fc_opacity_unmask_flat, 65535},
        {RIP_fc_opacity_unmask_norm, (0x40u * 257 * 65535) >> 16},
        {RIP_fc_opacity_unmask_inv, ((65535 - 0x40u * 257) * 65535) >> 16},
        {RIP_fc_opacity_mask_flat, ((65535 - 0x80u * 257) * 65535) >> 16},
        {RIP_fc_opacity_invmask_flat, (0x80u * 257 * 65535) >> 16},
        {RIP_fc_opacity_mask_norm, (0x40u * 0x7Fu * 65535) >> 16},
        {RIP_fc_opacity_mask_inv, (0xBFu * 0x7Fu * 65535) >> 16},
        {RIP_fc_opacity_invmask_norm, (0x40u * 0x80u * 65535) >> 16},
        {RIP_fc_opacity_invmask_inv, (0xBFu * 0x80u * 65535) >> 16},
    };
    for (auto& c : cases)
    {
        uint32_t expected = uint32_t(RIP_mix_channel(0, 255, int32_t(c.weight >> 1)));
        EXPECT_EQ(Run(c.kernel, 0x40000000, 0x80FFFFFF, 65535), 0x40000000u | expected * 0x010101u);
    }
}

TEST_F(CompositingKernelTest, DyeSkipsFullyTransparentSourceInMaskFlat)
{
    // With a bias the pigment round trip is not the identity, so a weight of
    // 0 would still change the pixel: mask_flat leaves it alone instead.
    PigmentTables biased(10);
    UseTables(biased);
    EXPECT_EQ(Run(RIP_fc_dye_mask_flat, kD, 0xFF80FF00, 65535), kD);
    EXPECT_EQ(Run(RIP_fc_dye_unmask_norm, kD, kS, 65535), 0x00BE5A28u); // md 0: weight 0, bias only
}

TEST_F(CompositingKernelTest, PigmentKernelsWithoutTablesLeaveTheRun)
{
    HostInfoStorage::absorption_table = nullptr;
    EXPECT_EQ(Run(RIP_fc_dye_unmask_flat, kD, kS, 65535), kD);
    EXPECT_EQ(Run(RIP_fc_gelcover_mask_flat_alpha, kD, kS, 65535), kD);
}

TEST_F(CompositingKernelTest, PremultipliedMembersOpaqueAndHalfCovered)
{
    struct
    {
        RIPCombineProc kernel;
        uint32_t opaque, half; // s = kS, then s = kS with top byte 0x40
    } cases[] = {
        {RIP_fc_opacity_mask_flat_alpha, 0x0080FF00, 0x0092D80D},
        {RIP_fc_mul_mask_flat_alpha, 0x00646400, 0x007D640D},
        {RIP_fc_screen_mask_flat_alpha, 0x00E4FF32, 0x00DDD832},
        {RIP_fc_darken_mask_flat_alpha, 0x00806400, 0x0092640D},
        {RIP_fc_lighten_mask_flat_alpha, 0x00C8FF32, 0x00C8D832},
        {RIP_fc_difference_mask_flat_alpha, 0x00489B32, 0x00688D32},
        {RIP_fc_rev_mask_flat_alpha, 0x00379BCD, 0x005B8DA6},
    };
    auto near = [](uint32_t a, uint32_t b)
    {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    for (auto& c : cases)
    {
        uint32_t opaque = Run(c.kernel, kD, kS, 65535), half = Run(c.kernel, kD, kS | 0x40000000, 65535);
        EXPECT_TRUE(near(opaque, c.opaque)) << std::hex << opaque << " " << c.opaque;
        EXPECT_TRUE(near(half, c.half)) << std::hex << half << " " << c.half;
    }
}

TEST_F(CompositingKernelTest, PremultipliedOverTransparentAndBothTransparent)
{
    // Every premultiplied member, two fully transparent pixels: fully
    // transparent (dissolve's weight is then 0, so it leaves nearly all alone).
    for (int f = 0; f < kRIPCombineFamilyCount; ++f)
    {
        RIPCombineProc kernel = RIP_fc_kernel(f, kRIPCombine_mask_flat_alpha);
        if (kernel && f != kRIPCombine_dissolve)
        {
            EXPECT_EQ(Run(kernel, 0xFF123456, 0xFF654321, 65535), 0xFF000000u) << RIP_fc_kernel_name(f, 9);
        }
    }
    // Normal over a fully transparent destination: the source colour, top byte
    // 255 - round(255 Sa) with Sa = (1 - 0x40 / 255) x 65535 / 65536.
    uint32_t out = Run(RIP_fc_opacity_mask_flat_alpha, 0xFF000000, 0x40C86432, 65535);
    EXPECT_EQ(out >> 24, 0x40u);
    EXPECT_NEAR(int((out >> 16) & 0xFF), 200, 1);
    EXPECT_NEAR(int((out >> 8) & 0xFF), 100, 1);
    EXPECT_NEAR(int(out & 0xFF), 50, 1);
    // Saturation has no untouched case here: a grey source still composites.
    uint32_t grey = Run(RIP_fc_saturation_mask_flat_alpha, 0xFFC86432, 0x00777777, 65535);
    EXPECT_EQ(grey >> 24, 0u);
}

TEST_F(CompositingKernelTest, PremultiplyingPigmentsAndDepth)
{
    // Dye of two opaque pixels at full opacity: Ra = 1, index = A_d + A_s - ...
    uint32_t dye = Run(RIP_fc_dye_mask_flat_alpha, kD, kS, 65535);
    EXPECT_EQ(dye >> 24, 0u);
    EXPECT_EQ(Run(RIP_fc_dye_mask_flat_alpha, 0xFFC86432, 0xFF80FF00, 65535) >> 24, 255u);
    // gel cover at full opacity over a transparent destination: source colour
    uint32_t gel = Run(RIP_fc_gelcover_mask_flat_alpha, 0xFF000000, 0x00C86432, 65535);
    EXPECT_LE(gel >> 24, 1u);
    // z-buffer: the brighter destination stays on top of a darker source
    uint32_t zb = Run(RIP_fc_zb_mask_flat_alpha, kD, kBlue, 65535);
    EXPECT_EQ(zb, kD);
}

TEST_F(CompositingKernelTest, PigmentPremultipliedTopByteIsTruncatedWhole)
{
    // The top byte is 255 - 255 Ra truncated as a whole: Ra = 0.5 gives 127
    // (not 255 - 127 = 128); for gel cover R = 0.4375 gives 143.
    struct
    {
        RIPCombineProc kernel;
        uint32_t top;
    } cases[] = {{RIP_fc_dye_mask_flat_alpha, 127}, {RIP_fc_gelcover_mask_flat_alpha, 143}};
    for (auto& c : cases)
        EXPECT_EQ(Run(c.kernel, 0xFFC86432, 0x0080FF00, 32768) >> 24, c.top);
}

namespace
{
// The dissolve hash as written for signed 32-bit values, computed in 64 bits
// and wrapped, independently of the kernels' unsigned form.
uint32_t WangHashSigned(int64_t key)
{
    auto wrap = [](int64_t v) { return int64_t(int32_t(uint32_t(uint64_t(v)))); };
    key = wrap(key + wrap(~wrap(key * 32768)));
    key = wrap(key ^ (key >> 10));
    key = wrap(key * 9);
    key = wrap(key ^ (key >> 6));
    key = wrap(key + wrap(~wrap(key * 2048)));
    key = wrap(key ^ int64_t(uint32_t(key) >> 16));
    return uint32_t(key) & 0xFFFF;
}
} // namespace

TEST_F(CompositingKernelTest, DissolveFollowsTheHashOfThePosition)
{
    const int n = 64;
    std::vector<uint32_t> d(n, 0x11000000), s(n, 0x22FFFFFF);
    SetDissolvePosition(-40, -70000); // negative and wider than 16 bits
    IRIP::SetFloatCombineOpacity(32768);
    RIP_fc_dissolve_unmask_flat(d.data(), s.data(), n);
    int replaced = 0;
    for (int i = 0; i < n; ++i)
    {
        int32_t x = -40 + i;
        int64_t key = int64_t(int32_t(uint32_t(x) << 16)) + int64_t(int16_t(-70000 & 0xFFFF));
        bool expected = WangHashSigned(int64_t(int32_t(uint32_t(key)))) < 32768;
        EXPECT_EQ(d[size_t(i)], expected ? 0x11FFFFFFu : 0x11000000u) << i;
        replaced += expected;
    }
    EXPECT_GT(replaced, 10);
    EXPECT_LT(replaced, 54);
    EXPECT_EQ(DissolveSeedX, -40 + n);
}

TEST_F(CompositingKernelTest, DissolveSplitRunsMatchTheJoinedRun)
{
    std::vector<uint32_t> source(8), joined(8), split(8);
    for (int i = 0; i < 8; ++i)
    {
        source[size_t(i)] = Px(0, uint32_t(i * 30), 255, uint32_t(255 - i * 30));
        joined[size_t(i)] = split[size_t(i)] = Px(0x10, 0, 0, 0);
    }
    IRIP::SetFloatCombineOpacity(30000);
    SetDissolvePosition(10, 7);
    RIP_fc_dissolve_unmask_flat(joined.data(), source.data(), 8);
    EXPECT_EQ(DissolveSeedX, 18);
    SetDissolvePosition(10, 7);
    RIP_fc_dissolve_unmask_flat(split.data(), source.data(), 3);
    RIP_fc_dissolve_unmask_flat(split.data() + 3, source.data() + 3, 5);
    EXPECT_EQ(split, joined);
    EXPECT_EQ(DissolveSeedX, 18);
}

// Threads composite rows of one layer at once, each setting the position of
// its runs: every row comes out as when one thread composites it alone.
TEST_F(CompositingKernelTest, DissolveRowsOnManyThreadsMatchOneThread)
{
    constexpr int kRows = 64, kWidth = 100;
    std::vector<uint32_t> source(kWidth), alone(size_t(kRows) * kWidth), together(alone.size());
    for (int i = 0; i < kWidth; ++i)
        source[size_t(i)] = Px(0, uint32_t(i * 2), 200, 40);
    for (size_t i = 0; i < alone.size(); ++i)
        alone[i] = together[i] = Px(0, 9, 9, 9);
    IRIP::InitializeFloatCombine();
    IRIP::float_combine_setup(30000, false, 9, false, false, false, false, false, false);
    for (int y = 0; y < kRows; ++y)
    {
        IRIP::SetCombineCoordinates(0, y);
        IRIP::GetFloatCombineProc()(alone.data() + size_t(y) * kWidth, source.data(), kWidth);
    }
    SetDissolvePosition(500, 3);
#pragma omp parallel for num_threads(4) schedule(static, 1)
    for (int y = 0; y < kRows; ++y)
    {
        IRIP::SetCombineCoordinates(0, y);
        IRIP::GetFloatCombineProc()(together.data() + size_t(y) * kWidth, source.data(), kWidth);
    }
    EXPECT_EQ(together, alone);
    IRIP::FinalizeFloatCombine();
}

TEST_F(CompositingKernelTest, DissolveInvmaskNormComparesTheHighByte)
{
    // md 255, ms 255: w = (255 x 255 x op) >> 16; at op 65535 that is 65024,
    // far above every high byte, so everything is replaced; at a weight of
    // 255 or less only positions whose high byte is smaller.
    std::vector<uint32_t> d(100, 0xFF000000), s(100, 0xFF00FF00);
    IRIP::SetFloatCombineOpacity(65535);
    RIP_fc_dissolve_invmask_norm(d.data(), s.data(), 100);
    for (uint32_t p : d)
        EXPECT_EQ(p, 0xFF00FF00u);
    // op 258: w = (65025 x 258) >> 16 = 255
    std::vector<uint32_t> d2(100, 0xFF000000);
    SetDissolvePosition(3, 4);
    IRIP::SetFloatCombineOpacity(258);
    RIP_fc_dissolve_invmask_norm(d2.data(), s.data(), 100);
    int replaced = 0;
    for (uint32_t p : d2)
        replaced += p == 0xFF00FF00u;
    EXPECT_GT(replaced, 90); // all but high bytes of 255
}

TEST_F(CompositingKernelTest, DissolvePremultipliedReplacesOnTies)
{
    // ms 255 gives w = 0: only positions whose hash is exactly 0 are replaced,
    // so nearly every pixel stays; at full coverage and opacity all are
    // composited.
    std::vector<uint32_t> d(50, 0x00000000), s(50, 0x00FFFFFF);
    IRIP::SetFloatCombineOpacity(65535);
    RIP_fc_dissolve_mask_flat_alpha(d.data(), s.data(), 50);
    for (uint32_t p : d)
        EXPECT_EQ(p, 0x00FFFFFFu);
}

// The fast kernels run on AVX2 and, where the CPU has it, on AVX-512: each
// case below runs on both, pinned in turn (the colour-space kernels' width
// with them).
enum class VectorForm
{
    kAvx2,
    kAvx512
};

class FastKernelTest : public CompositingKernelTest, public ::testing::WithParamInterface<VectorForm>
{
protected:
    void SetUp() override
    {
        CompositingKernelTest::SetUp();
        bool wide = GetParam() == VectorForm::kAvx512;
        if (wide && !RIP_fc_cpu_has_avx512())
            GTEST_SKIP() << "this CPU has no AVX-512 (avx512f, avx512bw, avx512vl): its forms are not tested";
        ASSERT_EQ(RIP_fc_use_avx512(wide), wide);
        ASSERT_TRUE(RIP_set_colour_space_lanes(wide ? 16 : 8));
    }
    void TearDown() override
    {
        RIP_fc_use_avx512(true);
        RIP_set_colour_space_lanes(RIP_colour_space_avx512_supported() ? 16 : 8);
        CompositingKernelTest::TearDown();
    }
};

TEST_P(FastKernelTest, MatchesTheScalarReference)
{
    // 65536 positions: every pair of top bytes, every pair of red values
    // (and green, blue pairs shuffled), at a spread of opacities.
    const int n = 65536;
    std::vector<uint32_t> dBase(n), sBase(n);
    for (uint32_t i = 0; i < uint32_t(n); ++i)
    {
        uint32_t lo = i & 0xFF, hi = i >> 8;
        uint32_t mix = (i * 2654435761u) >> 16;
        dBase[i] = lo << 24 | hi << 16 | (mix & 0xFF) << 8 | (hi ^ 0x5A);
        sBase[i] = hi << 24 | lo << 16 | (mix >> 8) << 8 | (lo * 7 & 0xFF);
    }
    for (uint16_t op : {uint16_t(0), uint16_t(1), uint16_t(257), uint16_t(32767), uint16_t(32768),
                        uint16_t(40000), uint16_t(65535)})
        for (int f = 0; f < kRIPCombineFamilyCount; ++f)
            for (int v = 0; v < kRIPCombineVariantCount; ++v)
            {
                RIPCombineProc fast = RIP_fc_kernel(f, v), reference = RIP_fc_reference_kernel(f, v);
                if (!fast)
                    continue;
                // the premultiplied members are slow in the reference; a slice is enough
                int count = v == kRIPCombine_mask_flat_alpha ? 4096 : n;
                std::vector<uint32_t> a(dBase.begin(), dBase.begin() + count), b = a;
                IRIP::SetFloatCombineOpacity(op);
                for (int start = 0; start < count; start += 32767)
                {
                    int16_t run = int16_t(std::min(32767, count - start));
                    SetDissolvePosition(start, 9);
                    fast(a.data() + start, sBase.data() + start, run);
                    SetDissolvePosition(start, 9);
                    reference(b.data() + start, sBase.data() + start, run);
                }
                long at = FirstApart(f, v, a, b);
                ASSERT_EQ(at, -1) << RIP_fc_kernel_name(f, v) << " op " << op << std::hex << ": "
                                  << a[size_t(std::max(at, 0L))] << " against " << b[size_t(std::max(at, 0L))];
            }
}

TEST_P(FastKernelTest, WorksInPlaceAndOnOddLengths)
{
    // A run composited over itself and runs of every small length agree with
    // the reference, so the vector loops' tails are right.
    // up to 71: two AVX-512 blocks at a time, then one, then a padded tail
    std::vector<uint32_t> src(71);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint32_t(i * 0x01234567u + 0x89ABCDEFu);
    IRIP::SetFloatCombineOpacity(50000);
    for (int f = 0; f < kRIPCombineFamilyCount; ++f)
        for (int v = 0; v < kRIPCombineVariantCount; ++v)
        {
            if (!RIP_fc_kernel(f, v))
                continue;
            for (int len = 1; len <= 71; ++len)
            {
                std::vector<uint32_t> a(src.rbegin(), src.rbegin() + len), b = a;
                SetDissolvePosition(len, 1);
                RIP_fc_kernel(f, v)(a.data(), src.data(), int16_t(len));
                SetDissolvePosition(len, 1);
                RIP_fc_reference_kernel(f, v)(b.data(), src.data(), int16_t(len));
                ASSERT_EQ(FirstApart(f, v, a, b), -1) << RIP_fc_kernel_name(f, v) << " length " << len;
            }
            std::vector<uint32_t> self = src, selfRef = src;
            SetDissolvePosition(0, 0);
            RIP_fc_kernel(f, v)(self.data(), self.data(), 71);
            std::vector<uint32_t> copy = selfRef;
            SetDissolvePosition(0, 0);
            RIP_fc_reference_kernel(f, v)(selfRef.data(), copy.data(), 71);
            ASSERT_EQ(FirstApart(f, v, self, selfRef), -1) << RIP_fc_kernel_name(f, v) << " in place";
        }
}

TEST_P(FastKernelTest, PremultipliedMembersMatchTheReferenceOnEveryTopBytePair)
{
    // Every premultiplied member on every pair of top bytes (both fully
    // transparent, either one, the rounding edges of the alpha), each colour
    // byte on both sides, at opacities from none to full, in runs of odd
    // lengths so the padded tail runs too.
    const int n = 65536;
    std::vector<uint32_t> dBase(n), sBase(n);
    for (uint32_t i = 0; i < uint32_t(n); ++i)
    {
        uint32_t lo = i & 0xFF, hi = i >> 8, mix = (i * 2654435761u) >> 16;
        dBase[i] = lo << 24 | hi << 16 | (mix & 0xFF) << 8 | (i * 7 & 0xFF);
        sBase[i] = hi << 24 | lo << 16 | (mix >> 8) << 8 | (hi ^ lo);
    }
    struct Opacity
    {
        uint16_t op;
        int stride; // every stride-th pair at this opacity: all pairs at the edges
    };
    for (Opacity o : {Opacity{0, 1}, Opacity{1, 7}, Opacity{32768, 3}, Opacity{40000, 5}, Opacity{65535, 1}})
        for (int f = 0; f < kRIPCombineFamilyCount; ++f)
        {
            RIPCombineProc fast = RIP_fc_kernel(f, kRIPCombine_mask_flat_alpha);
            RIPCombineProc reference = RIP_fc_reference_kernel(f, kRIPCombine_mask_flat_alpha);
            if (!fast)
                continue;
            std::vector<uint32_t> d, s;
            for (int i = 0; i < n; i += o.stride)
            {
                d.push_back(dBase[size_t(i)]);
                s.push_back(sBase[size_t(i)]);
            }
            std::vector<uint32_t> a = d, b = d;
            int count = int(d.size());
            IRIP::SetFloatCombineOpacity(o.op);
            for (int start = 0; start < count; start += 4093)
            {
                int16_t run = int16_t(std::min(4093, count - start));
                SetDissolvePosition(start, 2);
                fast(a.data() + start, s.data() + start, run);
                SetDissolvePosition(start, 2);
                reference(b.data() + start, s.data() + start, run);
            }
            long i = FirstApart(f, kRIPCombine_mask_flat_alpha, a, b);
            ASSERT_EQ(i, -1) << RIP_fc_kernel_name(f, kRIPCombine_mask_flat_alpha) << std::hex << " d "
                             << d[size_t(i)] << " s " << s[size_t(i)] << ": " << a[size_t(i)] << " against "
                             << b[size_t(i)] << std::dec << " op " << o.op;
        }
}

TEST_P(FastKernelTest, PremultipliedMembersOverFullyTransparentSourceRuns)
{
    // The empty parts of a layer: long runs of fully transparent source
    // pixels (any colour bytes) over every destination top byte with every
    // colour byte in each channel, now and then a covered source pixel
    // breaking a block, in runs of odd lengths: the scalar form's bits,
    // transparent destinations (0xFF000000) included.
    const int n = 65536;
    std::vector<uint32_t> d(n), s(n);
    for (uint32_t i = 0; i < uint32_t(n); ++i)
    {
        uint32_t top = i >> 8, c = i & 0xFF;
        d[i] = top << 24 | c << 16 | (255 - c) << 8 | (c ^ 0x5A);
        uint32_t colour = (i * 2654435761u) >> 8;
        s[i] = (i % 997 == 5 ? (i & 0x7F) << 24 : 0xFF000000u) | colour;
    }
    for (uint16_t op : {uint16_t(0), uint16_t(40000), uint16_t(65535)})
        for (int f = 0; f < kRIPCombineFamilyCount; ++f)
        {
            RIPCombineProc fast = RIP_fc_kernel(f, kRIPCombine_mask_flat_alpha);
            RIPCombineProc reference = RIP_fc_reference_kernel(f, kRIPCombine_mask_flat_alpha);
            if (!fast)
                continue;
            std::vector<uint32_t> a = d, b = d;
            IRIP::SetFloatCombineOpacity(op);
            for (int start = 0; start < n; start += 4093)
            {
                int16_t run = int16_t(std::min(4093, n - start));
                SetDissolvePosition(start, 2);
                fast(a.data() + start, s.data() + start, run);
                SetDissolvePosition(start, 2);
                reference(b.data() + start, s.data() + start, run);
            }
            long i = FirstApart(f, kRIPCombine_mask_flat_alpha, a, b);
            ASSERT_EQ(i, -1) << RIP_fc_kernel_name(f, kRIPCombine_mask_flat_alpha) << std::hex << " d "
                             << d[size_t(i)] << " s " << s[size_t(i)] << ": " << a[size_t(i)] << " against "
                             << b[size_t(i)] << std::dec << " op " << op;
        }
}

TEST_P(FastKernelTest, MembersThatRoundOnTheirOwnStayWithinOneOnRandomPixels)
{
    // Random pixels (fully transparent and opaque tops now and then) at a
    // random opacity per run: every byte within 1 of the scalar form.
    uint32_t x = 2463534242u;
    auto next = [&x]
    {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        return x;
    };
    const int runs = 1024, length = 251;
    for (int f = 0; f < kRIPCombineFamilyCount; ++f)
    {
        if (!RoundsOnItsOwn(f, kRIPCombine_mask_flat_alpha))
            continue;
        RIPCombineProc fast = RIP_fc_kernel(f, kRIPCombine_mask_flat_alpha);
        RIPCombineProc reference = RIP_fc_reference_kernel(f, kRIPCombine_mask_flat_alpha);
        for (int r = 0; r < runs; ++r)
        {
            std::vector<uint32_t> d(length), s(length);
            for (int i = 0; i < length; ++i)
            {
                d[size_t(i)] = next();
                s[size_t(i)] = next();
                uint32_t pick = next() % 8;
                if (pick == 0)
                    d[size_t(i)] |= 0xFF000000u;
                else if (pick == 1)
                    s[size_t(i)] &= 0x00FFFFFFu;
            }
            uint16_t op = uint16_t(r % 4 == 0 ? 65535 : next());
            std::vector<uint32_t> a = d, b = d;
            IRIP::SetFloatCombineOpacity(op);
            fast(a.data(), s.data(), length);
            reference(b.data(), s.data(), length);
            long i = FirstApart(f, kRIPCombine_mask_flat_alpha, a, b);
            ASSERT_EQ(i, -1) << RIP_fc_kernel_name(f, kRIPCombine_mask_flat_alpha) << std::hex << " d "
                             << d[size_t(i)] << " s " << s[size_t(i)] << ": " << a[size_t(i)] << " against "
                             << b[size_t(i)] << std::dec << " op " << op;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(VectorForms, FastKernelTest,
                         ::testing::Values(VectorForm::kAvx2, VectorForm::kAvx512),
                         [](const ::testing::TestParamInfo<VectorForm>& info)
                         { return info.param == VectorForm::kAvx2 ? "Avx2" : "Avx512"; });

TEST_F(CompositingKernelTest, PremultipliedNormalVectorFormMatchesTheReference)
{
    // Every pair of top bytes, with every colour byte on each side over the
    // three channels, through the vector form (runs of 8 and a tail) and the
    // scalar reference: the same bits, the fully transparent result
    // (0xFF000000 where both pixels are transparent) included.
    const int n = 65536;
    std::vector<uint32_t> dBase(n), sBase(n);
    for (uint32_t i = 0; i < uint32_t(n); ++i)
    {
        uint32_t lo = i & 0xFF, hi = i >> 8, mix = (i * 2654435761u) >> 16;
        dBase[i] = lo << 24 | hi << 16 | (mix & 0xFF) << 8 | (i * 7 & 0xFF);
        sBase[i] = hi << 24 | lo << 16 | (mix >> 8) << 8 | (hi ^ lo);
    }
    RIPCombineProc fast = RIP_fc_opacity_mask_flat_alpha;
    RIPCombineProc reference = RIP_fc_reference_kernel(kRIPCombine_opacity, kRIPCombine_mask_flat_alpha);
    for (uint16_t op : {uint16_t(0), uint16_t(1), uint16_t(32768), uint16_t(40000), uint16_t(65535)})
    {
        std::vector<uint32_t> a = dBase, b = dBase;
        IRIP::SetFloatCombineOpacity(op);
        for (int start = 0; start < n; start += 32765) // odd run lengths: the tail runs too
        {
            int16_t run = int16_t(std::min(32765, n - start));
            fast(a.data() + start, sBase.data() + start, run);
            reference(b.data() + start, sBase.data() + start, run);
        }
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ(a[size_t(i)], b[size_t(i)]) << std::hex << "d " << dBase[size_t(i)] << " s "
                                                  << sBase[size_t(i)] << std::dec << " op " << op;
            if (dBase[size_t(i)] >> 24 == 0xFF && (sBase[size_t(i)] >> 24 == 0xFF || op == 0))
            {
                ASSERT_EQ(a[size_t(i)], 0xFF000000u) << "transparent at " << i << " op " << op;
            }
        }
    }
}

namespace
{
// Every kernel again, built here with the test programs' own options (no
// optimisation in Debug builds): a step that rounds differently at another
// optimisation level (a fused multiply-add, a wider intermediate) shows as a
// difference from the library's reference and fast forms.
#define RIP_FC_NAME(family, variant) Local_##family##_##variant
RIP_FC_FAMILIES(RIP_FC_DEFINE_INTEGER)
RIP_FC_ALPHA_FAMILIES(RIP_FC_DEFINE_ALPHA)
#undef RIP_FC_NAME

RIPCombineProc LocalKernel(int family, int variant)
{
#define RIP_FC_LOCAL(family_, variant_)                                                                      \
    if (family == kRIPCombine_##family_ && variant == kRIPCombine_##variant_)                                \
        return Local_##family_##_##variant_;
#define RIP_FC_LOCAL_INTEGER(family_) RIP_FC_INTEGER_VARIANTS(RIP_FC_LOCAL, family_)
#define RIP_FC_LOCAL_ALPHA(family_) RIP_FC_LOCAL(family_, mask_flat_alpha)
    RIP_FC_FAMILIES(RIP_FC_LOCAL_INTEGER)
    RIP_FC_ALPHA_FAMILIES(RIP_FC_LOCAL_ALPHA)
#undef RIP_FC_LOCAL_ALPHA
#undef RIP_FC_LOCAL_INTEGER
#undef RIP_FC_LOCAL
    return nullptr;
}
} // namespace

TEST_F(CompositingKernelTest, KernelsBuiltAtAnyOptimisationLevelAgree)
{
    // Hashed pixel pairs (every top byte on both sides) at a spread of
    // opacities, through this file's copy, the scalar reference and the fast
    // kernel of every family and variant.
    const int n = 6000;
    std::vector<uint32_t> dBase(n), sBase(n);
    uint32_t x = 2463534242u;
    for (int i = 0; i < n; ++i)
    {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        dBase[size_t(i)] = x;
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        sBase[size_t(i)] = x;
    }
    int compared = 0;
    for (uint16_t op : {uint16_t(1), uint16_t(32768), uint16_t(40000), uint16_t(65535)})
        for (int f = 0; f < kRIPCombineFamilyCount; ++f)
            for (int v = 0; v < kRIPCombineVariantCount; ++v)
            {
                RIPCombineProc fast = RIP_fc_kernel(f, v), local = LocalKernel(f, v);
                if (!fast)
                    continue;
                ASSERT_TRUE(local) << RIP_fc_kernel_name(f, v);
                std::vector<uint32_t> a = dBase, b = dBase, c = dBase;
                IRIP::SetFloatCombineOpacity(op);
                SetDissolvePosition(3, 9);
                local(a.data(), sBase.data(), int16_t(n));
                SetDissolvePosition(3, 9);
                RIP_fc_reference_kernel(f, v)(b.data(), sBase.data(), int16_t(n));
                SetDissolvePosition(3, 9);
                fast(c.data(), sBase.data(), int16_t(n));
                ASSERT_EQ(a, b) << RIP_fc_kernel_name(f, v) << " op " << op
                                << ": this file's copy and the reference";
                ASSERT_EQ(FirstApart(f, v, c, a), -1) << RIP_fc_kernel_name(f, v) << " op " << op
                                                      << ": this file's copy and the kernel";
                ++compared;
            }
    EXPECT_EQ(compared, 4 * 209);
}
