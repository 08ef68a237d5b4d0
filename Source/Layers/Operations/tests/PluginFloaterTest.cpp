#include "LayerOperationsFixture.h"

#include "FdkPluginInterface/PluginInstance.h"
#include "Source/Layers/Operations/Align.h"
#include "Source/Layers/Operations/Convert.h"
#include "Source/Layers/Operations/PluginFloater.h"
#include "Source/Startup/Preferences.h"
#include "Source/Layers/Create/LayerControls.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Undo/UndoRecords.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include "Platform/Memory/Memory.h"
#include "ScriptTokenSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kRed = 0x00FF0000u;

struct Sent
{
    std::string selector;
    cruiser_plugin* layer;
    Rect rect;
};
std::vector<Sent> gSent;

// A lens plug-in that reports the changed area grown by 2 pixels.
int32_t FakePlugin(AI_plugin_instance*, const char* selector, void* message)
{
    auto* m = static_cast<PluginFloaterMessage*>(message);
    gSent.push_back({selector, m->layer, m->rect ? *m->rect : Rect{0, 0, 0, 0}});
    if (std::string(selector) == kPluginFloaterUpdateRect && m->rect && m->out_rect)
        *m->out_rect = Rect{int16_t(m->rect->top - 2), int16_t(m->rect->left - 2),
                            int16_t(m->rect->bottom + 2), int16_t(m->rect->right + 2)};
    return 0;
}

