#include "LayerOperationsFixture.h"

#include "DataBinding/LayersDataSource/LayerListItem.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Layers/Operations/Collapse.h"
#include "Source/Startup/Preferences.h"
#include "Source/Undo/UndoOperations.h"
#include "Platform/Files/tests/TestFolder.h"
#include "UXUtility/StringTable.h"

#include <gtest/gtest.h>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
constexpr uint32_t kRed = 0x00FF0000u, kBlue = 0x000000FFu, kEmpty = 0xFF000000u;

struct ScanCase
{
    const char* what;
    uint32_t src, dst;
    uint16_t opacity;
    bool use_combine;
    uint32_t expected;
};

// Records the kinds the Layers panel reads at each notification.
class PanelListener : public IDataListener
{
public:
    void onSourceChanged(const IDataSource*) override
    {
        kinds.push_back(TavrinLayersDataSource().GetLastOperationResult().GetChangeDescription());
    }
    std::vector<Layers::ChangeDescription> kinds;
};
} // namespace

TEST(CollapseScanTest, BlendsByTheWorkedCases)
{
    const ScanCase cases[] = {
        {"opacity 0 leaves the target", 0x00C80000u, 0x00640000u, 0, false, 0x00640000u},
        {"opaque source at full opacity replaces", 0x00C80000u, 0x00640000u, 0xFFFF, false, 0x00C80000u},
        {"half coverage over empty copies with 127", 0x7F123456u, kEmpty, 0xFFFF, false, 0x7F123456u},
        {"half coverage over empty, combine path", 0x7F123456u, kEmpty, 0xFFFF, true, 0x7F123456u},
        {"200 over 100 at a = 128 gives 150", 0x7FC80000u, 0x00640000u, 0xFFFF, false, 0x00960000u},
        {"100 over 200 floors downward to 150", 0x7F640000u, 0x00C80000u, 0xFFFF, false, 0x00960000u},
        {"fully transparent source leaves the target", 0xFF00FF00u, 0x00640000u, 0xFFFF, false, 0x00640000u},
    };
    for (const ScanCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        uint32_t dst = c.dst;
        collapse_scan(&c.src, &dst, 1, true, false, c.opacity, c.use_combine, true);
        EXPECT_EQ(dst, c.expected);
    }
}

TEST(CollapseScanTest, PartialTargetCoverageMixesCoverage)
{
    // a = 128 over t = 128: r = 128 + (127 * 128 * 257 >> 16) = 191,
    // f = (128 << 16) / 191 = 43919; red 0 + (200 * 43919 + 0x3FFF) >> 16 = 134.
    const uint32_t src = 0x7FC80000u;
    uint32_t dst = 0x7F000000u;
    collapse_scan(&src, &dst, 1, true, false, 0xFFFF, false, true);
    EXPECT_EQ(dst, (uint32_t(255 - 191) << 24) | (134u << 16));
}

TEST(CollapseScanTest, InvertedMaskReadsTheByteAsCoverage)
{
    const uint32_t src = 0xFF00FF00u;
    uint32_t dst = kEmpty;
    collapse_scan(&src, &dst, 1, true, true, 0xFFFF, false, true);
    EXPECT_EQ(dst, 0x0000FF00u);
}

TEST_F(LayerOperationsTest, CollapseCompositesMembersBottomUpHiddenOnesIncluded)
{
    layer* bottom = Pixels(0, 0, 20, 10, kRed, "bottom");
    layer* top = Pixels(10, 0, 20, 10, kBlue, "top");
    top->flags |= kCruiserHidden;
    cruiser_group* g = Group("Pair", {bottom, top});
    Append(doc, g);
    EXPECT_EQ(collapsed_group_rect(g), 2);
    EXPECT_EQ(g->bounds.left, 0);
    EXPECT_EQ(g->bounds.right, 30);

    layer* made = collapse_group_2(g);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Pixel(made, 5, 5), kRed);
    EXPECT_EQ(Pixel(made, 5, 25), kBlue);
    EXPECT_EQ(Pixel(made, 5, 15) & 0xFF000000u, 0u) << "the overlap is opaque";
    EXPECT_EQ(Pixel(made, 5, 40), kEmpty);
    EXPECT_EQ(made->name, TZkStringUTF8("Pair"));
    EXPECT_EQ(made->opacity, 0xFFFF);
    dispose_cruiser(made);
}

