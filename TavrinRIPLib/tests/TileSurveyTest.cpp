// The one-pass survey of a tile before it is stored, against its plain
// reference, over tiles that stop its shortcuts at every place.
#include "ITile.h"
#include "TileSurvey_p.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace
{
constexpr uint32_t kFill = 0x00FFFFFFu;
constexpr uint32_t kNothing = 0xFFFFFFFFu;

uint32_t Pack(int top, int left, int bottom, int right)
{
    return (uint32_t(top) << 24) | (uint32_t(left) << 16) | (uint32_t(bottom) << 8) | uint32_t(right);
}

using Tile = std::vector<uint32_t>;

Tile Filled(uint32_t v)
{
    return Tile(kTileCells, v);
}

Tile With(Tile t, std::initializer_list<std::pair<int, uint32_t>> cells)
{
    for (auto [at, v] : cells)
        t[size_t(at)] = v;
    return t;
}

int At(int row, int column)
{
    return row * kTileSide + column;
}

Tile Noise(uint32_t seed)
{
    Tile t(kTileCells);
    for (uint32_t& p : t)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        p = seed;
    }
    return t;
}

// A block of cells of value v, the rest fill.
Tile Block(int top, int left, int bottom, int right, uint32_t v)
{
    Tile t = Filled(kFill);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            t[size_t(At(r, c))] = v;
    return t;
}

struct Case
{
    const char* what;
    Tile tile;
    bool constant;
    uint32_t data, coverage; // worked by hand; the reference must agree
};
} // namespace

TEST(TileSurveyTest, AgreesWithTheReferenceAndTheWorkedValues)
{
    const Case cases[] = {
        {"all fill", Filled(kFill), true, kNothing, kNothing},
        {"constant, other colour, same mask", Filled(0x00123456u), true, Pack(0, 0, 239, 239), kNothing},
        {"constant, other mask", Filled(0xFF000000u), true, Pack(0, 0, 239, 239), Pack(0, 0, 239, 239)},
        {"only the very last cell differs", With(Filled(kFill), {{At(239, 239), 0x01FFFFFFu}}), false,
         Pack(239, 239, 239, 239), Pack(239, 239, 239, 239)},
        {"only the first cell differs", With(Filled(kFill), {{0, 0x00FFFFFEu}}), false, Pack(0, 0, 0, 0),
         kNothing},
        {"colour only in the middle", Block(100, 17, 130, 200, 0x00000000u), false, Pack(100, 17, 130, 200),
         kNothing},
        {"mask block inside a colour block",
         With(Block(10, 10, 200, 220, 0x00ABCDEFu), {{At(50, 60), 0x80ABCDEFu}, {At(120, 33), 0x01000000u}}),
         false, Pack(10, 10, 200, 220), Pack(50, 33, 120, 60)},
        {"full width rows, then nothing", Block(3, 0, 5, 239, 0xFF00FF00u), false, Pack(3, 0, 5, 239),
         Pack(3, 0, 5, 239)},
        {"sides reached on different rows, bottom far below",
         With(Filled(kFill),
              {{At(2, 0), 0xFF000000u}, {At(7, 239), 0xFF000000u}, {At(238, 120), 0x00000001u}}),
         false, Pack(2, 0, 238, 239), Pack(2, 0, 7, 239)},
        {"data spans early, coverage only near the bottom",
         With(Block(0, 0, 0, 239, 0x00000000u), {{At(230, 0), 0x10000000u}, {At(236, 239), 0x20000000u}}),
         false, Pack(0, 0, 236, 239), Pack(230, 0, 236, 239)},
        {"equal to the first cell but for one in a late vector",
         With(Filled(0x7F7F7F7Fu), {{At(180, 237), 0x7F7F7F7Eu}}), false, Pack(0, 0, 239, 239),
         Pack(0, 0, 239, 239)},
        {"a side widened on the row after both tops",
         With(Filled(kFill),
              {{At(5, 100), 0x80FFFFFFu}, {At(6, 3), 0x00FFFF00u}, {At(200, 120), 0x40FFFFFFu}}),
         false, Pack(5, 3, 200, 120), Pack(5, 100, 200, 120)},
        {"a side widened on the row above both bottoms",
         With(Filled(kFill),
              {{At(0, 50), 0x80000000u}, {At(238, 239), 0x80000000u}, {At(239, 60), 0x80000000u}}),
         false, Pack(0, 50, 239, 239), Pack(0, 50, 239, 239)},
        {"noise", Noise(99), false, Pack(0, 0, 239, 239), Pack(0, 0, 239, 239)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TileSurvey fast = SurveyTile(c.tile.data(), kFill);
        TileSurvey plain = SurveyTileReference(c.tile.data(), kFill);
        EXPECT_EQ(plain.constant, c.constant);
        EXPECT_EQ(plain.data, c.data) << std::hex << plain.data;
        EXPECT_EQ(plain.coverage, c.coverage) << std::hex << plain.coverage;
        EXPECT_EQ(fast.constant, plain.constant);
        EXPECT_EQ(fast.data, plain.data) << std::hex << fast.data;
        EXPECT_EQ(fast.coverage, plain.coverage) << std::hex << fast.coverage;
    }
}

TEST(TileSurveyTest, RandomSparseTilesAgreeWithTheReference)
{
    // A few differing cells anywhere, in colour, mask or both, so that every
    // vector lane and every early stop is met somewhere.
    uint32_t seed = 2463534242u;
    auto next = [&]
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    for (int round = 0; round < 300; ++round)
    {
        Tile t = Filled(kFill);
        int cells = int(next() % 6);
        for (int i = 0; i < cells; ++i)
        {
            uint32_t kind = next() % 3;
            uint32_t v =
                kind == 0 ? (kFill ^ (next() & 0x00FFFFFFu)) | 1u : (kind == 1 ? next() | 0x01000000u : 0);
            t[next() % kTileCells] = v;
        }
        if (round % 7 == 0) // a full-width row somewhere
            for (int c = 0, r = int(next() % kTileSide); c < kTileSide; ++c)
                t[size_t(At(r, c))] = 0xFF000000u;
        TileSurvey fast = SurveyTile(t.data(), kFill);
        TileSurvey plain = SurveyTileReference(t.data(), kFill);
        ASSERT_EQ(fast.constant, plain.constant) << "round " << round;
        ASSERT_EQ(fast.data, plain.data) << "round " << round;
        ASSERT_EQ(fast.coverage, plain.coverage) << "round " << round;
    }
}
