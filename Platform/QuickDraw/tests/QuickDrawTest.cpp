#include "Platform/QuickDraw/QuickDraw.h"

#include "Platform/Fonts/ATSUnicode.h"
#include "Platform/Fonts/tests/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class TestFontsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TestFonts::Use(); }
};
const auto* const gFonts = ::testing::AddGlobalTestEnvironment(new TestFontsEnvironment);

SInt16 Width(const std::string& text, SInt16 first = 0)
{
    return TextWidth(text.data(), first, SInt16(text.size() - size_t(first)));
}

// Puts the port back as it starts: system font, 12 points, plain, origin 0.
class QuickDrawTest : public ::testing::Test
{
protected:
    ~QuickDrawTest() override
    {
        TextFont(GetSysFont());
        TextSize(12);
        TextFace(normal);
        Platform::SetPortGlobalOrigin(Point{0, 0});
    }
};
} // namespace

TEST(QuickDrawRecords, ColourAndRectangleLayouts)
{
    // Stored records read the fields in this order, two bytes each.
    EXPECT_EQ(sizeof(RGBColor), 6u);
    EXPECT_EQ(offsetof(RGBColor, red), 0u);
    EXPECT_EQ(offsetof(RGBColor, green), 2u);
    EXPECT_EQ(offsetof(RGBColor, blue), 4u);

    Rect r{};
    SetRect(&r, 1, 2, 30, 40);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);
    // Each edge keeps its low 16 bits.
    SetRect(&r, 70000, -70000, 32768, -1);
    EXPECT_EQ(r.left, int16_t(70000 - 65536));
    EXPECT_EQ(r.top, int16_t(-70000 + 65536));
    EXPECT_EQ(r.right, -32768);
    EXPECT_EQ(r.bottom, -1);
    SetRect(nullptr, 0, 0, 1, 1);
}

TEST_F(QuickDrawTest, LocalAndGlobalPoints)
{
    struct PortCase
    {
        Point origin, local, global; // each v, h
    };
    const PortCase cases[] = {
        {{100, 50}, {10, 20}, {110, 70}},
        {{100, 40}, {5, 6}, {105, 46}},
        {{0, 0}, {-5, 7}, {-5, 7}},
    };
    for (const PortCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "origin " << c.origin.v << ", " << c.origin.h);
        Platform::SetPortGlobalOrigin(c.origin);
        Point p = c.local;
        LocalToGlobal(&p);
        EXPECT_EQ(p.v, c.global.v);
        EXPECT_EQ(p.h, c.global.h);
        GlobalToLocal(&p);
        EXPECT_EQ(p.v, c.local.v);
        EXPECT_EQ(p.h, c.local.h);
    }
    LocalToGlobal(nullptr);
    GlobalToLocal(nullptr);
}

TEST_F(QuickDrawTest, TextWidthInThePortsFont)
{
    // The system font (DejaVu Sans) at 12 points to start with; the width is
    // the measured advance, rounded.
    FMFontFamily family = GetSysFont();
    ATSUFontID face = 0;
    ASSERT_EQ(ATSUFONDtoFontID(family, normal, &face), noErr);
    float measured = 0;
    ASSERT_TRUE(Platform::Fonts::MeasureText(face, 12, U"Hello", &measured, nullptr));
    EXPECT_EQ(Width("Hello"), SInt16(std::lround(measured)));
    EXPECT_GT(Width("Hello"), 20);

    TextSize(48);
    // A kerned pair is narrower than its letters apart.
    EXPECT_LT(Width("AV"), Width("A") + Width("V"));
    // Only the bytes asked for count; bytes that are no UTF-8 are left out.
    EXPECT_EQ(Width("xxAV", 2), Width("AV"));
    EXPECT_EQ(Width("A\xFFV"), Width("AV"));
    float accented = 0;
    ASSERT_TRUE(Platform::Fonts::MeasureText(face, 48, U"\u00E9", &accented, nullptr));
    EXPECT_EQ(Width("\xC3\xA9"), SInt16(std::lround(accented))); // é is one character
    // Bold is wider; a size twice as big about doubles the width.
    const SInt16 plain = Width("Hello");
    TextFace(bold);
    EXPECT_GT(Width("Hello"), plain);
    TextFace(normal);
    TextSize(96);
    EXPECT_NEAR(Width("Hello"), 2 * plain, 1);

    // No text, a bad range, or a family that does not exist: 0.
    EXPECT_EQ(TextWidth(nullptr, 0, 4), 0);
    EXPECT_EQ(TextWidth("abc", -1, 2), 0);
    EXPECT_EQ(TextWidth("abc", 0, 0), 0);
    EXPECT_EQ(Width("\xFF\xFE"), 0);
    TextFont(31000);
    EXPECT_EQ(Width("Hello"), 0);
}

