#include "IRIP.h"
#include "ITile.h"
#include "RIPColor.h"
#include "RIPViewTransfer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t kSentinel = 0xDEADBEEF;

// A tile over cells of its own, outside any tile manager.
struct LooseTile
{
    std::vector<uint32_t> cells = std::vector<uint32_t>(kTileCells);
    ITile tile{reinterpret_cast<char*>(cells.data())};
    ~LooseTile() { tile.pixels = nullptr; } // the cells are not the manager's to free
    uint32_t& at(int row, int column) { return cells[size_t(row) * kTileSide + size_t(column)]; }
};

struct Member
{
    const char* name;
    RIPTileToViewProc proc;
};

#define MEMBER(f)                                                                                            \
    Member                                                                                                   \
    {                                                                                                        \
#f, f                                                                                                \
    }
const Member kMembers[] = {
    MEMBER(tile_to_view_transfer),
    MEMBER(tile_to_view_frisket),
    MEMBER(tile_to_view_tfrisket),
    MEMBER(tile_to_view_frisket_inverted),
    MEMBER(tile_to_view_tfrisket_inverted),
    MEMBER(tile_to_view_transfer_frisket),
    MEMBER(tile_to_view_transfer_tfrisket),
    MEMBER(tile_to_view_transfer_frisket_inverted),
    MEMBER(tile_to_view_transfer_tfrisket_inverted),
    MEMBER(tile_to_view_btransfer_frisket_inverted),
    MEMBER(tile_to_view_tracing),
    MEMBER(tile_to_view_tracing_frisket),
    MEMBER(tile_to_view_tracing_tfrisket),
    MEMBER(tile_to_view_tracing_frisket_inverted),
    MEMBER(tile_to_view_tracing_tfrisket_inverted),
    MEMBER(tile_to_view_tracing3),
    MEMBER(tile_to_view_tracing4),
    MEMBER(tile_to_view_tracing5),
    MEMBER(tile_to_view_mask),
    MEMBER(tile_to_view_mask_transfer),
};
#undef MEMBER

// Distinct tables so that a channel read through the wrong one shows.
void LoadTestTables()
{
    for (int i = 0; i < 256; ++i)
    {
        _transfer_table_red[i] = uint8_t(255 - i);
        _transfer_table_green[i] = uint8_t(i / 2);
        _transfer_table_blue[i] = uint8_t(i);
        _transfer_table_alpha[i] = uint8_t(255 - i);
    }
}

class ViewTransferTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(RIP_setup_transfer_tables()); }
    void TearDown() override { RIP_setup_transfer_tables(); }

    // Calls proc for one cell at (0, 0) of each tile and returns the view cell.
    uint32_t OneCell(RIPTileToViewProc proc, const uint32_t (&cells)[5])
    {
        for (int k = 0; k < 5; ++k)
            tiles[k].at(0, 0) = cells[k];
        uint32_t view = kSentinel;
        Rect area{0, 0, 1, 1};
        proc(&tiles[0].tile, &tiles[1].tile, &tiles[2].tile, &tiles[3].tile, &tiles[4].tile, &view, kTileSide,
             1, 1, &area);
        return view;
    }

    LooseTile tiles[5];
};

// ---------------------------------------------------------------------------
// A plain reference of every member, written cell by cell from the rules.

const uint32_t kRed = 0x00FF0000;
uint32_t Half(uint32_t x)
{
    return (x >> 1) & 0x7F7F7F7F;
}
uint32_t Xfer(uint32_t x)
{
    return uint32_t(_transfer_table_red[(x >> 16) & 0xFF]) << 16 |
           uint32_t(_transfer_table_green[(x >> 8) & 0xFF]) << 8 | _transfer_table_blue[x & 0xFF];
}
uint32_t Frisket(uint32_t c, uint32_t m)
{
    if (m == 255)
        return c;
    if (m == 0)
        return kRed;
    return RIP_mix_colors(c, kRed, uint16_t((255 - m) * 257));
}
uint32_t TFrisket(uint32_t c, uint32_t m)
{
    if (m == 255)
        return c;
    if (m == 0)
        return RIP_mix_colors(c, kRed, 0x8000);
    return RIP_mix_colors(c, kRed, uint16_t((255 - m) * 129));
}
uint32_t FrisketInverted(uint32_t c, uint32_t m)
{
    if (m == 0)
        return c;
    if (m == 255)
        return kRed;
    return RIP_mix_colors(c, kRed, uint16_t(m * 257));
}
uint32_t TFrisketInverted(uint32_t c, uint32_t m)
{
    if (m == 0)
        return c;
    if (m == 255)
        return RIP_mix_colors(c, kRed, 0x8000);
    return RIP_mix_colors(c, kRed, uint16_t(m * 129));
}