class PluginFloaterTest : public LayerOperationsTest
{
protected:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        gSent.clear();
        SetPluginName(plugin, "Liquid Lens");
        plugin.send = FakePlugin;
        plugin.flags = kPluginOffersLayer;
        AI_plugin_instance::gPluginFloaterPcps = {&plugin};
        savedLensCount = lensCount;
    }
    void TearDown() override
    {
        LayerOperationsTest::TearDown();
        AI_plugin_instance::gPluginFloaterPcps.clear();
        lensCount = savedLensCount;
    }
    // A lens layer over the rectangle, its own coordinates from 0.
    cruiser_plugin* Lens(int left, int top, int width, int height)
    {
        cruiser_plugin* l = pf_allocate();
        l->origin_h = int16_t(left);
        l->origin_v = int16_t(top);
        l->bounds = Rect{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
        l->lens_rect = Rect{0, 0, int16_t(height), int16_t(width)};
        l->plugin_flags = kPluginLens;
        l->plugin_instance = &plugin;
        InstallPluginInstanceRelease();
        plugin.AddModuleUse();
        ++lensCount;
        return l;
    }
    Handle Resource(const std::vector<uint8_t>& bytes)
    {
        Handle h = NewHandle(Size(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        return h;
    }
    AI_plugin_instance plugin;
    int16_t savedLensCount = 0;
};
} // namespace

TEST_F(PluginFloaterTest, LookupComparesLengthAndBytes)
{
    unsigned char exact[32] = {11, 'L', 'i', 'q', 'u', 'i', 'd', ' ', 'L', 'e', 'n', 's'};
    unsigned char shorter[32] = {6, 'L', 'i', 'q', 'u', 'i', 'd'};
    EXPECT_EQ(lookup_plugin_floater(exact), &plugin);
    EXPECT_EQ(lookup_plugin_floater(shorter), nullptr);
}

TEST_F(PluginFloaterTest, PGFLRoundTrips)
{
    cruiser_plugin* source = Lens(0, 0, 10, 10);
    source->plugin_data = NewHandle(5);
    std::memcpy(*source->plugin_data, "abcde", 5);
    Handle resource = pf_allocate_save_obj(source);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(GetHandleSize(resource), 5 + 51);
    ASSERT_TRUE(pf_pack_save_obj(source, resource, true, false));

    cruiser_plugin* read = pf_allocate();
    bool pixels = false, sourceFollows = true, legacy = true;
    const int16_t lensesBefore = lensCount;
    ASSERT_TRUE(pf_unpack_save_obj(resource, read, &pixels, &sourceFollows, &legacy));
    EXPECT_TRUE(pixels);
    EXPECT_FALSE(sourceFollows);
    EXPECT_FALSE(legacy);
    EXPECT_EQ(read->plugin_instance, &plugin);
    EXPECT_EQ(read->plugin_flags, kPluginLens);
    EXPECT_EQ(read->lens_rect.right, 10);
    ASSERT_NE(read->plugin_data, nullptr);
    EXPECT_EQ(GetHandleSize(read->plugin_data), 5);
    EXPECT_EQ(std::memcmp(*read->plugin_data, "abcde", 5), 0);
    EXPECT_EQ(lensCount, lensesBefore + 1);
    DisposeHandle(resource);
    dispose_cruiser(read);
    dispose_cruiser(source);
}

TEST_F(PluginFloaterTest, PGFLFromAFileIsChecked)
{
    std::vector<uint8_t> good(51, 0);
    good[0] = 1;
    good[2] = 11;
    std::memcpy(&good[3], "Liquid Lens", 11);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    std::vector<Case> cases;
    cases.push_back({"no data", good, true});
    {
        auto b = good;
        const int32_t n = 1000;
        std::memcpy(&b[46], &n, 4);
        cases.push_back({"stored length beyond the resource", b, false});
    }
    {
        auto b = good;
        const int32_t n = -1;
        std::memcpy(&b[46], &n, 4);
        cases.push_back({"negative length", b, false});
    }
    {
        auto b = good;
        b[2] = 200;
        cases.push_back({"name length past its field", b, false});
    }
    cases.push_back({"shorter than the fixed part", std::vector<uint8_t>(49, 0), false});
    {
        auto b = good;
        b[2] = 5;
        cases.push_back({"unregistered plug-in", b, false});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Handle h = Resource(c.bytes);
        cruiser_plugin* read = pf_allocate();
        EXPECT_EQ(pf_unpack_save_obj(h, read, nullptr, nullptr, nullptr), c.accepted);
        if (c.accepted)
            EXPECT_EQ(read->plugin_data, nullptr) << "n = 0 leaves no data";
        else
            EXPECT_EQ(read->plugin_instance, nullptr);
        dispose_cruiser(read);
        DisposeHandle(h);
    }
}

TEST_F(PluginFloaterTest, LegacyDynamicTextKeepsItsData)
{
    std::vector<uint8_t> bytes(51 + 3, 0);
    const char name[] = "ZkR Dynamic Text Floater";
    bytes[2] = 24;
    std::memcpy(&bytes[3], name, 24);
    const int32_t n = 3;
    std::memcpy(&bytes[46], &n, 4);
    Handle h = Resource(bytes);
    cruiser_plugin* read = pf_allocate();
    bool legacy = false;
    EXPECT_TRUE(pf_unpack_save_obj(h, read, nullptr, nullptr, &legacy));
    EXPECT_TRUE(legacy);
    EXPECT_EQ(read->plugin_instance, nullptr);
    ASSERT_NE(read->plugin_data, nullptr);
    EXPECT_EQ(GetHandleSize(read->plugin_data), 3);
    dispose_cruiser(read);
    DisposeHandle(h);
}

TEST_F(PluginFloaterTest, WithoutLensesNothingIsSent)
{
    lensCount = 0;
    cruiser_plugin* lens = Lens(0, 0, 20, 20);
    lensCount = 0;
    Append(doc, lens);
    inval_back(doc, nullptr, nullptr, true, false);
    EXPECT_TRUE(gSent.empty());
    ++lensCount; // the layer's own, taken back by its destructor
}

TEST_F(PluginFloaterTest, AChangeReachesStackedLensesGrowingOnTheWay)
{
    layer* below = Pixels(0, 0, 40, 30, kRed);
    cruiser_plugin* lower = Lens(0, 0, 40, 30);
    cruiser_plugin* upper = Lens(0, 0, 40, 30);
    Append(doc, below);
    Append(doc, lower);
    Append(doc, upper);
    const Rect change{10, 10, 12, 12};
    inval_back(doc, below, &change, false, false);
    ASSERT_EQ(gSent.size(), 2u);
    EXPECT_EQ(gSent[0].layer, lower);
    EXPECT_EQ(gSent[0].rect.left, 10);
    EXPECT_EQ(gSent[1].layer, upper);
    EXPECT_EQ(gSent[1].rect.left, 8) << "the upper lens sees the area the lower one grew";
    EXPECT_EQ(gSent[1].rect.right, 14);
    EXPECT_EQ(upper->update_rect.left, 6);

    gSent.clear();
    lower->update_rect = Rect{0, 0, 0, 0};
    Rect drawn{0, 0, 0, 0};
    pf_update_lens(doc, &drawn, false);
    ASSERT_EQ(gSent.size(), 1u) << "only the lens with a pending area renders";
    EXPECT_EQ(gSent[0].selector, kPluginFloaterRender);
    EXPECT_EQ(gSent[0].layer, upper);
    EXPECT_EQ(drawn.left, 6);
    EXPECT_TRUE(upper->update_rect.right <= upper->update_rect.left);
}

TEST_F(PluginFloaterTest, CopyingALensCountsItAndLeavesAllPending)
{
    cruiser_plugin* source = Lens(0, 0, 12, 8);
    ASSERT_NE(make_picture_scrap(source, 8, 12, kRed, false), nullptr);
    source->kind = kCruiserPlugin;
    source->name = "Lens";
    const int16_t before = lensCount;
    const int16_t uses = plugin.module_uses;
    cruiser_plugin* copy = pf_copy(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind, kCruiserPlugin);
    EXPECT_EQ(source->kind, kCruiserPlugin);
    EXPECT_EQ(lensCount, before + 1);
    EXPECT_EQ(plugin.module_uses, uses + 1);
    EXPECT_EQ(copy->update_rect.bottom, 8);
    EXPECT_EQ(copy->update_rect.right, 12);
    EXPECT_EQ(copy->name, TZkStringUTF8("Lens"));
    EXPECT_EQ(Pixel(copy, 3, 3), kRed);
    dispose_cruiser(copy);
    EXPECT_EQ(lensCount, before);
    dispose_cruiser(source);
}

TEST_F(PluginFloaterTest, PluginLayerBecomesAPixelLayerInItsPlace)
{
    cruiser_plugin* item = Lens(0, 0, 12, 8);
    ASSERT_NE(make_picture_scrap(item, 8, 12, kRed, false), nullptr);
    item->kind = kCruiserPlugin;
    item->name = "Effect";
    layer* above = Pixels(0, 0, 5, 5, kRed);
    Append(doc, item);
    Append(doc, above);
    MakeCurrent(item);
    ASSERT_TRUE(pf_to_floater(item, true));
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0]->kind, kCruiserPixels);
    EXPECT_EQ(tops[0]->name, TZkStringUTF8("Effect"));
    EXPECT_EQ(tops[1], above);
    EXPECT_EQ(doc->selected_cruiser, tops[0]);
    cruiser_plugin* bare = pf_allocate();
    EXPECT_FALSE(pf_to_floater(bare, false)) << "no source layer to make it from";
    dispose_cruiser(bare);
}