namespace
{
// A map over a vector of pixels with the given bounds.
struct Surface
{
    std::vector<uint32_t> pixels;
    PixMap map{};
    Surface(Rect bounds, uint32_t fill)
        : pixels(size_t(bounds.bottom - bounds.top) * size_t(bounds.right - bounds.left), fill)
    {
        map.baseAddr = reinterpret_cast<Ptr>(pixels.data());
        map.rowBytes = (bounds.right - bounds.left) * 4;
        map.bounds = bounds;
        map.pixelSize = 32;
    }
    uint32_t at(int x, int y) const
    {
        return pixels[size_t(y - map.bounds.top) * size_t(map.bounds.right - map.bounds.left) +
                      size_t(x - map.bounds.left)];
    }
};
} // namespace

TEST(QuickDraw, CopyBitsCopiesAndScalesWithinBothMaps)
{
    Surface source({0, 0, 2, 2}, 0);
    source.pixels = {0xFF000001, 2, 3, 4};
    Surface port({10, 10, 14, 15}, 0x99); // bounds not at the origin
    Rect from = {0, 0, 2, 2};
    Rect to = {10, 11, 12, 13};
    CopyBits(&source.map, &port.map, &from, &to, ditherCopy);
    EXPECT_EQ(port.at(11, 10), 0xFF000001u) << "the mask byte goes along";
    EXPECT_EQ(port.at(12, 10), 2u);
    EXPECT_EQ(port.at(11, 11), 3u);
    EXPECT_EQ(port.at(12, 11), 4u);
    EXPECT_EQ(port.at(10, 10), 0x99u);

    // Doubled to 4 × 4 at the map's bottom-right corner: what falls outside is left out.
    Rect big = {12, 13, 16, 17};
    CopyBits(&source.map, &port.map, &from, &big, srcCopy);
    EXPECT_EQ(port.at(13, 12), 0xFF000001u);
    EXPECT_EQ(port.at(14, 13), 0xFF000001u);
    EXPECT_EQ(port.at(13, 13), 0xFF000001u);

    // Modes it has no meaning for, and empty rectangles, draw nothing.
    Surface untouched({0, 0, 2, 2}, 7);
    CopyBits(&source.map, &untouched.map, &from, &from, 1);
    Rect empty = {0, 0, 0, 2};
    CopyBits(&source.map, &untouched.map, &empty, &from, srcCopy);
    CopyBits(nullptr, &untouched.map, &from, &from, srcCopy);
    EXPECT_EQ(untouched.pixels, std::vector<uint32_t>(4, 7));
}

