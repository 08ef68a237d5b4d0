#include "LayerOperationsFixture.h"

#include "Source/Layers/Operations/Align.h"
#include "Source/Undo/UndoOperations.h"

#include <gtest/gtest.h>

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
    static int16_t seenH = -1, seenV = -1;
    align_host.run_align_dialog = [](int16_t* h, int16_t* v)
    {
        seenH = *h;
        seenV = *v;
        *h = kAlignCentre;
        *v = kAlignStart;
        return true;
    };
    int16_t h = 0, v = 0;
    ASSERT_TRUE(get_align(&h, &v));
    EXPECT_EQ(seenH, kAlignStart);
    EXPECT_EQ(seenV, kAlignNone);
    ASSERT_TRUE(get_align(&h, &v));
    EXPECT_EQ(seenH, kAlignCentre);
    EXPECT_EQ(seenV, kAlignStart);
    align_host.run_align_dialog = [](int16_t*, int16_t*) { return false; };
    EXPECT_FALSE(get_align(&h, &v));
    align();
    EXPECT_TRUE(emptyqueue(&doc->undo_queue)) << "a cancelled dialog changes nothing";
    align_host.run_align_dialog = nullptr;
    last_hjust = kAlignStart;
    last_vjust = kAlignNone;
}
