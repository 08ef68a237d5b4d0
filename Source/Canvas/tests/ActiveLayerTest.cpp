#include "ActiveLayer.h"
#include "Canvas.h"

#include "Source/Layers/LayerWalkers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What the parts above the canvas were asked, in order.
std::vector<std::string> calls;
bool accept = true, dropSucceeds = true, suspended = false, held = false;

std::string Name(cruiser* item)
{
    return item ? std::string(item->name.GetUTF8()) : std::string("-");
}

void InstallHost()
{
    calls.clear();
    accept = true, dropSucceeds = true, suspended = false, held = false;
    layer_change_host.accept_state_change = [](int change)
    {
        calls.push_back("accept " + std::to_string(change));
        return accept;
    };
    layer_change_host.finish_watercolour = [] { calls.push_back("finish watercolour"); };
    layer_change_host.broadcast_suspended = [] { return suspended; };
    layer_change_host.drop_floater_on_layer = [](canvas*, cruiser* item, bool flag)
    {
        calls.push_back("drop " + Name(item) + (flag ? " true" : " false") + (held ? " held" : " told"));
        return dropSucceeds;
    };
    layer_change_host.hold_layer_notifications = [](bool hold) { held = hold; };
    layer_change_host.remove_from_layer_view = [](cruiser* item) { calls.push_back("remove " + Name(item)); };
    layer_change_host.notify_selection_changed = [](canvas*, cruiser* item)
    {
        if (!held)
            calls.push_back("notify " + Name(item));
    };
    layer_change_host.update_text_bar = [] { calls.push_back("text bar"); };
}

// A document: pixel layer A holding floating item F, group G holding B.
class ActiveLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.name = "doc";
        doc.is_canvas = 1;
        doc.selected = 1;
        a = Add(&doc, new layer(), "A");
        f = Add(a->as_group(), new layer(), "F");
        g = static_cast<cruiser_group*>(Add(&doc, make_empty_cruiser_group(), "G"));
        b = Add(g, new layer(), "B");
        canvas_main_buffer = &doc;
        cruiser::active_cruiser = nullptr;
        InstallHost();
    }
    void TearDown() override
    {
        layer_change_host = LayerChangeHost{};
        canvas_main_buffer = nullptr;
    }

    static cruiser* Add(cruiser_group* group, cruiser* item, const char* name)
    {
        item->name = name;
        insqueue(group->members.prev, item);
        return item;
    }

    canvas doc{false};
    cruiser* a = nullptr;
    cruiser* f = nullptr;
    cruiser_group* g = nullptr;
    cruiser* b = nullptr;
};

using Calls = std::vector<std::string>;
} // namespace

TEST_F(ActiveLayer, FloatingItemsAreMembersOfPixelLayers)
{
    EXPECT_TRUE(is_floating_item(&doc, f));
    EXPECT_FALSE(is_floating_item(&doc, a));
    EXPECT_FALSE(is_floating_item(&doc, b)); // in a group, not a pixel layer
    EXPECT_FALSE(is_floating_item(&doc, g));
    EXPECT_FALSE(is_floating_item(&doc, &doc));
    EXPECT_FALSE(is_floating_item(&doc, nullptr));
}

TEST_F(ActiveLayer, UpdatingTheListMovesTheSelection)
{
    doc.set_selected_cruiser(a);
    a->selected = 1;
    doc.selected = 0;
    set_floating_picture(&doc, b, true, true);
    EXPECT_EQ(doc.selected_cruiser, b);
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(doc.selected, 0);
    EXPECT_TRUE(doc.layers_changed);
    EXPECT_EQ(cruiser::active_cruiser, b);
    EXPECT_EQ(calls,
              (Calls{"accept 849", "finish watercolour", "notify A", "notify B", "notify doc", "text bar"}));
}

TEST_F(ActiveLayer, WithoutUpdatingAStillSelectedLayerStaysCurrent)
{
    doc.set_selected_cruiser(a);
    a->selected = 1;
    set_floating_picture(&doc, b, false, false);
    EXPECT_EQ(doc.selected_cruiser, a);
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(b->selected, 1); // joins the selection
    EXPECT_EQ(cruiser::active_cruiser, b);
    // A layer no longer selected gives way.
    a->selected = 0;
    set_floating_picture(&doc, b, false, false);
    EXPECT_EQ(doc.selected_cruiser, b);
}

TEST_F(ActiveLayer, TheSameLayerChangesOnlyTheActiveLayerAndTextBar)
{
    doc.set_selected_cruiser(a);
    a->selected = 1;
    doc.selected = 0;
    cruiser::active_cruiser = b;
    set_floating_picture(&doc, a, true, true);
    EXPECT_EQ(calls, (Calls{"accept 849", "text bar"})); // no watercolour finish, no notices
    EXPECT_EQ(cruiser::active_cruiser, a);
    EXPECT_FALSE(doc.layers_changed);
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(doc.selected, 0);
}