// A group collapsed while it is the current layer asks for a redraw of its
// area once its bounds are brought up to date; any other group does not.
TEST_F(LayerOperationsTest, CollapsingTheCurrentGroupRedrawsItsArea)
{
    static std::vector<Rect> redrawn;
    redrawn.clear();
    const auto saved = canvas_host.inval_back;
    canvas_host.inval_back = [](canvas*, cruiser*, const Rect* area, bool, bool) {
        redrawn.push_back(area ? *area : Rect{-1, -1, -1, -1});
    };
    cruiser_group* g = Group("Pair", {Pixels(0, 0, 20, 10, kRed), Pixels(10, 5, 20, 10, kBlue)});
    Append(doc, g);
    layer* target = Pixels(0, 0, 40, 20, kEmpty);
    collapse_proc(g, target, true, false);
    EXPECT_TRUE(redrawn.empty()) << "not the current layer";
    MakeCurrent(g);
    redrawn.clear();
    collapse_proc(g, target, true, false);
    canvas_host.inval_back = saved;
    dispose_cruiser(target);
    ASSERT_EQ(redrawn.size(), 1u);
    EXPECT_EQ(redrawn[0].top, 0);
    EXPECT_EQ(redrawn[0].left, 0);
    EXPECT_EQ(redrawn[0].bottom, 15);
    EXPECT_EQ(redrawn[0].right, 30);
}

TEST_F(LayerOperationsTest, CollapseAppliesMasksToRowsAndLeavesMembersAsTheyWere)
{
    layer* masked = Pixels(0, 0, 20, 10, kRed, "masked");
    // The mask covers the left half with 0 (hidden); outside it shows.
    masked->layer_mask = make_layer_mask(Rect{0, 0, 10, 10}, 0);
    ASSERT_NE(masked->layer_mask, nullptr);
    cruiser_group* g = Group("Masked", {masked});
    Append(doc, g);

    layer* made = collapse_group_2(g);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Pixel(made, 3, 0), kEmpty);
    EXPECT_EQ(Pixel(made, 3, 19), kRed);
    // The member keeps its pixels and its enabled mask: undoing a collapse
    // must not bring back a layer with the mask baked in.
    EXPECT_EQ(Pixel(masked, 3, 0), kRed);
    ASSERT_NE(masked->layer_mask, nullptr);
    EXPECT_EQ(masked->layer_mask->enabled, 1);
    dispose_cruiser(made);
}

TEST_F(LayerOperationsTest, CollapseKeepsTheFloatingItemsOfAPixelLayer)
{
    layer* base = Pixels(0, 0, 20, 10, kRed, "base");
    layer* item = Pixels(30, 0, 10, 10, kBlue, "lifted");
    Append(base, item);
    ASSERT_TRUE(base->is_container());
    cruiser_group* g = Group("Holder", {base});
    Append(doc, g);
    EXPECT_EQ(collapsed_group_rect(g), 2);
    EXPECT_EQ(g->bounds.right, 40) << "the item's bounds join the union";

    layer* made = collapse_group_2(g);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Pixel(made, 5, 5), kRed);
    EXPECT_EQ(Pixel(made, 5, 35), kBlue) << "a floating item's pixels stay in the document";
    dispose_cruiser(made);
}

