#include "Canvas.h"

#include "Source/CompositionGuides/SymmetryData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

template <class T> void Put(uint8_t* bytes, int offset, T value)
{
    std::memcpy(bytes + offset, &value, sizeof value);
}

struct ControlRefreshes
{
    int golden = 0;
    int layout = 0;
    ControlRefreshes()
    {
        GuideControls::golden = [this](bool) { ++golden; };
        GuideControls::layout = [this](bool) { ++layout; };
    }
    ~ControlRefreshes()
    {
        GuideControls::golden = nullptr;
        GuideControls::layout = nullptr;
    }
};

struct Document : canvas
{
    Document(int16_t w, int16_t h) : canvas(false)
    {
        width = w;
        height = h;
    }
};
} // namespace

TEST(CanvasGuides, GoldenGridRoundTrip)
{
    Document a(100, 100), b(100, 100);
    a.golden_grid.enabled = true;
    a.golden_grid.orientation = 5;
    a.golden_grid.size = 80.5;
    a.golden_grid.location_x = -0.25;
    a.golden_grid.axis_color_on = false;
    a.golden_grid.levels = 9;
    RIFF_Golden_Grid record;
    EXPECT_TRUE(a.SaveGoldenGridSettings(&record));
    b.RestoreGoldenGridSettings(&record);
    EXPECT_TRUE(b.golden_grid.enabled);
    EXPECT_EQ(b.golden_grid.orientation, 5);
    EXPECT_EQ(b.golden_grid.size, 80.5);
    EXPECT_EQ(b.golden_grid.location_x, -0.25);
    EXPECT_FALSE(b.golden_grid.axis_color_on);
    EXPECT_EQ(b.golden_grid.levels, 9);
    a.golden_grid.enabled = false;
    EXPECT_FALSE(a.SaveGoldenGridSettings(&record));
}

TEST(CanvasGuides, RestoredValuesStayWithinWhatTheControlsMake)
{
    Document doc(100, 100);
    RIFF_Golden_Grid golden;
    doc.SaveGoldenGridSettings(&golden);
    Put<int32_t>(golden.bytes, 4, 9);      // no such orientation
    Put<int32_t>(golden.bytes, 24, 0x100); // only the low byte counts
    doc.RestoreGoldenGridSettings(&golden);
    EXPECT_EQ(doc.golden_grid.orientation, 2);
    EXPECT_FALSE(doc.golden_grid.grid_color_on);

    RIFF_Layout_Grid layout;
    doc.SaveLayoutGridSettings(&layout);
    Put<int16_t>(layout.bytes, 4, 0);
    Put<int16_t>(layout.bytes, 6, -4);
    doc.RestoreLayoutGridSettings(&layout);
    EXPECT_EQ(doc.layout_grid.vertical_divisions, 1);
    EXPECT_EQ(doc.layout_grid.horizontal_divisions, 1);

    RIFF_Symmetry_Data symmetry;
    doc.symmetry.paintingMode = 1;
    doc.SaveSymmetryPaintingSettings(&symmetry);
    Put<int16_t>(symmetry.bytes, 0, 2); // mode 2 leaves the mode as it was
    Put<int32_t>(symmetry.bytes, 22, -3);
    doc.symmetry.paintingMode = 1;
    doc.RestoreSymmetryPaintingSettings(&symmetry);
    EXPECT_EQ(doc.symmetry.paintingMode, 1);
    EXPECT_EQ(doc.symmetry.segmentNumber, 1);
}

TEST(CanvasGuides, LayoutAngleIsBroughtIntoZeroToTwoPi)
{
    const struct
    {
        double stored;
        double read;
    } cases[] = {{7.0, 7.0 - kTwoPi}, {kTwoPi, kTwoPi}, {-1.0, kTwoPi - 1.0}, {0.0, 0.0},
                 {INFINITY, 0.0},     {NAN, 0.0},       {1e300, -1}};
    for (const auto& c : cases)
    {
        Document doc(10, 10);
        RIFF_Layout_Grid record;
        doc.SaveLayoutGridSettings(&record);
        Put<double>(record.bytes, 48, c.stored);
        doc.RestoreLayoutGridSettings(&record); // never a hang, whatever the file says
        if (c.read >= 0)
        {
            EXPECT_EQ(doc.layout_grid.angle, c.read) << c.stored;
        }
        EXPECT_GE(doc.layout_grid.angle, 0.0);
        EXPECT_LE(doc.layout_grid.angle, kTwoPi);
    }
}

