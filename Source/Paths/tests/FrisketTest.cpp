#include "Source/Paths/Frisket.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "DataBinding/tests/TestServices.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <cstring>

namespace
{
frisket* PathWithPoints(int16_t count, int32_t first, uint16_t flags)
{
    frisket* path = newfrisket(count);
    if (!path)
        return nullptr;
    path->flags = flags;
    for (int16_t i = 0; i < count; ++i)
    {
        frisket_point(path, i)[0] = first + i;
        frisket_point(path, i)[1] = -(first + i);
    }
    return path;
}

TEST(FrisketQueries, RenderedPathsAreTheTopLevelOnesTakingPartInTheSelection)
{
    canvas document(false);
    EXPECT_FALSE(are_rendered_friskets(nullptr));
    EXPECT_FALSE(are_rendered_friskets(&document)) << "no paths";
    frisket* outline = PathWithPoints(2, 0, kFrisketRestorable);
    ASSERT_TRUE(outline);
    insqueue(document.selection_paths.prev, &outline->link);
    // A hole that is rendered does not make its outline rendered.
    frisket* hole = PathWithPoints(2, 5, kFrisketSelected);
    ASSERT_TRUE(hole);
    insqueue(outline->sub_paths.prev, &hole->link);
    EXPECT_FALSE(are_rendered_friskets(&document));
    frisket* rendered = PathWithPoints(2, 9, kFrisketSelected);
    ASSERT_TRUE(rendered);
    insqueue(document.selection_paths.prev, &rendered->link);
    EXPECT_TRUE(are_rendered_friskets(&document));
    free_frisket_queue(&document.selection_paths);
}

TEST(FrisketCopy, AQueueIsCopiedDeepAndInOrder)
{
    queue source, destination;
    initqueue(&source);
    initqueue(&destination);
    frisket* a = PathWithPoints(3, 10, kFrisketSelected);
    frisket* b = PathWithPoints(0, 0, kFrisketRestorable);
    ASSERT_TRUE(a && b);
    a->feather = 5 << 16;
    frisket* child = PathWithPoints(2, 70, 0);
    ASSERT_TRUE(child);
    insqueue(b->sub_paths.prev, &child->link);
    insqueue(source.prev, &a->link);
    insqueue(source.prev, &b->link);
    // What the destination held before goes.
    frisket* stale = PathWithPoints(1, 1, 0);
    insqueue(destination.prev, &stale->link);

    ASSERT_TRUE(copy_frisket_queue(&destination, &source));
    ASSERT_EQ(countqueue(&destination), 2);
    auto* ca = reinterpret_cast<frisket*>(destination.next);
    auto* cb = reinterpret_cast<frisket*>(destination.next->next);
    EXPECT_NE(ca, a);
    EXPECT_EQ(ca->flags, kFrisketSelected);
    EXPECT_EQ(ca->feather, 5 << 16);
    EXPECT_EQ(ca->last_point, 2);
    ASSERT_NE(ca->points, a->points);
    EXPECT_EQ(std::memcmp(*ca->points, *a->points, 24), 0);
    EXPECT_EQ(cb->flags, kFrisketRestorable);
    EXPECT_EQ(cb->points, nullptr);
    ASSERT_EQ(countqueue(&cb->sub_paths), 1);
    auto* cchild = reinterpret_cast<frisket*>(cb->sub_paths.next);
    EXPECT_NE(cchild, child);
    EXPECT_EQ(frisket_point(cchild, 1)[0], 71);

    // The copies live on their own.
    free_frisket_queue(&source);
    EXPECT_EQ(frisket_point(ca, 2)[1], -12);
    ASSERT_TRUE(copy_frisket_queue(&destination, &source));
    EXPECT_TRUE(emptyqueue(&destination)) << "an empty source empties the destination";
    queue never{nullptr, nullptr};
    ASSERT_TRUE(copy_frisket_queue(&destination, &never));
    EXPECT_TRUE(emptyqueue(&destination));
}

class ClearFrisketsTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        doc = make_picture(20, 30, "/tmp/ClearFriskets.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        FillSelected();
    }
    // Everything selected: mask bytes 0.
    void FillSelected()
    {
        uint32_t row[30];
        for (int y = 0; y < 20; ++y)
        {
            for (int x = 0; x < 30; ++x)
                row[x] = 0x00102030u + uint32_t(x);
            doc->pd.database()->pb_put(int16_t(y), 0, 30, row);
        }
    }
    void TearDown() override
    {
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    uint32_t Pixel(int y, int x)
    {
        uint32_t v = 0;
        doc->pd.database()->pb_get(int16_t(y), int16_t(x), 1, &v);
        return v;
    }
    int Cleared()
    {
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                n += (Pixel(y, x) >> 24) == 0xFF;
        return n;
    }
    canvas* doc = nullptr;
};

TEST_F(ClearFrisketsTest, TheMaskInsideTheClippedRectangleIsCleared)
{
    struct Case
    {
        Rect given;
        Rect clipped;
        int cleared;
    } cases[] = {
        {{2, 3, 5, 7}, {2, 3, 5, 7}, 12},
        {{-4, -6, 3, 2}, {0, 0, 3, 2}, 6},
        {{18, 28, 40, 50}, {18, 28, 20, 30}, 4},
        {{5, 31, 9, 40}, {5, 31, 9, 30}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cleared);
        FillSelected();
        Rect r = c.given;
        clear_friskets(doc, &r, false);
        EXPECT_EQ(r.top, c.clipped.top);
        EXPECT_EQ(r.left, c.clipped.left);
        EXPECT_EQ(r.bottom, c.clipped.bottom);
        EXPECT_EQ(r.right, c.clipped.right);
        EXPECT_EQ(Cleared(), c.cleared);
    }
    Rect r{2, 3, 5, 7};
    clear_friskets(doc, &r, true);
    EXPECT_EQ(Pixel(2, 3), 0xFF102033u) << "the colour stays";
    EXPECT_EQ(Pixel(1, 3), 0x00102033u);
}
} // namespace
