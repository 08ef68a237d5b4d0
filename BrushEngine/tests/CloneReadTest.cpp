// Reading the clone source by rows: offset reads with fill, pattern tilings
// read piecewise, and the warped readers that mark what falls outside.
#include "CloneFixture.h"

#include "BrushEngine/CloneMapping.h"
#include "BrushEngine/CloneSampling.h"
#include "BrushEngine/CloneSpans.h"
#include "BrushEngine/PenSpans.h"

#include <cmath>
#include <tuple>

namespace
{
std::vector<std::tuple<int, int, int>> reads;
void RecordRead(int16_t v, int16_t h, int16_t count)
{
    reads.emplace_back(v, h, count);
}

class CloneReadTest : public CloneTest
{
protected:
    void SetUp() override
    {
        CloneTest::SetUp();
        reads.clear();
        clone_read_probe = RecordRead;
        Host().clone_max = 0;
        Host().clone_cnt = 0;
    }
    void TearDown() override
    {
        clone_read_probe = nullptr;
        CloneTest::TearDown();
    }
    picture* Pattern(int height, int width, int kind, int shift)
    {
        picture* p = MakeSource(height, width);
        p->pattern_on = 1;
        p->pattern_type = int16_t(kind);
        p->pattern_offset = int16_t(shift);
        Host().clone_source = p;
        return p;
    }
};

TEST_F(CloneReadTest, OffsetReadsFillOutsideTheSource)
{
    picture* s = MakeSource(10, 100);
    Host().clone_source = s;
    std::vector<uint32_t> span(20, 0x12345678);
    clone_get(3, -5, 20, span.data());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(span[i], 0xFFFFFFFFu);
    for (int i = 5; i < 20; ++i)
        EXPECT_EQ(span[i], SourcePixel(3, i - 5)) << i;
    std::fill(span.begin(), span.end(), 0x12345678);
    clone_get_lum(3, -5, 20, span.data());
    EXPECT_EQ(span[4], 0u);
    EXPECT_EQ(span[5], SourcePixel(3, 0));
    std::fill(span.begin(), span.end(), 0x12345678);
    clone_get_composited(3, -5, 20, span.data());
    EXPECT_EQ(span[4], 0x12345678u);
    EXPECT_EQ(span[19], SourcePixel(3, 14));
    // A row outside, and a span wholly right of the source: fill only.
    clone_get(10, 0, 20, span.data());
    EXPECT_EQ(span[0], 0xFFFFFFFFu);
    clone_get_lum(2, 100, 20, span.data());
    EXPECT_EQ(span[19], 0u);
    // The offset mode maps first.
    Host().clone_max = 1;
    Host().clone_delta_h = 10;
    Host().clone_delta_v = 2;
    clone_get(1, 0, 20, span.data());
    EXPECT_EQ(span[0], SourcePixel(3, 10));
    // No source: the span is left alone.
    Host().clone_source = nullptr;
    std::fill(span.begin(), span.end(), 7u);
    clone_get(1, 0, 20, span.data());
    EXPECT_EQ(span[0], 7u);
}

TEST_F(CloneReadTest, PlainTilingReadsOneWholeRowThenCopies)
{
    Pattern(30, 64, 1, 0);
    std::vector<uint32_t> span(200);
    clone_get(35, 10, 200, span.data());
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0], std::make_tuple(5, 10, 54));
    EXPECT_EQ(reads[1], std::make_tuple(5, 0, 64));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(span[size_t(i)], SourcePixel(5, (10 + i) % 64)) << i;
}

TEST_F(CloneReadTest, ShiftedRowsAndColumns)
{
    // Kind 2: row -1 lies in tile row -1, shifted back by S.
    Pattern(50, 80, 2, 20);
    std::vector<uint32_t> span(10);
    clone_get(-1, 0, 10, span.data());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(span[size_t(i)], SourcePixel(49, (i + 20) % 80));
    // Kind 3: tile column -1 is shifted by one S fewer than column 0.
    Pattern(50, 64, 3, 7);
    reads.clear();
    std::vector<uint32_t> across(20), fromZero(10);
    clone_get(5, -10, 20, across.data());
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0], std::make_tuple(12, 54, 10));
    EXPECT_EQ(reads[1], std::make_tuple(5, 0, 10));
    clone_get(5, 0, 10, fromZero.data());
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(across[size_t(i)], SourcePixel(12, 54 + i));
        EXPECT_EQ(across[size_t(10 + i)], fromZero[size_t(i)]);
    }
}

