#include "CompositeReference.h"

#include "Utility/CompositeScans.h"
#include "Utility/Random.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using reference::Form;

constexpr int kRun = 517; // not a multiple of any vector width

struct Inputs
{
    std::vector<CPixel> destination, source;
    std::vector<int32_t> coverage;
    std::vector<uint8_t> coverage8;
};

// Random runs with the corner values (0, 255, full coverage) well represented.
Inputs MakeInputs(uint32_t seed)
{
    std::mt19937 g(seed);
    auto byte = [&]
    {
        uint32_t r = g() % 8;
        return r == 0 ? 0u : r == 1 ? 255u : g() & 255;
    };
    Inputs in;
    for (int i = 0; i < kRun; ++i)
    {
        in.destination.push_back(MakePixel(byte(), byte(), byte(), byte()));
        in.source.push_back(MakePixel(byte(), byte(), byte(), byte()));
        uint32_t r = g() % 6;
        in.coverage.push_back(r == 0   ? 0x10000
                              : r == 1 ? 0
                              : r == 2 ? int32_t(g() % 0x2000) - 0x1000 + 0x10000
                                       : int32_t(g() % 0x10000));
        in.coverage8.push_back(uint8_t(byte()));
    }
    return in;
}

void Run32(Form form, int16_t type, int32_t opacity, Inputs& in, CPixel colour)
{
    CPixel* d = in.destination.data();
    const CPixel* s = in.source.data();
    switch (form)
    {
    case Form::Scan:
        composite_scan(type, opacity, d, s, in.coverage.data(), kRun);
        break;
    case Form::Scan8:
        composite_scan8(type, opacity, d, s, in.coverage8.data(), kRun);
        break;
    case Form::Scan32:
        composite_scan32(type, opacity, d, s, kRun);
        break;
    case Form::Scan32Flat:
        composite_scan32_flat_color(type, opacity, d, s, kRun, colour);
        break;
    case Form::Flat:
        composite_flat_color(type, opacity, d, colour, in.coverage.data(), kRun);
        break;
    case Form::Flat8:
        composite_flat_color8(type, opacity, d, colour, in.coverage8.data(), kRun);
        break;
    case Form::Flat8Inverse:
        composite_flat_color8_inverse(type, opacity, d, colour, in.coverage8.data(), kRun);
        break;
    case Form::OverlayFlat:
        composite_overlay_flat_color(type, opacity, d, colour, kRun);
        break;
    }
}

bool UsesIntCoverage(Form f)
{
    return f == Form::Scan || f == Form::Flat;
}
} // namespace

// Every form, every type but dissolve, several opacities: the scans agree
// with the per-pixel statement of the rules.
TEST(CompositeScansTest, ScansMatchReference)
{
    const Form forms[] = {Form::Scan, Form::Scan8, Form::Scan32,       Form::Scan32Flat,
                          Form::Flat, Form::Flat8, Form::Flat8Inverse, Form::OverlayFlat};
    const int32_t opacities[] = {0x10000, 0xFFFF, 0x8000, 0x1234, 1, 0};
    const CPixel colours[] = {MakePixel(0x40, 0xC0, 0x30, 0x80), MakePixel(0, 0, 0, 0),
                              MakePixel(0, 128, 128, 128)};
    uint32_t seed = 1;
    for (Form form : forms)
        for (int16_t type = 0; type <= 18; ++type)
        {
            if (type == kCompositeDissolve)
                continue;
            for (int32_t opacity : opacities)
                for (CPixel colour : colours)
                {
                    Inputs in = MakeInputs(seed++);
                    Inputs before = in;
                    Run32(form, type, opacity, in, colour);
                    for (int i = 0; i < kRun; ++i)
                    {
                        int32_t coverage = UsesIntCoverage(form) ? before.coverage[i] : before.coverage8[i];
                        uint32_t expected = reference::Composite32(form, type, opacity, before.destination[i],
                                                                   before.source[i], colour, coverage);
                        ASSERT_EQ(uint32_t(in.destination[i]), expected)
                            << "form " << int(form) << " type " << type << " opacity " << opacity
                            << " colour " << std::hex << uint32_t(colour) << " pixel " << std::dec << i
                            << " d " << std::hex << uint32_t(before.destination[i]) << " s "
                            << uint32_t(before.source[i]) << " cov " << coverage;
                    }
                }
        }
}

