#include "Utility/Allocators.h"
#include "Utility/Bounds.h"
#include "Utility/CompositeScans.h"
#include "Utility/Mask8.h"
#include "Utility/Picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
CRect Area(int left, int top, int right, int bottom)
{
    return CRect(top, left, bottom, right);
}

// Pixel (x, y) gets a value that names it.
void Number(CPicture& p)
{
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.Row(y)[x] = CPixel(uint32_t(y * 1000 + x));
}

// A bottom-up view over a vector: row 0 is the highest row in memory.
TZkPixelBucket BottomUp(std::vector<uint32_t>& memory, int width, int height)
{
    TZkPixelBucket b;
    b.baseAddress = reinterpret_cast<char*>(memory.data());
    b.rowBytes = width * 4;
    b.width = width;
    b.height = -height; // sources may give a negative height
    b.bitsPerPixel = b.depth = 32;
    b.bytesPerPixel = 4;
    b.topDown = 0;
    b.valid = 1;
    return b;
}

Ptr NoMemory(Size)
{
    return nullptr;
}
} // namespace

TEST(PictureTest, Construction)
{
    CRect r = Area(10, 20, 13, 25);
    CPicture p(&r);
    EXPECT_TRUE(p.valid);
    EXPECT_TRUE(p.ownsPixels);
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 5);
    EXPECT_EQ(p.rowBytes, 12);
    EXPECT_EQ(p.rowStep, 12);
    EXPECT_EQ(p.rowSkip, 0);
    EXPECT_EQ(p.rowPadBytes, 0);
    EXPECT_EQ(p.bitsPerPixel, 32);
    EXPECT_EQ(p.topDown, 1);

    CPicture alias(&p);
    EXPECT_TRUE(alias.valid);
    EXPECT_FALSE(alias.ownsPixels);
    EXPECT_EQ(alias.baseAddress, p.baseAddress);

    CPicture nothing(static_cast<const TZkPixelBucket*>(nullptr));
    EXPECT_FALSE(nothing.valid);
    CPicture invalidCopy(&nothing);
    EXPECT_FALSE(invalidCopy.valid);

    std::vector<uint32_t> memory(12);
    TZkPixelBucket b = BottomUp(memory, 3, 4);
    CPicture view(&b);
    EXPECT_EQ(view.height, 4);
    EXPECT_EQ(view.rowStep, -12);
    EXPECT_EQ(view.rowSkip, -24);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(view.Row(0)), memory.data() + 9);
}

TEST(PictureTest, BadRectanglesAndFailedAllocationsLeaveInvalidPictures)
{
    const CRect bad[] = {Area(10, 0, 5, 5), Area(0, 10, 5, 5), Area(0, 0, 40000, 2)};
    for (const CRect& r : bad)
    {
        CPicture p(&r);
        EXPECT_FALSE(p.valid);
        EXPECT_EQ(p.width, 0);
        EXPECT_EQ(p.height, 0);
        EXPECT_EQ(p.baseAddress, nullptr);
        p.Fill(CPixel(1)); // harmless on an empty picture
        p.Invert();
    }
    CPicture none(static_cast<const CRect*>(nullptr));
    EXPECT_FALSE(none.valid);

    UtilityTesting::SetNewPtrFunction(NoMemory);
    CRect r = Area(0, 0, 100, 100);
    CPicture p(&r);
    CMask8 m(&r);
    UtilityTesting::SetNewPtrFunction(nullptr);
    EXPECT_FALSE(p.valid);
    EXPECT_EQ(p.height, 0);
    EXPECT_FALSE(m.valid);
    p.Overlay(CPixel(0), 0x10000);
    p.Defocus(0x30000);
    p.MotionBlur(0x30000, 0);
}

TEST(PictureTest, BlursWithoutRoomForTheirWorkLeaveThePixelsAlone)
{
    CRect r = Area(0, 0, 16, 12);
    CPicture p(&r);
    CMask8 m(&r);
    ASSERT_TRUE(p.valid);
    ASSERT_TRUE(m.valid);
    Number(p);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            m.Row(y)[x] = uint8_t(x * 16 + y);
    auto pixels = [&]
    {
        std::vector<uint32_t> v;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                v.push_back(p.Row(y)[x]);
        return v;
    };
    auto coverage = [&]
    {
        std::vector<uint8_t> v;
        for (int y = 0; y < m.height; ++y)
            v.insert(v.end(), m.Row(y), m.Row(y) + m.width);
        return v;
    };
    const std::vector<uint32_t> before = pixels();
    const std::vector<uint8_t> maskBefore = coverage();

    UtilityTesting::SetNewPtrFunction(NoMemory);
    EXPECT_FALSE(p.Defocus(0x30000));
    EXPECT_FALSE(p.MotionBlur(0x50000, 0x4000));
    EXPECT_FALSE(m.Defocus(0x30000));
    EXPECT_FALSE(m.MotionBlur(0x50000, 0x4000));
    UtilityTesting::SetNewPtrFunction(nullptr);

    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(coverage(), maskBefore);
    EXPECT_TRUE(p.Defocus(0x30000)) << "with memory again the blur runs";
    EXPECT_NE(pixels(), before);
}

