#include "Source/Layers/Combine/LayerCombine.h"

#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<uint32_t> Combined(const std::vector<uint32_t>& destination, std::vector<uint32_t> source)
{
    std::vector<uint32_t> d = destination;
    IRIP::GetFloatCombineProc()(d.data(), source.data(), int16_t(d.size()));
    return d;
}

void MakeOpaqueNormal(layer& l)
{
    l.opacity = 0xFFFF;
    l.composite_method = 8;
    l.transparency_masked = 1;
}
} // namespace

TEST(LayerCombine, OpacityZeroCompositesNothingWhateverTheMethod)
{
    IRIP::InitializeFloatCombine();
    layer l;
    MakeOpaqueNormal(l);
    l.opacity = 0;
    for (int16_t method : {0, 1, 4, 8, 9, 12, 19, 24})
    {
        l.composite_method = method;
        float_combine_setup(&l, false, false);
        EXPECT_EQ(Combined({0x00102030u}, {0x00FFFFFFu}), std::vector<uint32_t>{0x00102030u}) << method;
    }
    IRIP::FinalizeFloatCombine();
}

TEST(LayerCombine, ViewMaskShowsTheMaskUnlessKeptOrIgnored)
{
    IRIP::InitializeFloatCombine();
    layer l;
    MakeOpaqueNormal(l);
    l.view_mask = 1;
    // Source transparency 0x40: the mask display shows its grey.
    float_combine_setup(&l, false, false);
    const uint32_t shown = Combined({0x00000000u}, {0x40FF0000u})[0];
    EXPECT_EQ(shown & 0xFF, shown >> 8 & 0xFF) << "grey";
    EXPECT_NE(shown & 0xFFFFFF, 0xFF0000u & 0xFFFFFF);
    float_combine_setup(&l, false, true);
    const uint32_t normal = Combined({0x00000000u}, {0x00FF0000u})[0];
    EXPECT_EQ(normal & 0xFFFFFF, 0xFF0000u) << "ignore_view_mask composites normally";
    IRIP::FinalizeFloatCombine();
}

TEST(LayerCombine, ShapeStrokeTakesItsOwnOpacityAndMethod)
{
    IRIP::InitializeFloatCombine();
    shape s;
    s.fill_opacity = 0;                // the fill shows nothing
    s.stroke_opacity = 0xFFFF;         // the stroke is full
    s.flags = (4u << 20) | (8u << 26); // fill multiply, stroke normal
    float_combine_setup_shapes(&s, true);
    EXPECT_EQ(Combined({0x00000000u}, {0x00ABCDEFu})[0] & 0xFFFFFF, 0xABCDEFu);
    float_combine_setup_shapes(&s, false);
    EXPECT_EQ(Combined({0x00000000u}, {0x00ABCDEFu})[0], 0x00000000u);
    IRIP::FinalizeFloatCombine();
}

TEST(LayerCombine, RowProceduresUnderMasks)
{
    IRIP::InitializeFloatCombine();
    IRIP::SetFloatCombineOpacity(0xFFFF);
    std::vector<uint32_t> d = {0x55102030u, 0x55102030u};
    std::vector<uint32_t> s = {0x00ABCDEFu, 0xFFABCDEFu};
    fc_max_mask_flat(d.data(), s.data(), 2);
    EXPECT_EQ(d[0], 0x55ABCDEFu) << "an opaque source copies its colour, the mask byte stays";
    EXPECT_EQ(d[1], 0x55102030u) << "a fully transparent source changes nothing";
    std::vector<uint32_t> protectedRow = {0x00102030u};
    std::vector<uint32_t> source = {0x00ABCDEFu};
    fc_opacity_mask_norm(protectedRow.data(), source.data(), 1);
    EXPECT_EQ(protectedRow[0], 0x00102030u) << "destination mask byte 0 changes nothing";
    IRIP::FinalizeFloatCombine();
}
