#include "DisplayFixture.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/Cruiser.h"
#include "Source/Layers/Operations/PluginFloater.h"
#include "Source/Canvas/Display/CanvasDisplay.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/ThreadBuffers.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include "Platform/Renderer/DepthCombine.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kPaper = 0x00F0E0D0;

IPictureDatabase* NewPlane(int16_t width, int16_t height, uint32_t fill)
{
    return RIP_instance()->CreatePictureDatabase(width, height, fill, tile_data_pixels, 0.0, 0.0);
}

void PutRect(IPictureDatabase* db, const Rect& r, uint32_t value)
{
    std::vector<uint32_t> row(size_t(r.right - r.left), value);
    for (int y = r.top; y < r.bottom; ++y)
        db->pb_put(int16_t(y), r.left, int16_t(row.size()), row.data());
}

// Height part of a depth word (8.16).
uint32_t Height(uint32_t depth)
{
    return depth & 0x00FFFFFFu;
}

class DepthDisplayTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_TRUE(MakeDocument(240, 480, kPaper));
        doc->dd.release();
    }
    layer* DepthLayer(const Rect& area, int16_t method, uint32_t thickness)
    {
        layer* l = AddLayer(area, 0x00808080);
        if (!l ||
            !l->dd.adopt(
                NewPlane(int16_t(area.right - area.left), int16_t(area.bottom - area.top), thickness), l))
            return nullptr;
        l->depth_method = method;
        return l;
    }
};

TEST_F(DepthDisplayTest, BackgroundIsTheFlatCanvasDepth)
{
    const auto depth = DrawDepth(0, 0, 600, 300);
    EXPECT_EQ(depth[0], kDepthBackground) << "a document without depth adds nothing";
    EXPECT_EQ(depth[250 * 600 + 550], kDepthBackground) << "outside the document";
}

TEST_F(DepthDisplayTest, SkipFillLeavesTheBufferAndIsReturned)
{
    for (bool skipFill : {false, true})
    {
        std::vector<uint32_t> depth(size_t(600) * 300, 0x123456);
        EXPECT_EQ(doc->ImageDepth(depth.data(), Rect{0, 0, 300, 600}, view, skipFill, doc, false), skipFill);
        EXPECT_EQ(depth[250 * 600 + 550], skipFill ? 0x123456u : kDepthBackground) << "outside the document";
    }
}

TEST_F(DepthDisplayTest, DocumentDepthIsAddedAndAHiddenDocumentReadsNoTiles)
{
    ASSERT_TRUE(doc->dd.adopt(NewPlane(480, 240, 0), doc));
    PutRect(doc->dd.database(), Rect{0, 0, 100, 100}, 0x10000);
    auto depth = DrawDepth(0, 0, 480, 240);
    EXPECT_EQ(Height(depth[50 * 480 + 50]), 0x090000u) << "8.0 plus 1.0";
    EXPECT_EQ(depth[150 * 480 + 150], kDepthBackground) << "no paint";
    doc->flags |= kCruiserHidden;
    depth = DrawDepth(0, 0, 480, 240);
    EXPECT_EQ(Height(depth[50 * 480 + 50]), 0x080000u) << "hidden: rasterised with no source";
}

TEST_F(DepthDisplayTest, LayerDepthByItsMethod)
{
    struct Case
    {
        const char* what;
        int16_t method;
        bool hidden, dropPixels;
        bool changes;
    } cases[] = {
        {"add", Renderer::kDepthAdd, false, false, true},
        {"hidden layer", Renderer::kDepthAdd, true, false, false},
        {"replace with its colour", Renderer::kDepthReplace, false, false, true},
        {"replace without a pixel tile", Renderer::kDepthReplace, false, true, false},
    };
    for (const Case& c : cases)
    {
        layer* l = DepthLayer(Rect{0, 0, 240, 240}, c.method, 0x20000);
        ASSERT_TRUE(l) << c.what;
        if (c.hidden)
            l->flags |= kCruiserHidden;
        if (c.dropPixels)
            l->pd.release();
        const auto depth = DrawDepth(0, 0, 480, 240);
        EXPECT_EQ(Height(depth[100 * 480 + 100]) != 0x080000u, c.changes) << c.what;
        EXPECT_EQ(depth[100 * 480 + 300], kDepthBackground) << c.what << ": beside the layer";
        remqueue(static_cast<queue*>(l));
        l->Dispose();
    }
}

// The depth pass composites a temporal buddy like any other layer, and a
// dragged layer at its origin plus the drag offset.
TEST_F(DepthDisplayTest, BuddyAndDraggedLayerDepth)
{
    struct Case
    {
        const char* what;
        bool buddy, dragged;
        int x; // a column inside the drawn layer
    } cases[] = {
        {"layer", false, false, 50},
        {"temporal buddy", true, false, 50},
        {"dragged by 240", false, true, 290},
    };
    for (const Case& c : cases)
    {
        layer* l = DepthLayer(Rect{0, 0, 240, 100}, Renderer::kDepthAdd, 0x20000);
        ASSERT_TRUE(l) << c.what;
        if (c.buddy)
            l->flags |= kCruiserTemporalBuddy;
        l->dragged = c.dragged;
        drag_delta_x = c.dragged ? 240 : 0;
        const auto depth = DrawDepth(0, 0, 480, 240);
        EXPECT_NE(Height(depth[100 * 480 + c.x]), 0x080000u) << c.what;
        EXPECT_EQ(depth[100 * 480 + (c.dragged ? 50 : 290)], kDepthBackground) << c.what;
        drag_delta_x = 0;
        remqueue(static_cast<queue*>(l));
        l->Dispose();
    }
}

TEST_F(DepthDisplayTest, LayerWithoutDepthAddsNothing)
{
    ASSERT_TRUE(AddLayer(Rect{0, 0, 240, 240}, 0x00808080));
    const auto depth = DrawDepth(0, 0, 480, 240);
    EXPECT_EQ(depth[100 * 480 + 100], kDepthBackground);
}

// The depth pass reads a second run beside each layer run, and above
// 200 % a tile's run spans up to the band's width: at 1600 % one tile
// fills a band of 3840 pixels, which needs 7680 pixels of scan buffer.
TEST_F(DepthDisplayTest, DepthScanBuffersHoldTwoBandWidths)
{
    ASSERT_TRUE(DepthLayer(Rect{0, 0, 240, 480}, Renderer::kDepthReplace, 0x20000));
    SetView(0x100000);
    const int width = 3840;
    const auto depth = DrawDepth(0, 0, width, 16);
    EXPECT_GE(get_ppof_pixel_cnt(), 2 * width);
    EXPECT_NE(Height(depth[width - 1]), 0x080000u);
}
} // namespace
