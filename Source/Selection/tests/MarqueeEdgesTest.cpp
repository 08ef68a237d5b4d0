#include "Source/Selection/MarqueeEdges.h"
#include "Source/Selection/SelectionEdges.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/TileServerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kUnselected = 0xFF000000u;
constexpr int32_t kPixel = 0x10000;

struct Edge
{
    int32_t x1, y1, x2, y2;
    bool operator==(const Edge& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

// Half pixels to 16.16.
Edge Halves(int x1, int y1, int x2, int y2)
{
    return {x1 * kPixel / 2, y1 * kPixel / 2, x2 * kPixel / 2, y2 * kPixel / 2};
}

std::vector<Edge> EdgesOf(queue* list)
{
    std::vector<Edge> edges;
    for (queue* q = list->next; q != list; q = q->next)
    {
        auto* e = reinterpret_cast<marquee_edge*>(q);
        edges.push_back({e->x1, e->y1, e->x2, e->y2});
    }
    return edges;
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class MarqueeEdgesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        std::string pattern = ::testing::TempDir() + "marquee-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
        IRIP* rip = RIP_instance();
        rip->SetSystemPreferences("");
        rip->SetTileServerToMemorySwap(true);
        TileServerController::SetServerClientFactory(nullptr);
        ASSERT_TRUE(rip->init());
        db = rip->CreatePictureDatabase(64, 64, kUnselected, tile_data_pixels, 0, 0);
        ASSERT_NE(db, nullptr);
        init_edges(document);
        outline.next = outline.prev = nullptr;
    }
    void TearDown() override
    {
        MarqueeEdges::allocate = NewPtr;
        invalidate_marquee(nullptr, &outline);
        cleanup_edges(document);
        delete db;
        RIP_terminate();
        unsetenv("XDG_CACHE_HOME");
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    // Sets the mask byte of pixel (x, y).
    void Mask(int x, int y, uint32_t byte)
    {
        uint32_t pixel = (byte << 24) | 0x00123456u;
        ASSERT_TRUE(db->pb_put(short(y), short(x), 1, &pixel));
    }
    Rect Trace(Rect area) { return trace_marquee(document, db, &area, &outline); }

    int storage = 0;
    canvas* document = reinterpret_cast<canvas*>(&storage);
    IPictureDatabase* db = nullptr;
    queue outline;
    std::string folder;
};

TEST_F(MarqueeEdgesTest, OnePixelIsBorderedByEightHalfPixelEdges)
{
    Mask(3, 2, 0);
    const Rect bounds = Trace(Rect{0, 0, 6, 8});
    EXPECT_TRUE(SameRect(bounds, Rect{2, 3, 3, 4}));
    const std::vector<Edge> expected = {
        Halves(6, 4, 7, 4), Halves(6, 4, 6, 5), Halves(7, 4, 8, 4), Halves(8, 4, 8, 5),
        Halves(6, 5, 6, 6), Halves(6, 6, 7, 6), Halves(8, 5, 8, 6), Halves(7, 6, 8, 6),
    };
    EXPECT_EQ(EdgesOf(&outline), expected);
    EXPECT_EQ(gMarqueeRendered, 0);
}

TEST_F(MarqueeEdgesTest, ARunIsOneEdgeAlongItsTopAndOneAlongItsBottom)
{
    for (int x = 1; x <= 4; ++x)
        Mask(x, 1, 0);
    Trace(Rect{0, 0, 4, 8});
    const std::vector<Edge> expected = {
        Halves(2, 2, 3, 2), Halves(2, 2, 2, 3), Halves(3, 2, 10, 2),  Halves(10, 2, 10, 3),
        Halves(2, 3, 2, 4), Halves(2, 4, 9, 4), Halves(10, 3, 10, 4), Halves(9, 4, 10, 4),
    };
    EXPECT_EQ(EdgesOf(&outline), expected);
}

TEST_F(MarqueeEdgesTest, DiagonalNeighboursKeepTheirOwnBorders)
{
    Mask(1, 1, 0);
    Mask(2, 2, 0);
    Trace(Rect{0, 0, 5, 5});
    // Two squares of eight pieces; at the shared corner four pieces are two
    // crossing edges, and the horizontal one runs on into the next cell's.
    const std::vector<Edge> edges = EdgesOf(&outline);
    EXPECT_EQ(edges.size(), 13u);
    for (const Edge& e : edges)
        EXPECT_TRUE(e.x1 == e.x2 || e.y1 == e.y2) << "every piece runs along a pixel border";
    EXPECT_NE(std::find(edges.begin(), edges.end(), Halves(4, 3, 4, 5)), edges.end());
    EXPECT_NE(std::find(edges.begin(), edges.end(), Halves(3, 4, 6, 4)), edges.end());
}

TEST_F(MarqueeEdgesTest, ASelectionReachingTheAreaIsClosedAlongItsBorder)
{
    for (int y = 4; y < 6; ++y)
        for (int x = 5; x < 8; ++x)
            Mask(x, y, 0);
    // The area cuts the selection: pixels beyond it count as outside.
    const Rect bounds = Trace(Rect{4, 5, 6, 8});
    EXPECT_TRUE(SameRect(bounds, Rect{4, 5, 6, 8}));
    int64_t length = 0;
    for (const Edge& e : EdgesOf(&outline))
        length += std::abs(e.x2 - e.x1) + std::abs(e.y2 - e.y1);
    EXPECT_EQ(length, int64_t(2 * (2 + 3)) * kPixel);
    EXPECT_EQ(EdgesOf(&outline).size(), 10u);
}

TEST_F(MarqueeEdgesTest, BoundsCountEveryByteBelow255ButTheOutlineOnlyThoseBelow128)
{
    struct Case
    {
        uint32_t byte;
        size_t edges;
        Rect bounds;
    };
    const Case cases[] = {
        {0x7F, 8, Rect{3, 2, 4, 3}},
        {0x80, 0, Rect{3, 2, 4, 3}},
        {0xFE, 0, Rect{3, 2, 4, 3}},
        {0xFF, 0, Rect{0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.byte);
        Mask(2, 3, c.byte);
        const Rect bounds = Trace(Rect{0, 0, 8, 8});
        EXPECT_TRUE(SameRect(bounds, c.bounds));
        EXPECT_EQ(EdgesOf(&outline).size(), c.edges);
        invalidate_marquee(nullptr, &outline);
    }
    EXPECT_TRUE(SameRect(Trace(Rect{5, 5, 5, 9}), Rect{0, 0, 0, 0})) << "an empty area";
    EXPECT_TRUE(emptyqueue(&outline));
}

TEST_F(MarqueeEdgesTest, EdgesGoBackToTheirBlocksWhichAreFreedWhenAllAreBack)
{
    // A checkerboard gives well over a thousand edges: two blocks at least.
    for (int y = 0; y < 40; ++y)
        for (int x = y & 1; x < 40; x += 2)
            Mask(x, y, 0);
    Trace(Rect{0, 0, 40, 40});
    const size_t edges = EdgesOf(&outline).size();
    const int blocks = MarqueeEdges::BlockCount(document);
    EXPECT_GT(edges, size_t(kMarqueeEdgesPerBlock));
    EXPECT_EQ(blocks, int((edges + kMarqueeEdgesPerBlock - 1) / kMarqueeEdgesPerBlock));
    EXPECT_EQ(MarqueeEdges::FreeCount(document), int(blocks * kMarqueeEdgesPerBlock - edges));
    invalidate_marquee(nullptr, &outline);
    EXPECT_TRUE(emptyqueue(&outline));
    EXPECT_EQ(MarqueeEdges::BlockCount(document), 0);
    EXPECT_EQ(MarqueeEdges::FreeCount(document), 0);

    queue never_set_up{nullptr, nullptr};
    invalidate_marquee(nullptr, &never_set_up);
    EXPECT_TRUE(never_set_up.next == &never_set_up && never_set_up.prev == &never_set_up);
}

TEST_F(MarqueeEdgesTest, CleanupTakesEveryEdgeOutOfItsList)
{
    Mask(1, 1, 0);
    Trace(Rect{0, 0, 4, 4});
    ASSERT_FALSE(emptyqueue(&outline));
    cleanup_edges(document);
    EXPECT_TRUE(emptyqueue(&outline));
    EXPECT_EQ(MarqueeEdges::BlockCount(document), 0);
}

TEST_F(MarqueeEdgesTest, NoMemoryForABlockLeavesNoOutline)
{
    Mask(1, 1, 0);
    MarqueeEdges::allocate = [](Size) -> Ptr { return nullptr; };
    EXPECT_TRUE(SameRect(Trace(Rect{0, 0, 4, 4}), Rect{0, 0, 0, 0}));
    EXPECT_TRUE(emptyqueue(&outline));
    EXPECT_EQ(MarqueeEdges::BlockCount(document), 0);
    MarqueeEdges::allocate = NewPtr;
    EXPECT_TRUE(SameRect(Trace(Rect{0, 0, 4, 4}), Rect{1, 1, 2, 2})) << "the next trace works again";
    EXPECT_EQ(EdgesOf(&outline).size(), 8u);
}
} // namespace
