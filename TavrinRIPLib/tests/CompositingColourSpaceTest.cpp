// The vector colour-space kernels (hue, saturation, color, luminosity,
// replace chroma, pseudocolour): their packed conversions against the
// scalar ones over every colour, and every integer kernel against its scalar
// reference over sweeps of all byte values, short runs and runs in place.
#include "IRIP.h"
#include "RIPColor.h"
#include "RIPCombineColorSpace_p.h"
#include "RIPCombineKernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace
{
const int kColourSpaceFamilies[] = {kRIPCombine_hue,        kRIPCombine_saturation, kRIPCombine_color,
                                    kRIPCombine_luminosity, kRIPCombine_colorize,   kRIPCombine_psc};

uint32_t Px(uint32_t top, uint32_t r, uint32_t g, uint32_t b)
{
    return top << 24 | r << 16 | g << 8 | b;
}

// Every 24-bit value once, in blocks, through a vector conversion and its
// scalar partner; the byte outside the 24 bits varies too. The quotients
// the conversions divide by a per-pixel divisor are exactly those formed
// here, so this also checks each of those divisions.
template <class Lanes, class Scalar>
void ExpectSameOverAllValues(const char* what, Lanes lanes, Scalar scalar, bool valueInLowBits)
{
    const int block = 1 << 16;
    std::vector<uint32_t> in(block), out(block);
    for (uint32_t high = 0; high < 256; ++high)
    {
        for (uint32_t low = 0; low < uint32_t(block); ++low)
        {
            uint32_t value = high << 16 | low, spare = (value * 2654435761u) >> 24;
            in[low] = valueInLowBits ? spare << 24 | value : value << 8 | spare;
        }
        lanes(in.data(), out.data(), block);
        for (int i = 0; i < block; ++i)
            if (out[size_t(i)] != scalar(in[size_t(i)]))
                FAIL() << what << " of " << std::hex << in[size_t(i)] << ": " << out[size_t(i)] << " not "
                       << scalar(in[size_t(i)]);
    }
}

// The widths this processor runs: AVX2 always, AVX-512 where it has it.
std::vector<int> Widths()
{
    std::vector<int> widths = {8};
    if (RIP_colour_space_avx512_supported())
        widths.push_back(16);
    return widths;
}

// Runs a check in each width, putting the processor's own choice back after.
template <class Check> void InEachWidth(Check check)
{
    int chosen = RIP_colour_space_lanes();
    for (int lanes : Widths())
    {
        SCOPED_TRACE(lanes == 16 ? "AVX-512" : "AVX2");
        ASSERT_TRUE(RIP_set_colour_space_lanes(lanes));
        check();
    }
    RIP_set_colour_space_lanes(chosen);
}
} // namespace

TEST(ColourSpaceLanesTest, ProcessorChoosesTheWidestForm)
{
    EXPECT_EQ(RIP_colour_space_lanes(), RIP_colour_space_avx512_supported() ? 16 : 8);
    EXPECT_FALSE(RIP_set_colour_space_lanes(4));
    EXPECT_FALSE(RIP_set_colour_space_lanes(32));
    EXPECT_EQ(RIP_set_colour_space_lanes(16), RIP_colour_space_avx512_supported());
    EXPECT_EQ(RIP_colour_space_lanes(), RIP_colour_space_avx512_supported() ? 16 : 8);
}

TEST(ColourSpaceLanesTest, ConversionsMatchTheScalarOnesForEveryValue)
{
    InEachWidth(
        []
        {
            ExpectSameOverAllValues("rgb2hsb", RIP_rgb2hsb_lanes, RIP_rgb2hsb, true);
            ExpectSameOverAllValues("hsb2rgb", RIP_hsb2rgb_lanes, RIP_hsb2rgb, false);
            ExpectSameOverAllValues("rgb2hsv", RIP_rgb2hsv_lanes, RIP_rgb2hsv, true);
            ExpectSameOverAllValues("hsv2rgb", RIP_hsv2rgb_lanes, RIP_hsv2rgb, false);
            ExpectSameOverAllValues("rgb2hsb in words", RIP_rgb2hsb_word_lanes, RIP_rgb2hsb, true);
            ExpectSameOverAllValues("hsb2rgb in words", RIP_hsb2rgb_word_lanes, RIP_hsb2rgb, false);
            ExpectSameOverAllValues("rgb2hsv in words", RIP_rgb2hsv_word_lanes, RIP_rgb2hsv, true);
            ExpectSameOverAllValues("hsv2rgb in words", RIP_hsv2rgb_word_lanes, RIP_hsv2rgb, false);
        });
}

