// A wide unrotated band is drawn a part at a time (every layer over one part
// before the next). Each pixel must come out as when the band is drawn as
// narrow windows of its own, which are drawn whole.
#include "DisplayFixture.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/Display/CanvasDisplay.h"
#include "Source/Movies/MultiframeFile.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "BrushEngine/DigitalWet.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kClear = 0xFF000000u;

// Colours and transparencies from a seeded sequence.
void FillNoise(IPictureDatabase* db, int width, int height, uint32_t seed)
{
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y)
    {
        for (uint32_t& p : row)
        {
            seed = seed * 1664525u + 1013904223u;
            p = seed;
        }
        db->pb_put(int16_t(y), 0, int16_t(width), row.data());
    }
}

void PutRect(IPictureDatabase* db, const Rect& r, uint32_t value)
{
    std::vector<uint32_t> row(size_t(r.right - r.left), value);
    for (int y = r.top; y < r.bottom; ++y)
        db->pb_put(int16_t(y), r.left, int16_t(row.size()), row.data());
}

struct Case
{
    const char* what;
    int32_t zoom;
    int turns;
    int anchorX, anchorY;
    int layers;       // noise layers at origins off the tile grid
    bool wet;         // wet paint and a marker over the canvas
    bool onionSkin;   // an earlier frame blended into the canvas
    bool buddy;       // a stroke in progress on the first layer
    bool highQuality; // smoothing with neighbouring tiles
    int top, height;  // the band's rows
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

class DisplayPartsTest : public DisplayTest, public ::testing::WithParamInterface<Case>
{
protected:
    void TearDown() override
    {
        if (doc)
        {
            doc->frame_stack = nullptr;
            delete doc->digital_wet;
            doc->digital_wet = nullptr;
        }
        set_movie_onion_skinning_enabled(false);
        if (sheet)
            dispose_picture_scrap(sheet);
        DisplayTest::TearDown();
    }

    // A 1000 x 530 document of noise, so that every tile and every pixel of
    // a part's edge is told apart.
    void Build(const Case& c)
    {
        ASSERT_TRUE(MakeDocument(530, 1000, 0x00FFFFFF));
        FillNoise(doc->pd.database(), doc->width, doc->height, 7);
        const Rect areas[] = {{13, 37, 467, 901}, {250, -30, 600, 333}, {101, 455, 300, 990}};
        for (int k = 0; k < c.layers; ++k)
        {
            const Rect& area = areas[k % 3];
            layer* l = AddLayer(area, kClear);
            ASSERT_TRUE(l);
            FillNoise(l->pd.database(), area.right - area.left, area.bottom - area.top, 100u + uint32_t(k));
            if (k == 1)
                l->opacity = 0x9000;
            if (k == 0 && c.buddy)
            {
                layer* buddy = AddLayer(area, kClear);
                ASSERT_TRUE(buddy);
                buddy->flags |= kCruiserTemporalBuddy;
                l->flags |= kCruiserOwnsTemporalBuddy;
                buddy->opacity = 0xC000;
                PutRect(buddy->pd.database(), Rect{20, 200, 180, 700}, 0x0020A0F0);
            }
        }
        if (c.wet)
        {
            doc->digital_wet = make_digital_wet();
            ASSERT_TRUE(doc->digital_wet);
            auto plane = [&](uint32_t fill) {
                return RIP_instance()->CreatePictureDatabase(doc->width, doc->height, fill, tile_data_pixels,
                                                             0, 0);
            };
            ASSERT_TRUE(doc->fd.adopt(plane(0), doc));
            ASSERT_TRUE(doc->td.adopt(plane(0), doc));
            PutRect(doc->fd.database(), Rect{30, 200, 150, 620}, 0xFF40FF40u);
            PutRect(doc->td.database(), Rect{90, 470, 200, 500}, 0xFF4040FFu);
        }
        if (c.onionSkin)
        {
            sheet = make_picture_scrap(doc->height, doc->width, 0x00000000, false);
            ASSERT_TRUE(sheet);
            FillNoise(sheet->pd.database(), doc->width, doc->height, 55);
            movie.onion_layers = 2;
            movie.sheets[0] = sheet;
            doc->frame_stack = &movie;
            set_movie_onion_skinning_enabled(true);
        }
        SetView(c.zoom, c.turns, c.anchorX, c.anchorY);
    }

