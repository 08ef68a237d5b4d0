// The temporal buddy: a stroke of a variant with stroke attributes goes
// into a private layer that is merged into the target at its end.
#include "Source/Scripts/TemporalBuddy.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Scripts/StrokeDrawing.h"
#include "Source/Variants/BrushModule.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <cmath>
#include <vector>

namespace
{
// A source cell with coverage replaces the destination cell.
void Cover(uint32_t* destination, uint32_t* source, int16_t count)
{
    for (int i = 0; i < count; ++i)
        if (source[i] & 0xFF000000u)
            destination[i] = source[i];
}

struct Calls
{
    int created = 0, removed = 0, setups = 0, undos = 0;
    std::vector<std::pair<int, int>> touched;
    bool fail = false;
};
Calls calls;

layer* MakeLayer(int16_t width, int16_t height, int16_t h, int16_t v, uint32_t fill)
{
    auto* l = new layer();
    l->width = width, l->height = height, l->origin_h = h, l->origin_v = v;
    l->pd.adopt(RIP_instance()->CreatePictureDatabase(width, height, fill, tile_data_pixels, 0, 0), l);
    return l;
}

class TemporalBuddy : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        calls = Calls();
        saved = bdef;
        savedCombine = IRIP::GetFloatCombineProc();
        IRIP::SetFloatCombineProc(Cover);
        temporal_buddy_host.create = [](canvas*, cruiser* target) -> layer*
        {
            if (calls.fail)
                return nullptr;
            ++calls.created;
            auto* p = dynamic_cast<picture*>(target);
            return MakeLayer(p->width, p->height, target->origin_h, target->origin_v, 0);
        };
        temporal_buddy_host.remove = [](canvas*, layer* buddy)
        {
            ++calls.removed;
            delete buddy;
        };
        temporal_buddy_host.combine_setup = [](layer*, bool) { ++calls.setups; };
        temporal_buddy_host.undo_to_target = [](canvas*) { ++calls.undos; };
        temporal_buddy_host.touch = [](IPictureDatabase*, int16_t c, int16_t r) {
            calls.touched.push_back({c, r});
        };
        paint = MakeLayer(300, 260, 40, 30, 0x00112233u);
        doc.set_selected_cruiser(paint);
        canvas_main_buffer = &doc;
        bdef.use_stroke_attributes = true;
        bdef.merge_mode = 7;
        bdef.stroke_opacity = 0.5f;
    }
    void TearDown() override
    {
        mTemporalBuddy.ResetBuddy();
        doc.set_selected_cruiser(nullptr);
        delete paint;
        canvas_main_buffer = nullptr;
        clear_drawing_buffer();
        global_extents_virgin = true;
        temporal_buddy_host = TemporalBuddyHost();
        IRIP::SetFloatCombineProc(savedCombine);
        bdef = saved;
        PictureRasterTest::TearDown();
    }

    static uint32_t At(picture* p, int x, int y)
    {
        uint32_t v = 0;
        p->pd.database()->pb_get(int16_t(y), int16_t(x), 1, &v);
        return v;
    }
    static void Put(picture* p, int x, int y, uint32_t v)
    {
        p->pd.database()->pb_put(int16_t(y), int16_t(x), 1, &v);
    }

    canvas doc{false};
    layer* paint = nullptr;
    BrushDefinition saved;
    RIPCombineProc savedCombine = nullptr;
};