TEST(QuickDraw, CopyMaskWeighsByTheMask)
{
    Surface source({0, 0, 1, 3}, 0x00C86400);
    Surface mask({0, 0, 1, 3}, 0);
    mask.pixels = {0x00000000, 0x00FFFFFF, 0x00808080};
    Surface port({0, 0, 1, 3}, 0xAA000000);
    Rect r = {0, 0, 1, 3};
    CopyMask(&source.map, &mask.map, &port.map, &r, &r, &r);
    EXPECT_EQ(port.at(0, 0), 0xAAC86400u) << "black takes the source, the mask byte stays";
    EXPECT_EQ(port.at(1, 0), 0xAA000000u) << "white keeps the destination";
    // 0xC8·127/255 = 99.6 → 100 (0x64); 0x64·127/255 = 49.8 → 50 (0x32).
    EXPECT_EQ(port.at(2, 0), 0xAA643200u);
}

TEST(QuickDraw, ThePortDrawsIntoTheMapItIsGiven)
{
    EXPECT_EQ(Platform::GetPortPixMap(), nullptr);
    Surface surface({0, 0, 1, 1}, 0);
    Platform::SetPortPixMap(&surface.map);
    EXPECT_EQ(Platform::GetPortPixMap(), &surface.map);
    Platform::SetPortPixMap(nullptr);
}

TEST(QuickDraw, PaintAndFrameWithThePenColour)
{
    Surface surface({0, 0, 5, 5}, 0x80FFFFFF);
    Platform::SetPortPixMap(&surface.map);
    const RGBColor grey = {0x4000, 0x4000, 0x40FF};
    RGBForeColor(&grey);
    RGBColor got;
    GetForeColor(&got);
    EXPECT_EQ(got.blue, 0x40FF);
    Rect r = {0, 0, 5, 5};
    InsetRect(&r, 1, 1);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 4);
    FrameRect(&r);
    EXPECT_EQ(surface.at(1, 1), 0x80404040u) << "the pen's high bytes, the mask byte kept";
    EXPECT_EQ(surface.at(3, 2), 0x80404040u);
    EXPECT_EQ(surface.at(2, 2), 0x80FFFFFFu) << "a frame leaves the inside";
    EXPECT_EQ(surface.at(0, 0), 0x80FFFFFFu);
    const RGBColor black = {0, 0, 0};
    RGBForeColor(&black);
    Rect beyond = {3, 3, 40, 40};
    PaintRect(&beyond);
    EXPECT_EQ(surface.at(4, 4), 0x80000000u);
    EXPECT_EQ(surface.at(2, 4), 0x80FFFFFFu);
    Platform::SetPortPixMap(nullptr);
    PaintRect(&r); // no port: nothing
}

