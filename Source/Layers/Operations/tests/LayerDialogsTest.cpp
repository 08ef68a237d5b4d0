#include "LayerOperationsFixture.h"

#include "Source/Canvas/CanvasHost.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Layers/Operations/LayerDialogs.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScriptTypes.h"
#include "Source/Scripts/Session.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/WetLayers/WetLayerClasses.h"

#include "Platform/Files/tests/TestFolder.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "UXUtility/StringTable.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Halvane::Tavrin;
using Halvane::Tavrin::DataBinding::DataSource;
using Halvane::Tavrin::Framework::IDialog;
using Halvane::Tavrin::Framework::MaskedEditChangedArguments;

namespace
{
template <class T> DataSource<T>* Source(const char* name)
{
    return dynamic_cast<DataSource<T>*>(DataBinding::FindBoundDataSource(name));
}

void TypeName(const std::wstring& text)
{
    MaskedEditChangedArguments arguments(text);
    DataBinding::IEventResponder* responder = DataBinding::FindEventResponder("Layer-Attribute-Name-Update");
    ASSERT_NE(responder, nullptr);
    responder->onEvent(nullptr, nullptr, &arguments);
}

class CountedAlerts : public IAlertMessageBox
{
public:
    CountedAlerts() { SetAlertMessageBox(this); }
    ~CountedAlerts() override { SetAlertMessageBox(nullptr); }
    unsigned char showText(const std::wstring& text, short) override
    {
        texts.push_back(text);
        return 1;
    }
    std::vector<std::wstring> texts;
};

std::vector<uint8_t> Written(session_channel* ch)
{
    const uint8_t* start = reinterpret_cast<const uint8_t*>(*ch->data);
    return std::vector<uint8_t>(start, static_cast<const uint8_t*>(ch->cursor));
}

// Ends the memory channel a liquid-ink options token was written into and
// plays the token back from its bytes, as a script's playback reads it.
void PlayWrittenOptions(session_channel* writer)
{
    const std::vector<uint8_t> bytes = Written(writer);
    token_end(writer);
    session_free(writer);

    session_channel* reader = session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
    token_header header{};
    EXPECT_EQ(session_get_bytes(reader, &header, sizeof header, kFieldHeader), 0);
    EXPECT_TRUE(proc_liquid_ink_options(3, reader, &header, nullptr, false));
    session_free(reader);
}

uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t BigEndian16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b[at] << 8 | b[at + 1]);
}
float FloatBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

class LayerDialogs : public LayerOperationsTest
{
protected:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        Framework::ClearDialogAnswers();
        // An open edit area: attributes are applied only in one.
        doc->doc_window = reinterpret_cast<DocWindow*>(this);
        canvas_host.window_edit_area = [](DocWindow* w) { return reinterpret_cast<EditArea*>(w); };
        kill_all_sessions();
        broadcasting_suspended = false;
        recording = token_start(kMemoryChannel, 0);
        recording->flags |= kChannelBroadcast;
    }
    void TearDown() override
    {
        token_end(recording);
        session_free(recording);
        kill_all_sessions();
        Framework::ClearDialogAnswers();
        canvas_host.window_edit_area = nullptr;
        doc->doc_window = nullptr;
        LayerOperationsTest::TearDown();
    }

    // A liquid-ink layer linked into the document, painted over rows and
    // columns 5 to 14.
    liquid_ink_layer* Ink()
    {
        auto* ink = new liquid_ink_layer();
        IPictureDatabase* pixels =
            RIP_instance()->CreatePictureDatabase(20, 20, 0xFF000000u, tile_data_pixels, 0, 0);
        EXPECT_TRUE(ink->pd.adopt(pixels, ink));
        std::vector<uint32_t> row(10, 0x00102030u);
        for (int16_t r = 5; r < 15; ++r)
            ink->pd.database()->pb_put(r, 5, 10, row.data());
        ink->height = ink->width = 20;
        ink->bounds = Rect{0, 0, 20, 20};
        ink->floating = 1;
        ink->name = "Ink";
        Append(doc, ink);
        return ink;
    }

    void Answer(const wchar_t* dialog, std::function<int()> answer)
    {
        Framework::SetDialogAnswer(dialog, [answer](IDialog&) { return answer(); });
    }

    session_channel* recording = nullptr;
};
} // namespace