TEST(ColourSpaceLanesTest, ConversionsOfShortArrays)
{
    // Worked values, one to seventeen at a time: the padded tail is right.
    const uint32_t colours[] = {0x12FF0000, 0x000000FF, 0x0000FF00, 0x34FFFF00, 0x0000FFFF,
                                0x00FF00FF, 0x00808080, 0xFF000000, 0x00C86432};
    const uint32_t hsb[] = {0x55FFFF12, 0x00FFFF00, 0xABFFFF00, 0x7FFFFF34, 0xD5FFFF00,
                            0x2BFFFF00, 0x00008000, 0x000000FF, 0x63BFC800};
    InEachWidth(
        [&]
        {
            for (int n = 1; n <= 17; ++n)
            {
                std::vector<uint32_t> in(size_t{0} + size_t(n)), expected = in, out(in.size(), 0xDEADBEEF);
                for (int i = 0; i < n; ++i)
                {
                    in[size_t(i)] = colours[i % 9];
                    expected[size_t(i)] = hsb[i % 9];
                }
                RIP_rgb2hsb_lanes(in.data(), out.data(), n);
                EXPECT_EQ(out, expected) << n;
                RIP_hsb2rgb_lanes(expected.data(), out.data(), n);
                for (int i = 0; i < n; ++i)
                    EXPECT_EQ(out[size_t(i)], RIP_hsb2rgb(expected[size_t(i)])) << i << " of " << n;
            }
            // yellow comes back as (255, 251, 0), the top byte restored
            uint32_t back = 0;
            RIP_hsb2rgb_lanes(&hsb[3], &back, 1);
            EXPECT_EQ(back, 0x34FFFB00u);
        });
}

namespace
{
class ColourSpaceKernelTest : public ::testing::Test
{
protected:
    void SetUp() override { IRIP::InitializeFloatCombine(); }
    void TearDown() override { IRIP::FinalizeFloatCombine(); }

    // The fast kernel in each width and the reference kernel over the same
    // runs, in pieces of at most 32767, at each opacity.
    static void ExpectSameAsReference(const std::vector<uint32_t>& d, const std::vector<uint32_t>& s,
                                      std::initializer_list<uint16_t> opacities, const char* what)
    {
        auto run = [&](RIPCombineProc kernel)
        {
            std::vector<uint32_t> out = d;
            for (size_t start = 0; start < d.size(); start += 32767)
                kernel(out.data() + start, const_cast<uint32_t*>(s.data()) + start,
                       int16_t(std::min<size_t>(32767, d.size() - start)));
            return out;
        };
        int chosen = RIP_colour_space_lanes();
        for (uint16_t op : opacities)
            for (int f : kColourSpaceFamilies)
                for (int v = 0; v < kRIPCombine_mask_flat_alpha; ++v)
                {
                    IRIP::SetFloatCombineOpacity(op);
                    std::vector<uint32_t> reference = run(RIP_fc_reference_kernel(f, v));
                    for (int lanes : Widths())
                    {
                        RIP_set_colour_space_lanes(lanes);
                        std::vector<uint32_t> fast = run(RIP_fc_kernel(f, v));
                        if (fast == reference)
                            continue;
                        size_t i = 0;
                        while (fast[i] == reference[i])
                            ++i;
                        RIP_set_colour_space_lanes(chosen);
                        FAIL() << what << ": " << RIP_fc_kernel_name(f, v) << " in " << lanes << " lanes, op "
                               << op << " d " << std::hex << d[i] << " s " << s[i] << " gives " << fast[i]
                               << " not " << reference[i];
                    }
                }
        RIP_set_colour_space_lanes(chosen);
    }
};
} // namespace

TEST_F(ColourSpaceKernelTest, EveryBytePairOfEachChannelAndTopByte)
{
    // For each of the four bytes, every pair (destination value, source
    // value) once, the other bytes scattered.
    std::vector<uint32_t> d, s;
    for (int shift = 0; shift < 32; shift += 8)
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t b = 0; b < 256; ++b)
            {
                uint32_t spread = (a << 8 | b) * 2654435761u + uint32_t(shift);
                uint32_t keep = ~(0xFFu << shift);
                d.push_back((spread & keep) | a << shift);
                s.push_back(((spread * 0x9E3779B9u + 0x7F4A7C15u) & keep) | b << shift);
            }
    // the weights' own sweep is the other test's; two opacities here
    ExpectSameAsReference(d, s, {40000, 65535}, "byte pairs");
}