TEST_F(PluginFloaterTest, CommitWithNoLayerLeavesUnselectedClosedGroupsAlone)
{
    cruiser_plugin* hidden = Lens(0, 0, 5, 5);
    hidden->kind = kCruiserPlugin;
    cruiser_group* closed = Group("closed", {hidden});
    Append(doc, closed);
    layer* plain = Pixels(0, 0, 5, 5, kRed);
    Append(doc, plain);
    MakeCurrent(plain);
    EXPECT_FALSE(commit_to_floater(nullptr, false));
    EXPECT_EQ(queue_cruiser(closed->members.next), static_cast<cruiser*>(hidden));
}

TEST_F(PluginFloaterTest, CommitDialogIsSkippedWhenAskedNotToShow)
{
    static int shown = 0;
    plugin_floater_host.run_modal_dialog = [](const char*) -> int
    {
        ++shown;
        return 2;
    };
    layer* reference = Pixels(0, 0, 5, 5, kRed);
    reference->ref_kind = 1;
    Append(doc, reference);
    MakeCurrent(reference);
    uint8_t dontShow = 0;
    EXPECT_FALSE(query_commit_floater(reference, &dontShow, TZkStringUTF8()));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(reference->ref_kind, 1);
    dontShow = 1;
    EXPECT_TRUE(query_commit_floater(reference, &dontShow, TZkStringUTF8()));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(reference->ref_kind, 0) << "the reference layer became a plain layer";
    plugin_floater_host.run_modal_dialog = nullptr;
}

TEST_F(PluginFloaterTest, AShapeThatCannotBeCommittedIsRefused)
{
    shape* s = new shape();
    s->kind = kCruiserShape;
    s->last_point = 4;
    Append(doc, s);
    MakeCurrent(s);
    uint8_t dontShow = 1;
    EXPECT_FALSE(query_commit_floater(s, &dontShow, TZkStringUTF8()));
    EXPECT_FALSE(commit_to_floater(s, false));
}