TEST_F(LayerDialogs, NameLengthIsCheckedInUtf16Units)
{
    CountedAlerts alerts;
    SetNoAlerts(false);
    std::vector<bool> ok;
    Framework::SetDialogAnswer(L"Layer Attribute",
                               [&ok](IDialog& d)
                               {
                                   for (const std::wstring& text :
                                        {std::wstring(31, L'a'), std::wstring(32, L'a'),
                                         std::wstring(33, L'a'), std::wstring(), std::wstring(L"b"),
                                         std::wstring(30, L'a') + L"\U0001F600"})
                                   {
                                       TypeName(text);
                                       ok.push_back(d.isOKEnabled());
                                   }
                                   return 0;
                               });
    layer* l = Pixels(0, 0, 10, 10, 0x00FFFFFF, "Plain");
    Append(doc, l);
    EXPECT_EQ(do_floater_options(l), 0);
    EXPECT_EQ(ok, (std::vector<bool>{true, false, false, false, true, false}));
    // Once when it first grew too long, once more for the 32-unit emoji.
    EXPECT_EQ(alerts.texts.size(), 2u);
}

TEST_F(LayerDialogs, PositionsTruncateTowardZero)
{
    layer* l = Pixels(0, 0, 10, 10, 0x00FFFFFF, "Plain");
    Append(doc, l);
    Answer(L"Layer Attribute",
           []
           {
               Source<float>("Layer-Attribute-PosTop")->setValue(10.7f, nullptr);
               Source<float>("Layer-Attribute-PosLeft")->setValue(-3.9f, nullptr);
               return 1;
           });
    int16_t top = 0, left = 0;
    TZkStringUTF8 name, notes;
    ASSERT_TRUE(floating_picture_name_dialog(l, &top, &left, &name, &notes));
    EXPECT_EQ(top, 10);
    EXPECT_EQ(left, -3);
}

TEST_F(LayerDialogs, WebLinkRegionBits)
{
    struct
    {
        bool web;
        const wchar_t* region;
        uint32_t before, after;
    } cases[] = {{true, L"1", 0x800, 0x400 | 0x1000},
                 {false, L"2", 0x400 | 0x2000, 0x2000},
                 {true, L"0", 0, 0x400 | 0x800},
                 // A number no region has, even one that wraps onto 1 in 16
                 // bits, sets no shape bit.
                 {true, L"7", 0x800, 0x400},
                 {true, L"65537", 0x800, 0x400}};
    for (const auto& c : cases)
    {
        layer* l = Pixels(0, 0, 10, 10, 0x00FFFFFF, "Linked");
        Append(doc, l);
        l->flags = c.before;
        Answer(L"Layer Attribute",
               [&c]
               {
                   Source<bool>("Layer-Attribute-WWW")->setValue(c.web, nullptr);
                   Source<std::wstring>("Layer-Attribute-Radio")->setValue(c.region, nullptr);
                   return 1;
               });
        EXPECT_EQ(do_floater_options(l), 1);
        EXPECT_EQ(l->flags, c.after);
    }
}

TEST_F(LayerDialogs, PolygonOnlyForShapesWithAWebLink)
{
    cruiser shape;
    shape.kind = kCruiserShape;
    bool polygonOn = false, polygonOff = true;
    Answer(L"Layer Attribute",
           [&]
           {
               Source<bool>("Layer-Attribute-WWW")->setValue(true, nullptr);
               polygonOn = Source<bool>("Layer-Attribute-Poly")->getValue();
               Source<bool>("Layer-Attribute-WWW")->setValue(false, nullptr);
               polygonOff = Source<bool>("Layer-Attribute-Poly")->getValue();
               return 0;
           });
    EXPECT_EQ(do_floater_options(&shape), 0);
    EXPECT_TRUE(polygonOn);
    EXPECT_FALSE(polygonOff);
}

class HeardKinds : public DataBinding::IDataListener
{
public:
    void onSourceChanged(const DataBinding::IDataSource*) override
    {
        kinds.push_back(TavrinLayersDataSource().GetLastOperationResult().GetChangeDescription());
    }
    std::vector<DataBinding::Layers::ChangeDescription> kinds;
};

