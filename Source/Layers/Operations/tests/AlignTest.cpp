#include "LayerOperationsFixture.h"

#include "Source/Layers/Operations/Align.h"
#include "Source/Layers/Operations/LayerOperations.h"
#include "Source/Shapes/ShapeGeometry.h"
#include "ScriptTokenSupport.h"
#include "Source/Undo/UndoOperations.h"

#include "Platform/Memory/Memory.h"
#include "Platform/Menus/Menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kRed = 0x00FF0000u;

class AlignTest : public LayerOperationsTest
{
protected:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        first = PaintedPixels(10, 2, 10, 5, kRed);
        second = PaintedPixels(40, 20, 20, 5, kRed);
        ASSERT_TRUE(first && second);
        // The layers' bounds are wider than their visible pixels.
        first->bounds.left = 0;
        second->bounds.right = 60;
        Append(doc, first);
        Append(doc, second);
        MakeCurrent(first);
        second->selected = 1;
    }
    Rect Visible(layer* l)
    {
        Rect r{};
        EXPECT_TRUE(compute_minimum_picture_bounds(l, &r));
        return r;
    }
    layer* first = nullptr;
    layer* second = nullptr;
};
} // namespace

TEST(AlignDeltaTest, EdgesCentresAndNone)
{
    EXPECT_EQ(align_delta(kAlignStart, 10, 60, 40, 60), -30);
    EXPECT_EQ(align_delta(kAlignEnd, 10, 60, 10, 20), 40);
    EXPECT_EQ(align_delta(kAlignNone, 10, 60, 10, 20), 0);
    EXPECT_EQ(align_delta(kAlignCentre, 0, 11, 0, 2), 4) << "(11 - 2) / 2 truncates";
    EXPECT_EQ(align_delta(kAlignCentre, 0, 2, 0, 11), -4) << "(2 - 11) / 2 truncates towards zero";
}

TEST(AlignDeltaTest, CentringNearTheLargestDocumentsDoesNotOverflow)
{
    // 16,380 + 16,400 does not fit 16 bits.
    EXPECT_EQ(align_delta(kAlignCentre, 16380, 16400, 16390, 16400), -5);
    EXPECT_EQ(align_delta(kAlignCentre, 0, 32760, 16370, 16390), 0);
}

TEST_F(AlignTest, VisiblePixelsMeasureTheLayers)
{
    const Rect r = Visible(second);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.bottom, 25);
}

TEST_F(AlignTest, LeftAlignsBothToTheFirstVisibleColumn)
{
    align_with(kAlignStart, kAlignNone);
    EXPECT_EQ(Visible(first).left, 10);
    EXPECT_EQ(Visible(second).left, 10);
    EXPECT_EQ(Visible(second).top, 20) << "no vertical move";
    ASSERT_TRUE(undo_layer_operations(doc));
    EXPECT_EQ(Visible(second).left, 40);
}

TEST_F(AlignTest, RightAndBottomAlign)
{
    align_with(kAlignEnd, kAlignEnd);
    EXPECT_EQ(Visible(first).right, 60);
    EXPECT_EQ(Visible(second).right, 60);
    EXPECT_EQ(Visible(first).bottom, 25);
}

TEST_F(AlignTest, NoneOnBothAxesMovesNothingButOpensUndo)
{
    align_with(kAlignNone, kAlignNone);
    EXPECT_EQ(Visible(first).left, 10);
    EXPECT_EQ(Visible(second).left, 40);
    EXPECT_FALSE(emptyqueue(&doc->undo_queue));
}

TEST_F(AlignTest, TextTakesNoPart)
{
    text_cruiser* text = new text_cruiser();
    text->kind = kCruiserText;
    text->bounds = Rect{0, 0, 5, 5};
    text->selected = 1;
    Append(doc, text);
    align_with(kAlignStart, kAlignNone);
    EXPECT_EQ(Visible(second).left, 10) << "the text's bounds do not widen the target";
    EXPECT_EQ(text->bounds.left, 0);
}