    // The band drawn as windows at most `narrow` wide, side by side.
    std::vector<uint32_t> DrawNarrow(int width, int top, int height, int narrow, bool highQuality)
    {
        std::vector<uint32_t> out(size_t(width) * size_t(height));
        for (int left = 0; left < width; left += narrow)
        {
            const int w = std::min(narrow, width - left);
            const auto piece = Draw(left, top, w, height, highQuality);
            for (int y = 0; y < height; ++y)
                std::copy_n(piece.begin() + y * w, w, out.begin() + size_t(y) * size_t(width) + size_t(left));
        }
        return out;
    }

    picture* sheet = nullptr;
    multiframe_file movie;
};

TEST_P(DisplayPartsTest, WideBandEqualsNarrowWindows)
{
    const Case& c = GetParam();
    SCOPED_TRACE(c.what);
    Build(c);
    ASSERT_FALSE(HasFatalFailure());
    constexpr int kWidth = 1100; // wider than the document: the background shows at the right
    const auto wide = Draw(0, c.top, kWidth, c.height, c.highQuality);
    const auto narrow = DrawNarrow(kWidth, c.top, c.height, 239, c.highQuality);
    ASSERT_EQ(wide.size(), narrow.size());
    int differing = 0, first = -1;
    for (size_t i = 0; i < wide.size(); ++i)
        if (wide[i] != narrow[i] && differing++ == 0)
            first = int(i);
    EXPECT_EQ(differing, 0) << "first at x " << (first % kWidth) << ", y " << (first / kWidth) << ": "
                            << std::hex << (first >= 0 ? wide[size_t(first)] : 0) << " against "
                            << (first >= 0 ? narrow[size_t(first)] : 0);
    // Draw starts from 0xDEADBEEF: every pixel is written, by the clear or
    // by the canvas.
    EXPECT_EQ(std::count(wide.begin(), wide.end(), 0xDEADBEEFu), 0);
    // Not a blank band: the document was drawn.
    EXPECT_TRUE(std::any_of(wide.begin(), wide.end(), [](uint32_t p) { return p != 0x606060u; }));
}

const Case kCases[] = {
    {"canvas alone, 100 %", 0x10000, 0, 0, 0, 0, false, false, false, false, 0, 64},
    {"one layer, 100 %, band across a tile row edge", 0x10000, 0, 0, 0, 1, false, false, false, false, 200,
     64},
    {"three layers, 100 %, odd scroll, odd band", 0x10000, 0, 17, 9, 3, false, false, false, false, 221, 37},
    {"three layers, 200 %", 0x20000, 0, 3, 5, 3, false, false, false, false, 100, 50},
    {"three layers, 400 %", 0x40000, 0, 101, 7, 3, false, false, false, false, 10, 40},
    {"three layers, 50 %", 0x8000, 0, 0, 0, 3, false, false, false, false, 0, 64},
    {"three layers, 25 %", 0x4000, 0, 0, 0, 3, false, false, false, false, 0, 64},
    {"three layers, 150 %, odd scroll", 0x18000, 0, 13, 7, 3, false, false, false, false, 33, 61},
    {"three layers, 100 %, scrolled past the document's left and top", 0x10000, 0, -37, -20, 3, false, false,
     false, false, 0, 64},
    {"three layers, 33 %, odd scroll", 0x5555, 0, 7, 3, 3, false, false, false, false, 0, 64},
    {"two layers, 10 %", 0x1999, 0, 0, 0, 2, false, false, false, false, 0, 64},
    {"smoothing, 50 %", 0x8000, 0, 3, 1, 3, false, false, false, true, 20, 64},
    {"smoothing, 200 %", 0x20000, 0, 1, 1, 3, false, false, false, true, 200, 64},
    {"smoothing, 100 %", 0x10000, 0, 0, 0, 2, false, false, false, true, 230, 20},
    {"wet paint and marker", 0x10000, 0, 0, 0, 2, true, false, false, false, 60, 64},
    {"onion skin", 0x10000, 0, 0, 0, 1, false, true, false, false, 0, 64},
    {"stroke in progress", 0x10000, 0, 0, 0, 2, false, false, true, false, 0, 64},
    {"everything at once", 0x10000, 0, 5, 3, 3, true, true, true, false, 100, 64},
    {"a half turn (drawn whole)", 0x10000, 2, 1000, 530, 3, false, false, false, false, 0, 64},
    {"a quarter turn (drawn whole)", 0x10000, 1, 0, 0, 2, false, false, false, false, 0, 64},
};

INSTANTIATE_TEST_SUITE_P(Cases, DisplayPartsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info)
                         { return "case_" + std::to_string(info.index); });

