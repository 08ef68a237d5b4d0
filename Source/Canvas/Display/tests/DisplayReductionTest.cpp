// The tiles the display samples: held while read, and their cached reduced
// copies at 50 % and below, which a write must make stale before the next
// redraw.
#include "DisplayFixture.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/Display/CanvasDisplay.h"
#include "Source/Canvas/Display/DisplayWalk_p.h"
#include "Source/Movies/MultiframeFile.h"
#include "Source/Picture/DisplaySettings.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/ITile.h"
#include "TavrinRIPLib/ITileManager.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <vector>

namespace
{
constexpr uint32_t kPaper = 0x00F0E0D0;

// Cells that differ from their neighbours, so every reduction averages
// something; transparency varies on layers.
uint32_t Pattern(int x, int y, bool layerCells)
{
    const uint32_t v = uint32_t(x * 37 + y * 91) & 0xFF;
    const uint32_t rgb = v | (v ^ 0x5A) << 8 | uint32_t((x ^ y) & 0xFF) << 16;
    return layerCells ? rgb | uint32_t((x + y) % 3 == 0 ? 0xFF : (x * 7) & 0x7F) << 24 : rgb;
}

void FillPattern(IPictureDatabase* db, int width, int height, bool layerCells)
{
    std::vector<uint32_t> row(size_t(width), 0);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = Pattern(x, y, layerCells);
        db->pb_put(int16_t(y), 0, int16_t(width), row.data());
    }
}

class DisplayReductionTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        savedLevels = cache_levels();
        set_cache_levels(4.0f); // reductions cached from factor 2
    }
    void TearDown() override
    {
        set_cache_levels(savedLevels);
        DisplayTest::TearDown();
    }
    // A 720 x 480 document of pattern with a pattern layer over
    // (100, 50)-(600, 400).
    void Build()
    {
        if (doc)
            dispose_picture(doc);
        doc = nullptr;
        ASSERT_TRUE(MakeDocument(480, 720, kPaper));
        FillPattern(doc->pd.database(), 720, 480, false);
        ASSERT_TRUE(top = AddLayer(Rect{50, 100, 400, 600}, 0xFF000000u));
        FillPattern(top->pd.database(), 500, 350, true);
    }
    std::vector<uint32_t> DrawAt(int32_t zoom)
    {
        SetView(zoom);
        return Draw(0, 0, 360, 240);
    }

    // Every reduced copy of the document made afresh on the next draw.
    void MakeReductionsStale()
    {
        for (IPictureDatabase* db : {doc->pd.database(), top->pd.database()})
            for (int row = 0; row < db->tilesDown; ++row)
                for (int column = 0; column < db->tilesAcross; ++column)
                    db->GetSlot(column, row)->MarkCachesStale();
    }

    float savedLevels = 4.0f;
    layer* top = nullptr;
};

// A held tile keeps its cell and its pixels while the tile manager takes
// every other tile it can.
TEST_F(DisplayReductionTest, ATileReadForTheDisplayStaysInItsCellWhileHeld)
{
    ASSERT_TRUE(MakeDocument(240, 480, kPaper));
    FillPattern(doc->pd.database(), 480, 240, false);
    IPictureDatabase* db = doc->pd.database();
    ITileManager* manager = ITileManager::instance();
    const uint32_t savedMax = manager->maxTiles.load();
    {
        HeldTile held = display::ReadTile(db, 0, 0);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->PinCount(), 1);
        EXPECT_FALSE(held->ClaimToLeave()) << "a held tile cannot be chosen to leave";

        manager->maxTiles.store(manager->tileCount.load());
        std::vector<ITile*> grabbed;
        for (int i = 0; i < 64; ++i)
        {
            ITile* t = manager->grab_tile();
            if (!t)
                break;
            grabbed.push_back(t);
        }
        EXPECT_FALSE(grabbed.empty()) << "the budget gave up the other tiles";
        for (ITile* t : grabbed)
            EXPECT_NE(t, static_cast<ITile*>(held)) << "the held tile was handed out";
        EXPECT_EQ(db->GetSlot(0, 0)->tile.load(), static_cast<ITile*>(held));
        EXPECT_EQ(held->pixels[5 * 240 + 7], Pattern(7, 5, false));
        for (ITile* t : grabbed)
            manager->ungrab_tile(t);
        manager->maxTiles.store(savedMax);
    }
    EXPECT_EQ(db->GetSlot(0, 0)->tile.load()->PinCount(), 0) << "let go with its holder";
    // The display draws it as before.
    const auto pixels = Draw(0, 0, 480, 240);
    EXPECT_EQ(Rgb(pixels[5 * 480 + 7]), Pattern(7, 5, false));
}

// How a write reaches the cells: as rows, or through a tile taken for
// writing (as the brush stores do).
enum class WriteBy
{
    Rows,
    TileForWrite
};

void WriteSquare(IPictureDatabase* db, WriteBy by, int left, int top, int side, uint32_t value)
{
    if (by == WriteBy::Rows)
    {
        std::vector<uint32_t> row(size_t(side), value);
        for (int y = top; y < top + side; ++y)
            db->pb_put(int16_t(y), int16_t(left), int16_t(side), row.data());
        return;
    }
    // Inside tile (0, 0).
    ITile* t = db->GetLoadTile(0, 0, true, nullptr);
    ASSERT_NE(t, nullptr);
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x)
            t->pixels[y * 240 + x] = value;
}