TEST_F(AlignTest, DialogStartsFromTheLastChoices)
{
    // The user sees the buttons of the last choices and the preview icon,
    // picks centre and top, then confirms.
    static std::vector<std::string> seen;
    static std::vector<DialogItemIndex> hits;
    seen.clear();
    hits = {kAlignFirstHorizontal + 1, kAlignFirstVertical + 0, kAlignOK};
    SetModalDialogDriver(
        [](DialogRef dialog)
        {
            std::string on;
            for (DialogItemIndex i = kAlignFirstHorizontal; i < kAlignPreview; ++i)
                on += GetDialogItemValue(dialog, i) ? '1' : '0';
            seen.push_back(on + " " + std::to_string(GetDialogItemIcon(dialog, kAlignPreview)) + " " +
                           std::to_string(current_hjust) + std::to_string(current_vjust));
            const DialogItemIndex hit = hits.front();
            hits.erase(hits.begin());
            return hit;
        });
    int16_t h = 0, v = 0;
    ASSERT_TRUE(get_align(&h, &v));
    EXPECT_EQ(h, kAlignCentre);
    EXPECT_EQ(v, kAlignStart);
    // Left and none at first: icon 133 + 0 + 3.
    EXPECT_EQ(seen, (std::vector<std::string>{"10000001 136 03", "01000001 140 13", "01001000 137 10"}));
    EXPECT_FALSE(Platform::InModalMenuState()) << "the menus are given back";

    // Opened again, it starts from the confirmed choices; cancelling keeps
    // them and changes nothing.
    seen.clear();
    hits = {kAlignFirstHorizontal + 2, kAlignCancel};
    EXPECT_FALSE(get_align(&h, &v));
    EXPECT_EQ(seen.front(), "01001000 137 10");
    EXPECT_EQ(last_hjust, kAlignCentre);
    EXPECT_EQ(last_vjust, kAlignStart);

    // Without anyone to answer, the dialog is escaped.
    SetModalDialogDriver(nullptr);
    EXPECT_FALSE(get_align(&h, &v));
    align();
    EXPECT_TRUE(emptyqueue(&doc->undo_queue)) << "a cancelled dialog changes nothing";
    last_hjust = kAlignStart;
    last_vjust = kAlignNone;
}

namespace
{
// A closed square shape over (x, y) .. (x + size, y + size) whose segments
// have their handles a third of the way along, selected in the document.
shape* SquareShape(int x, int y, int size)
{
    auto* s = new shape();
    s->kind = kCruiserShape;
    s->selected = 1;
    s->last_point = 4;
    s->points = NewHandleClear(Size(5 * sizeof(shape_control_point)));
    auto* p = reinterpret_cast<shape_control_point*>(*s->points);
    const int corners[4][2] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    for (int i = 0; i < 4; ++i)
    {
        const int* a = corners[i];
        const int* b = corners[(i + 1) % 4];
        p[i].flags = 0x10000u;
        for (int c = 0; c < 2; ++c)
        {
            p[i].anchor[c] = a[c] << 16;
            p[i].control_a[c] = (a[c] << 16) + ((b[c] - a[c]) << 16) / 3;
            p[i].control_b[c] = (b[c] << 16) - ((b[c] - a[c]) << 16) / 3;
        }
    }
    p[4] = p[0];
    shape_bounds(s);
    return s;
}
} // namespace

