#include "Source/Shapes/ShapeCreation.h"
#include "Source/Shapes/ShapeGeometry.h"

#include "Source/Layers/LayerListTraversal.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/Memory/Memory.h"
#include "UXUtility/StringTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int32_t F(int v)
{
    return v * 65536;
}

class ShapeCreation : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        const std::string path = "/tmp/ShapeCreationStrings.xml";
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings><category key=\"Str#\">"
                               "<string key=\"25_1\" value=\"Shape %d\"/>"
                               "<string key=\"25_2\" value=\"Rectangle %d\"/>"
                               "<string key=\"25_3\" value=\"Oval %d\"/>"
                               "</category></strings>";
        auto* strings = Halvane::Tavrin::Utility::String::Table::instance();
        ASSERT_NE(strings, nullptr);
        ASSERT_TRUE(strings->load(path.c_str(), false, false));
        doc = make_picture(100, 200, "/tmp/ShapeCreation.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        dispose_shape_defaults();
        init_shape_defaults();
        ASSERT_NE(shape_defaults, nullptr);
    }
    void TearDown() override
    {
        for (shape* s : made)
            dispose_cruiser(s);
        dispose_shape_defaults();
        dispose_picture(doc);
        shape_touch_host = ShapeTouchHost();
        PictureRasterTest::TearDown();
    }
    shape* Make(const Rect& r, short type, unsigned long points = 4, long flags = -1)
    {
        shape* s = make_shape(doc, &r, type, points, flags);
        if (s)
            made.push_back(s);
        return s;
    }
    static const shape_control_point* Points(shape* s)
    {
        return reinterpret_cast<const shape_control_point*>(*s->points);
    }
    canvas* doc = nullptr;
    std::vector<shape*> made;
};

TEST_F(ShapeCreation, OneCounterNamesEveryTypeFromItsEntry)
{
    const Rect r{0, 0, 10, 10};
    EXPECT_STREQ(Make(r, kShapeRectangle)->name.GetUTF8(), "Rectangle 1");
    EXPECT_STREQ(Make(r, kShapeRectangle)->name.GetUTF8(), "Rectangle 2");
    EXPECT_STREQ(Make(r, kShapeOval)->name.GetUTF8(), "Oval 3");
    EXPECT_STREQ(Make(r, kShapeGeneral, 0)->name.GetUTF8(), "Shape 4");
}

TEST_F(ShapeCreation, RectangleRunsDownAcrossUpAndCloses)
{
    shape* s = Make(Rect{10, 20, 30, 50}, kShapeRectangle);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->last_point, 4);
    const shape_control_point* p = Points(s);
    const int32_t expected[5][2] = {
        {F(20), F(10)}, {F(20), F(30)}, {F(50), F(30)}, {F(50), F(10)}, {F(20), F(10)}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(p[i].anchor[0], expected[i][0]) << i;
        EXPECT_EQ(p[i].anchor[1], expected[i][1]) << i;
        EXPECT_EQ(p[i].flags, kRectanglePointFlags);
        // Straight sides: the first control on this anchor, the second on
        // the next.
        EXPECT_EQ(p[i].control_a[0], p[i].anchor[0]);
        EXPECT_EQ(p[i].control_b[0], expected[(i + 1) % 4][0]) << i;
        EXPECT_EQ(p[i].control_b[1], expected[(i + 1) % 4][1]) << i;
    }
    EXPECT_EQ(0, std::memcmp(&p[4], &p[0], sizeof p[0]));
}

TEST_F(ShapeCreation, OvalStartsAtTheBottomCentre)
{
    shape* s = Make(Rect{0, 0, 50, 100}, kShapeOval);
    ASSERT_NE(s, nullptr);
    const shape_control_point* p = Points(s);
    EXPECT_EQ(p[0].anchor[0], F(50));
    EXPECT_EQ(p[0].anchor[1], F(50));
    EXPECT_EQ(p[1].anchor[0], F(100));
    EXPECT_EQ(p[1].anchor[1], F(25));
    const int32_t x = int32_t(std::trunc(double(F(50)) * 29374.0 / 65536.0)) +
                      int32_t(std::trunc(double(F(100)) * 36162.0 / 65536.0));
    EXPECT_EQ(p[0].control_a[0], x);
    EXPECT_EQ(p[0].flags, kOvalPointFlags);
    EXPECT_EQ(0, std::memcmp(&p[4], &p[0], sizeof p[0]));
}