TEST_F(LayerDialogs, ChangeFloatItemTellsThePanelOnlyOfARealChange)
{
    layer* l = Pixels(10, 20, 8, 8, 0xFF00FF00u, "Sky");
    Append(doc, l);
    ASSERT_NE(::Utility::WrapperForCruiser(l), nullptr);
    HeardKinds panel;
    TavrinLayersDataSource().registerForChangeNotifications(&panel, false);
    l->composite_method = 4;
    doc->changed = false;

    // Same name, no offsets, same method: only the list update and the mark.
    change_float_item(l, TZkStringUTF8("Sky"), 0, 0, 4);
    EXPECT_TRUE(panel.kinds.empty());
    EXPECT_EQ(l->bounds.left, 10);
    EXPECT_TRUE(doc->changed);

    change_float_item(l, TZkStringUTF8("Sea"), 5, -3, 12);
    ASSERT_EQ(panel.kinds.size(), 1u);
    EXPECT_EQ(panel.kinds[0], DataBinding::Layers::NameChanged);
    EXPECT_EQ(std::string(l->name.GetUTF8()), "Sea");
    EXPECT_EQ(l->bounds.left, 7);
    EXPECT_EQ(l->bounds.top, 25);
    EXPECT_EQ(l->composite_method, 12);

    // A group takes no method.
    cruiser_group* group = Group("G", {});
    Append(doc, group);
    change_float_item(group, group->name, 0, 0, 9);
    EXPECT_EQ(panel.kinds.size(), 1u);
    TavrinLayersDataSource().unregisterForChangeNotifications(&panel);
}

TEST_F(LayerDialogs, CancelAndEmptyNotes)
{
    layer* l = Pixels(0, 0, 10, 10, 0x00FFFFFF, "Named");
    Append(doc, l);
    l->notes = "kept";
    l->flags = 0x800;
    Answer(L"Layer Attribute",
           []
           {
               Source<TZkStringUTF8>("Layer-Attribute-Name")->setValue("Other", nullptr);
               Source<bool>("Layer-Attribute-WWW")->setValue(true, nullptr);
               return 0;
           });
    EXPECT_EQ(do_floater_options(l), 0);
    EXPECT_EQ(std::string(l->name.GetUTF8()), "Named");
    EXPECT_EQ(l->flags, 0x800u);
    EXPECT_TRUE(Written(recording).empty());

    Answer(L"Layer Attribute",
           []
           {
               Source<TZkStringUTF8>("Layer-Attribute-Name")->setValue("Other", nullptr);
               Source<TZkStringUTF8>("Layer-Attribute-Notes")->setValue(TZkStringUTF8(), nullptr);
               return 1;
           });
    EXPECT_EQ(do_floater_options(l), 1);
    EXPECT_EQ(std::string(l->name.GetUTF8()), "Other");
    EXPECT_EQ(std::string(l->notes.GetUTF8()), "kept");
}

TEST_F(LayerDialogs, LiquidInkOptionsUndoGivesTheCompositeMethodBack)
{
    liquid_ink_layer* ink = Ink();
    MakeCurrent(ink);
    ink->composite_method = 7;
    ink->threshold = 0.5f;
    ink->amount = 1.0f;
    Answer(L"Liquid Ink Layer",
           []
           {
               Source<TZkStringUTF8>("Layer-Attribute-Name")->setValue("Ink 2", nullptr);
               Source<float>("Dialog-Liquid-Ink-Layer-Threshold")->setValue(1.5f, nullptr);
               return 1;
           });
    ASSERT_EQ(do_liquid_ink_layer_options(ink), 1);
    EXPECT_EQ(ink->composite_method, 0);
    EXPECT_EQ(ink->threshold, 1.5f);
    EXPECT_EQ(std::string(ink->name.GetUTF8()), "Ink 2");

    undo_stack_entry* entry = open_undo_entry(doc);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, undo_layer_attributes);
    entry->undo_redo_inner(true, nullptr, nullptr);
    EXPECT_EQ(ink->composite_method, 7);
    EXPECT_EQ(std::string(ink->name.GetUTF8()), "Ink");
    EXPECT_EQ(ink->threshold, 1.5f); // not part of the entry
    entry->undo_redo_inner(false, nullptr, nullptr);
    EXPECT_EQ(ink->composite_method, 0);
    EXPECT_EQ(std::string(ink->name.GetUTF8()), "Ink 2");
}