TEST_F(PluginFloaterTest, AnEmptyTextLeavesAnEmptyLayerInItsPlace)
{
    plugin_floater_host.text_is_empty = [](cruiser*) { return true; };
    text_cruiser* text = new text_cruiser();
    text->kind = kCruiserText;
    text->level = 1;
    layer* above = Pixels(0, 0, 5, 5, kRed);
    Append(doc, text);
    Append(doc, above);
    MakeCurrent(text);
    EXPECT_TRUE(commit_to_floater(text, false));
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0]->kind, kCruiserPixels);
    EXPECT_EQ(tops[1], above);
    EXPECT_EQ(doc->selected_cruiser, tops[0]);
    ASSERT_TRUE(undo_layer_operations(doc));
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{text, above}));
    plugin_floater_host.text_is_empty = nullptr;
}

TEST_F(PluginFloaterTest, PrivateUndoSendsUndoOrRedo)
{
    cruiser_plugin* item = Lens(0, 0, 5, 5);
    plugin_undo_record record{nullptr, {1, 2}};
    pf_private_undo(item, &record, false);
    pf_private_undo(item, &record, true);
    ASSERT_EQ(gSent.size(), 2u);
    EXPECT_EQ(gSent[0].selector, "Plugin Floater Undo");
    EXPECT_EQ(gSent[1].selector, "Plugin Floater Redo");
    dispose_cruiser(item);
}

// Once the lens redraw host is in, undoing a plug-in's control change
// reaches the plug-in, and redoing it.
TEST_F(PluginFloaterTest, UndoOfAControlChangeReachesThePlugin)
{
    InstallLensRedrawHost();
    cruiser_plugin* item = Lens(0, 0, 5, 5);
    Append(doc, item);
    Handle before = NewHandle(4), after = NewHandle(8);
    item->plugin_data = before;
    ASSERT_TRUE(init_operations_undo(264, doc));
    PFloaterControlUndo request;
    request.layer = item;
    request.pack_data = before;
    ASSERT_TRUE(add_undo_plugin_floater(&request));
    item->plugin_data = after;
    done_with_undo(doc);
    gSent.clear();
    undo(false);
    EXPECT_EQ(item->plugin_data, before);
    redo();
    EXPECT_EQ(item->plugin_data, after);
    std::vector<std::string> selectors;
    for (const Sent& sent : gSent)
        if (sent.selector.find("Undo") != std::string::npos || sent.selector.find("Redo") != std::string::npos)
            selectors.push_back(sent.selector);
    EXPECT_EQ(selectors, (std::vector<std::string>{"Plugin Floater Undo", "Plugin Floater Redo"}));
}

TEST_F(PluginFloaterTest, TileUndoSavesTheTilesOfTheAskedPart)
{
    cruiser_plugin* item = Lens(0, 0, 300, 250); // 2 × 2 tiles
    ASSERT_NE(make_picture_scrap(item, 250, 300, kRed, false), nullptr);
    item->kind = kCruiserPlugin;
    item->source_layer = Pixels(0, 0, 300, 250, 0x000000FFu);
    ASSERT_NE(item->source_layer, nullptr);
    IPictureDatabase* saved = RIP_instance()->CreatePictureDatabase(300, 250, 0, tile_data_pixels, 0, 0);
    IPictureDatabase* saved_source =
        RIP_instance()->CreatePictureDatabase(300, 250, 0, tile_data_pixels, 0, 0);
    plugin_change_record record{item, {saved, nullptr, nullptr, saved_source}};

    // No layers yet.
    const Rect first_tile = {10, 10, 20, 20};
    EXPECT_EQ(pf_tileundorect(&record, 0, &first_tile), int32_t(FOUR_CHAR_CODE("CANT")));
    Append(doc, item);
    EXPECT_EQ(pf_tileundorect(&record, 0, &first_tile), 0);
    EXPECT_EQ(saved->GetPixel(15, 15), kRed) << "the tile under the rectangle is saved";
    EXPECT_EQ(saved->GetPixel(15, 260), 0u) << "the tile beside it is not";

    // part 3 is the source layer's pixels; a rectangle past the layer is cut.
    const Rect lower_right = {245, 295, 900, 900};
    EXPECT_EQ(pf_tileundorect(&record, 3, &lower_right), 0);
    EXPECT_EQ(saved_source->GetPixel(246, 296), 0x000000FFu);
    EXPECT_EQ(saved_source->GetPixel(15, 15), 0u);
    // Parts without a database, and other parts, save nothing.
    EXPECT_EQ(pf_tileundorect(&record, 1, &first_tile), 0);
    EXPECT_EQ(pf_tileundorect(&record, 7, &first_tile), 0);
    EXPECT_EQ(pf_tileundorect(nullptr, 0, &first_tile), 0);

    canvas_main_buffer = nullptr;
    EXPECT_EQ(pf_tileundorect(&record, 0, &first_tile), int32_t(FOUR_CHAR_CODE("DOC?")));
    canvas_main_buffer = doc;
    delete saved;
    delete saved_source;
}