TEST(CompositeScansTest, MixWorkedValues)
{
    CPixel d = MakePixel(0, 0x10, 0x20, 0x30), s = MakePixel(0x22, 0x80, 0x60, 0x40);
    EXPECT_EQ(uint32_t(mix(d, s, 0x8000)), uint32_t(MakePixel(0, 0x48, 0x40, 0x38)));
    EXPECT_EQ(uint32_t(mix(d, s, 0x10000)), uint32_t(s)); // whole, mask byte included
    EXPECT_EQ(mix(d, s, 0xFFFF).Mask(), 0u);
    EXPECT_EQ(uint32_t(mix(d, s, 0)), uint32_t(d));
    EXPECT_EQ(uint32_t(mix_float(d, s, 1.0f)), uint32_t(s));
    EXPECT_EQ(uint32_t(mix_float(d, s, -1.0f)), uint32_t(d));
    EXPECT_EQ(uint32_t(mix_float(d, s, 0.5f)), uint32_t(MakePixel(0, 0x48, 0x40, 0x38)));
    // Just below 1.0 rounds to t = 0x10000: the channels reach s, the mask stays d's.
    EXPECT_EQ(uint32_t(mix_float(d, s, 0.99999994f)), uint32_t(MakePixel(0, 0x80, 0x60, 0x40)));
}

TEST(CompositeScansTest, FullOpacityNormalEdges)
{
    CPixel d = MakePixel(0x33, 0x12, 0x12, 0x12);
    CPixel s = MakePixel(0x22, 0x8D, 0x8D, 0x8D);
    int32_t full = 0x10000, almost = 0xFFFF;

    CPixel out = d;
    composite_scan(0, 0x10000, &out, &s, &full, 1);
    EXPECT_EQ(uint32_t(out), uint32_t(s));
    out = d;
    composite_scan(0, 0x10000, &out, &s, &almost, 1);
    EXPECT_EQ(uint32_t(out), uint32_t(MakePixel(0x33, 0x8D, 0x8D, 0x8D)));

    // The colour form has no rounding term: 0x12 toward 0x8D at 0xFFFF gives 0x8C.
    out = d;
    composite_flat_color(0, 0x10000, &out, s, &almost, 1);
    EXPECT_EQ(uint32_t(out), uint32_t(MakePixel(0x33, 0x8C, 0x8C, 0x8C)));

    uint8_t q255 = 255, q0 = 0;
    out = d;
    composite_scan8(0, 0x10000, &out, &s, &q255, 1);
    EXPECT_EQ(uint32_t(out), uint32_t(s));
    out = d;
    composite_flat_color8(0, 0x10000, &out, s, &q255, 1);
    EXPECT_EQ(uint32_t(out), uint32_t(MakePixel(0x33, 0x8D, 0x8D, 0x8D)));
    out = d;
    composite_flat_color8_inverse(0, 0x10000, &out, s, &q0, 1);
    EXPECT_EQ(uint32_t(out), uint32_t(s));
}