TEST(CanvasGuides, SymmetryAndClonePrefsRoundTrip)
{
    Document a(10, 10), b(10, 10);
    a.symmetry.symmetricalPainting = true;
    a.symmetry.paintingMode = 1;
    a.symmetry.segmentNumber = 8;
    a.symmetry.centerX = 12.5;
    RIFF_Symmetry_Data s;
    EXPECT_TRUE(a.SaveSymmetryPaintingSettings(&s));
    b.RestoreSymmetryPaintingSettings(&s);
    EXPECT_EQ(b.symmetry.paintingMode, 1);
    EXPECT_EQ(b.symmetry.segmentNumber, 8);
    EXPECT_EQ(b.symmetry.centerX, 12.5);
    EXPECT_EQ(b.symmetry.planeCount, 8);

    RIFF_Clone_Source_Prefs c;
    EXPECT_TRUE(a.SaveCloneSourcePrefs(&c));                    // always written
    const uint8_t expected[6] = {0, 0, 0x00, 0x00, 0x00, 0x3F}; // 0, 0, little-endian 0.5f
    EXPECT_EQ(std::memcmp(c.bytes, expected, 6), 0);
    c.bytes[0] = 7;
    b.RestoreCloneSourcePrefs(&c);
    EXPECT_TRUE(b.clone_source_prefs.use_image_source);
}

TEST(CanvasGuides, CloneSourceNameStopsAtTheResourceEnd)
{
    Document doc(10, 10);
    // No zero byte at all: the name is the resource's bytes, nothing after.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[5]{'S', 'k', 'y', '1', '2'});
    doc.RestoreCloneSourceName(bytes.get(), 5);
    EXPECT_STREQ(doc.clone_source_prefs.current_source_name.GetUTF8(), "Sky12");
    const uint8_t terminated[] = {'S', 'e', 'a', 0, 'x'};
    doc.RestoreCloneSourceName(terminated, 5);
    EXPECT_STREQ(doc.clone_source_prefs.current_source_name.GetUTF8(), "Sea");
    doc.RestoreCloneSourceName(nullptr, 0);
    EXPECT_TRUE(doc.clone_source_prefs.current_source_name.IsEmpty());
}

TEST(CanvasGuides, PerspectiveRecordsAreCutToWhatTheResourceHolds)
{
    Document a(10, 10), b(10, 10);
    RIFF_Perspective_Grid_Data record;
    EXPECT_FALSE(a.SavePerspectiveGridSettings(&record)); // no perspective data
    a.perspective_guides.initialised = true;
    a.perspective_guides.vanishing_points = 3;
    for (int i = 0; i < 3; ++i)
    {
        a.perspective_guides.points[i].enabled = true;
        a.perspective_guides.points[i].position.x = (i + 1) << 16;
    }
    ASSERT_TRUE(a.SavePerspectiveGridSettings(&record));
    // One record announced, 88 bytes: one point, at most one in use.
    Put<int32_t>(record.bytes, 54, 1);
    b.RestorePerspectiveGridSettings(&record, 88);
    EXPECT_TRUE(b.perspective_guides.initialised);
    EXPECT_EQ(b.perspective_guides.vanishing_points, 1);
    EXPECT_EQ(b.perspective_guides.points[0].position.x, 1 << 16);
    EXPECT_FALSE(b.perspective_guides.points[1].enabled);

    // Three announced but room for one: one.
    Document c(10, 10);
    Put<int32_t>(record.bytes, 54, 3);
    c.RestorePerspectiveGridSettings(&record, 100);
    EXPECT_EQ(c.perspective_guides.vanishing_points, 1);
    // A count of 40 or -2.
    for (int32_t count : {40, -2})
    {
        Document d(10, 10);
        Put<int32_t>(record.bytes, 54, count);
        d.RestorePerspectiveGridSettings(&record, 148);
        EXPECT_EQ(d.perspective_guides.vanishing_points, count > 0 ? 3 : 0);
    }
}