namespace
{
std::vector<std::vector<uint8_t>> gUnpacked;
int32_t UnpackPlugin(AI_plugin_instance*, const char* selector, void* message)
{
    if (std::string(selector) == kPluginFloaterUnpack)
    {
        const auto* bytes = static_cast<const uint8_t*>(message);
        gUnpacked.emplace_back(bytes, bytes + kPluginFloaterUnpackBytes);
    }
    return 0;
}

void SetPascal(unsigned char* field, const std::string& text)
{
    field[0] = uint8_t(text.size());
    std::memcpy(field + 1, text.data(), text.size());
}
} // namespace

TEST_F(PluginFloaterTest, AVariantHandsItsLayerStateToItsPlugin)
{
    gUnpacked.clear();
    plugin.send = UnpackPlugin;
    BrushDefinition variant;
    variant.plugin_flags = kVariantNamesPluginLayer;
    SetPascal(variant.pf_identifier, "Liquid Lens");
    SetPascal(variant.pf_private_data, "depth=4");
    EXPECT_TRUE(pf_variant_load(variant));
    ASSERT_EQ(gUnpacked.size(), 1u);
    std::vector<uint8_t> expected(kPluginFloaterUnpackBytes, 0);
    expected[12] = 7;
    std::memcpy(expected.data() + 13, "depth=4", 7);
    EXPECT_EQ(std::vector<uint8_t>(gUnpacked[0].begin() + 12, gUnpacked[0].end()),
              std::vector<uint8_t>(expected.begin() + 12, expected.end()));

    struct Case
    {
        const char* name;
        uint16_t flags;
        std::string identifier;
        uint8_t state_length;
    } cases[] = {
        {"the plug-in-layer bit is clear", 0x100, "Liquid Lens", 7},
        {"no such plug-in", kVariantNamesPluginLayer, "Liquid Lenz", 7},
        {"a state longer than 43 characters", kVariantNamesPluginLayer, "Liquid Lens", 44},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BrushDefinition v;
        v.plugin_flags = c.flags;
        SetPascal(v.pf_identifier, c.identifier);
        v.pf_private_data[0] = c.state_length;
        EXPECT_FALSE(pf_variant_load(v));
    }
    // A name's length byte past its 31 characters names nothing, and is not
    // read past its field.
    BrushDefinition long_name;
    long_name.plugin_flags = kVariantNamesPluginLayer;
    long_name.pf_identifier[0] = 200;
    EXPECT_FALSE(pf_variant_load(long_name));
    EXPECT_EQ(gUnpacked.size(), 1u);
}

TEST_F(PluginFloaterTest, PanelButtonsActOnlyOnAPluginLayer)
{
    static std::vector<std::string> calls;
    calls.clear();
    plugin_layer_panel_host.front = [] { calls.push_back("front"); };
    plugin_layer_panel_host.back = [] { calls.push_back("back"); };
    plugin_layer_panel_host.forwards = [] { calls.push_back("forwards"); };
    plugin_layer_panel_host.backwards = [] { calls.push_back("backwards"); };
    plugin_layer_panel_host.set_composite_method = [](int16_t m)
    { calls.push_back("method " + std::to_string(m)); };
    plugin_layer_panel_host.opacity_changed = [] { calls.push_back("opacity shown"); };
    plugin_layer_panel_host.composite_method_changed = [] { calls.push_back("method shown"); };
    // The panel's opacity control hears the value; the layer is not changed
    // by the control itself.
    layer_control_hooks::set_floater_opacity = [](int value)
    {
        calls.push_back("control " + std::to_string(value));
        return true;
    };

    layer* plain = Pixels(0, 0, 5, 5, kRed);
    Append(doc, plain);
    MakeCurrent(plain);
    pf_front_btn_proc();
    pf_set_opacity(100);
    EXPECT_TRUE(calls.empty()) << "the current layer is no plug-in layer";

    cruiser_plugin* item = Lens(0, 0, 5, 5);
    ASSERT_NE(make_picture_scrap(item, 5, 5, kRed, false), nullptr);
    item->kind = kCruiserPlugin;
    Append(doc, item);
    MakeCurrent(item);
    pf_front_btn_proc();
    pf_back_btn_proc();
    pf_forwards_btn_proc();
    pf_backwards_btn_proc();
    pf_set_opacity(0x8000);
    pf_set_composite_method(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"front", "back", "forwards", "backwards", "control 32768",
                                               "opacity shown", "method 3", "method shown"}));
    plugin_layer_panel_host = PluginLayerPanelHost();
    layer_control_hooks::set_floater_opacity = nullptr;
}