TEST(CompositeScansTest, TypeWorkedValues)
{
    // Multiply through the overlay form at full opacity leaves mask byte 0.
    CPixel run[3] = {MakePixel(0x80, 200, 100, 50), MakePixel(0xFF, 255, 255, 255), MakePixel(0x01, 0, 0, 0)};
    composite_overlay_flat_color(kCompositeMultiply, 0x10000, run, MakePixel(0x77, 128, 128, 128), 3);
    for (CPixel p : run)
        EXPECT_EQ(p.Mask(), 0u);
    EXPECT_EQ(uint32_t(run[0]), uint32_t(MakePixel(0, 100, 50, 25)));

    // Z-buffer with equal lumas leaves the pixel.
    CPixel d = MakePixel(0, 10, 20, 30), s = MakePixel(0, 10, 20, 30);
    composite_scan32(kCompositeZBuffer, 0x10000, &d, &s, 1);
    EXPECT_EQ(uint32_t(d), uint32_t(MakePixel(0, 10, 20, 30)));

    // Difference never changes the mask byte, even at full weight.
    CPixel dd = MakePixel(0x5A, 200, 10, 100), ss = MakePixel(0, 50, 60, 100);
    int32_t full = 0x10000;
    composite_scan(kCompositeDifference, 0x10000, &dd, &ss, &full, 1);
    EXPECT_EQ(uint32_t(dd), uint32_t(MakePixel(0x5A, 150, 50, 0)));

    // Saturation with a grey source leaves the pixel untouched.
    CPixel sat = MakePixel(0, 200, 10, 100), grey = MakePixel(0, 90, 90, 90);
    composite_scan32(kCompositeSaturation, 0x10000, &sat, &grey, 1);
    EXPECT_EQ(uint32_t(sat), uint32_t(MakePixel(0, 200, 10, 100)));

    // Count, opacity and type outside the table change nothing.
    CPixel keep = MakePixel(1, 2, 3, 4), src = MakePixel(0, 9, 9, 9);
    composite_scan32(0, 0x10000, &keep, &src, 0);
    composite_scan32(0, 0x10000, &keep, &src, -5);
    composite_scan32(0, 0, &keep, &src, 1);
    composite_scan32(18, 0x10000, &keep, &src, 1);
    composite_scan32(-1, 0x10000, &keep, &src, 1);
    EXPECT_EQ(uint32_t(keep), uint32_t(MakePixel(1, 2, 3, 4)));
}

TEST(CompositeScansTest, HSBPair)
{
    CPixel red = MakePixel(0x12, 255, 0, 0);
    uint32_t hsb = rgb2hsb(red);
    EXPECT_EQ(hsb >> 24, 85u);
    EXPECT_EQ((hsb >> 16) & 255, 255u);
    EXPECT_EQ((hsb >> 8) & 255, 255u);
    EXPECT_EQ(hsb & 255, 0x12u);
    EXPECT_EQ(uint32_t(hsb2rgb(CPixel(hsb))), uint32_t(red));
    EXPECT_EQ(rgb2hsb(MakePixel(0, 0, 0, 255)) >> 24, 0u);
    EXPECT_EQ(rgb2hsb(MakePixel(0, 0, 255, 0)) >> 24, 171u);
    std::mt19937 g(3);
    for (int i = 0; i < 20000; ++i)
    {
        uint32_t p = g();
        ASSERT_EQ(uint32_t(rgb2hsb(CPixel(p))), reference::RgbToHsb(p)) << std::hex << p;
        ASSERT_EQ(uint32_t(hsb2rgb(CPixel(p))), reference::HsbToRgb(p)) << std::hex << p;
    }
}

TEST(CompositeScansTest, DissolveFollowsEngineSequence)
{
    // Weight 0 still replaces a pixel when the generator draws r = 0.
    constexpr int n = 64;
    std::vector<CPixel> d(n, MakePixel(0, 1, 1, 1)), s(n, MakePixel(0xFF, 9, 9, 9));
    eng_seed = 12345;
    eng_rnd(); // seeded (the tests run with a virtual or real clock; the value is overwritten)
    eng_seed = 12345;
    int32_t expectedSeed = 12345;
    std::vector<bool> replaced(n);
    const int32_t opacity = 0x8000;
    for (int i = 0; i < n; ++i)
    {
        expectedSeed = rnd_step(expectedSeed);
        int32_t r = (expectedSeed >> 12) & 0xFFFF;
        replaced[i] = opacity >= r; // overlay form: the weight is the opacity
    }
    composite_overlay_flat_color(kCompositeDissolve, opacity, d.data(), MakePixel(0xAA, 7, 7, 7), n);
    EXPECT_EQ(eng_seed.load(), expectedSeed);
    int changed = 0;
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ(uint32_t(d[i]),
                  replaced[i] ? uint32_t(MakePixel(0xAA, 7, 7, 7)) : uint32_t(MakePixel(0, 1, 1, 1)));
        changed += replaced[i];
    }
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, n);

    // The colour-with-byte-coverage form keeps the destination's mask byte.
    std::vector<uint8_t> q(n, 255);
    std::vector<CPixel> d8(n, MakePixel(0x40, 1, 1, 1));
    eng_seed = 777;
    composite_flat_color8(kCompositeDissolve, 0x10000, d8.data(), MakePixel(0xAA, 7, 7, 7), q.data(), n);
    for (CPixel p : d8)
        EXPECT_EQ(p.Mask(), 0x40u);
}