TEST(CanvasGuides, PerspectiveOpacitiesAreFractions)
{
    Document a(10, 10);
    a.perspective_guides.initialised = true;
    RIFF_Perspective_Grid_Data record;
    ASSERT_TRUE(a.SavePerspectiveGridSettings(&record));
    const struct
    {
        double stored;
        float read;
    } cases[] = {{0.25, 0.25f}, {1e300, 1.0f}, {-1e300, 0.0f}, {-0.5, 0.0f}, {INFINITY, 1.0f}, {NAN, 0.5f}};
    for (const auto& c : cases)
    {
        Document b(10, 10);
        b.perspective_guides.primary_opacity = 0.5f;
        b.perspective_guides.secondary_opacity = 0.5f;
        b.perspective_guides.secondary_density = 0.5f;
        b.perspective_guides.horizon_opacity = 0.5f;
        for (int offset : {14, 26, 34, 46})
            Put<double>(record.bytes, offset, c.stored);
        b.RestorePerspectiveGridSettings(&record, 148);
        EXPECT_EQ(b.perspective_guides.primary_opacity, c.read) << c.stored;
        EXPECT_EQ(b.perspective_guides.secondary_opacity, c.read) << c.stored;
        EXPECT_EQ(b.perspective_guides.secondary_density, c.read) << c.stored;
        EXPECT_EQ(b.perspective_guides.horizon_opacity, c.read) << c.stored;
    }
}

// A document's 'GGIO' values are held to what the guide's controls can set;
// a stored value that is not a number keeps the current one.
TEST(CanvasGuides, GoldenGridValuesFromAFileAreHeld)
{
    Document a(10, 10);
    RIFF_Golden_Grid record;
    a.SaveGoldenGridSettings(&record);
    const double nan = std::nan("");
    const struct
    {
        double size, angle, location;
        int16_t opacity, levels;
        double read_size, read_angle, read_location;
        int16_t read_opacity, read_levels;
    } cases[] = {
        {80.0, 1.0, 0.25, 50, 9, 80.0, 1.0, 0.25, 50, 9},
        {1e300, 3 * kTwoPi + 1.0, 1e300, 32767, 32767, 32767.0, 1.0, 10000.0, 100, 32},
        {-1e300, -1.0, -1e300, -5, -7, 0.0, kTwoPi - 1.0, -10000.0, 0, 0},
        {INFINITY, INFINITY, -INFINITY, 100, 32, 32767.0, 0.0, -10000.0, 100, 32},
        {nan, nan, nan, 0, 0, 60.0, 2.0, 0.5, 0, 0},
    };
    for (const auto& c : cases)
    {
        Document b(10, 10);
        b.golden_grid.size = 60.0;
        b.golden_grid.angle = 2.0;
        b.golden_grid.location_x = b.golden_grid.location_y = 0.5;
        Put<double>(record.bytes, 8, c.size);
        Put<double>(record.bytes, 16, c.angle);
        Put<double>(record.bytes, 48, c.location);
        Put<double>(record.bytes, 56, c.location);
        Put<int16_t>(record.bytes, 64, c.opacity);
        Put<int16_t>(record.bytes, 66, c.levels);
        b.RestoreGoldenGridSettings(&record);
        EXPECT_EQ(b.golden_grid.size, c.read_size) << c.size;
        EXPECT_NEAR(b.golden_grid.angle, c.read_angle, 1e-9) << c.angle;
        EXPECT_EQ(b.golden_grid.location_x, c.read_location) << c.location;
        EXPECT_EQ(b.golden_grid.location_y, c.read_location) << c.location;
        EXPECT_EQ(b.golden_grid.opacity, c.read_opacity) << c.opacity;
        EXPECT_EQ(b.golden_grid.levels, c.read_levels) << c.levels;
    }
}

