#include "LayerOperationsFixture.h"

#include "Source/Layers/Operations/ShapeLayers.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/Session.h"
#include "Source/Shapes/ShapeControlPoint.h"
#include "Source/Shapes/ShapeCreation.h"
#include "Source/Undo/UndoOperations.h"

#include <string>
#include <vector>

namespace
{
class ShapeLayersTest : public LayerOperationsTest
{
protected:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        install_undo_hooks();
        init_shape_defaults();
        ASSERT_NE(shape_defaults, nullptr);
        recording = token_start(kMemoryChannel, 0);
        ASSERT_NE(recording, nullptr);
        recording->flags |= kChannelBroadcast;
    }
    void TearDown() override
    {
        token_end(recording);
        session_free(recording);
        kill_all_sessions();
        dispose_shape_defaults();
        doc->dispose_undo_redo();
        LayerOperationsTest::TearDown();
    }
    static std::vector<uint8_t> Bytes(session_channel* ch)
    {
        const auto* start = reinterpret_cast<const uint8_t*>(*ch->data);
        return std::vector<uint8_t>(start, static_cast<const uint8_t*>(ch->cursor));
    }
    session_channel* recording = nullptr;
};

TEST_F(ShapeLayersTest, ARectangleLayerGoesOnTopSelectedRecordedAndUndoable)
{
    layer* below = Pixels(0, 0, 10, 10, 0xFF000000u, "below");
    Append(doc, below);
    const Rect r{10, 20, 30, 50};
    create_shape(doc, &r, kShapeRectangle);
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 2u);
    cruiser* made = tops[1];
    EXPECT_EQ(made->kind, kCruiserShape);
    EXPECT_EQ(doc->selected_cruiser, made);
    EXPECT_EQ(static_cast<shape*>(made)->last_point, 4);
    EXPECT_EQ(Bytes(recording),
              (std::vector<uint8_t>{0, 176, 0, 0, 0, 0, 0, 20, 0, 101, 0, 10, 0, 20, 0, 30, 0, 50, 0, 0}));
    auto* entry = static_cast<undo_stack_entry*>(undo_entry_of(doc->undo_queue.next));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->operation, kMakeShapeToken);
    done_with_undo(doc);
    ASSERT_TRUE(undo_layer_operations(doc));
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{below}));
}

TEST_F(ShapeLayersTest, ScriptTypesOutsideRectangleAndOvalAreClamped)
{
    struct Case
    {
        const char* line;
        int16_t type;
    } cases[] = {{" type 100 top 1 left 2 bottom 3 right 4 flags 0\n", 101},
                 {" type 102 top 1 left 2 bottom 3 right 4 flags 0\n", 102},
                 {" type 900 top 1 left 2 bottom 3 right 4 flags 0\n", 102}};
    for (const Case& c : cases)
    {
        session_channel* ch = token_start(kMemoryChannel, 0);
        std::string line = c.line;
        char* cursor = line.data();
        ASSERT_TRUE(proc_make_shape(1, ch, nullptr, &cursor, false)) << c.line;
        std::vector<uint8_t> bytes = Bytes(ch);
        ASSERT_EQ(bytes.size(), 20u);
        EXPECT_EQ(int16_t(bytes[8] << 8 | bytes[9]), c.type) << c.line;
        token_end(ch);
        session_free(ch);
    }
    session_channel* ch = token_start(kMemoryChannel, 0);
    std::string trailing = " type 101 top 1 left 2 bottom 3 right 4 flags 0 more\n";
    char* cursor = trailing.data();
    EXPECT_FALSE(proc_make_shape(1, ch, nullptr, &cursor, false));
    token_end(ch);
    session_free(ch);
}

// A played token is outside input: any rectangle, edges at the 16-bit
// limits or upside down, makes its shape without overflowing.
TEST_F(ShapeLayersTest, PlayedShapesAtTheRectangleLimitsAreMade)
{
    struct Case
    {
        int16_t type, top, left, bottom, right;
    } cases[] = {
        {102, 32767, 32767, 32767, 32767},     {102, -32768, -32768, -32768, -32768},
        {102, -32768, -32768, 32767, 32767},   {101, 32767, -32768, -32768, 32767},
        {102, 30, 50, 10, 20},                 {100, 0, 0, 10, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.top << " " << c.left << " " << c.bottom << " "
                                        << c.right);
        std::vector<uint8_t> bytes = {0, 176, 0, 0, 0, 0, 0, 20};
        for (int16_t v : {c.type, c.top, c.left, c.bottom, c.right, int16_t(0)})
        {
            bytes.push_back(uint8_t(uint16_t(v) >> 8));
            bytes.push_back(uint8_t(v));
        }
        const size_t before = TopLevel().size();
        session_channel* ch = session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
        token_header h{};
        ASSERT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 0);
        EXPECT_TRUE(proc_make_shape(3, ch, &h, nullptr, false));
        session_free(ch);
        std::vector<cruiser*> tops = TopLevel();
        ASSERT_EQ(tops.size(), before + 1);
        auto* made = static_cast<shape*>(tops.back());
        ASSERT_EQ(made->kind, kCruiserShape);
        if (c.type != kShapeOval)
            continue;
        // The oval starts at the bottom centre, the centre halved toward zero.
        const auto* p = reinterpret_cast<const shape_control_point*>(*made->points);
        const int64_t x0 = int64_t(c.left) * 65536, x1 = int64_t(c.right) * 65536;
        const int64_t centre = (x0 + x1) / 2;
        EXPECT_EQ(p[0].anchor[0], centre);
    }
}
} // namespace