TEST_F(LayerDialogs, ALongNameIsRecordedCutAtACharacterNotInsideOne)
{
    liquid_ink_layer* ink = Ink();
    std::string name;
    for (int i = 0; i < 130; ++i)
        name += "\xC3\xA9"; // two bytes a character: 260 in all
    ink->name = name.c_str();
    Answer(L"Liquid Ink Layer", [] { return 1; });
    ASSERT_EQ(do_liquid_ink_layer_options(ink), 1);
    const std::vector<uint8_t> b = Written(recording);
    ASSERT_GT(b.size(), 15u);
    EXPECT_EQ(BigEndian16(b, 0), 91);
    ASSERT_EQ(b[14], 254) << "127 whole characters";
    TZkStringUTF8 recorded;
    EXPECT_TRUE(recorded.FromUTF8(std::string(b.begin() + 15, b.begin() + 15 + 254).c_str()));
}

TEST_F(LayerDialogs, ConfirmingUnchangedRecordsZeroDeltasAndTheOptions)
{
    liquid_ink_layer* ink = Ink();
    ink->name = "Ink"; // odd length: no pad byte
    ink->threshold = 0.25f;
    ink->amount = 3.0f;
    Answer(L"Liquid Ink Layer", [] { return 1; });
    ASSERT_EQ(do_liquid_ink_layer_options(ink), 1);
    const std::vector<uint8_t> b = Written(recording);
    ASSERT_EQ(b.size(), 18u + 16u);
    EXPECT_EQ(BigEndian16(b, 0), 91);
    EXPECT_EQ(BigEndian32(b, 4), 18u);
    EXPECT_EQ(BigEndian16(b, 8), 0);  // top delta
    EXPECT_EQ(BigEndian16(b, 10), 0); // left delta
    EXPECT_EQ(BigEndian16(b, 12), 0); // method
    EXPECT_EQ(b[14], 3);
    EXPECT_EQ(std::string(b.begin() + 15, b.begin() + 18), "Ink");
    EXPECT_EQ(BigEndian16(b, 18), 325);
    EXPECT_EQ(BigEndian16(b, 20), 0);
    EXPECT_EQ(BigEndian32(b, 22), 16u);
    EXPECT_EQ(FloatBits(BigEndian32(b, 26)), 0.25f);
    EXPECT_EQ(FloatBits(BigEndian32(b, 30)), 3.0f);
}

TEST_F(LayerDialogs, LiquidInkTextIsClamped)
{
    session_channel* ch = token_start(kMemoryChannel, 0);
    char line[] = " threshold 5 amount -1\n";
    char* cursor = line;
    ASSERT_TRUE(proc_liquid_ink_options(1, ch, nullptr, &cursor, false));
    const std::vector<uint8_t> b = Written(ch);
    token_end(ch);
    session_free(ch);
    ASSERT_EQ(b.size(), 16u);
    EXPECT_EQ(BigEndian16(b, 0), 325);
    EXPECT_EQ(BigEndian32(b, 4), 16u);
    EXPECT_EQ(FloatBits(BigEndian32(b, 8)), 2.0f);
    EXPECT_EQ(FloatBits(BigEndian32(b, 12)), 0.0f);

    session_channel* bad = token_start(kMemoryChannel, 0);
    char misspelt[] = " threshhold 1 amount 1\n";
    cursor = misspelt;
    EXPECT_FALSE(proc_liquid_ink_options(1, bad, nullptr, &cursor, false));
    token_end(bad);
    session_free(bad);
}

TEST_F(LayerDialogs, FileInfo)
{
    doc->notes = "old";
    Answer(L"File Info",
           []
           {
               Source<std::wstring>("get-info-dialog-info")->setValue(L"new", nullptr);
               Source<bool>("get-info-dialog-www-map")->setValue(true, nullptr);
               return 0;
           });
    get_picture_info();
    EXPECT_EQ(std::string(doc->notes.GetUTF8()), "old");
    EXPECT_EQ(doc->flags & kDocumentImageMap, 0u);
    EXPECT_FALSE(doc->changed);

    Answer(L"File Info",
           []
           {
               Source<std::wstring>("get-info-dialog-info")->setValue(L"new", nullptr);
               Source<bool>("get-info-dialog-www-map")->setValue(true, nullptr);
               return 1;
           });
    get_picture_info();
    EXPECT_EQ(std::string(doc->notes.GetUTF8()), "new");
    EXPECT_EQ(doc->flags & kDocumentImageMap, kDocumentImageMap);
    EXPECT_TRUE(doc->changed);
}