TEST_F(LayerOperationsTest, CollapsableOnlyWithoutWaterColourAtAnyDepth)
{
    layer* wet = Pixels(0, 0, 5, 5, kRed);
    wet->kind = kCruiserWaterColor;
    cruiser_group* inner = Group("inner", {wet});
    cruiser_group* outer = Group("outer", {Pixels(0, 0, 5, 5, kRed), inner});
    Append(doc, outer);
    layer* ink = Pixels(0, 0, 5, 5, kRed);
    ink->kind = kCruiserLiquidInk;
    cruiser_group* inky = Group("inky", {ink});
    Append(doc, inky);

    EXPECT_FALSE(collapsable_group(outer)) << "no current layer";
    MakeCurrent(outer);
    EXPECT_FALSE(collapsable_group(outer));
    EXPECT_TRUE(collapsable_group(inky));
    EXPECT_FALSE(collapsable_group(ink)) << "not a group";
    EXPECT_FALSE(collapsable_group(nullptr)) << "the current layer holds watercolour";
}

TEST_F(LayerOperationsTest, NeedsCommitOnlyForLiveLayers)
{
    cruiser_group* plain = Group("plain", {Pixels(0, 0, 5, 5, kRed), Pixels(0, 0, 5, 5, kBlue)});
    EXPECT_FALSE(group_needs_commit(plain));
    text_cruiser* text = new text_cruiser();
    text->kind = kCruiserText;
    Append(plain, text);
    EXPECT_TRUE(group_needs_commit(plain));
    layer* reference = Pixels(0, 0, 5, 5, kRed);
    reference->ref_kind = 1;
    EXPECT_TRUE(group_needs_commit(reference));
    EXPECT_FALSE(group_needs_commit(nullptr));
    dispose_cruiser(plain);
    reference->ref_kind = 0;
    dispose_cruiser(reference);
}

TEST_F(LayerOperationsTest, CommitDialogFollowsThePreferenceAndTheAnswer)
{
    static int shown = 0;
    static int answer = 0;
    collapse_host.run_modal_dialog = [](const char* name) -> int
    {
        ++shown;
        EXPECT_STREQ(name, "Commit Layers");
        return answer;
    };
    cruiser item;
    prefs.commit_without_asking = 1;
    EXPECT_TRUE(commit_all_dialog(&item));
    EXPECT_EQ(shown, 0);
    prefs.commit_without_asking = 0;
    answer = 2;
    EXPECT_FALSE(commit_all_dialog(&item));
    answer = 1;
    EXPECT_TRUE(commit_all_dialog(&item));
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(commit_all_dialog(nullptr));
    EXPECT_EQ(shown, 2);
    collapse_host.run_modal_dialog = nullptr;
}

TEST_F(LayerOperationsTest, CollapseOperationReplacesTheGroupTellsThePanelAndUndoes)
{
    layer* below = Pixels(0, 0, 10, 10, kBlue, "below");
    Append(doc, below);
    layer* a = Pixels(0, 0, 20, 10, kRed, "a");
    layer* b = Pixels(10, 5, 20, 10, kBlue, "b");
    cruiser_group* g = Group("Stack", {a, b});
    g->flags |= kCruiserHidden | kCruiserLocked;
    Append(doc, g);
    layer* above = Pixels(0, 0, 5, 5, kRed, "above");
    Append(doc, above);
    MakeCurrent(g);

    PanelListener panel;
    TavrinLayersDataSource().registerForChangeNotifications(&panel, false);
    ASSERT_TRUE(collapse_group(g, 0, 0, true, 0, true));
    EXPECT_EQ(panel.kinds, (std::vector<Layers::ChangeDescription>{Layers::ItemInserted, Layers::ItemRemoved,
                                                                   Layers::ListRefreshed}));
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[0], below);
    EXPECT_EQ(tops[2], above);
    cruiser* made = tops[1];
    EXPECT_EQ(made->kind, kCruiserPixels);
    EXPECT_EQ(made->name, TZkStringUTF8("Stack"));
    EXPECT_TRUE(made->selected);
    EXPECT_EQ(made->flags & (kCruiserHidden | kCruiserLocked), 0u) << "visible and unlocked";
    EXPECT_EQ(Pixel(static_cast<picture*>(made), 2, 2), kRed);
    EXPECT_EQ(Pixel(static_cast<picture*>(made), 12, 25), kBlue);
    EXPECT_EQ(doc->selected_cruiser, made);

    ASSERT_TRUE(undo_layer_operations(doc));
    tops = TopLevel();
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[1], static_cast<cruiser*>(g));
    EXPECT_EQ(queue_cruiser(g->members.next), a);
    TavrinLayersDataSource().unregisterForChangeNotifications(&panel);
}

