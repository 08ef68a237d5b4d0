#include "Source/LayerPanel/LayerPanel.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Layers/Operations/LayerPanelDataSources.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/Scripts/StrokeDrawing.h"
#include "Source/Thumbnails/ThumbListSettings.h"
#include "Source/Tools/ToolSelector.h"
#include "Source/UIUpdate/IPaletteObject.h"
#include "Source/UIUpdate/ScrollBarObject.h"
#include "Source/UIUpdate/ToolSubtools.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Undo/UndoRecords.h"
#include "Source/Undo/LayerRestore.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Layers/Operations/LayerOperations.h"
#include "Source/Layers/Operations/Stacking.h"
#include "Source/Layers/Create/LayerControls.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Paths/Frisket.h"

#include "Platform/Controls/Controls.h"
#include "Platform/Events/Events.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"
#include "DataBinding/tests/TestServices.h"
#include "Source/UIUpdate/tests/QuietPaletteObject.h"

#include <cstdio>
#include <string>
#include <vector>

using Halvane::Tavrin::DispatchCache;
using Halvane::Tavrin::DataBinding::DataSource;
using Halvane::Tavrin::DataBinding::FindBoundDataSource;
using Halvane::Tavrin::DataBinding::IDataListener;
using Halvane::Tavrin::DataBinding::IDataSource;

namespace
{
std::vector<uint8_t> Written(session_channel* ch)
{
    const uint8_t* start = reinterpret_cast<const uint8_t*>(*ch->data);
    return std::vector<uint8_t>(start, static_cast<const uint8_t*>(ch->cursor));
}

// Big-endian bytes of a token: header, then the payload words.
std::vector<uint8_t> Token(int16_t token, int16_t parameter, std::vector<int32_t> words, int wordBytes)
{
    const int32_t length = 8 + int32_t(words.size()) * wordBytes;
    std::vector<uint8_t> out = {uint8_t(token >> 8),  uint8_t(token),        uint8_t(parameter >> 8),
                                uint8_t(parameter),   uint8_t(length >> 24), uint8_t(length >> 16),
                                uint8_t(length >> 8), uint8_t(length)};
    for (int32_t w : words)
        for (int b = wordBytes - 1; b >= 0; --b)
            out.push_back(uint8_t(uint32_t(w) >> (8 * b)));
    return out;
}

// A parameter-change token (6) carrying one 16-bit value.
std::vector<uint8_t> ShortParameter(int16_t parameter, int16_t value)
{
    return Token(6, parameter, {value}, 2);
}

class CountingListener : public IDataListener
{
public:
    void onSourceChanged(const IDataSource*) override { ++heard; }
    int heard = 0;
};

class LayerPanelTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        install_undo_hooks();
        install_layer_panel();
        kill_all_sessions();
        ASSERT_TRUE(initialize_scripts());
        DispatchCache::instance()->clear();
        doc = make_picture(300, 500, "/tmp/LayerPanel.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
        floater_opacity() = 65535;
        SetAlgorithm(0);
        SetDepthAlgorithm(0);
        local_lineWidth = 0;
        pointer_subtool_index = 0;
        CToolSelector::g_Tool = nullptr;
    }
    void TearDown() override
    {
        StopRecording();
        kill_all_sessions();
        CToolSelector::g_Tool = nullptr;
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    layer* AddLayer(int16_t kind = kCruiserPixels)
    {
        Rect area{10, 10, 60, 60};
        auto* l = static_cast<layer*>(make_floating_picture(doc, &area, 0xFF00FF00u, true, 0, 0, true));
        EXPECT_NE(l, nullptr);
        l->kind = kind;
        l->opacity = 65535;
        insqueue(doc->members.prev, l);
        return l;
    }
    shape* AddShape()
    {
        auto* s = new shape();
        s->kind = kCruiserShape;
        insqueue(doc->members.prev, s);
        return s;
    }
    void Select(cruiser* item)
    {
        item->selected = 1;
        doc->selected_cruiser = item;
    }
    void StartRecording()
    {
        recording = token_start(kMemoryChannel, 0);
        ASSERT_NE(recording, nullptr);
        recording->flags |= kChannelBroadcast;
    }
    std::vector<uint8_t> Recorded() { return recording ? Written(recording) : std::vector<uint8_t>{}; }
    void StopRecording()
    {
        if (!recording)
            return;
        token_end(recording);
        session_free(recording);
        recording = nullptr;
    }
    // Plays one token's payload through a handler in mode 3.
    bool Play(script_handler handler, const std::vector<uint8_t>& token)
    {
        token_header header{int16_t((token[0] << 8) | token[1]), int16_t((token[2] << 8) | token[3]),
                            int32_t(token.size())};
        session_channel* ch = session_init(kMemoryChannel, token.data() + 8, int32_t(token.size() - 8));
        EXPECT_NE(ch, nullptr);
        const bool played = handler(3, ch, &header, nullptr, false);
        session_free(ch);
        return played;
    }
    std::vector<uint8_t> Parse(script_handler handler, const char* line, bool flag = false,
                               bool* accepted = nullptr)
    {
        session_channel* ch = token_start(kMemoryChannel, 0);
        std::string buffer = line;
        char* cursor = buffer.data();
        const bool ok = handler(1, ch, nullptr, &cursor, flag);
        if (accepted)
            *accepted = ok;
        std::vector<uint8_t> bytes = ok ? Written(ch) : std::vector<uint8_t>{};
        token_end(ch);
        session_free(ch);
        return bytes;
    }
    canvas* doc = nullptr;
    session_channel* recording = nullptr;
};

constexpr short kFiveControls[] = {279, 274, 184, 185, 194};

TEST_F(LayerPanelTest, ResetWithoutADocumentDisablesAndClearsTheControls)
{
    SetAlgorithm(8);
    floater_opacity() = 100;
    canvas_main_buffer = nullptr;
    flo_reset(false);
    auto* cache = DispatchCache::instance();
    for (short category : kFiveControls)
    {
        ASSERT_TRUE(cache->hasEnableValue(category)) << category;
        EXPECT_FALSE(cache->getEnableValue(category)) << category;
    }
    EXPECT_FALSE(layer_selected_source().getValue());
    EXPECT_EQ(int(floater_opacity()), 65535);
    EXPECT_EQ(cache->getFixedValue(194), 65535);
    EXPECT_EQ(cache->getShortValue(185), 0);
    EXPECT_EQ(cache->getShortValue(184), 0);
    EXPECT_EQ(cache->getShortValue(192), 0);
    EXPECT_EQ(GetAlgorithm(), 0);
    EXPECT_EQ(floater_feather, 0);
}

TEST_F(LayerPanelTest, RectangularSelectionToolDisablesButStillLoads)
{
    layer* l = AddLayer();
    l->composite_method = 11;
    l->depth_method = 2;
    l->opacity = 1000;
    Select(l);
    CToolSelector tool(kRectangularSelectionTool);
    CToolSelector::g_Tool = &tool;
    flo_reset(false);
    auto* cache = DispatchCache::instance();
    for (short category : kFiveControls)
        EXPECT_FALSE(cache->getEnableValue(category)) << category;
    EXPECT_TRUE(layer_selected_source().getValue());
    EXPECT_EQ(cache->getShortValue(185), 11);
    EXPECT_EQ(cache->getShortValue(184), 2);
    EXPECT_EQ(cache->getFixedValue(194), 1000);
    CToolSelector::g_Tool = nullptr;
    flo_reset(false);
    for (short category : kFiveControls)
        EXPECT_TRUE(cache->getEnableValue(category)) << category;
}

TEST_F(LayerPanelTest, ATextLayerDisablesTheControlsAndShowsNoMasking)
{
    layer* pixels = AddLayer();
    pixels->transparency_masked = 1;
    Select(pixels);
    flo_reset(false);
    auto* cache = DispatchCache::instance();
    ASSERT_EQ(cache->getShortValue(192), 2);
    layer* text = AddLayer(kCruiserText);
    text->transparency_masked = 1;
    text->transparency_inverted = 1;
    Select(text);
    flo_reset(false);
    for (short category : kFiveControls)
        EXPECT_FALSE(cache->getEnableValue(category)) << category;
    EXPECT_TRUE(layer_selected_source().getValue());
    EXPECT_EQ(cache->getShortValue(192), 0);
}

TEST_F(LayerPanelTest, AMethodBeyondTheListSendsNoUpdate)
{
    layer* l = AddLayer();
    l->composite_method = 5;
    Select(l);
    flo_reset(false);
    EXPECT_EQ(DispatchCache::instance()->getShortValue(185), 5);
    l->composite_method = 26;
    flo_reset(false);
    EXPECT_EQ(DispatchCache::instance()->getShortValue(185), 5) << "the control keeps its value";
    EXPECT_EQ(GetAlgorithm(), 5);
}

TEST_F(LayerPanelTest, MaskingOnAndInvertedShowsOne)
{
    layer* l = AddLayer();
    l->transparency_masked = 1;
    l->transparency_inverted = 1;
    Select(l);
    flo_reset(false);
    EXPECT_EQ(DispatchCache::instance()->getShortValue(192), 1);
    EXPECT_EQ(local_item_mode, 2);
    EXPECT_EQ(local_item_protect, 1);
    EXPECT_EQ(local_item_inverted, 1);
}

TEST_F(LayerPanelTest, AGroupOrAShapeClearsTheMaskingMirrorsATextLayerLeavesThem)
{
    layer* masked = AddLayer();
    masked->transparency_masked = 1;
    masked->transparency_inverted = 1;
    cruiser_group* group = make_empty_cruiser_group();
    insqueue(doc->members.prev, group);
    shape* s = AddShape();
    layer* text = AddLayer(kCruiserText);
    struct Case
    {
        cruiser* selected;
        short mirrors; // both protect and inverted
    } cases[] = {{group, 0}, {s, 0}, {text, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.selected->kind));
        Select(masked);
        flo_reset(false);
        ASSERT_EQ(local_item_protect, 1);
        Select(c.selected);
        flo_reset(false);
        EXPECT_EQ(local_item_protect, c.mirrors);
        EXPECT_EQ(local_item_inverted, c.mirrors);
        EXPECT_EQ(DispatchCache::instance()->getShortValue(192), 0);
    }
}