TEST_F(CloneReadTest, WarpedIdentitySamplesEachPixelsOwnCentre)
{
    Host().clone_source = MakeSource(10, 40);
    Host().clone_max = 2;
    set_identity_mapping();
    std::vector<uint32_t> span(20);
    clone_get(4, 3, 20, span.data());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(span[size_t(i)], SourcePixel(4, 3 + i)) << i;
}

TEST_F(CloneReadTest, WarpedSpansMarkWhatFallsOutside)
{
    Host().clone_source = MakeSource(10, 40);
    Host().clone_max = 2;
    const double left[6] = {1, 0, 0, 1, -1000, 0};
    std::copy(left, left + 6, clone_lxf);
    std::vector<uint32_t> span(8, 0x00123456);
    get_affine_clone_span(0, 2, 8, span.data());
    for (uint32_t w : span)
        EXPECT_EQ(w, 0xFF123456u);
    // The warp procedure clones such pixels onto themselves, marked.
    std::vector<uint32_t> dest(8), clone(8, 0);
    for (int i = 0; i < 8; ++i)
        dest[size_t(i)] = 0x00010203u * uint32_t(i + 1);
    VectorBrushMessage m{};
    m.count = 8;
    m.dest = dest.data();
    m.clone = clone.data();
    m.h = 0;
    m.v = 2;
    affine_warpproc(&m, pBSR);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(clone[size_t(i)], dest[size_t(i)] | 0xFF000000u);
    // A count of 0 writes nothing.
    std::fill(clone.begin(), clone.end(), 5u);
    m.count = 0;
    affine_warpproc(&m, pBSR);
    EXPECT_EQ(clone[0], 5u);
}

TEST_F(CloneReadTest, SteppedAffineReaderMatchesThePerPixelForm)
{
    Pattern(16, 16, 1, 0);
    Host().clone_max = 2;
    // Steps exact in 16.16: the stepped reader may not drift at all.
    const double turn[6] = {0.5, 0.25, -0.25, 0.5, 3, 4};
    std::copy(turn, turn + 6, clone_lxf);
    std::vector<uint32_t> stepped(300, 0), reference(300, 0);
    get_affine_clone_span(-40, 7, 300, stepped.data());
    get_affine_clone_span_reference(-40, 7, 300, reference.data());
    EXPECT_EQ(stepped, reference);
    // A rotated pattern repeats seamlessly: nothing is marked.
    const double a = 0.5236;
    const double rotation[6] = {std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
    std::copy(rotation, rotation + 6, clone_lxf);
    get_affine_clone_span(-150, -60, 300, stepped.data());
    for (uint32_t w : stepped)
        EXPECT_EQ(w >> 24, 0u);
}

TEST_F(CloneReadTest, FourPointTilingRepeatsTheSourceQuad)
{
    Host().clone_source = MakeSource(60, 60);
    SetPoints(8, 4, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{20, 20}, {30, 20}, {30, 30}, {20, 30}});
    refigure_clone_mapping();
    Variant().clone_flags = kClone4PtTiling;
    std::vector<uint32_t> tiled(20, 0);
    clone_get(4, 0, 20, tiled.data());
    EXPECT_EQ(tiled[12], tiled[2]);
    EXPECT_EQ(tiled[2], SourcePixel(24, 22));
    Variant().clone_flags = 0;
    std::vector<uint32_t> plain(20, 0);
    clone_get(4, 0, 20, plain.data());
    EXPECT_EQ(plain[12], SourcePixel(24, 32));
    // The bilinear reader agrees on a square.
    Variant().clone_type = 7;
    refigure_clone_mapping();
    std::vector<uint32_t> bilinear(20, 0);
    clone_get(4, 0, 20, bilinear.data());
    EXPECT_EQ(bilinear, plain);
}
} // namespace