TEST_F(LayerOperationsTest, CollapseOperationOfAnUnnamedGroupNamesTheLayer)
{
    TestFolder strings;
    const std::string path =
        strings.Write("Strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>"
                                     "<category key=\"Str#\"><string key=\"1_239\" "
                                     "value=\"Layer %d\"/></category></strings>");
    ASSERT_TRUE(
        Halvane::Tavrin::Utility::String::Table::instance()->load(TZkStringUTF8(path.c_str()), false, false));
    Append(doc, Pixels(0, 0, 5, 5, kRed, "Layer 4"));
    cruiser_group* g = Group("", {Pixels(0, 0, 10, 10, kRed)});
    Append(doc, g);
    MakeCurrent(g);
    ASSERT_TRUE(collapse_group(g, 3, 0, false, 0x8000, false));
    cruiser* made = TopLevel()[1];
    EXPECT_STREQ(made->name.GetUTF8(), "Layer 5");
    EXPECT_EQ(static_cast<layer*>(made)->opacity, 0x8000);
    EXPECT_EQ(static_cast<layer*>(made)->composite_method, 3);
}

TEST_F(LayerOperationsTest, CollapseOperationRefusesWhatCannotCollapse)
{
    layer* single = Pixels(0, 0, 10, 10, kRed);
    Append(doc, single);
    MakeCurrent(single);
    PanelListener panel;
    TavrinLayersDataSource().registerForChangeNotifications(&panel, false);
    EXPECT_FALSE(collapse_group(reinterpret_cast<cruiser_group*>(single), 0, 0, true, 0, true));
    EXPECT_FALSE(collapse_group(nullptr, 0, 0, true, 0, true));
    EXPECT_TRUE(panel.kinds.empty());
    EXPECT_EQ(TopLevel().size(), 1u);
    TavrinLayersDataSource().unregisterForChangeNotifications(&panel);
}

TEST_F(LayerOperationsTest, LayerMaskMenuEventShowsTheContextMenu)
{
    static std::string shown;
    layer_operations_host.show_context_menu = [](const char* name) { shown = name; };
    IEventResponder* responder = FindEventResponder("onLayerMaskMenu");
    ASSERT_NE(responder, nullptr);
    Event menu;
    menu.registerForEvent(responder);
    menu.fireEvent(nullptr);
    EXPECT_EQ(shown, "LayersPanelLayerMaskContextMenu");
    menu.unregisterForEvent(responder, true);
    layer_operations_host.show_context_menu = nullptr;
}

namespace
{
class LMCacheTest : public LayerOperationsTest
{
protected:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        LMCacheBuilder::build = build_lm_cache;
    }
    void TearDown() override
    {
        composite_host.rasterize_shape_into_floaters = nullptr;
        LayerOperationsTest::TearDown();
    }
};
} // namespace

TEST_F(LMCacheTest, APixelLayerIsItsOwnCache)
{
    layer* l = Pixels(0, 0, 10, 10, kRed, "plain");
    l->layer_mask = make_layer_mask(Rect{0, 0, 10, 10}, 0);
    EXPECT_EQ(l->CreateLMCache(), static_cast<picture*>(l));
    EXPECT_EQ(l->lm_cache, nullptr) << "nothing is made for a pixel layer";
    dispose_cruiser(l);
}

