#include "Source/Shapes/ShapeCursor.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Tools/ToolSelector.h"
#include "Source/UIUpdate/ToolSubtools.h"

#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct Anchor
{
    int h, v;
    uint32_t flags;
};

class ShapeCursor : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        doc = make_picture(100, 100, "/tmp/Shapes.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        pen_subtool_index = 0;
    }
    void TearDown() override
    {
        dispose_picture(doc);
        pen_subtool_index = 0;
        PictureRasterTest::TearDown();
    }
    // A shape of the anchors (whole pixels), with record N a copy of
    // record 0; records short of N + 1 when records is given.
    shape* AddShape(const std::vector<Anchor>& anchors, bool open, int records = -1)
    {
        auto* s = new shape();
        s->kind = kCruiserShape;
        s->last_point = int16_t(anchors.size());
        const int stored = records >= 0 ? records : int(anchors.size()) + 1;
        s->points = NewHandleClear(Size(40 * stored));
        auto* words = reinterpret_cast<int32_t*>(*s->points);
        for (int i = 0; i < stored; ++i)
        {
            const Anchor& a = anchors[size_t(i) % anchors.size()];
            int32_t* r = words + 10 * i;
            r[0] = int32_t(a.flags | 0x10000u);
            r[1] = r[3] = r[5] = a.h * 65536;
            r[2] = r[4] = r[6] = a.v * 65536;
        }
        if (open)
            s->flags |= kShapeOpenPath;
        insqueue(doc->members.prev, static_cast<queue*>(s));
        return s;
    }
    int16_t CursorAt(int h, int v)
    {
        ToolEvent event;
        event.document = doc;
        event.where = Point{int16_t(v), int16_t(h)};
        const int16_t cursor = set_shapes_cursor(event);
        EXPECT_EQ(CCursor::current(), cursor) << "the cursor returned is the one set";
        return cursor;
    }
    canvas* doc = nullptr;
};
} // namespace

TEST_F(ShapeCursor, EndsOfThePathBeingDrawnCloseOrContinueIt)
{
    // The path being drawn: its last point selected.
    AddShape({{10, 10, 0}, {30, 10, 0}, {50, 10, kPointSelected}}, true);
    // Another open path, and a closed one.
    AddShape({{10, 60, 0}, {30, 60, 0}}, true);
    AddShape({{70, 70, 0}, {90, 70, 0}, {90, 90, 0}}, false);
    struct Case
    {
        int h, v;
        int16_t pen, quick;
        const char* what;
    };
    const Case cases[] = {
        {10, 10, kPenCloseCursor, kQuickCurveCloseCursor, "the first point closes the path"},
        {13, 6, kPenCloseCursor, kQuickCurveCloseCursor, "within the hot spot"},
        {15, 10, kPenNewPathCursor, kQuickCurveCursor, "five pixels off is outside"},
        {50, 10, kPenContinueCursor, kQuickCurveCloseCursor, "the selected end itself"},
        {30, 10, kPenNewPathCursor, kQuickCurveCursor, "a middle point"},
        {30, 60, kPenContinueCursor, kQuickCurveCursor, "another open path's end continues it"},
        {70, 70, kPenNewPathCursor, kQuickCurveCursor, "a closed path's point"},
        {5, 95, kPenNewPathCursor, kQuickCurveCursor, "nothing there"},
    };
    for (const Case& c : cases)
    {
        pen_subtool_index = 0;
        EXPECT_EQ(CursorAt(c.h, c.v), c.pen) << c.what;
        pen_subtool_index = 1;
        EXPECT_EQ(CursorAt(c.h, c.v), c.quick) << c.what << " (quick curve)";
    }
}

TEST_F(ShapeCursor, WithoutOneSelectedEndEveryOpenEndContinues)
{
    AddShape({{10, 10, kPointSelected}, {30, 10, kPointSelected}, {50, 10, 0}}, true);
    EXPECT_EQ(CursorAt(50, 10), kPenContinueCursor) << "two points selected: no path being drawn";
    EXPECT_EQ(CursorAt(30, 30), kPenNewPathCursor);
}

TEST_F(ShapeCursor, HiddenShapesAndShortPointStorageArePassedOver)
{
    shape* hidden = AddShape({{10, 10, 0}, {30, 10, 0}}, true);
    hidden->flags |= kCruiserHidden;
    EXPECT_EQ(CursorAt(10, 10), kPenNewPathCursor);
    // Claims four points, holds two records: not read past its end.
    AddShape({{60, 60, 0}, {80, 60, 0}, {80, 80, 0}, {60, 80, 0}}, true, 2);
    EXPECT_EQ(CursorAt(60, 60), kPenNewPathCursor);
    ToolEvent none;
    EXPECT_EQ(set_shapes_cursor(none), kPenNewPathCursor) << "no document";
}