// Zoomed out, parts are several tiles wide: a document wide enough that the
// band is still cut into parts, at zooms whose tile edges fall on window
// pixels and between them.
TEST_F(DisplayPartsTest, ZoomedOutWidePartsEqualNarrowWindows)
{
    struct ZoomCase
    {
        const char* what;
        int32_t zoom;
        int anchorX, anchorY;
        int top, height;
    };
    const ZoomCase cases[] = {
        {"25 %", 0x4000, 0, 0, 0, 64},
        {"25 %, odd scroll, band across a tile row edge", 0x4000, 37, 11, 40, 50},
        {"33 %, tile edges between window pixels", 0x5555, 5, 3, 10, 64},
        {"50 %", 0x8000, 0, 0, 100, 64},
    };
    ASSERT_TRUE(MakeDocument(300, 8200, 0x00FFFFFF));
    FillNoise(doc->pd.database(), doc->width, doc->height, 11);
    const Rect areas[] = {{13, 250, 280, 7901}, {-20, 4001, 200, 8300}};
    for (int k = 0; k < 2; ++k)
    {
        layer* l = AddLayer(areas[k], kClear);
        ASSERT_TRUE(l);
        FillNoise(l->pd.database(), areas[k].right - areas[k].left, areas[k].bottom - areas[k].top,
                  200u + uint32_t(k));
        if (k == 1)
            l->opacity = 0xA000;
    }
    for (const ZoomCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetView(c.zoom, 0, c.anchorX, c.anchorY);
        const int width = int(int64_t(doc->width) * c.zoom / 0x10000) + 40;
        const auto wide = Draw(0, c.top, width, c.height);
        const auto narrow = DrawNarrow(width, c.top, c.height, 239, false);
        ASSERT_EQ(wide.size(), narrow.size());
        int differing = 0, first = -1;
        for (size_t i = 0; i < wide.size(); ++i)
            if (wide[i] != narrow[i] && differing++ == 0)
                first = int(i);
        EXPECT_EQ(differing, 0) << "first at x " << (first % width) << ", y " << (first / width);
        EXPECT_EQ(std::count(wide.begin(), wide.end(), 0xDEADBEEFu), 0);
    }
}

// A canvas whose tiles cannot be read: the window over it keeps the
// background, with the layers drawn over it, as before the canvas was drawn
// by parts.
TEST_F(DisplayTest, CanvasTilesThatCannotBeReadLeaveTheBackground)
{
    ASSERT_TRUE(MakeDocument(300, 900, 0x00FFFFFF));
    ASSERT_TRUE(AddLayer(Rect{10, 500, 100, 700}, 0x00C00000));
    IPictureDatabase* db = doc->pd.database();
    db->valid = 0;
    const auto pixels = Draw(0, 0, 1000, 64);
    db->valid = 1;
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xDEADBEEFu), 0);
    EXPECT_EQ(pixels[size_t(30 * 1000 + 100)], 0x606060u) << "over the canvas";
    EXPECT_EQ(Rgb(pixels[size_t(30 * 1000 + 600)]), 0x00C00000u) << "the layer";
    EXPECT_EQ(pixels[size_t(30 * 1000 + 950)], 0x606060u) << "right of the document";
    const auto again = Draw(0, 0, 1000, 64);
    EXPECT_EQ(Rgb(again[size_t(30 * 1000 + 100)]), 0x00FFFFFFu) << "readable again";
}
} // namespace