TEST(CompositeScansTest, PatternedFlatColour)
{
    const bool pattern[3] = {true, false, true};
    std::vector<CPixel> d(7, MakePixel(0, 0, 0, 0));
    std::vector<int32_t> coverage(7, 0x10000);
    composite_flat_color_opacity(0x10000, d.data(), MakePixel(0, 50, 60, 70), coverage.data(), 7, pattern, 3,
                                 1);
    // Entries (1 + i) mod 3: false, true, true, false, true, true, false.
    const bool touched[7] = {false, true, true, false, true, true, false};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(uint32_t(d[i]), touched[i] ? uint32_t(MakePixel(0, 50, 60, 70)) : 0u) << i;
}

TEST(CompositeScansTest, FrontToBackMatchesReference)
{
    const int32_t opacities[] = {0x10000, 0x8000, 0x101, 0x3000};
    uint32_t seed = 100;
    for (int form = 0; form < 4; ++form)
        for (int32_t opacity : opacities)
        {
            Inputs in = MakeInputs(seed++);
            Inputs before = in;
            CPixel colour = MakePixel(0x11, 0x90, 0x20, 0xF0);
            switch (form)
            {
            case 0:
                f2b_composite_scan8(opacity, in.destination.data(), in.source.data(), in.coverage8.data(),
                                    kRun);
                break;
            case 1:
                f2b_composite_scan32(opacity, in.destination.data(), in.source.data(), kRun);
                break;
            case 2:
                f2b_composite_flat_color8(opacity, in.destination.data(), colour, in.coverage8.data(), kRun);
                break;
            case 3:
                f2b_composite_flat_color(opacity, in.destination.data(), colour, kRun);
                break;
            }
            for (int i = 0; i < kRun; ++i)
            {
                uint32_t s = form == 2 || form == 3 ? uint32_t(colour) : uint32_t(before.source[i]);
                ASSERT_EQ(
                    uint32_t(in.destination[i]),
                    reference::FrontToBack(form, opacity, before.destination[i], s, before.coverage8[i]))
                    << "form " << form << " opacity " << opacity << " pixel " << i;
            }
        }
}

TEST(CompositeScansTest, FrontToBackWorkedValues)
{
    CPixel s = MakePixel(0x00, 200, 100, 50);
    uint8_t q100 = 100, q255 = 255;

    CPixel empty = MakePixel(255, 1, 2, 3);
    f2b_composite_scan8(0x10000, &empty, &s, &q100, 1);
    EXPECT_EQ(uint32_t(empty), uint32_t(MakePixel(155, 200, 100, 50)));

    CPixel nearly = MakePixel(2, 0, 0, 0);
    CPixel viaColour = nearly;
    f2b_composite_scan8(0x10000, &nearly, &s, &q255, 1);
    EXPECT_EQ(uint32_t(nearly), uint32_t(mix(MakePixel(2, 0, 0, 0), s, 514)) & 0x00FFFFFFu);
    f2b_composite_flat_color8(0x10000, &viaColour, s, &q255, 1);
    EXPECT_EQ(uint32_t(viaColour), uint32_t(nearly));

    CPixel covered = MakePixel(0, 9, 9, 9);
    f2b_composite_scan8(0x10000, &covered, &s, &q255, 1);
    EXPECT_EQ(uint32_t(covered), uint32_t(MakePixel(0, 9, 9, 9)));

    CPixel half = MakePixel(128, 10, 10, 10);
    f2b_composite_scan8(0x8000, &half, &s, &q255, 1);
    EXPECT_EQ(half.Mask(), 64u);

    CPixel faint[2] = {MakePixel(255, 1, 1, 1), MakePixel(100, 1, 1, 1)};
    f2b_composite_flat_color(0x101, faint, s, 2);
    EXPECT_EQ(uint32_t(faint[0]), uint32_t(MakePixel(255, 200, 100, 50)));
    EXPECT_EQ(uint32_t(faint[1]), uint32_t(MakePixel(100, 1, 1, 1)));
}

