// Selection paths turned into shape layers: the question's answers, and a
// list of paths becoming shapes appended to the document.
#include "Source/Shapes/PathsToShapes.h"
#include "Source/Shapes/ShapeCreation.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Paths/Frisket.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/Memory/Memory.h"
#include "Utility/queue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t F(int v)
{
    return v * 65536;
}

std::vector<std::string> gAsked;
int gButton = 0;

int Answer(const char* key, int kind)
{
    gAsked.push_back(std::string(key) + " " + std::to_string(kind));
    return gButton;
}

frisket* Path(const std::vector<std::pair<int, int>>& points)
{
    frisket* path = newfrisket(int16_t(points.size()));
    path->last_point = int16_t(points.size() - 1);
    for (size_t i = 0; i < points.size(); ++i)
    {
        int32_t* p = frisket_point(path, int16_t(i));
        p[0] = F(points[i].first), p[1] = F(points[i].second);
    }
    return path;
}

class PathsToShapes : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        doc = make_picture(50, 60, "/tmp/PathsToShapes.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        init_shape_defaults();
        initqueue(&paths);
    }
    void TearDown() override
    {
        free_frisket_queue(&paths);
        dispose_picture(doc);
        dispose_shape_defaults();
        paths_to_shapes_host = PathsToShapesHost();
        fbez_data_loss = false;
        PictureRasterTest::TearDown();
    }
    canvas* doc = nullptr;
    queue paths;
};
} // namespace

TEST(PathsToShapesQuestion, TheFirstButtonConvertsTheSecondAndThirdDoNotAnyOtherStops)
{
    const std::pair<int, int16_t> cases[] = {{1, 1}, {2, 0}, {3, 0}, {0, 2}, {4, 2}, {-1, 2}};
    for (const auto& [button, answer] : cases)
    {
        SCOPED_TRACE(button);
        gAsked.clear();
        gButton = button;
        paths_to_shapes_host.show_message = Answer;
        EXPECT_EQ(ask_to_convert_paths_to_shapes(), answer);
        EXPECT_EQ(gAsked, std::vector<std::string>{"Convert Paths To Shapes 5"});
    }
    paths_to_shapes_host = PathsToShapesHost();
    EXPECT_EQ(ask_to_convert_paths_to_shapes(), 2) << "without a message box nothing is read";
}

TEST_F(PathsToShapes, EachPathBecomesAShapeOfStraightSidesAndLeavesTheList)
{
    frisket* triangle = Path({{1, 2}, {11, 2}, {1, 12}});
    frisket* square = Path({{20, 20}, {30, 20}, {30, 30}, {20, 30}});
    insqueue(square->sub_paths.prev, &Path({{22, 22}, {24, 22}, {24, 24}})->link); // a hole
    frisket* dot = Path({{5, 5}});
    insqueue(paths.prev, &triangle->link);
    insqueue(paths.prev, &square->link);
    insqueue(paths.prev, &dot->link);

    convert_frisket_q_to_shapes(&paths, doc);
    EXPECT_FALSE(fbez_data_loss) << "a single point is no outline and nothing is lost";
    ASSERT_EQ(paths.next, &dot->link) << "the point alone stays";
    EXPECT_EQ(dot->link.next, &paths);

    std::vector<shape*> shapes;
    for (queue* q = doc->members.next; q != &doc->members; q = q->next)
        shapes.push_back(dynamic_cast<shape*>(queue_cruiser(q)));
    ASSERT_EQ(shapes.size(), 2u);
    // The list is walked from its end: the square comes first.
    for (shape* s : shapes)
    {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->kind, kCruiserShape);
        EXPECT_EQ(s->flags & (kShapeFill | kShapeStroke), 0u) << "neither filled nor stroked";
        EXPECT_TRUE(emptyqueue(&s->children)) << "holes are not converted";
    }
    ASSERT_EQ(shapes[1]->last_point, 3);
    const auto* p = reinterpret_cast<const shape_control_point*>(*shapes[1]->points);
    const int32_t expected[4][6] = {
        {F(1), F(2), F(1), F(2), F(11), F(2)},
        {F(11), F(2), F(11), F(2), F(1), F(12)},
        {F(1), F(12), F(1), F(12), F(1), F(2)},
        {F(1), F(2), F(1), F(2), F(11), F(2)}, // the outline closes on its first point
    };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i].anchor[0], expected[i][0]);
        EXPECT_EQ(p[i].anchor[1], expected[i][1]);
        EXPECT_EQ(p[i].control_a[0], expected[i][2]);
        EXPECT_EQ(p[i].control_a[1], expected[i][3]);
        EXPECT_EQ(p[i].control_b[0], expected[i][4]);
        EXPECT_EQ(p[i].control_b[1], expected[i][5]);
    }
    EXPECT_EQ(shapes[0]->last_point, 4);
    EXPECT_EQ(shapes[0]->path_bounds[0], F(20));
    EXPECT_EQ(shapes[0]->path_bounds[3], F(30));
}