namespace
{
const std::vector<uint8_t> kCommitToken = {0x01, 0x1C, 0, 0, 0, 0, 0, 8}; // 284
const std::vector<uint8_t> kRevertToken = {0x01, 0x24, 0, 0, 0, 0, 0, 8}; // 292

class PluginFloaterTokenTest : public PluginFloaterTest
{
protected:
    void SetUp() override
    {
        PluginFloaterTest::SetUp();
        install_undo_hooks();
        bind_layer_operation_script_handlers();
        ASSERT_TRUE(initialize_scripts());
        recording = std::make_unique<TokenRecording>();
        ASSERT_NE(recording->channel, nullptr);
        savedConvertHost = convert_host;
        InstallConvertHost();
        InstallLayerCommitHost();
    }
    void TearDown() override
    {
        recording.reset();
        kill_all_sessions();
        unbind_script_handlers();
        convert_host = savedConvertHost;
        layer_commit_host = LayerCommitHost();
        doc->dispose_undo_redo();
        PluginFloaterTest::TearDown();
    }
    ConvertHost savedConvertHost;
    // A plug-in layer of red pixels made from a blue source layer.
    cruiser_plugin* WithSource()
    {
        cruiser_plugin* item = Lens(0, 0, 12, 8);
        EXPECT_NE(make_picture_scrap(item, 8, 12, kRed, false), nullptr);
        item->kind = kCruiserPlugin;
        item->name = "Effect";
        item->source_layer = Pixels(0, 0, 12, 8, 0x000000FFu);
        return item;
    }
    std::unique_ptr<TokenRecording> recording;
};
} // namespace

// Both tokens are bare 8-byte headers that print as one word and read back.
TEST_F(PluginFloaterTokenTest, TokensPrintAndParseBack)
{
    const struct
    {
        const std::vector<uint8_t>& bytes;
        const char* text;
    } cases[] = {{kCommitToken, "commit_to_floater\n"}, {kRevertToken, "revert_to_original\n"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(PrintTokens(c.bytes), c.text);
        EXPECT_EQ(ImportScript(c.text), c.bytes) << c.text;
    }
}

// Reverting puts a pixel layer made from the source layer in the plug-in
// layer's place, under undo entry 292, and records the token; played back
// with no plug-in layer current it does nothing and records nothing.
TEST_F(PluginFloaterTokenTest, RevertRecordsItsTokenAndPlaybackNeedsAPluginLayer)
{
    cruiser_plugin* item = WithSource();
    Append(doc, item);
    MakeCurrent(item);
    pf_revert_to_original();
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0]->kind, kCruiserPixels);
    EXPECT_EQ(tops[0]->name, TZkStringUTF8("Effect"));
    EXPECT_EQ(Pixel(static_cast<picture*>(tops[0]), 2, 2), 0x000000FFu) << "the source layer's pixels";
    EXPECT_EQ(recording->Written(), kRevertToken);
    ASSERT_FALSE(emptyqueue(&doc->undo_queue));
    EXPECT_EQ(static_cast<undo_stack_entry*>(undo_entry_of(doc->undo_queue.next))->operation, 292);

    EXPECT_TRUE(RunToken(proc_revert_to_original, 3, kRevertToken));
    EXPECT_EQ(TopLevel(), tops) << "a pixel layer has nothing to revert to";
    EXPECT_EQ(recording->Written(), kRevertToken);
}

// Playback commits the selected layers of the document and records the
// token again.
TEST_F(PluginFloaterTokenTest, CommitPlaybackCommitsTheSelectedLayers)
{
    cruiser_plugin* item = WithSource();
    Append(doc, item);
    MakeCurrent(item);
    item->selected = 1;
    EXPECT_TRUE(RunToken(proc_commit_to_floater, 3, kCommitToken));
    std::vector<cruiser*> tops = TopLevel();
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0]->kind, kCruiserPixels);
    EXPECT_EQ(Pixel(static_cast<picture*>(tops[0]), 2, 2), kRed) << "committed, the plug-in's own pixels";
    EXPECT_EQ(recording->Written(), kCommitToken);
}