TEST_F(LayerPanelTest, LayerOpacitySourceTellsWhomItShould)
{
    layer* l = AddLayer();
    Select(l);
    auto* source = dynamic_cast<DataSource<int>*>(FindBoundDataSource("layer-opacity"));
    ASSERT_NE(source, nullptr);
    CountingListener panel;
    source->registerForChangeNotifications(&panel, false);
    StartRecording();

    floater_opacity() = 65535;
    EXPECT_EQ(panel.heard, 0) << "an equal value notifies nobody";
    floater_opacity() = 30000;
    EXPECT_EQ(panel.heard, 1) << "the program's assignment reaches the panel";
    EXPECT_EQ(l->opacity, 65535) << "and changes no layer";
    EXPECT_TRUE(Recorded().empty());

    source->setValue(20000, &panel); // the user moves the control
    EXPECT_EQ(l->opacity, 20000);
    EXPECT_EQ(Recorded(), Token(98, 0, {20000}, 4));
    source->unregisterForChangeNotifications(&panel);
}

TEST_F(LayerPanelTest, OpacityIsKeptToItsRangeAndUndoable)
{
    struct Case
    {
        int16_t kind;
        int value;
        int stored;
    } cases[] = {
        {kCruiserPixels, 70000, 65535},     {kCruiserPixels, 65536, 65535}, {kCruiserPixels, 300, 300},
        {kCruiserWaterColor, 70000, 65535}, {kCruiserGroup, 300, -1}, // panel only
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        layer* l = AddLayer(c.kind == kCruiserGroup ? kCruiserPixels : c.kind);
        if (c.kind == kCruiserGroup)
        {
            cruiser_group* g = make_empty_cruiser_group();
            insqueue(doc->members.prev, g);
            new_opacity_value(g, c.value);
            EXPECT_EQ(int(floater_opacity()), std::min(c.value, 65535));
            continue;
        }
        const int entries = countqueue(&doc->undo_queue);
        new_opacity_value(l, c.value);
        EXPECT_EQ(l->opacity, c.stored);
        ASSERT_EQ(countqueue(&doc->undo_queue), entries + 1);
        undo_stack_entry* entry = open_undo_entry(doc);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind, undo_layer_opacity);
        EXPECT_EQ(entry->operation, 98);
        EXPECT_EQ(entry->reference_layer, l);
        EXPECT_EQ(uint16_t(entry->saved_value_a), 65535);
        done_with_undo(doc);
    }
}

