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
#include "Source/Tools/ToolSelector.h"
#include "Source/UIUpdate/IPaletteObject.h"
#include "Source/UIUpdate/ScrollBarObject.h"
#include "Source/UIUpdate/ToolSubtools.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Undo/UndoRecords.h"

#include "Platform/Controls/Controls.h"
#include "Platform/Events/Events.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"
#include "DataBinding/tests/TestServices.h"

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
    floater_thumbnail_size = 34;
    gnFloListHeight = 10 * 40; // ten rows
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
class ListRedraws : public Halvane::Tavrin::DataBinding::IPaletteObject
{
public:
    int GetType() const override { return 1; }
    void Update(bool) override { ++g_list_redraws; }
    void Enable(bool, bool) override {}
    bool HasFixed() override { return false; }
    bool HasShort() override { return false; }
    bool HasBool() override { return false; }
    bool HasString() override { return false; }
    int GetFixed() override { return 0; }
    short GetShort() override { return 0; }
    bool GetBool() override { return false; }
    void GetString(TZkStringUTF8&) override {}
    void SetBool(bool, bool) override {}
    void SetShort(short, bool) override {}
    void SetFixed(int, bool) override {}
    void SetPixel(unsigned int, bool) override {}
    void SetString(const TZkStringUTF8&, bool) override {}
};

TEST_F(LayerPanelTest, ScrollBarArrowsAndPagesMoveTheList)
{
    for (int i = 0; i < 30; ++i)
        AddLayer();
    floater_thumbnail_size = 34;
    gnFloListHeight = 10 * 40;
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
} // namespace