TEST_F(ShapeCreation, FillAndStrokeOfTheDefaultsAreKeptWhateverTheFlags)
{
    shape_defaults->flags = kShapeFill | kShapeStroke;
    const Rect r{0, 0, 10, 10};
    EXPECT_EQ(Make(r, kShapeRectangle, 4, -1)->flags & (kShapeFill | kShapeStroke),
              kShapeFill | kShapeStroke);
    EXPECT_EQ(Make(r, kShapeRectangle, 4, 0)->flags & (kShapeFill | kShapeStroke), kShapeFill | kShapeStroke);
    EXPECT_EQ(Make(r, kShapeRectangle, 4, kShapeOpenPath)->flags & kShapeOpenPath, kShapeOpenPath);
}

TEST_F(ShapeCreation, RectanglesAndOvalsGetRoomForFivePointsWhateverTheCallerAsks)
{
    // A plug-in asking for fewer points than the outline has.
    for (short type : {kShapeRectangle, kShapeOval})
        for (unsigned long asked : {0ul, 1ul, 3ul})
        {
            shape* s = Make(Rect{0, 0, 10, 10}, type, asked);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->last_point, 4);
            EXPECT_GE(GetHandleSize(s->points), Size(5 * sizeof(shape_control_point)));
        }
    // Other types keep what was asked.
    EXPECT_EQ(Make(Rect{0, 0, 10, 10}, kShapeGeneral, 1)->last_point, 1);
}

std::vector<std::string> g_settled;

TEST_F(ShapeCreation, AThirdPluginTouchSettlesTheFirstTwo)
{
    shape_touch_host.inval_shape_with_wings = [](shape* s) { g_settled.push_back(s->name.GetUTF8()); };
    g_settled.clear();
    const Rect r{0, 0, 10, 10};
    shape* a = Make(r, kShapeRectangle);
    shape* b = Make(r, kShapeRectangle);
    shape* c = Make(r, kShapeRectangle);
    EXPECT_EQ(plugin_touched_art(a, false, true, false, true), 1);
    EXPECT_EQ(plugin_touched_art(a, false, false, false, true), 1); // the same slot
    EXPECT_EQ(plugin_touched_art(b, false, true, false, true), 2);
    EXPECT_TRUE(g_settled.empty());
    EXPECT_EQ(plugin_touched_art(c, false, true, false, true), 1);
    EXPECT_EQ(g_settled, (std::vector<std::string>{a->name.GetUTF8(), b->name.GetUTF8()}));
    EXPECT_EQ(plugin_touched_art(nullptr, false, false, true, true), 0);
    EXPECT_EQ(g_settled.size(), 3u);
}

// Settling a shape whose bounds are to be redone reaches the installed
// shape-bounds service: an oval's bounds are its outline's.
TEST_F(ShapeCreation, SettlingRedoesTheBoundsOfTouchedShapes)
{
    InstallShapeGeometry();
    shape* s = Make(Rect{10, 20, 40, 60}, kShapeOval);
    ASSERT_NE(s, nullptr);
    s->flags &= ~uint32_t(kShapeStroke);
    s->bounds = Rect{0, 0, 0, 0};
    plugin_touched_art(s, true, false, false, true);
    EXPECT_EQ(s->bounds.top, 0) << "pending until flushed";
    plugin_touched_art(nullptr, false, false, true, true);
    EXPECT_EQ(s->bounds.top, 10);
    EXPECT_EQ(s->bounds.left, 20);
    EXPECT_EQ(s->bounds.bottom, 40);
    EXPECT_EQ(s->bounds.right, 60);
    EXPECT_EQ(s->path_bounds[2], F(60));
    layer_list_host.shape_bounds = nullptr;
}
} // namespace