TEST(RegionTest, ARectangleTouchesTheRegionOnlyWhereTheyShareAPixel)
{
    RgnHandle region = NewRgn();
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(EmptyRgn(region));
    const Rect first = {0, 0, 10, 10}; // top, left, bottom, right
    RectRgn(region, &first);
    RgnHandle second = NewRgn();
    const Rect far = {100, 100, 110, 120};
    RectRgn(second, &far);
    UnionRgn(region, second, region);
    struct Case
    {
        Rect r;
        bool touches;
        const char* what;
    } cases[] = {
        {{5, 5, 20, 20}, true, "overlaps the first rectangle"},
        {{10, 0, 20, 10}, false, "shares only the bottom edge"},
        {{0, 10, 10, 20}, false, "shares only the right edge"},
        {{105, 119, 106, 130}, true, "overlaps the second by one column"},
        {{50, 50, 60, 60}, false, "lies between the two"},
        {{5, 5, 5, 20}, false, "is empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectInRgn(&c.r, region) != 0, c.touches) << c.what;
    SetEmptyRgn(region);
    EXPECT_FALSE(RectInRgn(&cases[0].r, region)) << "an emptied region touches nothing";
    pVisRgn = second;
    DisposeRgn(second);
    EXPECT_EQ(pVisRgn, nullptr) << "disposing the visible region leaves no dangling pointer";
    DisposeRgn(region);
}

namespace
{
bool InRect(const Rect& r, int v, int h)
{
    return v >= r.top && v < r.bottom && h >= r.left && h < r.right;
}

RgnHandle RegionOf(const Rect& r)
{
    RgnHandle region = NewRgn();
    RectRgn(region, &r);
    return region;
}

// Counts the pixels of the region by probing every pixel of a 40 x 40 area
// and checks each against the expected membership.
template <class Expected> int CheckPixels(RgnHandle region, Expected expected, const char* what)
{
    int count = 0;
    for (int v = -5; v < 35; ++v)
        for (int h = -5; h < 35; ++h)
        {
            const bool in = PtInRgn(Point{int16_t(v), int16_t(h)}, region);
            EXPECT_EQ(in, expected(v, h)) << what << " at (" << h << ", " << v << ")";
            count += in;
            if (in != expected(v, h))
                return count;
        }
    return count;
}
} // namespace

// Union, difference and intersection, checked pixel by pixel against the
// set formulas, with the areas they must have.
TEST(RegionTest, DifferenceUnionAndIntersectionFollowTheSetFormulas)
{
    struct Case
    {
        const char* what;
        Rect a, b; // top, left, bottom, right
        int unionArea, differenceArea, intersectionArea;
    } cases[] = {
        {"disjoint", {0, 0, 10, 10}, {20, 20, 30, 25}, 150, 100, 0},
        {"b nested in a", {0, 0, 30, 30}, {10, 10, 20, 20}, 900, 800, 100},
        {"a nested in b", {10, 10, 20, 20}, {0, 0, 30, 30}, 900, 0, 100},
        {"overlapping corners", {0, 0, 20, 20}, {10, 10, 30, 30}, 700, 300, 100},
        {"b cuts a through", {0, 0, 20, 30}, {5, -5, 10, 35}, 650, 450, 150},
        {"b empty", {0, 0, 10, 10}, {5, 5, 5, 20}, 100, 100, 0},
        {"a empty", {3, 3, 3, 3}, {0, 0, 10, 10}, 100, 0, 0},
        {"equal", {0, 0, 10, 10}, {0, 0, 10, 10}, 100, 0, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RgnHandle a = RegionOf(c.a);
        RgnHandle b = RegionOf(c.b);
        RgnHandle d = NewRgn();
        UnionRgn(a, b, d);
        EXPECT_EQ(CheckPixels(
                      d, [&](int v, int h) { return InRect(c.a, v, h) || InRect(c.b, v, h); }, "union"),
                  c.unionArea);
        DiffRgn(a, b, d);
        EXPECT_EQ(CheckPixels(
                      d, [&](int v, int h) { return InRect(c.a, v, h) && !InRect(c.b, v, h); }, "difference"),
                  c.differenceArea);
        EXPECT_EQ(EmptyRgn(d) != 0, c.differenceArea == 0);
        SectRgn(a, b, d);
        EXPECT_EQ(
            CheckPixels(
                d, [&](int v, int h) { return InRect(c.a, v, h) && InRect(c.b, v, h); }, "intersection"),
            c.intersectionArea);
        // The destination may be a source.
        DiffRgn(a, b, a);
        EXPECT_EQ(CheckPixels(
                      a, [&](int v, int h) { return InRect(c.a, v, h) && !InRect(c.b, v, h); },
                      "difference in place"),
                  c.differenceArea);
        DisposeRgn(a);
        DisposeRgn(b);
        DisposeRgn(d);
    }
}

TEST(RegionTest, AUnionMadeTwiceStaysOneCoverAndEqualsTheSameAreaBuiltOtherwise)
{
    // Two overlapping squares united, then the overlap taken away: the
    // overlap must not survive in a second copy.
    RgnHandle a = RegionOf(Rect{0, 0, 20, 20});
    RgnHandle b = RegionOf(Rect{10, 10, 30, 30});
    RgnHandle u = NewRgn();
    UnionRgn(a, b, u);
    UnionRgn(u, b, u);
    RgnHandle overlap = RegionOf(Rect{10, 10, 20, 20});
    DiffRgn(u, overlap, u);
    EXPECT_FALSE(PtInRgn(Point{15, 15}, u));
    EXPECT_TRUE(PtInRgn(Point{5, 5}, u));
    EXPECT_TRUE(PtInRgn(Point{25, 25}, u));
    // The same L-less shape from its pieces.
    RgnHandle built = NewRgn();
    for (const Rect& r :
         {Rect{0, 0, 10, 20}, Rect{10, 0, 20, 10}, Rect{10, 20, 20, 30}, Rect{20, 10, 30, 30}})
    {
        RgnHandle piece = RegionOf(r);
        UnionRgn(built, piece, built);
        DisposeRgn(piece);
    }
    EXPECT_TRUE(EqualRgn(u, built));
    RgnHandle other = RegionOf(Rect{0, 0, 20, 20});
    EXPECT_FALSE(EqualRgn(u, other));
    Rect bounds;
    GetRegionBounds(u, &bounds);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.bottom, 30);
    EXPECT_EQ(bounds.right, 30);
    for (RgnHandle r : {a, b, u, overlap, built, other})
        DisposeRgn(r);
}

TEST(RegionTest, OffsetMovesEveryPixelAndStopsAtThePlanesEdge)
{
    RgnHandle region = RegionOf(Rect{0, 0, 10, 10});
    RgnHandle second = RegionOf(Rect{20, 20, 25, 30});
    UnionRgn(region, second, region);
    OffsetRgn(region, 3, -2); // right 3, up 2
    EXPECT_EQ(CheckPixels(
                  region,
                  [](int v, int h) {
                      return InRect(Rect{-2, 3, 8, 13}, v, h) || InRect(Rect{18, 23, 23, 33}, v, h);
                  },
                  "offset"),
              150);
    RgnHandle copy = NewRgn();
    CopyRgn(region, copy);
    OffsetRgn(copy, -3, 2);
    OffsetRgn(region, -3, 2);
    EXPECT_TRUE(EqualRgn(copy, region));
    RgnHandle back = RegionOf(Rect{0, 0, 10, 10});
    UnionRgn(back, second, back);
    EXPECT_TRUE(EqualRgn(region, back)) << "moving there and back gives the region again";

    // Past the 16-bit plane: what is left is cut at the edge, nothing wraps.
    RgnHandle edge = RegionOf(Rect{0, 32760, 10, 32767});
    OffsetRgn(edge, 10, 0);
    EXPECT_TRUE(EmptyRgn(edge));
    RgnHandle empty = NewRgn();
    OffsetRgn(empty, 5, 5);
    EXPECT_TRUE(EmptyRgn(empty));
    OffsetRgn(nullptr, 1, 1); // nothing to move
    for (RgnHandle r : {region, second, copy, back, edge, empty})
        DisposeRgn(r);
}

TEST(RegionTest, TheDesktopIsTheUnionOfTheScreensAndBelongsToTheSystem)
{
    RgnHandle desk = GetGrayRgn();
    ASSERT_NE(desk, nullptr);
    Rect bounds;
    GetRegionBounds(desk, &bounds);
    EXPECT_EQ(bounds.right, 1920) << "one 1920 x 1080 screen at the start";
    EXPECT_EQ(bounds.bottom, 1080);
    Platform::SetDesktopRects({Rect{0, 0, 768, 1024}, Rect{0, 1024, 600, 1824}});
    EXPECT_TRUE(PtInRgn(Point{700, 1000}, desk));
    EXPECT_FALSE(PtInRgn(Point{700, 1100}, desk)) << "below the second, shorter screen";
    EXPECT_TRUE(PtInRgn(Point{500, 1800}, desk));
    DisposeRgn(desk);
    EXPECT_EQ(GetGrayRgn(), desk);
    EXPECT_TRUE(PtInRgn(Point{500, 1800}, GetGrayRgn())) << "disposing the desktop leaves it be";
    Platform::SetDesktopRects({Rect{0, 0, 1080, 1920}});
}