TEST_F(LayerPanelTest, PlayedMaskingTokensTakeOnlyItemMasking)
{
    layer* l = AddLayer();
    Select(l);
    l->transparency_masked = 0;
    l->transparency_inverted = 0;
    // Background masking plays as nothing and is recorded again unchanged.
    StartRecording();
    ASSERT_TRUE(Play(proc_floatwin_masking, Token(99, 0, {2}, 2)));
    EXPECT_EQ(l->transparency_masked, 0);
    EXPECT_EQ(l->transparency_inverted, 0);
    EXPECT_EQ(Recorded(), Token(99, 0, {2}, 2));
    StopRecording();
    // Item masking 2: masked and inverted.
    StartRecording();
    ASSERT_TRUE(Play(proc_floatwin_masking, Token(99, 1, {2}, 2)));
    EXPECT_EQ(l->transparency_masked, 1);
    EXPECT_EQ(l->transparency_inverted, 1);
    EXPECT_EQ(Recorded(), Token(99, 1, {2}, 2));
    StopRecording();
}

TEST_F(LayerPanelTest, StrokeWidthZeroClearsTheStrokeBit)
{
    shape* s = AddShape();
    s->flags = kCruiserHasStroke | kCruiserHasFill;
    new_linewidth_value(s, 0);
    EXPECT_EQ(s->flags, uint32_t(kCruiserHasFill));
    EXPECT_EQ(s->stroke_width, 0);
    new_linewidth_value(s, 3 << 16);
    EXPECT_TRUE(s->flags & kCruiserHasStroke);
    EXPECT_EQ(s->stroke_width, 3 << 16);
    EXPECT_EQ(local_lineWidth, 3 << 16);
}

TEST_F(LayerPanelTest, AStrokeWidthChangeMeasuresTheShapeAgainWithTheNewWidth)
{
    static std::vector<std::pair<cruiser*, int32_t>> measured;
    measured.clear();
    const auto kept = layer_list_host.shape_bounds;
    layer_list_host.shape_bounds = [](cruiser* c)
    { measured.emplace_back(c, static_cast<shape*>(c)->stroke_width); };
    shape* s = AddShape();
    layer* l = AddLayer();
    new_linewidth_value(s, 40 << 16);
    new_linewidth_value(l, 2 << 16);
    layer_list_host.shape_bounds = kept;
    EXPECT_EQ(measured, (std::vector<std::pair<cruiser*, int32_t>>{{s, 40 << 16}}));
}

TEST_F(LayerPanelTest, MaskingControlOnAPixelLayer)
{
    layer* l = AddLayer();
    l->transparency_inverted = 1;
    Select(l);
    StartRecording();
    external_set_item_mask(2);
    EXPECT_EQ(l->transparency_masked, 1);
    EXPECT_EQ(l->transparency_inverted, 0);
    EXPECT_EQ(Recorded(), Token(99, 1, {3}, 2));
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, undo_layer_masking);
    EXPECT_EQ(entry->saved_value_a, 0);
    EXPECT_EQ(entry->saved_value_b, 1);
}

TEST_F(LayerPanelTest, MaskingControlOnAShapeOnlyChangesTheMode)
{
    shape* s = AddShape();
    Select(s);
    StartRecording();
    external_set_item_mask(1);
    EXPECT_EQ(local_item_mode, 2);
    EXPECT_TRUE(Recorded().empty());
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
}

TEST_F(LayerPanelTest, TextLinesAreBounded)
{
    struct Case
    {
        script_handler handler;
        const char* line;
        bool flag;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {proc_floatwin_masking, "7\r", true, Token(99, 1, {3}, 2)},
        {proc_floatwin_masking, "0\r", false, Token(99, 0, {1}, 2)},
        {proc_compositing_method, "30\r", false, ShortParameter(74, 26)},
        {proc_compositing_method, "8\r", false, ShortParameter(74, 8)},
        {proc_depth_compositing_method, "4\r", false, ShortParameter(128, 3)},
        {proc_floatwin_opacity, "1.0\r", false, Token(98, 0, {65536}, 4)},
        {proc_floatwin_opacity, "3.5\r", false, Token(98, 0, {65536}, 4)},
        {proc_floatwin_feather, "80\r", false, Token(97, 0, {50 << 16}, 4)},
        {proc_floatwin_linewidth, "75\r", false, Token(213, 0, {75 << 16}, 4)},
        {proc_floatwin_linewidth, "175\r", false, Token(213, 0, {100 << 16}, 4)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        bool accepted = false;
        EXPECT_EQ(Parse(c.handler, c.line, c.flag, &accepted), c.bytes);
        EXPECT_TRUE(accepted);
    }
    bool accepted = true;
    Parse(proc_floatwin_opacity, "0.5 more\r", false, &accepted);
    EXPECT_FALSE(accepted) << "anything left on the line rejects it";
}

TEST_F(LayerPanelTest, MethodPlaybackFollowsTheScriptVersion)
{
    layer* l = AddLayer();
    Select(l);
    play_compositing_method(8, 4);
    EXPECT_EQ(l->composite_method, 7);
    play_compositing_method(8, 5);
    EXPECT_EQ(l->composite_method, 8);
    EXPECT_EQ(DispatchCache::instance()->getShortValue(185), 8);
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, undo_composite_method);
    EXPECT_EQ(entry->saved_value_a, 7);
}