TEST(PictureTest, SubSlice)
{
    CRect r = Area(0, 0, 8, 6);
    CPicture p(&r);
    Number(p);
    CRect frame = Area(100, 200, 108, 206);
    CRect area = Area(103, 201, 106, 205);
    CPicture view;
    p.SubSlice(&frame, &area, &view);
    EXPECT_FALSE(view.ownsPixels);
    EXPECT_EQ(view.width, 3);
    EXPECT_EQ(view.height, 4);
    EXPECT_EQ(uint32_t(view.GetPixelDirect(0, 0)), 1003u);
    EXPECT_EQ(uint32_t(view.GetPixelDirect(2, 3)), 4005u);

    CRect inverted = Area(105, 201, 103, 205);
    p.SubSlice(&frame, &inverted, &view);
    EXPECT_EQ(view.width, 0);
    EXPECT_EQ(view.height, 0);

    // A bottom-up picture's view starts at the area's lowest memory row.
    std::vector<uint32_t> memory(8 * 6);
    TZkPixelBucket b = BottomUp(memory, 8, 6);
    CPicture up(&b);
    Number(up);
    p.SubSlice(&frame, &area, &view); // re-use a view
    up.SubSlice(&frame, &area, &view);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(view.baseAddress), memory.data() + (6 - 5) * 8 + 3);
    EXPECT_EQ(uint32_t(view.GetPixelDirect(0, 0)), 1003u);
    EXPECT_EQ(uint32_t(view.GetPixelDirect(2, 3)), 4005u);

    // A view given to an owning picture frees its block first (no leak).
    CPicture owner(&r);
    p.SubSlice(&frame, &area, &owner);
    EXPECT_FALSE(owner.ownsPixels);
}

TEST(PictureTest, FillsAndOverlay)
{
    CRect r = Area(0, 0, 5, 3);
    CPicture p(&r);
    p.Fill(MakePixel(0x12, 0x10, 0x20, 0x30));
    p.Invert();
    EXPECT_EQ(uint32_t(p.GetPixelDirect(4, 2)), uint32_t(MakePixel(0x12, 0xEF, 0xDF, 0xCF)));
    p.FillMask(0x1FF);
    EXPECT_EQ(uint32_t(p.GetPixelDirect(0, 0)), uint32_t(MakePixel(0xFF, 0xEF, 0xDF, 0xCF)));

    p.Overlay(MakePixel(0, 0, 0, 0), 0);
    EXPECT_EQ(uint32_t(p.GetPixelDirect(1, 1)), uint32_t(MakePixel(0, 0xEF, 0xDF, 0xCF)));
    p.Overlay(MakePixel(0x77, 0x01, 0x02, 0x03), 0x20000);
    EXPECT_EQ(uint32_t(p.GetPixelDirect(1, 1)), uint32_t(MakePixel(0, 0x01, 0x02, 0x03)));
    p.Fill(MakePixel(0x40, 0, 100, 200));
    p.Overlay(MakePixel(0, 200, 0, 100), 0x8000); // w = 0x4000: half way
    EXPECT_EQ(uint32_t(p.GetPixelDirect(2, 1)), uint32_t(MakePixel(0, 100, 50, 150)));

    p.Fill(MakePixel(255, 1, 2, 3));
    p.FrontToBackOverlay(MakePixel(0, 9, 9, 9), 0x10000);
    EXPECT_EQ(uint32_t(p.GetPixelDirect(0, 0)), uint32_t(MakePixel(0, 9, 9, 9)));

    EXPECT_EQ(uint32_t(p.GetPixel(2.7f, 1.2f)), uint32_t(p.GetPixelDirect(2, 1)));
}