// A shape is aligned in 16.16 by moving its points and handles, its bounds
// follow, and undo moves it back.
TEST_F(AlignTest, ShapesMoveTheirPointsAndHandles)
{
    InstallLayerCommitHost();
    shape* s = SquareShape(30, 30, 6);
    Append(doc, s);
    align_with(kAlignStart, kAlignStart);
    EXPECT_EQ(s->path_bounds[0], 10 << 16) << "the first visible column";
    EXPECT_EQ(s->path_bounds[1], 2 << 16);
    EXPECT_EQ(s->bounds.left, 10);
    EXPECT_EQ(s->bounds.bottom, 8);
    const auto* p = reinterpret_cast<const shape_control_point*>(*s->points);
    EXPECT_EQ(p[1].anchor[0], 16 << 16);
    EXPECT_EQ(p[1].control_a[1], (2 << 16) + (6 << 16) / 3) << "handles move with their points";
    EXPECT_EQ(p[3].control_b[0], 10 << 16);
    EXPECT_EQ(std::memcmp(&p[4], &p[0], sizeof p[0]), 0) << "the closing record repeats the first";
    EXPECT_EQ(s->flags & kShapePointsLocked, 0u);

    ASSERT_TRUE(undo_layer_operations(doc));
    EXPECT_EQ(s->path_bounds[0], 30 << 16);
    EXPECT_EQ(s->path_bounds[1], 30 << 16);
    EXPECT_EQ(p[0].anchor[1], 30 << 16);
    EXPECT_EQ(s->bounds.right, 36);
}

namespace
{
// Token 172: header, then the horizontal and vertical choices, 16 bits each.
std::vector<uint8_t> AlignToken(int h, int v)
{
    return {
        0,         172, 0, 0, 0, 0, 0, 12, uint8_t(uint16_t(h) >> 8), uint8_t(h), uint8_t(uint16_t(v) >> 8),
        uint8_t(v)};
}

class AlignTokenTest : public RecordingTokens<AlignTest, bind_layer_operation_script_handlers>
{
protected:
    std::vector<uint8_t> Written() const { return recording->Written(); }
    static bool Run(short mode, const std::vector<uint8_t>& bytes)
    {
        return RunToken(proc_align, mode, bytes);
    }
};
} // namespace

// The command records its two choices in a 12-byte token, which prints as
// one line and reads back to the same bytes.
TEST_F(AlignTokenTest, RecordsPrintsAndParsesBack)
{
    align_with(kAlignCentre, kAlignEnd);
    const std::vector<uint8_t> bytes = Written();
    EXPECT_EQ(bytes, AlignToken(1, 2));
    const std::string text = PrintTokens(bytes);
    EXPECT_EQ(text, "align h_just 1 v_just 2\n");
    EXPECT_EQ(ImportScript(text), bytes);
}

// A typed line holds its choices to 0..3 and needs both keywords.
TEST_F(AlignTokenTest, TypedLinesAreHeldToTheChoices)
{
    const struct
    {
        const char* line;
        std::vector<uint8_t> bytes; // empty: the line is refused
    } cases[] = {
        {"align h_just 0 v_just 3\n", AlignToken(0, 3)},
        {"align h_just 7 v_just -2\n", AlignToken(3, 0)},
        {"align h_just 1\n", {}},
        {"align v_just 1 h_just 1\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportScript(c.line), c.bytes) << c.line;
}

// Playback aligns without the dialog and records the token again.
TEST_F(AlignTokenTest, PlaybackAlignsAndRecordsAgain)
{
    EXPECT_TRUE(Run(3, AlignToken(kAlignStart, kAlignNone)));
    EXPECT_EQ(Visible(first).left, 10);
    EXPECT_EQ(Visible(second).left, 10);
    EXPECT_EQ(Visible(second).top, 20);
    EXPECT_EQ(Written(), AlignToken(kAlignStart, kAlignNone));
    EXPECT_FALSE(emptyqueue(&doc->undo_queue));
}

// A stored token with a choice out of range, or cut short, is refused and
// moves nothing.
TEST_F(AlignTokenTest, HostileTokensAreRefused)
{
    std::vector<uint8_t> cut = AlignToken(0, 0);
    cut.resize(10);
    for (const std::vector<uint8_t>& bytes :
         {AlignToken(4, 0), AlignToken(0, -1), AlignToken(-32768, 2), cut})
    {
        EXPECT_FALSE(Run(3, bytes));
        EXPECT_FALSE(Run(2, bytes));
    }
    EXPECT_EQ(Visible(second).left, 40);
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(Run(5, AlignToken(0, 0))) << "any other mode answers true";
}