TEST_F(ColourSpaceKernelTest, GreysTiesAndRandomPixels)
{
    // Channels tied for largest or smallest (and greys), against each other
    // and against random pixels, then random pairs.
    std::vector<uint32_t> ties;
    for (uint32_t x = 0; x < 256; x += 3)
        for (uint32_t y = 0; y < 256; y += 5)
        {
            uint32_t top = (x * 7 + y) & 0xFF;
            ties.push_back(Px(top, x, x, y));
            ties.push_back(Px(top ^ 0xFF, x, y, x));
            ties.push_back(Px(top, y, x, x));
            ties.push_back(Px(255 - top, x, x, x));
        }
    std::mt19937 random(20240611);
    std::vector<uint32_t> d, s;
    for (size_t i = 0; i < ties.size(); ++i)
    {
        d.push_back(ties[i]);
        s.push_back(ties[(i * 7919) % ties.size()]);
        d.push_back(ties[i]);
        s.push_back(random());
        d.push_back(random());
        s.push_back(ties[i]);
    }
    for (int i = 0; i < 20000; ++i)
    {
        d.push_back(random());
        s.push_back(random());
    }
    ExpectSameAsReference(d, s, {1, 300, 32768, 40000, 65535}, "ties and random");
}

TEST_F(ColourSpaceKernelTest, ShortRunsAtEveryOffsetAndInPlace)
{
    std::mt19937 random(77);
    std::vector<uint32_t> source(80), destination(80);
    for (size_t i = 0; i < 80; ++i)
    {
        source[i] = random();
        destination[i] = i % 5 == 0 ? Px(uint32_t(i), 90, 90, 90) : uint32_t(random());
    }
    source[3] = Px(0, 40, 40, 40); // a grey source among the others
    IRIP::SetFloatCombineOpacity(50000);
    InEachWidth(
        [&]
        {
            for (int f : kColourSpaceFamilies)
                for (int v = 0; v < kRIPCombine_mask_flat_alpha; ++v)
                {
                    RIPCombineProc fast = RIP_fc_kernel(f, v), reference = RIP_fc_reference_kernel(f, v);
                    // pairs of blocks, one block, a padded tail and their mixtures
                    for (int length = 1; length <= 71; ++length)
                        for (int offset : {0, 1, 5})
                        {
                            std::vector<uint32_t> a = destination, b = destination;
                            fast(a.data() + offset, source.data() + offset + 3, int16_t(length));
                            reference(b.data() + offset, source.data() + offset + 3, int16_t(length));
                            ASSERT_EQ(a, b)
                                << RIP_fc_kernel_name(f, v) << " length " << length << " offset " << offset;
                        }
                    // destination and source the same run
                    std::vector<uint32_t> self = source, copy = source, selfReference = source;
                    fast(self.data(), self.data(), 71);
                    reference(selfReference.data(), copy.data(), 71);
                    ASSERT_EQ(self, selfReference) << RIP_fc_kernel_name(f, v) << " in place";
                }
        });
}

TEST_F(ColourSpaceKernelTest, GreySourceLeavesSaturationUntouchedAndTopBytesStay)
{
    // Greys and colours mixed within one block and in the tail.
    std::vector<uint32_t> d, s;
    for (uint32_t i = 0; i < 21; ++i)
    {
        d.push_back(Px(i * 12, 200, 100 - i, 50 + i));
        s.push_back(i % 3 == 0 ? Px(255 - i, i * 12, i * 12, i * 12) : Px(i, 255, i * 10, 0));
    }
    IRIP::SetFloatCombineOpacity(65535);
    for (int v = 0; v < kRIPCombine_mask_flat_alpha; ++v)
    {
        std::vector<uint32_t> out = d;
        RIP_fc_kernel(kRIPCombine_saturation, v)(out.data(), s.data(), int16_t(out.size()));
        for (size_t i = 0; i < d.size(); i += 3)
        {
            EXPECT_EQ(out[i], d[i]) << RIP_fc_kernel_name(kRIPCombine_saturation, v) << " at " << i;
        }
    }
    // unmasked at full opacity the greyless positions really change
    std::vector<uint32_t> out = d;
    RIP_fc_saturation_unmask_flat(out.data(), s.data(), int16_t(out.size()));
    EXPECT_NE(out[1], d[1]);
    for (int f : kColourSpaceFamilies)
        for (int v = 0; v < kRIPCombine_mask_flat_alpha; ++v)
        {
            std::vector<uint32_t> run = d;
            RIP_fc_kernel(f, v)(run.data(), s.data(), int16_t(run.size()));
            for (size_t i = 0; i < d.size(); ++i)
                EXPECT_EQ(run[i] >> 24, d[i] >> 24) << RIP_fc_kernel_name(f, v) << " at " << i;
        }
}
