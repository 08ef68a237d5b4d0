// Tiles overwritten whole, by full-width rows or by rectangles, are not read
// back from the swap file first; every cell that was not overwritten still
// comes back as it was. Each case writes a picture that has been swapped
// out, then runs writes (sweeps that stop midway, start mid-tile, run
// backwards, cover part of the width, rectangles) on the database and on a
// flat image alike and compares the two bit for bit.
#include "RIPTestSupport.h"

#include <omp.h>

#include <functional>
#include <vector>

namespace
{
constexpr int kWidth = 4 * kTileSide;  // four tiles across
constexpr int kHeight = 6 * kTileSide; // six down: 24 tiles for a budget of 16

// A database and the flat image it must equal.
struct Model
{
    IPictureDatabase* db;
    std::vector<uint32_t> flat = std::vector<uint32_t>(size_t(kWidth) * kHeight);

    void PutRow(int y, int x, int count, uint32_t seed)
    {
        std::vector<uint32_t> row(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            row[size_t(i)] = flat[size_t(y) * kWidth + size_t(x + i)] = PatternCell(seed, y, x + i);
        ASSERT_TRUE(db->pb_put(short(y), short(x), short(count), row.data()));
    }
    void PutRows(int top, int bottom, uint32_t seed)
    {
        for (int y = top; y < bottom; ++y)
            PutRow(y, 0, kWidth, seed);
    }
    void PutRect(int top, int left, int bottom, int right, uint32_t seed)
    {
        std::vector<uint32_t> cells;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                cells.push_back(flat[size_t(y) * kWidth + size_t(x)] = PatternCell(seed, y, x));
        Rect r{short(top), short(left), short(bottom), short(right)};
        ASSERT_TRUE(db->pb_put_rect(&r, cells.data()));
    }
    // Cells that differ from the flat image.
    int64_t Mismatches(IPictureDatabase* from = nullptr)
    {
        IPictureDatabase* source = from ? from : db;
        std::vector<uint32_t> row(kWidth);
        int64_t differ = 0;
        for (int y = 0; y < kHeight; ++y)
        {
            if (!source->pb_get(short(y), 0, kWidth, row.data()))
                return -1;
            for (int x = 0; x < kWidth; ++x)
                differ += row[size_t(x)] != flat[size_t(y) * kWidth + size_t(x)];
        }
        return differ;
    }
};

struct WriteCase
{
    const char* what;
    std::function<void(Model&)> writes;
};
} // namespace

class WholeRowWriteTest : public RasterCoreTest
{
protected:
    // A 4 x 6 tile picture, every tile written once and most of them sent to
    // the swap file (the budget holds 16 tiles).
    Model SwappedPicture()
    {
        StartRasterCore();
        LimitTiles(16);
        Model m{NewDatabase(kWidth, kHeight, 0x00FFFFFFu)};
        m.PutRows(0, kHeight, 1);
        return m;
    }
};

TEST_F(WholeRowWriteTest, AFullSweepOverASwappedPictureReadsNoTile)
{
    Model m = SwappedPicture();
    FlakyClient* client = InstallFlakyClient();
    m.PutRows(0, kHeight, 2);
    EXPECT_EQ(client->gets, 0) << "every tile's rows are all overwritten";
    EXPECT_GT(client->sends, 0) << "the picture did not fit: tiles went out";
    EXPECT_EQ(m.Mismatches(), 0);
}

TEST_F(WholeRowWriteTest, RectanglesCoveringWholeTilesReadNone)
{
    Model m = SwappedPicture();
    FlakyClient* client = InstallFlakyClient();
    m.PutRect(0, 0, 2 * kTileSide, 2 * kTileSide, 3); // the four tiles top left were swapped out first
    EXPECT_EQ(client->gets, 0);
    m.PutRect(kTileSide * 2 + 17, 5, kTileSide * 3 + 40, kTileSide + 1, 4); // parts of four tiles
    EXPECT_EQ(m.Mismatches(), 0);
}

TEST_F(WholeRowWriteTest, CellsNotOverwrittenComeBackAsTheyWere)
{
    const WriteCase cases[] = {
        {"a sweep that stops in the middle of a tile row",
         [](Model& m) { m.PutRows(0, kTileSide + 100, 2); }},
        {"a sweep that starts in the middle of a tile row",
         [](Model& m) { m.PutRows(100, 3 * kTileSide, 2); }},
        {"a sweep from the bottom up that stops midway",
         [](Model& m)
         {
             for (int y = kHeight - 1; y >= kHeight - 300; --y)
                 m.PutRow(y, 0, kWidth, 2);
         }},
        {"rows that cover part of the width",
         [](Model& m)
         {
             for (int y = 0; y < 2 * kTileSide; ++y)
                 m.PutRow(y, 10, kWidth - 30, 2);
         }},
        {"every other row",
         [](Model& m)
         {
             for (int y = 0; y < kHeight; y += 2)
                 m.PutRow(y, 0, kWidth, 2);
         }},
        {"the same rows twice, then the rest of the tile",
         [](Model& m)
         {
             m.PutRows(0, 120, 2);
             m.PutRows(0, 120, 3);
             m.PutRows(120, kTileSide, 4);
         }},
        {"a read of a tile in the middle of its sweep",
         [](Model& m)
         {
             m.PutRows(0, 120, 2);
             EXPECT_EQ(m.db->GetPixel(200, 5), m.flat[200 * kWidth + 5]) << "a row not written yet";
             EXPECT_EQ(m.db->GetPixel(60, 5), m.flat[60 * kWidth + 5]) << "a row written";
             m.PutRows(120, kTileSide + 50, 3);
         }},
        {"a column written across a sweep",
         [](Model& m)
         {
             m.PutRows(0, 100, 2);
             std::vector<uint32_t> column(kTileSide);
             for (int y = 0; y < kTileSide; ++y)
                 column[size_t(y)] = m.flat[size_t(y) * kWidth + 7] = PatternCell(9, y, 7);
             ASSERT_TRUE(m.db->pb_put_column(0, 7, kTileSide, column.data()));
             m.PutRows(100, kTileSide, 3);
         }},
        {"a flush in the middle of a sweep",
         [](Model& m)
         {
             m.PutRows(0, 150, 2);
             m.db->flush_database();
             m.PutRows(150, kTileSide + 10, 3);
         }},
        {"a rectangle over a tile half swept",
         [](Model& m)
         {
             m.PutRows(0, 100, 2);
             m.PutRect(0, 0, kTileSide, kTileSide, 5);
             m.PutRect(50, 300, 200, 700, 6);
         }},
    };
    for (const WriteCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Model m = SwappedPicture();
        c.writes(m);
        EXPECT_EQ(m.Mismatches(), 0);
        TearDown();
        SetUp();
    }
}

TEST_F(WholeRowWriteTest, AnUndoCopyTakenMidSweepHoldsTheCellsOfThatMoment)
{
    Model m = SwappedPicture();
    m.PutRows(0, 100, 2);
    Model undo{NewDatabase(kWidth, kHeight, 0x00FFFFFFu), m.flat};
    for (int c = 0; c < 4; ++c)
        ASSERT_TRUE(m.db->TouchTile(undo.db, short(c), 0));
    m.PutRows(100, kTileSide, 3);
    EXPECT_EQ(m.Mismatches(), 0);
    // The undo holds the first tile row as it was when touched, the fill elsewhere.
    for (int y = kTileSide; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            undo.flat[size_t(y) * kWidth + size_t(x)] = 0x00FFFFFFu;
    EXPECT_EQ(undo.Mismatches(), 0);
}

TEST_F(WholeRowWriteTest, APictureDisposedMidSweepGivesItsTilesBack)
{
    Model m = SwappedPicture();
    m.PutRows(0, 100, 2);
    uint32_t tiles = uint32_t(Manager()->get_n_tiles());
    databases.clear();
    ASSERT_TRUE(m.db->dispose_database());
    // A second picture can use every tile of the budget again.
    Model next{NewDatabase(kWidth, kHeight, 0)};
    next.PutRows(0, kHeight, 7);
    EXPECT_EQ(next.Mismatches(), 0);
    EXPECT_LE(uint32_t(Manager()->get_n_tiles()), std::max(tiles, 16u));
}

TEST_F(WholeRowWriteTest, ThreadsSweepingRowsOfTheSameTilesLoseNothing)
{
    Model m = SwappedPicture();
    std::vector<std::vector<uint32_t>> rows(kHeight, std::vector<uint32_t>(kWidth));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            rows[size_t(y)][size_t(x)] = m.flat[size_t(y) * kWidth + size_t(x)] = PatternCell(8, y, x);
    int failures = 0;
    // Rows 0 to 899 only, four threads interleaving rows of the same tiles.
#pragma omp parallel for num_threads(4) schedule(static, 1) reduction(+ : failures)
    for (int y = 0; y < 900; ++y)
        failures += !m.db->pb_put(short(y), 0, kWidth, rows[size_t(y)].data());
    for (int y = 900; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            m.flat[size_t(y) * kWidth + size_t(x)] = PatternCell(1, y, x);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(m.Mismatches(), 0);
}