TEST_F(LayerDialogs, FileInfoConfirmedUnchangedAndTheFileNameLine)
{
    // Confirming without touching anything still marks the document changed.
    doc->notes = "kept";
    doc->changed = false;
    Answer(L"File Info", [] { return 1; });
    get_picture_info();
    EXPECT_EQ(std::string(doc->notes.GetUTF8()), "kept");
    EXPECT_EQ(doc->flags & kDocumentImageMap, 0u);
    EXPECT_TRUE(doc->changed);

    // The file-name line is the localised format with every "{1}" replaced
    // by the file name, an empty one included.
    TestFolder strings;
    const std::string path =
        strings.Write("Strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>"
                                     "<category key=\"GetInfo Dialog\"><string key=\"FileNameFormat\" "
                                     "value=\"File: {1} ({1})\"/></category></strings>");
    ASSERT_TRUE(
        Halvane::Tavrin::Utility::String::Table::instance()->load(TZkStringUTF8(path.c_str()), false, false));
    for (const auto& [name, line] : {std::pair{"Sketch.riff", L"File: Sketch.riff (Sketch.riff)"},
                                     std::pair{"", L"File:  ()"}})
    {
        doc->file_name = name;
        std::wstring shown = L"not shown";
        Framework::SetDialogAnswer(L"File Info",
                                   [&shown](IDialog&)
                                   {
                                       shown = Source<std::wstring>("get-info-dialog-file-name")->getValue();
                                       return 0;
                                   });
        get_picture_info();
        EXPECT_EQ(shown, line) << name;
    }
    // The names exist only while the dialog runs.
    EXPECT_EQ(DataBinding::FindBoundDataSource("get-info-dialog-file-name"), nullptr);
    EXPECT_EQ(DataBinding::FindBoundDataSource("get-info-dialog-info"), nullptr);
}

TEST_F(LayerDialogs, UndoGivesEveryDialogsNoteChangeBack)
{
    struct Case
    {
        const wchar_t* dialog;
        const char* before;
        const char* typed;
    } cases[] = {{L"Layer Attribute", "old", "new"},
                 {L"Liquid Ink Layer", "old", ""}, // clearing removes the note
                 {L"Watercolor Layer", "", "added"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.typed);
        cruiser* item = nullptr;
        if (std::wstring(c.dialog) == L"Liquid Ink Layer")
            item = Ink();
        else if (std::wstring(c.dialog) == L"Watercolor Layer")
        {
            auto* wet = new water_color_layer();
            ASSERT_TRUE(wet->pd.adopt(
                RIP_instance()->CreatePictureDatabase(20, 20, 0xFF000000u, tile_data_pixels, 0, 0), wet));
            wet->height = wet->width = 20;
            wet->bounds = Rect{0, 0, 20, 20};
            wet->floating = 1;
            wet->name = "Wash";
            Append(doc, wet);
            item = wet;
        }
        else
        {
            item = Pixels(0, 0, 10, 10, 0x00FFFFFF, "Plain");
            Append(doc, item);
        }
        item->notes = c.before;
        const std::string typed = c.typed;
        Answer(c.dialog,
               [typed]
               {
                   Source<TZkStringUTF8>("Layer-Attribute-Notes")->setValue(TZkStringUTF8(typed.c_str()), nullptr);
                   return 1;
               });
        if (std::wstring(c.dialog) == L"Liquid Ink Layer")
            ASSERT_EQ(do_liquid_ink_layer_options(static_cast<liquid_ink_layer*>(item)), 1);
        else if (std::wstring(c.dialog) == L"Watercolor Layer")
            ASSERT_TRUE(do_water_color_layer_options(static_cast<water_color_layer*>(item)));
        else
            ASSERT_EQ(do_floater_options(item), 1);
        EXPECT_EQ(std::string(item->notes.GetUTF8()), c.typed);

        auto* entry = dynamic_cast<undo_stack_entry*>(doc->get_latest_commited_undo());
        if (!entry)
            entry = open_undo_entry(doc);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->kind, undo_layer_attributes);
        entry->undo_redo_inner(true, nullptr, nullptr);
        EXPECT_EQ(std::string(item->notes.GetUTF8()), c.before);
        entry->undo_redo_inner(false, nullptr, nullptr);
        EXPECT_EQ(std::string(item->notes.GetUTF8()), c.typed);
        doc->dispose_undo_redo();
    }
}