TEST_F(LayerPanelTest, AnOutOfRangeMethodIsNeitherAppliedNorRecorded)
{
    layer* l = AddLayer();
    l->composite_method = 3;
    l->depth_method = 1;
    Select(l);
    SetAlgorithm(12); // the panel shows another method
    SetDepthAlgorithm(2);
    StartRecording();
    struct Case
    {
        bool depth;
        short method;
        short version;
    } cases[] = {{false, 26, 5}, {false, 0, 4}, {false, -3, 5}, {true, 4, 5}, {true, -1, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        const bool played = c.depth ? Play(proc_depth_compositing_method, ShortParameter(128, c.method))
                                    : (play_compositing_method(c.method, c.version), true);
        EXPECT_TRUE(played);
        EXPECT_EQ(l->composite_method, 3);
        EXPECT_EQ(l->depth_method, 1);
        EXPECT_TRUE(Recorded().empty());
        EXPECT_TRUE(emptyqueue(&doc->undo_queue));
    }
}

TEST_F(LayerPanelTest, OpacityPlaybackOfOneIsOpaque)
{
    layer* l = AddLayer();
    l->opacity = 100;
    Select(l);
    floater_opacity() = 100;
    StartRecording();
    EXPECT_TRUE(Play(proc_floatwin_opacity, Token(98, 0, {65536}, 4)));
    EXPECT_EQ(l->opacity, 65535);
    EXPECT_EQ(Recorded(), Token(98, 0, {65536}, 4));
    // A value beyond 1.0 from outside is bounded.
    l->opacity = 5;
    floater_opacity() = 5;
    EXPECT_TRUE(Play(proc_floatwin_opacity, Token(98, 0, {-400}, 4)));
    EXPECT_EQ(l->opacity, 0);
}

TEST_F(LayerPanelTest, OpacityPlaybackOfTheShownValueDoesNothing)
{
    layer* l = AddLayer();
    l->opacity = 100;
    Select(l);
    floater_opacity() = 40000;
    StartRecording();
    EXPECT_TRUE(Play(proc_floatwin_opacity, Token(98, 0, {40000}, 4)));
    EXPECT_EQ(l->opacity, 100);
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(LayerPanelTest, FeatherWithThePathAdjusterRecordsNoLayerToken)
{
    layer* l = AddLayer();
    Select(l);
    int pathFeather = -1;
    static int* seen;
    seen = &pathFeather;
    layer_panel_hooks::feather_sel_respond = [](int value) { *seen = value; };
    floater_feather = 3 << 16;
    StartRecording();
    pointer_subtool_index = 1;
    feather_floating_respond_proc();
    EXPECT_EQ(pathFeather, 3 << 16);
    EXPECT_TRUE(Recorded().empty());
    pointer_subtool_index = 0;
    feather_floating_respond_proc();
    EXPECT_EQ(Recorded(), Token(97, 0, {3 << 16}, 4));
    layer_panel_hooks::feather_sel_respond = nullptr;
}

TEST_F(LayerPanelTest, ShapeMethodGoesIntoEachSelectedShapesFlags)
{
    cruiser_group* g = make_empty_cruiser_group();
    insqueue(doc->members.prev, g);
    auto* a = new shape();
    auto* b = new shape();
    a->kind = b->kind = kCruiserShape;
    a->flags = b->flags = 0x3F00000u | kCruiserHasFill;
    insqueue(&g->members, a);
    insqueue(a, b);
    Select(g);
    StartRecording();
    SetAlgorithm(9);
    respond_composite_menu();
    for (shape* s : {a, b})
        EXPECT_EQ(s->flags, (9u << 20) | kCruiserHasFill);
    EXPECT_EQ(Recorded(), ShortParameter(74, 9));
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->operation, 211);
    int saved = 0;
    for_each_record<shape_attr_record>(entry->shape_attr_swaps, [&](shape_attr_record&) { ++saved; });
    EXPECT_EQ(saved, 2);
}

TEST_F(LayerPanelTest, MethodAndDepthMenusByLayerKind)
{
    static int cautions = 0;
    layer_panel_hooks::display_brush_caution_icon = [] { ++cautions; };
    struct Case
    {
        int16_t kind;
        bool takes_method, takes_depth;
        int cautions;
    } cases[] = {{kCruiserPixels, true, true, 1},
                 {kCruiserWaterColor, true, false, 1},
                 {kCruiserLiquidInk, true, false, 1},
                 {kCruiserPlugin, true, true, 0}};
    for (const Case& c : cases)
    {
        layer* l = AddLayer(c.kind);
        l->composite_method = 0;
        l->depth_method = 0;
        Select(l);
        cautions = 0;
        StartRecording();
        SetAlgorithm(4);
        respond_composite_menu();
        EXPECT_EQ(l->composite_method, c.takes_method ? 4 : 0) << c.kind;
        EXPECT_EQ(cautions, c.cautions) << c.kind;
        EXPECT_EQ(Recorded(), ShortParameter(74, 4)) << c.kind;
        StopRecording();
        StartRecording();
        SetDepthAlgorithm(2);
        respond_composite_depth_menu();
        EXPECT_EQ(l->depth_method, c.takes_depth ? 2 : 0) << c.kind;
        EXPECT_EQ(Recorded(), c.takes_depth ? ShortParameter(128, 2) : std::vector<uint8_t>()) << c.kind;
        StopRecording();
        l->kind = kCruiserPixels; // disposed as what it is
    }
    layer_panel_hooks::display_brush_caution_icon = nullptr;
}

TEST_F(LayerPanelTest, TextLayersAndMixedGroupsTakeNoMethod)
{
    auto* text = new text_cruiser();
    text->kind = kCruiserText;
    insqueue(doc->members.prev, text);
    Select(text);
    StartRecording();
    SetAlgorithm(9);
    respond_composite_menu();
    EXPECT_TRUE(Recorded().empty());
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
}

TEST_F(LayerPanelTest, EditorOffersTheWholeStrokeWidthRange)
{
    static std::vector<script_list_element> elements;
    elements.clear();
    sl_elt_proc = [](const script_list_element& e, int32_t) { elements.push_back(e); };
    EXPECT_TRUE(proc_floatwin_linewidth(4, nullptr, nullptr, nullptr, false));
    EXPECT_TRUE(proc_depth_compositing_method(4, nullptr, nullptr, nullptr, false));
    sl_elt_proc = nullptr;
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].kind, kScriptListFixedSlider);
    EXPECT_EQ(elements[0].long_max, 100 * 0x10000);
    EXPECT_EQ(elements[0].offset, 8);
    EXPECT_EQ(elements[1].kind, kScriptListPopup);
}