uint32_t ReferenceCell(RIPTileToViewProc proc, const uint32_t c[5])
{
    const uint32_t m = c[0] >> 24;
    const uint32_t average = Half(c[0]) + Half(c[1]);
    if (proc == tile_to_view_transfer)
        return Xfer(c[0]);
    if (proc == tile_to_view_frisket)
        return Frisket(c[0], m);
    if (proc == tile_to_view_tfrisket)
        return TFrisket(c[0], m);
    if (proc == tile_to_view_frisket_inverted)
        return FrisketInverted(c[0], m);
    if (proc == tile_to_view_tfrisket_inverted)
        return TFrisketInverted(c[0], m);
    if (proc == tile_to_view_transfer_frisket)
        return Frisket(Xfer(c[0]), m);
    if (proc == tile_to_view_transfer_tfrisket)
        return TFrisket(Xfer(c[0]), m);
    if (proc == tile_to_view_transfer_frisket_inverted)
        return FrisketInverted(Xfer(c[0]), m);
    if (proc == tile_to_view_transfer_tfrisket_inverted)
        return TFrisketInverted(Xfer(c[0]), m);
    if (proc == tile_to_view_btransfer_frisket_inverted)
        return m == 0 ? Xfer(c[0]) : m == 255 ? c[0] : RIP_mix_colors(Xfer(c[0]), c[0], uint16_t(m * 257));
    if (proc == tile_to_view_tracing)
        return average;
    if (proc == tile_to_view_tracing_frisket)
        return Frisket(average, m);
    if (proc == tile_to_view_tracing_tfrisket)
        return TFrisket(average, m);
    if (proc == tile_to_view_tracing_frisket_inverted)
        return FrisketInverted(average, m);
    if (proc == tile_to_view_tracing_tfrisket_inverted)
        return TFrisketInverted(average, m);
    if (proc == tile_to_view_tracing3)
        return Half(c[0]) + c[1] + c[2];
    if (proc == tile_to_view_tracing4)
        return Half(c[0]) + c[1] + c[2] + c[3];
    if (proc == tile_to_view_tracing5)
        return Half(c[0]) + c[1] + c[2] + c[3] + c[4];
    if (proc == tile_to_view_mask)
        return m * 0x010101;
    if (proc == tile_to_view_mask_transfer)
        return _transfer_table_alpha[m] * 0x010101u;
    ADD_FAILURE() << "no reference";
    return 0;
}

// The frame as the rules give it: rows and columns by integer division, the
// view from left / zoom and top / zoom, sources moving zoom cells per column
// and sourceStep cells per row.
void ReferenceTransfer(RIPTileToViewProc proc, LooseTile (&tiles)[5], std::vector<uint32_t>& view,
                       int sourceStep, int viewStride, int zoom, Rect area)
{
    int rows = (area.bottom - area.top) / zoom, columns = (area.right - area.left) / zoom;
    size_t out = size_t(area.left / zoom) + size_t(area.top / zoom) * size_t(viewStride);
    size_t source = size_t(area.top) * kTileSide + size_t(area.left);
    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < columns; ++c)
        {
            uint32_t cells[5];
            for (int k = 0; k < 5; ++k)
                cells[k] = tiles[k].cells[source + size_t(c * zoom)];
            view[out + size_t(c)] = ReferenceCell(proc, cells);
        }
        source += size_t(sourceStep);
        out += size_t(viewStride);
    }
}
} // namespace

// ---------------------------------------------------------------------------