TEST_F(TemporalBuddy, AStrokeIsPaintedAsideAndMergedOnceWhereItPainted)
{
    mTemporalBuddy.InitBuddy();
    ASSERT_TRUE(mTemporalBuddy.IsBuddyActive());
    layer* buddy = mTemporalBuddy.buddy;
    EXPECT_EQ(doc.selected_cruiser, buddy);
    EXPECT_TRUE(paint->flags & kCruiserOwnsTemporalBuddy);
    EXPECT_TRUE(buddy->flags & kCruiserTemporalBuddy);
    EXPECT_EQ(buddy->private_layer, 1);
    EXPECT_EQ(buddy->composite_method, 7);
    EXPECT_EQ(buddy->opacity, 32767);
    ASSERT_TRUE(set_drawing_buffer());
    EXPECT_EQ(main_drawing_picture, static_cast<picture*>(buddy));

    // Paint in the tile right of the first, within the stroke's extents,
    // and in the tile below, outside them.
    Put(buddy, 250, 5, 0xFF0000FFu);
    Put(buddy, 5, 250, 0xFF00FF00u);
    global_extents = Rect{0, 245, 10, 255};
    global_extents_virgin = false;
    mTemporalBuddy.FinalizeBuddy();

    EXPECT_FALSE(mTemporalBuddy.IsBuddyActive());
    EXPECT_EQ(calls.removed, 1);
    EXPECT_EQ(calls.setups, 1);
    EXPECT_EQ(calls.undos, 1);
    EXPECT_EQ(calls.touched, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(doc.selected_cruiser, paint);
    EXPECT_FALSE(paint->flags & kCruiserOwnsTemporalBuddy);
    EXPECT_EQ(main_drawing_picture, static_cast<picture*>(paint));
    EXPECT_EQ(At(paint, 250, 5), 0xFF0000FFu);
    EXPECT_EQ(At(paint, 251, 5), 0x00112233u);
    EXPECT_EQ(At(paint, 5, 250), 0x00112233u);
    // The content bounds take in the merged tile, within the layer.
    EXPECT_EQ(paint->bounds.left, 240);
    EXPECT_EQ(paint->bounds.right, 300);
}

TEST_F(TemporalBuddy, NoBuddyWhereTheStrokePaintsStraightIntoItsTarget)
{
    struct Case
    {
        const char* what;
        bool attributes, document, fail;
    };
    const Case cases[] = {
        {"stroke attributes off", false, true, false},
        {"no document", true, false, false},
        {"the layer cannot be made", true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bdef.use_stroke_attributes = c.attributes;
        canvas_main_buffer = c.document ? &doc : nullptr;
        calls.fail = c.fail;
        mTemporalBuddy.InitBuddy();
        EXPECT_FALSE(mTemporalBuddy.IsBuddyActive());
        EXPECT_EQ(doc.selected_cruiser, paint);
        EXPECT_FALSE(paint->flags & kCruiserOwnsTemporalBuddy);
        mTemporalBuddy.FinalizeBuddy(); // nothing to merge
        EXPECT_EQ(calls.removed, 0);
        EXPECT_EQ(calls.undos, 0);
    }
}

TEST_F(TemporalBuddy, AnUnfinishedBuddyIsDiscardedWithItsPaint)
{
    mTemporalBuddy.InitBuddy();
    Put(mTemporalBuddy.buddy, 3, 3, 0xFFFFFFFFu);
    global_extents = Rect{0, 0, 10, 10};
    global_extents_virgin = false;
    mTemporalBuddy.InitBuddy(); // the next stroke starts its own
    EXPECT_EQ(calls.created, 2);
    EXPECT_EQ(calls.removed, 1);
    EXPECT_TRUE(mTemporalBuddy.IsBuddyActive());
    mTemporalBuddy.ResetBuddy();
    EXPECT_EQ(calls.removed, 2);
    EXPECT_EQ(At(paint, 3, 3), 0x00112233u);
    EXPECT_EQ(doc.selected_cruiser, paint);
    EXPECT_EQ(calls.undos, 0);
}

TEST_F(TemporalBuddy, StrokeOpacityIsHeldToWholeRange)
{
    const std::pair<float, uint16_t> cases[] = {{0.5f, 32767}, {1.0f, 65535}, {0.0f, 0},
                                                {2.0f, 65535}, {-1.0f, 0},    {NAN, 65535}};
    for (const auto& [opacity, expected] : cases)
    {
        SCOPED_TRACE(opacity);
        bdef.stroke_opacity = opacity;
        mTemporalBuddy.InitBuddy();
        ASSERT_TRUE(mTemporalBuddy.IsBuddyActive());
        EXPECT_EQ(mTemporalBuddy.buddy->opacity, expected);
        mTemporalBuddy.ResetBuddy();
    }
}
} // namespace