TEST_F(LayerPanelTest, PageStepsOfTheScrollBar)
{
    struct Case
    {
        int16_t visible;
        int32_t maximum;
        int16_t step;
    } cases[] = {{10, 30, 9}, {10, 6, 3}, {10, 2, 2}, {0, 30, 2}, {3, 100, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(floater_page_step(c.visible, c.maximum), c.step) << c.visible << " " << c.maximum;
}

TEST_F(LayerPanelTest, TheCurrentRowLandsMidListAndNeverPastTheEnd)
{
    std::vector<layer*> layers;
    for (int i = 0; i < 30; ++i)
        layers.push_back(AddLayer());
    gnFloListHeight = 10 * 38; // ten rows of the default 32-pixel thumbnails
    struct Case
    {
        int layer; // index from the bottom; its row is 29 - layer
        int16_t top;
        bool moved;
        int16_t next;
    } cases[] = {
        {29, 0, false, 0},  // row 0, in view
        {15, 0, true, 9},   // row 14 lands mid-list
        {0, 0, true, 21},   // row 29: the last row at the bottom (31 rows)
        {0, 21, false, 21}, // already in view
        {28, 12, true, 0},  // row 1: back to the top
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        doc->selected_cruiser = layers[size_t(c.layer)];
        doc->layer_list_scroll = c.top;
        EXPECT_EQ(accomodate_floating_selection(doc), c.moved);
        EXPECT_EQ(doc->layer_list_scroll, c.next);
    }
    gnFloListHeight = 0;
}

TEST_F(LayerPanelTest, RowsAreAsTallAsTheChosenThumbnailsAndSixPixels)
{
    CThumbListSettings& settings = CThumbListSettings::GetThumbListSettings();
    const int8_t was = settings.LayerListMode();
    gnFloListHeight = 420;
    struct Case
    {
        short mode;
        int16_t rows;
    } cases[] = {{0, 21}, {1, 11}, {2, 6}, {3, 4}}; // thumbnails of 14, 32, 64 and 96 pixels
    for (const Case& c : cases)
    {
        settings.FloatersThumbnailModeChange(c.mode);
        EXPECT_EQ(visible_floater_rows(), c.rows) << c.mode;
        unsigned long page = 0;
        flo_scroll_metrics(nullptr, nullptr, nullptr, nullptr, &page);
        EXPECT_EQ(page, (unsigned long)c.rows) << c.mode;
    }
    settings.FloatersThumbnailModeChange(was);
    gnFloListHeight = 0;
}

TEST_F(LayerPanelTest, InitFloListClampsTheTop)
{
    for (int i = 0; i < 8; ++i)
        AddLayer();
    gnFloListHeight = 0;
    doc->layer_list_scroll = 12;
    init_flo_list();
    EXPECT_EQ(doc->layer_list_scroll, 9);
    doc->layer_list_scroll = 5;
    init_flo_list();
    EXPECT_EQ(doc->layer_list_scroll, 5);
}
} // namespace

namespace
{
int g_list_redraws = 0;

// A control of the "Floater List" category that counts its redraws.
class ListRedraws : public QuietPaletteObject
{
public:
    int GetType() const override { return 1; }
    void Update(bool) override { ++g_list_redraws; }
};

TEST_F(LayerPanelTest, ScrollBarArrowsAndPagesMoveTheList)
{
    for (int i = 0; i < 30; ++i)
        AddLayer();
    gnFloListHeight = 10 * 38;
    WindowRef window = NewHeadlessWindow(Rect{40, 40, 400, 300}, "Layers");
    unsigned long minimum = 9, maximum = 0, value = 9, page = 0;
    flo_scroll_metrics(nullptr, &minimum, &maximum, &value, &page);
    EXPECT_EQ(minimum, 0u);
    EXPECT_EQ(maximum, 31u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(page, 10u);
    ControlRef control = NewScrollBarControl(window, Rect{0, 100, 200, 116}, 0, 0, 30);
    scroll_bar_object bar{window, control};
    ListRedraws redraws;
    update_table_manager(true, kUpdateFloaterList, &redraws);
    g_list_redraws = 0;

    int held = 0;
    Platform::SetButtonHeldDriver([&] { return held-- > 0; });
    EventRecord down{mouseDown, 0, 0, Point{190, 105}, 0};
    held = 2; // the down arrow for two ticks
    EXPECT_TRUE(flo_scroll_hit(&bar, &down));
    EXPECT_EQ(doc->layer_list_scroll, 2);
    EXPECT_EQ(g_list_redraws, 2);
    down.where = Point{150, 105}; // page down: 9 rows for a maximum of 30
    held = 1;
    EXPECT_TRUE(flo_scroll_hit(&bar, &down));
    EXPECT_EQ(doc->layer_list_scroll, 11);
    // Held at the maximum the list is not drawn again.
    SetControl32BitValue(control, 30);
    doc->layer_list_scroll = 30;
    g_list_redraws = 0;
    down.where = Point{190, 105};
    held = 4;
    EXPECT_TRUE(flo_scroll_hit(&bar, &down));
    EXPECT_EQ(g_list_redraws, 0);
    down.where = Point{5, 50};
    EXPECT_FALSE(flo_scroll_hit(&bar, &down)) << "outside every control";

    Platform::SetButtonHeldDriver(nullptr);
    update_table_manager(false, kUpdateFloaterList, &redraws);
    DisposeControl(control);
    DisposeWindow(window);
    gnFloListHeight = 0;
}

// ---- Feather ---------------------------------------------------------------

class CountingAlerts : public IAlertMessageBox
{
public:
    unsigned char showText(const std::wstring& text, short) override
    {
        texts.push_back(text);
        return 1;
    }
    std::vector<std::wstring> texts;
};

int g_renders = 0;
int32_t g_rendered_feather = -1;

class LayerFeatherTest : public LayerPanelTest
{
protected:
    void SetUp() override
    {
        LayerPanelTest::SetUp();
        SetAlertMessageBox(&alerts);
        g_renders = 0;
        g_rendered_feather = -1;
        layer_panel_hooks::render_frisket_queue = [](picture*, queue* paths, Rect*)
        {
            ++g_renders;
            g_rendered_feather = reinterpret_cast<frisket*>(paths->next)->feather;
        };
        set_floater_feather(0);
        old_feather = 0;
    }
    void TearDown() override
    {
        layer_panel_hooks::render_frisket_queue = nullptr;
        SetAlertMessageBox(nullptr);
        LayerPanelTest::TearDown();
    }
    // A layer with one path and one path group holding a path.
    layer* LayerWithPaths(uint16_t flags = 0)
    {
        layer* l = AddLayer();
        frisket* single = newfrisket(2);
        single->flags = flags;
        insqueue(l->selection_paths.prev, &single->link);
        frisket* group = newfrisket(0);
        frisket* member = newfrisket(2);
        insqueue(group->sub_paths.prev, &member->link);
        insqueue(l->selection_paths.prev, &group->link);
        return l;
    }
    static frisket* Path(queue* list, int n)
    {
        queue* q = list->next;
        while (n-- > 0)
            q = q->next;
        return reinterpret_cast<frisket*>(q);
    }
    CountingAlerts alerts;
};

TEST_F(LayerFeatherTest, FeatherReachesEveryPathAndIsUndoneAndRedone)
{
    layer* l = LayerWithPaths();
    Select(l);
    ASSERT_TRUE(new_feather_value(l, 3 << 16, true));
    EXPECT_EQ(l->feather, 3 << 16);
    EXPECT_EQ(Path(&l->selection_paths, 0)->feather, 3 << 16);
    frisket* group = Path(&l->selection_paths, 1);
    EXPECT_EQ(Path(&group->sub_paths, 0)->feather, 3 << 16) << "a path group's member";
    EXPECT_EQ(l->paths_changed, 1);
    EXPECT_EQ(l->paths_rendered, 1);
    EXPECT_EQ(g_renders, 1);
    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, undo_layer_feather);
    EXPECT_EQ(entry->operation, 97);
    EXPECT_EQ(entry->saved_value_c, 0);
    done_with_undo(doc);

    undo(false);
    EXPECT_EQ(l->feather, 0);
    EXPECT_EQ(floater_feather, 0) << "the control shows the restored feather";
    EXPECT_EQ(g_rendered_feather, 0) << "the mask is rendered with it again";
    EXPECT_EQ(g_renders, 2);
    EXPECT_EQ(countqueue(&doc->undo_queue), 0) << "the restore opens no entry of its own";
    redo();
    EXPECT_EQ(l->feather, 3 << 16);
    EXPECT_EQ(floater_feather, 3 << 16);
    EXPECT_EQ(g_rendered_feather, 3 << 16);
}

TEST_F(LayerFeatherTest, RefusedFeatherPutsTheControlBackAndChangesNothing)
{
    struct Case
    {
        const char* what;
        bool paths, locked, suspended;
        short alert;
    };
    for (const Case& c :
         {Case{"no paths", false, false, false, 348}, Case{"mask locked", true, true, false, 348},
          Case{"no undo entry", true, false, true, 249}})
    {
        SCOPED_TRACE(c.what);
        layer* l = c.paths ? LayerWithPaths() : AddLayer();
        l->feather_locked = c.locked ? 1 : 0;
        Select(l);
        doc->undo_suspended = c.suspended;
        old_feather = 2 << 16;
        set_floater_feather(9 << 16);
        alerts.texts.clear();
        EXPECT_FALSE(new_feather_value(l, 9 << 16, true));
        doc->undo_suspended = false;
        EXPECT_EQ(l->feather, 0);
        EXPECT_EQ(floater_feather, 2 << 16);
        EXPECT_EQ(g_renders, 0);
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_EQ(alerts.texts[0], GetListText(1, c.alert));
        EXPECT_EQ(open_undo_entry(doc), nullptr);
    }
}

TEST_F(LayerFeatherTest, ResetShowsTheLayersOwnFeather)
{
    layer* l = AddLayer();
    l->feather = 5 << 16;
    Select(l);
    set_floater_feather(1 << 16);
    flo_reset(false);
    EXPECT_EQ(floater_feather, 5 << 16);
    EXPECT_EQ(old_feather, 1 << 16);
}

TEST_F(LayerFeatherTest, RestoringTheMaskNeedsARestorablePath)
{
    layer* none = LayerWithPaths(kFrisketRestorable | kFrisketNotRestorable);
    Select(none);
    EXPECT_EQ(find_restore_frisket_queue(&none->selection_paths), nullptr);
    EXPECT_FALSE(restore_layer_mask_from_paths());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], GetListText(1, 359));
    EXPECT_EQ(g_renders, 0);

    layer* l = LayerWithPaths();
    frisket* group = Path(&l->selection_paths, 1);
    Path(&group->sub_paths, 0)->flags = kFrisketRestorable;
    l->feather_locked = 1;
    Select(l);
    EXPECT_EQ(find_restore_frisket_queue(&l->selection_paths), Path(&group->sub_paths, 0))
        << "found inside a path group";
    EXPECT_TRUE(restore_layer_mask_from_paths());
    EXPECT_EQ(l->feather_locked, 0);
    EXPECT_EQ(l->paths_rendered, 1);
    EXPECT_EQ(g_renders, 1);
    EXPECT_FALSE(emptyqueue(&doc->undo_queue)) << "the pixels were saved for undo";
    EXPECT_EQ(open_undo_entry(doc), nullptr) << "and the entry closed";
}