TEST(PictureTest, PatternFetches)
{
    CRect r = Area(0, 0, 4, 3);
    CPicture p(&r);
    Number(p);
    std::vector<CPixel> out(11);
    p.PatternFetch(-1, 2, 11, out.data()); // y = -1 is the last row
    const uint32_t expected[] = {2002, 2003, 2000, 2001, 2002, 2003, 2000, 2001, 2002, 2003, 2000};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(uint32_t(out[i]), expected[i]) << i;
    p.PatternFetch(7, -5, 3, out.data()); // row 1, column 3
    EXPECT_EQ(uint32_t(out[0]), 1003u);
    EXPECT_EQ(uint32_t(out[1]), 1000u);

    p.MirrorPatternFetch(0, 4, 6, out.data()); // the mirrored tile starts with the last column
    const uint32_t mirrored[] = {3, 2, 1, 0, 0, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(uint32_t(out[i]), mirrored[i]) << i;
    p.MirrorPatternFetch(3, -1, 2, out.data()); // tile row 1 is mirrored: row 2; x = -1 in an odd tile column
    EXPECT_EQ(uint32_t(out[0]), 2000u);
    EXPECT_EQ(uint32_t(out[1]), 2000u);
}

TEST(PictureTest, CopyOverlappingViews)
{
    // Two views of one block, the destination one row and one column further on.
    for (bool bottomUp : {false, true})
    {
        std::vector<uint32_t> memory(10 * 8);
        TZkPixelBucket whole;
        whole.baseAddress = reinterpret_cast<char*>(memory.data());
        whole.rowBytes = 40;
        whole.width = 10;
        whole.height = 8;
        whole.bitsPerPixel = whole.depth = 32;
        whole.bytesPerPixel = 4;
        whole.topDown = bottomUp ? 0 : 1;
        whole.valid = 1;
        CPicture all(&whole);
        Number(all);
        CRect frame = Area(0, 0, 10, 8);
        CRect first = Area(0, 0, 6, 5), second = Area(1, 1, 7, 6);
        CPicture a, b;
        all.SubSlice(&frame, &first, &a);
        all.SubSlice(&frame, &second, &b);
        EXPECT_EQ(a.Overlap(&b), 1);
        std::vector<uint32_t> expected(6 * 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                expected[size_t(y * 6 + x)] = a.GetPixelDirect(int16_t(x), int16_t(y));
        a.Copy(&b);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(uint32_t(b.GetPixelDirect(int16_t(x), int16_t(y))), expected[size_t(y * 6 + x)])
                    << (bottomUp ? "bottom-up " : "top-down ") << x << "," << y;
        // And the other way round.
        Number(all);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                expected[size_t(y * 6 + x)] = b.GetPixelDirect(int16_t(x), int16_t(y));
        b.Copy(&a);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(uint32_t(a.GetPixelDirect(int16_t(x), int16_t(y))), expected[size_t(y * 6 + x)]);
    }
    CRect r = Area(0, 0, 3, 3);
    CPicture x(&r), y(&r);
    EXPECT_EQ(x.Overlap(&y), 0);
}

TEST(PictureTest, CompositeRowByRow)
{
    CRect r = Area(0, 0, 7, 4);
    CPicture source(&r);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            source.Row(y)[x] =
                MakePixel(uint32_t(x * 40), uint32_t(200 - y * 30), uint32_t(x * 30), uint32_t(y * 60));
    std::vector<uint32_t> memory(7 * 4);
    TZkPixelBucket b = BottomUp(memory, 7, 4);
    CPicture destination(&b);
    destination.Fill(MakePixel(0, 10, 20, 30));
    source.Composite32(&destination, kCompositeNormal, 0xC000);
    for (int y = 0; y < 4; ++y)
    {
        CPixel row[7];
        for (int x = 0; x < 7; ++x)
            row[x] = MakePixel(0, 10, 20, 30);
        composite_scan32(kCompositeNormal, 0xC000, row, source.Row(y), 7);
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(uint32_t(destination.GetPixelDirect(int16_t(x), int16_t(y))), uint32_t(row[x]));
    }
}

TEST(PictureTest, TransparentCollapse)
{
    CRect r = Area(0, 0, 3, 1);
    CPicture d(&r), s(&r);
    CMask8 m(&r);
    d.Row(0)[0] = MakePixel(255, 1, 2, 3); // transparent
    d.Row(0)[1] = MakePixel(0, 0, 0, 0);   // opaque
    d.Row(0)[2] = MakePixel(0, 5, 5, 5);   // untouched: coverage 0
    s.Fill(MakePixel(0x80, 255, 255, 255));
    m.Row(0)[0] = 200;
    m.Row(0)[1] = 128;
    m.Row(0)[2] = 0;
    d.CollapseProc(&s, &m, 0x10000);
    EXPECT_EQ(uint32_t(d.GetPixelDirect(0, 0)), uint32_t(MakePixel(55, 255, 255, 255)));
    EXPECT_EQ(uint32_t(d.GetPixelDirect(1, 0)), uint32_t(MakePixel(0, 128, 128, 128)));
    EXPECT_EQ(uint32_t(d.GetPixelDirect(2, 0)), uint32_t(MakePixel(0, 5, 5, 5)));

    // Half transparent: A = t + a(255 - t)/255, f = t / A.
    d.Row(0)[0] = MakePixel(127, 0, 0, 0);
    m.Row(0)[0] = 128;
    d.CollapseShadow(&m, 0x10000, MakePixel(0, 255, 0, 0));
    int32_t a = 128, t = 128;
    int32_t opacity = t + ((a * (255 - t) * 257) >> 16);
    int32_t f = (t << 16) / opacity;
    EXPECT_EQ(uint32_t(d.GetPixelDirect(0, 0)),
              uint32_t(MakePixel(uint32_t(255 - opacity), uint32_t((f * 255 + 0x8000) >> 16), 0, 0)));

    CMask8 out(&r);
    d.Fill(MakePixel(0x30, 1, 1, 1));
    d.ExtractMask(&out);
    EXPECT_EQ(out.Row(0)[2], 0xCF);
}