TEST_F(ActiveLayer, NoLayerSelectsTheDocument)
{
    doc.set_selected_cruiser(a);
    a->selected = 1;
    doc.selected = 0;
    doc.float_mask_flag_a = doc.float_mask_flag_b = true;
    set_floating_picture(&doc, nullptr, true, false);
    EXPECT_EQ(doc.selected_cruiser, nullptr);
    EXPECT_EQ(doc.selected, 1);
    EXPECT_EQ(a->selected, 0);
    EXPECT_FALSE(doc.float_mask_flag_a);
    EXPECT_FALSE(doc.float_mask_flag_b);
    EXPECT_EQ(cruiser::active_cruiser, nullptr);
}

TEST_F(ActiveLayer, ARefusedChangeChangesNothing)
{
    doc.set_selected_cruiser(a);
    a->selected = 1;
    cruiser::active_cruiser = a;
    accept = false;
    set_floating_picture(&doc, b, true, true);
    EXPECT_EQ(calls, (Calls{"accept 849"}));
    EXPECT_EQ(doc.selected_cruiser, a);
    EXPECT_EQ(b->selected, 0);
    EXPECT_EQ(cruiser::active_cruiser, a);
}

TEST_F(ActiveLayer, LeavingAFloatingItemDropsIt)
{
    doc.set_selected_cruiser(f);
    f->selected = 1;
    set_floating_picture(&doc, b, true, false);
    // Dropped with the panel's notices held back, then taken off the panel.
    EXPECT_EQ(calls, (Calls{"accept 849", "drop F false held", "remove F", "notify F", "notify B",
                            "notify doc", "text bar"}));
    EXPECT_FALSE(held);
    EXPECT_EQ(doc.selected_cruiser, b);

    // A failed drop leaves the item in the panel; the layer still changes.
    InstallHost();
    dropSucceeds = false;
    doc.set_selected_cruiser(f);
    set_floating_picture(&doc, a, true, false);
    EXPECT_EQ(calls[1], "drop F false held");
    EXPECT_EQ(calls[2], "notify F");
    EXPECT_EQ(doc.selected_cruiser, a);
}

TEST_F(ActiveLayer, NoDropDuringUndoOrHeldPlayback)
{
    for (int run = 0; run < 2; ++run)
    {
        InstallHost();
        doc.floater_broadcast_block = run == 0 ? 1 : 0;
        suspended = run == 1;
        doc.set_selected_cruiser(f);
        set_floating_picture(&doc, b, true, false);
        for (const std::string& call : calls)
            EXPECT_EQ(call.find("drop"), std::string::npos) << run;
        EXPECT_EQ(doc.selected_cruiser, b);
    }
    doc.floater_broadcast_block = 0;
    // Staying on the floating item drops nothing either.
    InstallHost();
    doc.set_selected_cruiser(f);
    set_floating_picture(&doc, f, true, false);
    EXPECT_EQ(calls, (Calls{"accept 849", "text bar"}));
}

TEST_F(ActiveLayer, WithoutTheHostsEveryChangeIsAccepted)
{
    layer_change_host = LayerChangeHost{};
    doc.set_selected_cruiser(f);
    set_floating_picture(&doc, b, true, true);
    EXPECT_EQ(doc.selected_cruiser, b);
    EXPECT_EQ(f->selected, 0);
    EXPECT_EQ(cruiser::active_cruiser, b);
    // Another document than the current one leaves the active layer alone.
    canvas other(false);
    set_floating_picture(&other, nullptr, true, false);
    EXPECT_EQ(cruiser::active_cruiser, b);
}

TEST_F(ActiveLayer, ActiveLayerOfTheCurrentDocument)
{
    a->selected = 1;
    set_active_cruiser(b);
    EXPECT_EQ(doc.selected_cruiser, b);
    EXPECT_EQ(cruiser::active_cruiser, b);
    EXPECT_EQ(b->selected, 0); // no selected flag changes
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(calls, (Calls{"notify B"}));
    calls.clear();
    set_active_cruiser(&doc);
    EXPECT_EQ(doc.selected_cruiser, nullptr);
    EXPECT_EQ(cruiser::active_cruiser, &doc);
    EXPECT_EQ(calls, (Calls{"notify B", "notify doc"}));

    doc.set_selected_cruiser(a);
    reset_active_cruiser();
    EXPECT_EQ(cruiser::active_cruiser, a);
    doc.set_selected_cruiser(nullptr);
    reset_active_cruiser();
    EXPECT_EQ(cruiser::active_cruiser, &doc);
    canvas_main_buffer = nullptr;
    cruiser::active_cruiser = b;
    reset_active_cruiser();
    EXPECT_EQ(cruiser::active_cruiser, b);
    set_active_cruiser(a);
    EXPECT_EQ(cruiser::active_cruiser, b);
}