TEST(CanvasGuides, PaddingMovesAndRescalesTheGrids)
{
    ControlRefreshes refreshes;
    Document doc(150, 100); // 50 pixels were added on the left of 100
    doc.golden_grid.enabled = true;
    doc.golden_grid.orientation = 2;
    doc.PadGoldenGrid(0, 50, 0, 0);
    EXPECT_NEAR(doc.golden_grid.location_x, 1.0 / 6.0, 1e-12);
    EXPECT_NEAR(doc.golden_grid.size, 66.67, 0.005);
    EXPECT_EQ(doc.golden_grid.location_y, 0.0);
    EXPECT_EQ(refreshes.golden, 1);

    doc.layout_grid.enabled = true;
    doc.layout_grid.size_sync = true;
    doc.PadLayoutGrid(0, 50, 0, 0);
    EXPECT_NEAR(doc.layout_grid.horizontal_size, 66.67, 0.005);
    EXPECT_EQ(doc.layout_grid.vertical_size, 100.0);
    EXPECT_FALSE(doc.layout_grid.size_sync); // the two sizes now differ
    EXPECT_EQ(refreshes.layout, 1);

    // Resizing rescales without moving or refreshing.
    const double x = doc.golden_grid.location_x;
    doc.ResizeGoldenGrid(0, 50, 0, 0);
    EXPECT_EQ(doc.golden_grid.location_x, x);
    EXPECT_EQ(refreshes.golden, 1);
}

TEST(CanvasGuides, DisabledGridsAreLeftAlone)
{
    ControlRefreshes refreshes;
    Document doc(150, 100);
    doc.PadGoldenGrid(0, 50, 0, 0);
    doc.PadLayoutGrid(0, 50, 0, 0);
    doc.FlipGoldenGrid(true);
    doc.FlipLayoutGrid(false);
    doc.RotateGoldenGrid(1.0, 100, 150);
    doc.RotateLayoutGrid(1.0, 100, 150);
    EXPECT_EQ(doc.golden_grid.size, 100.0);
    EXPECT_EQ(doc.golden_grid.orientation, 2);
    EXPECT_EQ(doc.layout_grid.angle, 0.0);
    EXPECT_EQ(refreshes.golden, 0);
    EXPECT_EQ(refreshes.layout, 0);
}

TEST(CanvasGuides, FlipTableAndFlippingTwice)
{
    const int8_t horizontal[8] = {4, 5, 6, 7, 0, 1, 2, 3};
    const int8_t vertical[8] = {6, 7, 4, 5, 2, 3, 0, 1};
    Document doc(10, 10);
    doc.golden_grid.enabled = true;
    doc.golden_grid.location_x = 0.2;
    doc.golden_grid.location_y = -0.1;
    for (int8_t o = 0; o < 8; ++o)
    {
        doc.golden_grid.orientation = o;
        doc.FlipGoldenGrid(true);
        EXPECT_EQ(doc.golden_grid.orientation, horizontal[o]);
        doc.FlipGoldenGrid(true);
        EXPECT_EQ(doc.golden_grid.orientation, o);
        doc.FlipGoldenGrid(false);
        EXPECT_EQ(doc.golden_grid.orientation, vertical[o]);
        doc.FlipGoldenGrid(false);
    }
    EXPECT_EQ(doc.golden_grid.location_x, 0.2);
    EXPECT_EQ(doc.golden_grid.location_y, -0.1);
}

TEST(CanvasGuides, RotatingAQuarterTurn)
{
    // 200 x 100 turned a quarter to 100 x 200: a grid left of centre moves
    // above it (y downwards, clockwise), the angle follows.
    Document doc(100, 200);
    doc.layout_grid.enabled = true;
    doc.layout_grid.location_x = -0.25; // 50 pixels left of the centre
    doc.layout_grid.angle = kTwoPi - 0.5;
    doc.RotateLayoutGrid(M_PI / 2, 200, 100);
    // dx = -50, dy = 50: centre (50, 50) about (100, 50) -> (100, 0).
    EXPECT_NEAR(doc.layout_grid.location_x, (-50 + 100.0) / 100 - 0.5, 1e-9);
    EXPECT_NEAR(doc.layout_grid.location_y, (50 + 0.0) / 200 - 0.5, 1e-9);
    EXPECT_NEAR(doc.layout_grid.angle, M_PI / 2 - 0.5, 1e-12);
    EXPECT_NEAR(doc.layout_grid.horizontal_size, 200.0, 1e-9); // (W - 2 dx) / W = 2
    EXPECT_NEAR(doc.layout_grid.vertical_size, 50.0, 1e-9);
}