TEST_F(LayerFeatherTest, RestoreTokenHasNoPayloadAndIsRecordedOnPlayback)
{
    session_channel* parsed = token_start(kMemoryChannel, 0);
    ASSERT_NE(parsed, nullptr);
    char line[] = "\n";
    char* cursor = line;
    EXPECT_TRUE(proc_floatwin_restore_frisket(1, parsed, nullptr, &cursor, false));
    EXPECT_EQ(Written(parsed), Token(101, 0, {}, 2));
    char bad[] = "7\n";
    cursor = bad;
    EXPECT_FALSE(proc_floatwin_restore_frisket(1, parsed, nullptr, &cursor, false)) << "no value is taken";
    token_end(parsed);
    session_free(parsed);

    StartRecording();
    EXPECT_TRUE(proc_floatwin_restore_frisket(3, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(Recorded(), Token(101, 0, {}, 2)) << "recorded without a current layer too";
}

// ---- Installation and refreshes ---------------------------------------------

TEST_F(LayerPanelTest, InstallGivesUndoAndTheLayerCommandsThePanel)
{
    undo_restore_hooks::redo_floating_picture = nullptr;
    undo_restore_hooks::push_update = nullptr;
    undo_restore_hooks::set_floater_opacity = nullptr;
    undo_restore_hooks::set_floater_feather = nullptr;
    undo_restore_hooks::new_feather_value = nullptr;
    undo_refresh_hooks::flo_reset = nullptr;
    undo_refresh_hooks::item_mask_value = nullptr;
    layer_operations_host.flo_reset = nullptr;
    stacking_host.deselect_all_floating_selections = nullptr;
    layer_panel_hooks::display_brush_caution_icon = nullptr;
    install_layer_panel();
    EXPECT_NE(undo_restore_hooks::redo_floating_picture, nullptr);
    EXPECT_NE(undo_restore_hooks::new_feather_value, nullptr);
    EXPECT_NE(undo_refresh_hooks::flo_reset, nullptr);
    EXPECT_NE(undo_refresh_hooks::item_mask_value, nullptr);
    EXPECT_NE(layer_operations_host.flo_reset, nullptr);
    EXPECT_NE(stacking_host.deselect_all_floating_selections, nullptr);
    EXPECT_EQ(layer_panel_hooks::display_brush_caution_icon, &display_brush_caution_icon);
    ASSERT_NE(undo_restore_hooks::set_floater_opacity, nullptr);
    undo_restore_hooks::set_floater_opacity(1234);
    EXPECT_EQ(int(floater_opacity()), 1234);
    ASSERT_NE(undo_restore_hooks::set_floater_feather, nullptr);
    undo_restore_hooks::set_floater_feather(7 << 16);
    EXPECT_EQ(floater_feather, 7 << 16);
    EXPECT_NE(undo_restore_hooks::push_update, nullptr);
    // The tools below the panel set its one opacity control: the value
    // only, true when it changed.
    ASSERT_NE(layer_control_hooks::set_floater_opacity, nullptr);
    EXPECT_TRUE(layer_control_hooks::set_floater_opacity(4321));
    EXPECT_EQ(int(floater_opacity()), 4321);
    EXPECT_FALSE(layer_control_hooks::set_floater_opacity(4321));
    EXPECT_NE(undo_restore_hooks::layer_mask_changed, nullptr);
    // The layer list's scroll bar answers through the dispatchers: without
    // a document its range is empty.
    register_scroll_bar_procs(kFloaterListScrollBar, nullptr, nullptr);
    unsigned long minimum = 9, maximum = 9, value = 9, page = 9;
    EXPECT_FALSE(
        sb_metrics_proc_dispatcher(kFloaterListScrollBar, nullptr, &minimum, &maximum, &value, &page));
    install_layer_panel();
    canvas_main_buffer = nullptr;
    EXPECT_TRUE(
        sb_metrics_proc_dispatcher(kFloaterListScrollBar, nullptr, &minimum, &maximum, &value, &page));
    canvas_main_buffer = doc;
    EXPECT_EQ(minimum, 0u);
    EXPECT_EQ(maximum, 0u);
    EXPECT_FALSE(sb_hit_proc_dispatcher("no such bar", nullptr, nullptr));
    // Every token handler of the panel is registered from its catalogue row.
    ASSERT_TRUE(initialize_scripts());
    EXPECT_EQ(to_table[97].handler, proc_floatwin_feather);
    EXPECT_EQ(to_table[98].handler, proc_floatwin_opacity);
    EXPECT_EQ(to_table[99].handler, proc_floatwin_masking);
    EXPECT_EQ(to_table[101].handler, proc_floatwin_restore_frisket);
    EXPECT_EQ(to_table[213].handler, proc_floatwin_linewidth);
    EXPECT_EQ(pn_table[74].handler, proc_compositing_method);
    EXPECT_EQ(pn_table[128].handler, proc_depth_compositing_method);
}

struct RefreshLog
{
    static inline std::vector<std::string> calls;
};

TEST_F(LayerPanelTest, ResetRefreshesTheNeighbouringPanelsInOrder)
{
    layer_panel_hooks::update_underpainting_controls = [] { RefreshLog::calls.push_back("underpainting"); };
    layer_panel_hooks::update_auto_painting = [](bool) { RefreshLog::calls.push_back("auto-painting"); };
    layer_panel_hooks::update_text_state = [](cruiser*) { RefreshLog::calls.push_back("text"); };
    layer_panel_hooks::UpdateShapePB = [](cruiser* c)
    { RefreshLog::calls.push_back(c ? "shape bar" : "shape bar (none)"); };
    layer_panel_hooks::update_layer_corner_info = [](bool) { RefreshLog::calls.push_back("corner"); };
    layer_panel_hooks::display_brush_caution_icon = [] { RefreshLog::calls.push_back("caution"); };
    using Calls = std::vector<std::string>;

    RefreshLog::calls.clear();
    dont_flo_reset = true;
    flo_reset(false);
    dont_flo_reset = false;
    EXPECT_EQ(RefreshLog::calls, (Calls{"underpainting", "auto-painting"}));

    RefreshLog::calls.clear();
    flo_reset(false);
    EXPECT_EQ(RefreshLog::calls, (Calls{"underpainting", "auto-painting", "caution", "shape bar (none)"}));

    layer* text = AddLayer(kCruiserText);
    Select(text);
    RefreshLog::calls.clear();
    flo_reset(false);
    EXPECT_EQ(RefreshLog::calls,
              (Calls{"underpainting", "auto-painting", "text", "shape bar", "corner", "caution"}));
    RefreshLog::calls.clear();
    flo_reset(true);
    EXPECT_EQ(RefreshLog::calls, (Calls{"underpainting", "auto-painting", "text", "shape bar", "caution"}))
        << "a rebuilt list needs no corner refresh";

    layer_panel_hooks::update_underpainting_controls = nullptr;
    layer_panel_hooks::update_auto_painting = nullptr;
    layer_panel_hooks::update_text_state = nullptr;
    layer_panel_hooks::UpdateShapePB = nullptr;
    layer_panel_hooks::update_layer_corner_info = nullptr;
    layer_panel_hooks::display_brush_caution_icon = nullptr;
}

// ---- Select all, deselect all, grouping -------------------------------------

class LayerSelectionCommandsTest : public LayerPanelTest
{
protected:
    void SetUp() override
    {
        LayerPanelTest::SetUp();
        layer_list_host.has_current_edit_area = [] { return true; };
    }
    void TearDown() override
    {
        layer_list_host.has_current_edit_area = nullptr;
        LayerPanelTest::TearDown();
    }
    std::vector<cruiser*> Members(queue* list)
    {
        std::vector<cruiser*> out;
        for (queue* q = list->next; q != list; q = q->next)
            out.push_back(queue_cruiser(q));
        return out;
    }
};

TEST_F(LayerSelectionCommandsTest, SelectAllTakesRowsAndDeselectAllEveryLayer)
{
    layer* a = AddLayer();
    auto* closed = new cruiser_group();
    closed->kind = kCruiserGroup;
    insqueue(doc->members.prev, closed);
    layer* inside = AddLayer();
    remqueue(inside);
    insqueue(closed->members.prev, inside);
    layer* top = AddLayer();
    select_all_floating_selections();
    EXPECT_EQ(a->selected, 1);
    EXPECT_EQ(closed->selected, 1);
    EXPECT_EQ(top->selected, 1);
    EXPECT_EQ(inside->selected, 0) << "not a row inside a closed group";
    EXPECT_EQ(doc->selected_cruiser, top) << "the top row is current";
    EXPECT_EQ(des_elts, 3);

    inside->selected = 1;
    deselect_all_floating_selections(doc);
    for (cruiser* c : std::vector<cruiser*>{a, closed, inside, top})
        EXPECT_EQ(c->selected, 0);
    EXPECT_EQ(canvas_main_buffer, doc) << "the current document stays";
}

TEST_F(LayerSelectionCommandsTest, SelectAllWithoutLayersSelectsNothing)
{
    select_all_floating_selections();
    EXPECT_EQ(des_elts, 0);
    EXPECT_TRUE(emptyqueue(&doc->members));
    EXPECT_EQ(doc->selected_cruiser, nullptr) << "the document itself";
    EXPECT_EQ(doc->selected, 1);
}

TEST_F(LayerSelectionCommandsTest, GroupingKeepsTheOrderAndTakesTheUpperLayersPlace)
{
    layer* a = AddLayer();
    layer* b = AddLayer();
    layer* c = AddLayer();
    layer* d = AddLayer();
    a->selected = c->selected = 1;
    auto* group = new cruiser_group();
    group->kind = kCruiserGroup;
    ASSERT_TRUE(init_operations_undo(134, doc));
    Rect bounds{0, 0, 0, 0};
    queue* below = group_selected_floating_pictures(group, &bounds);
    EXPECT_EQ(below, static_cast<queue*>(d)) << "what stood directly above c";
    EXPECT_EQ(Members(&group->members), (std::vector<cruiser*>{a, c})) << "bottom first";
    EXPECT_EQ(Members(&doc->members), (std::vector<cruiser*>{b, d}));
    EXPECT_EQ(a->selected + c->selected, 0);
    EXPECT_EQ(bounds.top, a->bounds.top);
    EXPECT_EQ(bounds.left, a->bounds.left);
    EXPECT_EQ(bounds.bottom, a->bounds.bottom);
    EXPECT_EQ(bounds.right, a->bounds.right);
    insqueue(below->prev, group);
    ASSERT_TRUE(add_undo_insert(group, nullptr, doc)); // the caller's share
    EXPECT_EQ(Members(&doc->members), (std::vector<cruiser*>{b, group, d}));
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(Members(&doc->members), (std::vector<cruiser*>{a, b, c, d})) << "the moves were recorded";
}

TEST_F(LayerSelectionCommandsTest, GroupingWithoutAnOpenEntryRecordsIntoNoEarlierOne)
{
    layer* a = AddLayer();
    layer* b = AddLayer();
    ASSERT_TRUE(init_operations_undo(134, doc));
    done_with_undo(doc);
    undo_stack_entry* earlier = reinterpret_cast<undo_stack_entry*>(undo_entry_of(doc->undo_queue.next));
    const size_t before = earlier->changes.size();
    a->selected = b->selected = 1;
    auto* group = new cruiser_group();
    group->kind = kCruiserGroup;
    queue* below = group_selected_floating_pictures(group, nullptr);
    EXPECT_EQ(below, &doc->members) << "b was the top member";
    EXPECT_EQ(earlier->changes.size(), before);
    insqueue(below->prev, group);
    EXPECT_EQ(Members(&group->members), (std::vector<cruiser*>{a, b}));

    layer_list_host.has_current_edit_area = [] { return false; };
    auto* other = new cruiser_group();
    EXPECT_EQ(group_selected_floating_pictures(other, nullptr), nullptr) << "no edit area";
    delete other;
}
} // namespace