TEST_F(LMCacheTest, TheCacheHoldsTheLayerWithoutItsMaskAndTheMaskStaysWithTheOwner)
{
    layer* l = Pixels(5, 2, 10, 6, kRed, "lens");
    l->kind = kCruiserPlugin;
    l->bounds = Rect{2, 5, 8, 15};
    l->selected = 1;
    l->level = 2;
    l->notes = "kept on the layer";
    l->view_mask = 1;
    l->layer_mask = make_layer_mask(Rect{2, 5, 8, 15}, 0);
    ASSERT_NE(l->layer_mask, nullptr);
    class layer_mask* mask = l->layer_mask;

    picture* cache = l->CreateLMCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(l->lm_cache, cache);
    EXPECT_EQ(l->lm_cache_dirty, 0);
    EXPECT_EQ(l->view_mask, 1) << "switched off only while compositing";
    EXPECT_EQ(Pixel(cache, 3, 6), kRed) << "the mask of 0 is not baked in";
    EXPECT_EQ(Pixel(cache, 7, 14), kRed);
    EXPECT_EQ(cache->bounds.left, 5);
    EXPECT_EQ(cache->bounds.bottom, 8);
    EXPECT_EQ(cache->origin_h, 5 - cache->h_margin);
    EXPECT_EQ(cache->origin_v, 2 - cache->v_margin);
    EXPECT_EQ(cache->name, TZkStringUTF8("lens"));
    EXPECT_EQ(cache->selected, 1);
    EXPECT_EQ(cache->level, 2);
    EXPECT_TRUE(cache->notes.IsEmpty());
    EXPECT_EQ(static_cast<layer*>(cache)->opacity, 0xFFFF);
    EXPECT_EQ(static_cast<layer*>(cache)->transparency_masked, 1);
    EXPECT_EQ(static_cast<layer*>(cache)->transparency_inverted, 0);
    EXPECT_EQ(cache->layer_mask, nullptr);

    // Building again releases the earlier cache first.
    picture* again = l->CreateLMCache();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(l->lm_cache, again);

    l->DestroyLMCache();
    EXPECT_EQ(l->lm_cache, nullptr);
    EXPECT_EQ(l->lm_cache_dirty, 1);
    EXPECT_EQ(l->layer_mask, mask) << "the owner's mask is intact";
    dispose_cruiser(l);
}

TEST_F(LMCacheTest, AShapesCacheTakesItsStrokeMethod)
{
    composite_host.rasterize_shape_into_floaters = [](shape* s, layer** fill, layer** stroke)
    {
        const Rect& b = s->bounds;
        *fill = create_floater(nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top, false, false,
                               0x000000FFu, false, false, false, true, 0, 0, false, false, false);
        if (*fill)
        {
            (*fill)->floating = 1;
            (*fill)->origin_h = b.left;
            (*fill)->origin_v = b.top;
        }
        *stroke = nullptr;
        return *fill != nullptr;
    };
    shape* s = new shape();
    s->kind = kCruiserShape;
    // The stroke method, 11 (multiply), in bits 26 to 31.
    s->flags = kCruiserHasFill | (11u << 26);
    s->fill_opacity = 0xFFFF;
    s->last_point = 4;
    s->bounds = Rect{0, 0, 4, 4};
    picture* cache = s->CreateLMCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(static_cast<layer*>(cache)->composite_method, 11);
    EXPECT_EQ(Pixel(cache, 1, 1), 0x000000FFu);
    dispose_cruiser(s);
}

TEST_F(LMCacheTest, WithoutABuilderThereIsNoCache)
{
    LMCacheBuilder::build = nullptr;
    layer* l = Pixels(0, 0, 4, 4, kRed);
    l->kind = kCruiserPlugin;
    EXPECT_EQ(l->CreateLMCache(), nullptr);
    EXPECT_EQ(l->lm_cache, nullptr);
    dispose_cruiser(l);
}