TEST_F(LayerDialogs, WatercolourOptionsClearTheWebLinkAndKeepTheMethod)
{
    auto* wet = new water_color_layer();
    IPictureDatabase* pixels =
        RIP_instance()->CreatePictureDatabase(20, 20, 0xFF000000u, tile_data_pixels, 0, 0);
    ASSERT_TRUE(wet->pd.adopt(pixels, wet));
    std::vector<uint32_t> row(4, 0x00102030u);
    for (int16_t r = 2; r < 6; ++r)
        wet->pd.database()->pb_put(r, 2, 4, row.data());
    wet->height = wet->width = 20;
    wet->bounds = Rect{0, 0, 20, 20};
    wet->floating = 1;
    wet->name = "Wash"; // even length: one pad byte
    wet->composite_method = 9;
    wet->flags = kLayerWebLink | kLayerRegionCircle;
    Append(doc, wet);

    Answer(L"Watercolor Layer", [] { return 0; });
    EXPECT_FALSE(do_water_color_layer_options(wet));
    EXPECT_EQ(wet->flags, uint32_t(kLayerWebLink | kLayerRegionCircle));
    EXPECT_TRUE(Written(recording).empty());

    Answer(L"Watercolor Layer", [] { return 1; });
    EXPECT_TRUE(do_water_color_layer_options(wet));
    EXPECT_EQ(wet->flags, uint32_t(kLayerRegionCircle));
    EXPECT_EQ(wet->composite_method, 9);
    const std::vector<uint8_t> b = Written(recording);
    ASSERT_EQ(b.size(), 14u + 6u); // "Wash": length byte, 4 bytes, 1 pad
    EXPECT_EQ(BigEndian16(b, 0), 91);
    EXPECT_EQ(BigEndian32(b, 4), 20u);
    EXPECT_EQ(BigEndian16(b, 12), 9);
    EXPECT_EQ(b[14], 4);
    EXPECT_EQ(b[19], 0);
}

TEST_F(LayerDialogs, PlayingTheOptionsTouchesOnlyASelectedLiquidInkLayer)
{
    auto play = [](float threshold, float amount)
    {
        session_channel* writer = token_start(kMemoryChannel, 0);
        char line[64];
        std::snprintf(line, sizeof line, " threshold %g amount %g\n", double(threshold), double(amount));
        char* cursor = line;
        EXPECT_TRUE(proc_liquid_ink_options(1, writer, nullptr, &cursor, false));
        PlayWrittenOptions(writer);
    };
    layer* plain = Pixels(0, 0, 10, 10, 0x00FFFFFF, "Plain");
    Append(doc, plain);
    MakeCurrent(plain);
    play(1.0f, 2.0f); // a pixel layer: nothing to change

    liquid_ink_layer* ink = Ink();
    MakeCurrent(ink);
    play(1.25f, 4.5f);
    EXPECT_EQ(ink->threshold, 1.25f);
    EXPECT_EQ(ink->amount, 4.5f);
    EXPECT_TRUE(Written(recording).empty()); // play-back records nothing
}

TEST_F(LayerDialogs, PlayedOptionsAreHeldToTheDialogsRanges)
{
    liquid_ink_layer* ink = Ink();
    MakeCurrent(ink);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float threshold, amount;
        float heldThreshold, heldAmount;
    } cases[] = {{1.0f, 5.0f, 1.0f, 5.0f},   {nan, nan, 0.25f, 3.0f},      {1e30f, -1e30f, 2.0f, 0.0f},
                 {-inf, inf, -0.5f, 10.0f}, {-0.5f, 10.0f, -0.5f, 10.0f}, {2.5f, nan, 2.0f, 3.0f}};
    for (const auto& c : cases)
    {
        ink->threshold = 0.25f;
        ink->amount = 3.0f;
        // The token as a script file holds it, the floats as they were written.
        session_channel* writer = token_start(kMemoryChannel, 0);
        token_header h{325, 0, kTokenHeaderBytes + 8};
        token_put_inner(writer, &h, sizeof h, kFieldHeader);
        float values[2] = {c.threshold, c.amount};
        int32_t bits[2];
        std::memcpy(bits, values, sizeof bits);
        token_put_inner(writer, bits, sizeof bits, kField32);
        PlayWrittenOptions(writer);
        EXPECT_EQ(ink->threshold, c.heldThreshold) << c.threshold;
        EXPECT_EQ(ink->amount, c.heldAmount) << c.amount;
    }
}