TEST(CompositeScansTest, SixteenBitMatchesReference)
{
    using reference::Form16;
    const Form16 forms[] = {Form16::Scan, Form16::Scan8, Form16::Alpha,        Form16::FlatOnSource,
                            Form16::Flat, Form16::Flat8, Form16::Flat8Inverse, Form16::OverlayFlat};
    const int32_t opacities[] = {0x10000, 0x9000, 0x100, 0};
    const uint16_t colours[] = {0x7FFF, 0, 0x8123, 0x2A5F};
    std::mt19937 g(9);
    for (Form16 form : forms)
        for (int16_t type : {0, 6, 8})
            for (int32_t opacity : opacities)
                for (uint16_t colour : colours)
                {
                    std::vector<uint16_t> d(kRun), s(kRun);
                    std::vector<int32_t> cov(kRun);
                    std::vector<uint8_t> cov8(kRun);
                    for (int i = 0; i < kRun; ++i)
                    {
                        d[i] = uint16_t(g());
                        s[i] = uint16_t(g());
                        uint32_t r = g() % 5;
                        cov[i] = r == 0   ? 0x10000
                                 : r == 1 ? 0
                                 : r == 2 ? 0x10000 + int32_t(g() % 100)
                                          : int32_t(g() % 0x10000);
                        cov8[i] = uint8_t(r == 0 ? 255 : r == 1 ? 0 : g());
                    }
                    std::vector<uint16_t> out = d;
                    switch (form)
                    {
                    case Form16::Scan:
                        composite_scan16(type, opacity, out.data(), s.data(), cov.data(), kRun);
                        break;
                    case Form16::Scan8:
                        composite_scan8_16(type, opacity, out.data(), s.data(), cov8.data(), kRun);
                        break;
                    case Form16::Alpha:
                        composite_scan16_alpha(type, opacity, out.data(), s.data(), kRun);
                        break;
                    case Form16::FlatOnSource:
                        composite_scan16_flat_color(type, opacity, out.data(), s.data(), kRun, colour);
                        break;
                    case Form16::Flat:
                        composite_flat_color16(type, opacity, out.data(), colour, cov.data(), kRun);
                        break;
                    case Form16::Flat8:
                        composite_flat_color8_16(type, opacity, out.data(), colour, cov8.data(), kRun);
                        break;
                    case Form16::Flat8Inverse:
                        composite_flat_color8_inverse16(type, opacity, out.data(), colour, cov8.data(), kRun);
                        break;
                    case Form16::OverlayFlat:
                        composite_overlay_flat_color16(type, opacity, out.data(), colour, kRun);
                        break;
                    }
                    bool intCoverage = form == Form16::Scan || form == Form16::Flat;
                    for (int i = 0; i < kRun; ++i)
                        ASSERT_EQ(out[i], reference::Composite16(form, type, opacity, d[i], s[i], colour,
                                                                 intCoverage ? cov[i] : cov8[i]))
                            << "form " << int(form) << " type " << type << " opacity " << opacity << " pixel "
                            << i;
                }
}

TEST(CompositeScansTest, SixteenBitWorkedValues)
{
    uint16_t white = 0x7FFF, source = 0xFFFF;
    composite_scan16_alpha(kCompositeMultiply, 0x10000, &white, &source, 1);
    EXPECT_EQ(white & 0x7FFF, (30 << 10) | (30 << 5) | 30); // (31 x 31) >> 5
    EXPECT_EQ(white & 0x8000, 0x8000);

    uint8_t q255 = 255, q0 = 0;
    uint16_t d = 0x8000;
    composite_flat_color8_16(0, 0x10000, &d, 0x1234, &q255, 1);
    EXPECT_EQ(d, 0x9234);
    d = 0x0000;
    composite_flat_color8_inverse16(0, 0x10000, &d, 0x9234, &q0, 1);
    EXPECT_EQ(d, 0x9234);

    uint16_t unchanged = 0x1357;
    composite_overlay_flat_color16(8, 0x10000, &unchanged, 0x7FFF, 1);
    EXPECT_EQ(unchanged, 0x1357);
    EXPECT_EQ(mix16(0x0000, 0x7FFF, 0x10000), 0x7FFF);
    EXPECT_EQ(mix16(0x8000, 0x7FFF, 0x8000), 0x8000 | (16 << 10) | (16 << 5) | 16);
}