TEST_F(ViewTransferTest, SetUpPointsTheTablesAtTheBlockAndMakesThemIdentities)
{
    EXPECT_EQ(_transfer_table_green, _transfer_table_red + 256);
    EXPECT_EQ(_transfer_table_blue, _transfer_table_red + 512);
    EXPECT_EQ(_transfer_table_alpha, _transfer_table_red + 768);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(_transfer_table_red[i], i % 256) << "byte " << i;
    // With identity tables the transfer shows the colour as it is, top byte 0.
    EXPECT_EQ(OneCell(tile_to_view_transfer, {0x80204060}), 0x00204060u);
    EXPECT_EQ(OneCell(tile_to_view_mask_transfer, {0x80204060}), 0x00808080u);
}

TEST_F(ViewTransferTest, TracingRoutinesByLevel)
{
    struct Case
    {
        int16_t level;
        RIPTileToViewProc expected;
    } cases[] = {{2, tile_to_view_tracing},
                 {3, tile_to_view_tracing3},
                 {4, tile_to_view_tracing4},
                 {5, tile_to_view_tracing5},
                 {1, nullptr},
                 {6, nullptr},
                 {0, nullptr},
                 {-1, nullptr},
                 {-32768, nullptr},
                 {32767, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(IRIP::get_view_tracing(c.level), c.expected) << "level " << c.level;
}

// Worked cells, with tables red 255 - i, green i / 2, blue i, alpha 255 - i.
// 0x80204060 has mask 128 and colour (32, 64, 96), transferred (223, 32, 96).
TEST_F(ViewTransferTest, WorkedCellsOfEveryMember)
{
    LoadTestTables();
    struct Case
    {
        const char* what;
        RIPTileToViewProc proc;
        uint32_t cells[5];
        uint32_t expected;
    } cases[] = {
        {"transfer, top byte 0", tile_to_view_transfer, {0x80204060}, 0x00DF2060},
        {"frisket, mask 255 keeps the cell", tile_to_view_frisket, {0xFF204060}, 0xFF204060},
        {"frisket, mask 0 is red", tile_to_view_frisket, {0x00204060}, 0x00FF0000},
        {"frisket, mask 128 by 127 * 257", tile_to_view_frisket, {0x80204060}, 0x008F2030},
        {"frisket, mask 1 nearly red", tile_to_view_frisket, {0x01FFFFFF}, 0x00FF0101},
        {"tfrisket, mask 255 keeps", tile_to_view_tfrisket, {0xFF204060}, 0xFF204060},
        {"tfrisket, mask 0 half-way", tile_to_view_tfrisket, {0x00204060}, 0x008F2030},
        {"tfrisket, mask 128 by 127 * 129", tile_to_view_tfrisket, {0x80204060}, 0x00583048},
        {"tfrisket, mask 1 by 254 * 129", tile_to_view_tfrisket, {0x01FFFFFF}, 0x00FF8080},
        {"frisket inverted, mask 0 keeps", tile_to_view_frisket_inverted, {0x00204060}, 0x00204060},
        {"frisket inverted, mask 255 red", tile_to_view_frisket_inverted, {0xFF204060}, 0x00FF0000},
        {"frisket inverted, mask 128", tile_to_view_frisket_inverted, {0x80204060}, 0x00902030},
        {"frisket inverted, mask 254", tile_to_view_frisket_inverted, {0xFE000000}, 0x00FE0000},
        {"tfrisket inverted, mask 0 keeps", tile_to_view_tfrisket_inverted, {0x00204060}, 0x00204060},
        {"tfrisket inverted, mask 255 half-way", tile_to_view_tfrisket_inverted, {0xFF204060}, 0x008F2030},
        {"tfrisket inverted, mask 254", tile_to_view_tfrisket_inverted, {0xFE000000}, 0x007F0000},
        {"transfer frisket, mask 255 the transferred colour",
         tile_to_view_transfer_frisket,
         {0xFF204060},
         0x00DF2060},
        {"transfer frisket, mask 0 red", tile_to_view_transfer_frisket, {0x00204060}, 0x00FF0000},
        {"transfer frisket, mask 128", tile_to_view_transfer_frisket, {0x80204060}, 0x00EF1030},
        {"transfer tfrisket, mask 0", tile_to_view_transfer_tfrisket, {0x00204060}, 0x00EF1030},
        {"transfer tfrisket, mask 128", tile_to_view_transfer_tfrisket, {0x80204060}, 0x00E71848},
        {"transfer frisket inverted, mask 0",
         tile_to_view_transfer_frisket_inverted,
         {0x00204060},
         0x00DF2060},
        {"transfer frisket inverted, mask 1",
         tile_to_view_transfer_frisket_inverted,
         {0x01FFFFFF},
         0x00017FFE},
        {"transfer tfrisket inverted, mask 255",
         tile_to_view_transfer_tfrisket_inverted,
         {0xFF204060},
         0x00EF1030},
        {"btransfer, mask 0 the transferred colour",
         tile_to_view_btransfer_frisket_inverted,
         {0x00204060},
         0x00DF2060},
        {"btransfer, mask 255 the cell", tile_to_view_btransfer_frisket_inverted, {0xFF204060}, 0xFF204060},
        {"btransfer, mask 128 between", tile_to_view_btransfer_frisket_inverted, {0x80204060}, 0x007F3060},
        {"tracing, 0xFF and 0x00 give 0x7F", tile_to_view_tracing, {0xFF00FF00, 0x00FF00FF}, 0x7F7F7F7F},
        {"tracing, 0x20 and 0x40 give 0x30", tile_to_view_tracing, {0x20202020, 0x40404040}, 0x30303030},
        {"tracing, the top bytes averaged too", tile_to_view_tracing, {0x80204060, 0x40FF2040}, 0x608F3050},
        {"tracing frisket, mask of tile 128",
         tile_to_view_tracing_frisket,
         {0x80204060, 0x40FF2040},
         0x00C71828},
        {"tracing frisket, mask 255 keeps the average",
         tile_to_view_tracing_frisket,
         {0xFF204060, 0x40FF2040},
         0x9F8F3050},
        {"tracing frisket, mask 0 red", tile_to_view_tracing_frisket, {0x00204060, 0x40FF2040}, 0x00FF0000},
        {"tracing tfrisket, mask 0 half-way",
         tile_to_view_tracing_tfrisket,
         {0x00204060, 0x40FF2040},
         0x00C71828},
        {"tracing frisket inverted, mask 1",
         tile_to_view_tracing_frisket_inverted,
         {0x01FFFFFF, 0x40FF2040},
         0x00FE8E9E},
        {"tracing tfrisket inverted, mask 254",
         tile_to_view_tracing_tfrisket_inverted,
         {0xFE000000, 0x40FF2040},
         0x00BF0810},
        {"tracing3 adds with carries and wraps",
         tile_to_view_tracing3,
         {0xFFFFFFFF, 0x80808080, 0x01010101},
         0x01010100},
        {"tracing4", tile_to_view_tracing4, {0x80204060, 0x01010101, 0x02020202, 0x03030303}, 0x46162636},
        {"tracing5",
         tile_to_view_tracing5,
         {0x80204060, 0x01010101, 0x02020202, 0x03030303, 0x10000000},
         0x56162636},
        {"mask 0x80 as grey", tile_to_view_mask, {0x80204060}, 0x00808080},
        {"mask 0xFE as grey", tile_to_view_mask, {0xFE000000}, 0x00FEFEFE},
        {"mask through the alpha table", tile_to_view_mask_transfer, {0x80204060}, 0x007F7F7F},
        {"mask 0 through the alpha table", tile_to_view_mask_transfer, {0x00204060}, 0x00FFFFFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OneCell(c.proc, c.cells), c.expected);
        EXPECT_EQ(ReferenceCell(c.proc, c.cells), c.expected); // the reference agrees with the worked value
    }
}

// Every member against the plain reference over random tiles, every mask
// value, zooms 1 to 4 and areas at the tile's corners and edges.
TEST_F(ViewTransferTest, EveryMemberMatchesTheReferenceOverWholeAreas)
{
    LoadTestTables();
    std::mt19937 random(7);
    for (LooseTile& t : tiles)
        for (uint32_t& cell : t.cells)
            cell = random();
    // Every mask value, and plenty of the two ends.
    for (int i = 0; i < kTileCells; i += 3)
        tiles[0].cells[size_t(i)] = (tiles[0].cells[size_t(i)] & 0xFFFFFF) | uint32_t(i % 7 == 0 ? 0 : 255)
                                                                                 << 24;

    struct Area
    {
        Rect rect;
        int zoom;
    } areas[] = {
        {{0, 0, 240, 240}, 1},   {{0, 0, 240, 240}, 2},   {{0, 0, 240, 240}, 3},
        {{13, 7, 101, 230}, 1},  {{13, 7, 101, 230}, 4},  {{230, 235, 240, 240}, 1},
        {{232, 0, 240, 240}, 4}, {{0, 238, 240, 240}, 2}, {{239, 239, 240, 240}, 1},
        {{5, 5, 11, 11}, 3},
    };
    const int viewStride = 250;
    for (const Member& member : kMembers)
        for (const Area& a : areas)
        {
            SCOPED_TRACE(testing::Message()
                         << member.name << " zoom " << a.zoom << " area " << a.rect.top << "," << a.rect.left
                         << "," << a.rect.bottom << "," << a.rect.right);
            std::vector<uint32_t> view(size_t(viewStride) * 250, kSentinel), expected = view;
            Rect area = a.rect;
            int16_t sourceStep = int16_t(kTileSide * a.zoom);
            member.proc(&tiles[0].tile, &tiles[1].tile, &tiles[2].tile, &tiles[3].tile, &tiles[4].tile,
                        view.data(), sourceStep, viewStride, int16_t(a.zoom), &area);
            ReferenceTransfer(member.proc, tiles, expected, sourceStep, viewStride, a.zoom, a.rect);
            size_t differences = 0, first = 0;
            for (size_t i = 0; i < view.size(); ++i)
                if (view[i] != expected[i] && differences++ == 0)
                    first = i;
            EXPECT_EQ(differences, 0u) << "first at view cell " << first << ": " << std::hex << view[first]
                                       << " instead of " << expected[first];
            // The routine leaves the area untouched.
            EXPECT_EQ(area.top, a.rect.top);
            EXPECT_EQ(area.bottom, a.rect.bottom);
        }
}

TEST_F(ViewTransferTest, ZoomTwoTakesEvenRowsAndColumns)
{
    for (int r = 0; r < kTileSide; ++r)
        for (int c = 0; c < kTileSide; ++c)
            tiles[0].at(r, c) = 0xFF000000u | uint32_t(r) << 8 | uint32_t(c); // mask 255: frisket copies
    std::vector<uint32_t> view(120 * 120 + 16, kSentinel);
    Rect area{0, 0, 240, 240};
    tile_to_view_frisket(&tiles[0].tile, nullptr, nullptr, nullptr, nullptr, view.data(), 480, 120, 2, &area);
    for (int r = 0; r < 120; ++r)
        for (int c = 0; c < 120; ++c)
            ASSERT_EQ(view[size_t(r) * 120 + size_t(c)], 0xFF000000u | uint32_t(2 * r) << 8 | uint32_t(2 * c))
                << r << "," << c;
    for (size_t i = 120 * 120; i < view.size(); ++i)
        EXPECT_EQ(view[i], kSentinel);
}

TEST_F(ViewTransferTest, AnEdgeAreaLandsAtItsPlaceInTheView)
{
    tiles[0].at(239, 239) = 0x00ABCDEF;
    tiles[0].at(232, 236) = 0x00123456;
    std::vector<uint32_t> view(240 * 240, kSentinel);
    Rect corner{239, 239, 240, 240};
    tile_to_view_frisket_inverted(&tiles[0].tile, nullptr, nullptr, nullptr, nullptr, view.data(), 240, 240,
                                  1, &corner);
    EXPECT_EQ(view[239 * 240 + 239], 0x00ABCDEFu); // mask 0 keeps the cell
    size_t written = 0;
    for (uint32_t v : view)
        written += v != kSentinel;
    EXPECT_EQ(written, 1u);

    // Zoom 4 over the last eight rows and columns: two by two cells at 58, 59.
    std::vector<uint32_t> small(60 * 60, kSentinel);
    Rect edge{232, 232, 240, 240};
    tile_to_view_frisket_inverted(&tiles[0].tile, nullptr, nullptr, nullptr, nullptr, small.data(), 960, 60,
                                  4, &edge);
    EXPECT_EQ(small[58 * 60 + 59], 0x00123456u);
    written = 0;
    for (uint32_t v : small)
        written += v != kSentinel;
    EXPECT_EQ(written, 4u);
}

TEST_F(ViewTransferTest, AreasSmallerThanTheZoomOrEmptyWriteNothing)
{
    struct Case
    {
        const char* what;
        Rect area;
        int16_t zoom;
    } cases[] = {
        {"height below the zoom", {10, 0, 12, 240}, 3},
        {"width below the zoom", {0, 10, 240, 11}, 2},
        {"empty", {50, 50, 50, 60}, 1},
        {"upside down", {60, 50, 50, 60}, 1},
        {"wholly outside the tile", {300, 300, 400, 400}, 1},
        {"wholly above the tile", {-50, 0, -10, 240}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> view(240 * 240, kSentinel);
        Rect area = c.area;
        for (const Member& member : kMembers)
            member.proc(&tiles[0].tile, &tiles[1].tile, &tiles[2].tile, &tiles[3].tile, &tiles[4].tile,
                        view.data(), int16_t(240 * c.zoom), 240, c.zoom, &area);
        for (uint32_t v : view)
            ASSERT_EQ(v, kSentinel);
    }
}

// Out-of-contract calls come back without touching anything outside the
// tile and the view: a null tile, view or area, a zoom below 1, an area
// reaching past the tile, a step that would walk off the tile.
TEST_F(ViewTransferTest, BadArgumentsAreSafe)
{
    std::vector<uint32_t> view(240 * 240, kSentinel);
    Rect whole{0, 0, 240, 240};
    for (const Member& member : kMembers)
    {
        SCOPED_TRACE(member.name);
        ITile* t[5] = {&tiles[0].tile, &tiles[1].tile, &tiles[2].tile, &tiles[3].tile, &tiles[4].tile};
        member.proc(nullptr, t[1], t[2], t[3], t[4], view.data(), 240, 240, 1, &whole);
        member.proc(t[0], t[1], t[2], t[3], t[4], nullptr, 240, 240, 1, &whole);
        member.proc(t[0], t[1], t[2], t[3], t[4], view.data(), 240, 240, 1, nullptr);
        member.proc(t[0], t[1], t[2], t[3], t[4], view.data(), 240, 240, 0, &whole);
        member.proc(t[0], t[1], t[2], t[3], t[4], view.data(), 240, 240, -2, &whole);
        for (uint32_t v : view)
            ASSERT_EQ(v, kSentinel);
    }
    // The tracing routines need their further tiles.
    tile_to_view_tracing(&tiles[0].tile, nullptr, nullptr, nullptr, nullptr, view.data(), 240, 240, 1,
                         &whole);
    tile_to_view_tracing5(&tiles[0].tile, &tiles[1].tile, &tiles[2].tile, &tiles[3].tile, nullptr,
                          view.data(), 240, 240, 1, &whole);
    for (uint32_t v : view)
        ASSERT_EQ(v, kSentinel);

    // An area beyond the tile is clipped to it: the same as the whole tile.
    std::mt19937 random(3);
    for (uint32_t& cell : tiles[0].cells)
        cell = random();
    Rect beyond{-5, -9, 250, 300};
    std::vector<uint32_t> clipped(240 * 240, kSentinel), full(240 * 240, kSentinel);
    tile_to_view_mask(&tiles[0].tile, nullptr, nullptr, nullptr, nullptr, clipped.data(), 240, 240, 1,
                      &beyond);
    tile_to_view_mask(&tiles[0].tile, nullptr, nullptr, nullptr, nullptr, full.data(), 240, 240, 1, &whole);
    EXPECT_EQ(clipped, full);

    // Steps that would leave the tile stop at its last row (or its first).
    struct StepCase
    {
        int16_t step;
        size_t rows;
    } steps[] = {{30000, 2}, {-240, 1}, {-32768, 1}, {1000, 58}};
    for (const StepCase& s : steps)
    {
        SCOPED_TRACE(s.step);
        std::vector<uint32_t> out(240 * 240, kSentinel);
        tile_to_view_mask(&tiles[0].tile, nullptr, nullptr, nullptr, nullptr, out.data(), s.step, 240, 1,
                          &whole);
        for (size_t r = 0; r < 240; ++r)
            EXPECT_EQ(out[r * 240] != kSentinel, r < s.rows) << "row " << r;
    }
}