// A write after the reductions were cached shows on the next redraw exactly
// as on a document that had it from the start and was drawn the same way.
TEST_F(DisplayReductionTest, AWriteAfterACachedReductionShowsOnTheNextRedraw)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> zooms; // drawn before and after the write
        bool onLayer;
        WriteBy by;
        int level; // the cache level the first zoom fills
    } cases[] = {
        {"50 %, canvas rows", {0x8000}, false, WriteBy::Rows, 0},
        {"50 %, canvas tile", {0x8000}, false, WriteBy::TileForWrite, 0},
        {"50 %, layer rows", {0x8000}, true, WriteBy::Rows, 0},
        {"50 %, layer tile", {0x8000}, true, WriteBy::TileForWrite, 0},
        {"25 %, canvas rows", {0x4000}, false, WriteBy::Rows, 1},
        {"25 %, layer tile", {0x4000}, true, WriteBy::TileForWrite, 1},
        {"50 % then 25 %, canvas rows", {0x8000, 0x4000}, false, WriteBy::Rows, 0},
        {"50 % then 25 %, layer tile", {0x8000, 0x4000}, true, WriteBy::TileForWrite, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto target = [&] { return c.onLayer ? top->pd.database() : doc->pd.database(); };
        // Written late: after each zoom has cached its reductions.
        Build();
        std::vector<uint32_t> before;
        for (int32_t zoom : c.zooms)
            before = DrawAt(zoom);
        ITileControl* slot = target()->GetSlot(0, 0);
        ASSERT_NE(slot->caches[c.level], nullptr);
        ASSERT_FALSE(slot->IsCacheStale(c.level)) << "the redraw left a current reduction";
        WriteSquare(target(), c.by, 8, 8, 64, 0x00102030);
        std::vector<uint32_t> late;
        for (int32_t zoom : c.zooms)
            late = DrawAt(zoom);
        EXPECT_NE(late, before) << "the write shows";

        // Written first.
        Build();
        WriteSquare(target(), c.by, 8, 8, 64, 0x00102030);
        std::vector<uint32_t> early;
        for (int32_t zoom : c.zooms)
            early = DrawAt(zoom);
        EXPECT_EQ(late, early);
    }
}

TEST_F(DisplayReductionTest, ReadingRowsKeepsTheReductionsCurrent)
{
    Build();
    const auto first = DrawAt(0x8000);
    ITileControl* slot = doc->pd.database()->GetSlot(0, 0);
    ASSERT_FALSE(slot->IsCacheStale(0));
    std::vector<uint32_t> row(720);
    ASSERT_TRUE(doc->pd.database()->pb_get(3, 0, 720, row.data()));
    EXPECT_EQ(doc->pd.database()->GetPixel(3, 5), Pattern(5, 3, false));
    EXPECT_FALSE(slot->IsCacheStale(0)) << "a read changes nothing";
    EXPECT_EQ(DrawAt(0x8000), first);
}

// The reductions made together before the walk are the ones the walk
// would make itself, tile by tile.
TEST_F(DisplayReductionTest, ReductionsMadeBeforeTheWalkMatchTheWalksOwn)
{
    for (bool highQuality : {false, true})
    {
        SCOPED_TRACE(highQuality ? "high quality" : "plain");
        Build();
        SetView(0x8000);
        set_cache_levels(3.0f); // from factor 4: the walk reduces each tile itself
        const auto own = Draw(0, 0, 360, 240, highQuality);
        set_cache_levels(4.0f);
        const auto cached = Draw(0, 0, 360, 240, highQuality);
        EXPECT_EQ(cached, own);
    }
}
// The pixels do not depend on the thread count, though the reductions of a
// band are made on several threads at once.
TEST_F(DisplayReductionTest, SeveralThreadsDrawWhatOneThreadDraws)
{
    struct Case
    {
        const char* what;
        int32_t zoom;
        int turns;
        int32_t anchorX, anchorY;
        bool highQuality;
    } cases[] = {
        {"100 %", 0x10000, 0, 0, 0, false},
        {"100 %, scrolled, smooth", 0x10000, 0, 37, 11, true},
        {"150 %, quarter turn, smooth", 0x18000, 1, 0, 480, true},
        {"50 %", 0x8000, 0, 0, 0, false},
        {"37.5 %, smooth", 0x6000, 0, 0, 0, true},
        {"300 %, smooth", 0x30000, 0, 150, 90, true},
    };
    Build();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetView(c.zoom, c.turns, c.anchorX, c.anchorY);
        omp_set_num_threads(1);
        MakeReductionsStale();
        const auto one = Draw(0, 0, 360, 240, c.highQuality);
        omp_set_num_threads(4);
        MakeReductionsStale();
        const auto four = Draw(0, 0, 360, 240, c.highQuality);
        omp_set_num_threads(2);
        EXPECT_EQ(four, one);
    }
}

// The onion skin lays earlier frames over a tile's pixels: a reduction of
// that blend is not the tile's, and must not be kept as its cached copy.
TEST_F(DisplayReductionTest, TheOnionSkinBlendIsNotCachedAsTheTilesReduction)
{
    ASSERT_TRUE(MakeDocument(240, 240, 0x00FFFFFF));
    FillPattern(doc->pd.database(), 240, 240, false);
    picture* sheet = make_picture_scrap(240, 240, 0x00000000, false);
    ASSERT_TRUE(sheet);
    multiframe_file movie;
    movie.onion_layers = 2;
    movie.sheets[0] = sheet;
    doc->frame_stack = &movie;
    SetView(0x8000);
    set_movie_onion_skinning_enabled(true);
    const auto blended = Draw(0, 0, 120, 120);
    set_movie_onion_skinning_enabled(false);
    const auto after = Draw(0, 0, 120, 120);
    set_cache_levels(3.0f); // reduced afresh
    const auto fresh = Draw(0, 0, 120, 120);
    doc->frame_stack = nullptr;
    dispose_picture_scrap(sheet);
    EXPECT_NE(blended, fresh) << "the earlier frame shows at 50 %";
    EXPECT_EQ(after, fresh);
}
} // namespace
