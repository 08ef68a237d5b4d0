#include "Source/FileIO/Tokens/FileTokens.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/DocumentDialogs/FileType.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/FileIO/EpsOptions.h"
#include "Source/FileIO/NativeDocument.h"
#include "Source/FileIO/OpenHub.h"
#include "Source/FileIO/PngFile.h"
#include "Source/FileIO/SaveHub.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/SharedNames.h"
#include "DataBinding/tests/TestServices.h"
#include "UXUtility/StringTable.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
int gDialogs = 0;

class FileTokens : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        TestServices::Install();
        ASSERT_TRUE(composite_init());
        bind_file_script_handlers();
        ASSERT_TRUE(initialize_scripts());
        gDialogs = 0;
        save_hub_host.get_save_file_ex = [](canvas*, SaveDlgOptions&)
        {
            ++gDialogs;
            return false;
        };
        docs = folder + "/docs/";
        ASSERT_EQ(mkdir(docs.c_str(), 0700), 0);
        doc = make_picture(4, 5, TZkStringUTF8((docs + "Played.rif").c_str()), 0x00808080, false, false);
        ASSERT_NE(doc, nullptr);
        file_tokens_host.current_document = [] { return current; };
        current = doc;
    }
    void TearDown() override
    {
        kill_all_sessions();
        file_tokens_host = FileTokensHost();
        save_hub_host = SaveHubHost();
        open_hub_host = OpenHubHost();
        SetScriptOutputFolder(TZkStringUTF8());
        dispose_picture(doc);
        composite_finalize();
        PictureRasterTest::TearDown();
    }
    // Reads a text script into tokens; empty when the import failed.
    static std::vector<uint8_t> Import(const std::string& text)
    {
        session_channel* ch = token_start(kMemoryChannel, 0);
        FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        const bool ok = text_stream_to_session(ch, f);
        std::fclose(f);
        std::vector<uint8_t> out;
        if (ok)
        {
            const auto* start = reinterpret_cast<const uint8_t*>(*ch->data);
            out.assign(start, static_cast<const uint8_t*>(ch->cursor));
        }
        token_end(ch);
        session_free(ch);
        return out;
    }
    static std::string Print(const std::vector<uint8_t>& tokens)
    {
        char* out = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&out, &size);
        session_to_text_file(tokens.data(), uint32_t(tokens.size()), f, false);
        std::fclose(f);
        ochan = nullptr;
        std::string text(out, size);
        std::free(out);
        return text;
    }
    // What the recorders write while a memory channel records.
    template <class F> static std::vector<uint8_t> Recorded(F record)
    {
        session_channel* ch = token_start(kMemoryChannel, 0);
        ch->flags |= kChannelBroadcast;
        record();
        const auto* start = reinterpret_cast<const uint8_t*>(*ch->data);
        std::vector<uint8_t> out(start, static_cast<const uint8_t*>(ch->cursor));
        token_end(ch);
        session_free(ch);
        return out;
    }
    static bool Play(const std::vector<uint8_t>& bytes)
    {
        session_channel* ch = session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
        token_header h{};
        bool ok = session_get_bytes(ch, &h, 8, kFieldHeader) == 0;
        ok = ok && (h.token == 141 ? proc_save_as(3, ch, &h, nullptr, false)
                                   : proc_open(3, ch, &h, nullptr, false));
        session_free(ch);
        return ok;
    }
    static inline canvas* current = nullptr;
    std::string docs;
    canvas* doc = nullptr;
};

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST_F(FileTokens, OpenRecordsPadPathsToAnEvenSize)
{
    // A 4-character path takes 1 + 4 + 1 pad bytes: 16 in all.
    std::vector<uint8_t> bytes = Recorded([] { rec_open(TZkStringUTF8("/a/b")); });
    ASSERT_EQ(bytes.size(), 16u);
    bytes = Recorded([] { rec_open(TZkStringUTF8("/abcd")); });
    EXPECT_EQ(bytes.size(), 16u); // 5 characters: no pad
}

TEST_F(FileTokens, TypedOpenLinesPrintBackInTheirRecordedForm)
{
    EXPECT_EQ(Print(Import("open \"/tmp/x.rif\"\n")), "tavrin5_open convert_paths 0 \"/tmp/x.rif\"\n");
    EXPECT_EQ(Print(Import("tavrin5_open convert_paths 2 \"/tmp/y.rif\"\n")),
              "tavrin5_open convert_paths 2 \"/tmp/y.rif\"\n");
    EXPECT_TRUE(Import("tavrin5_open convert_paths 3 \"/tmp/y.rif\"\n").empty());
    EXPECT_EQ(Print(Import("save_as \"/tmp/z.png\" type 3 flags 1\n")),
              "save_as \"/tmp/z.png\" type 3 flags 1\n");
    EXPECT_EQ(Print(Import("save\nclose\nrevert\n")), "save\nclose\nrevert\n");
    EXPECT_TRUE(Import("close now\n").empty());
}

// A record without the reply field (parameter field 0) prints and plays
// with reply 0.
TEST_F(FileTokens, AnOpenRecordWithoutItsReplyFieldCountsAsReplyZero)
{
    // Token 55, parameter 0, length 8 + 12: "/nowhere/a" (10 characters) and its pad.
    const std::string path = "/nowhere/a";
    std::vector<uint8_t> bytes = {0, 55, 0, 0, 0, 0, 0, 20, uint8_t(path.size())};
    bytes.insert(bytes.end(), path.begin(), path.end());
    bytes.push_back(0);
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(Print(bytes), "tavrin5_open convert_paths 0 \"/nowhere/a\"\n");
    convert_paths_reply = 2;
    EXPECT_FALSE(Play(bytes)); // no such file: nothing opens
    EXPECT_EQ(convert_paths_reply, 0);
}

// Record lengths that do not fit the 256-byte path buffer are refused
// instead of being read into it.
TEST_F(FileTokens, PathLengthsBeyondTheBufferAreRefused)
{
    const uint8_t too_long[] = {0, 141, 0, 0, 0, 0, 1, 20, 3, 'a', 'b', 'c', 0, 3, 0, 0};
    std::vector<uint8_t> bytes(too_long, too_long + sizeof too_long);
    bytes.resize(276, 0);
    EXPECT_FALSE(Play(bytes));
    const uint8_t odd[] = {0, 141, 0, 0, 0, 0, 0, 15, 3, 'a', 'b', 'c', 0, 3, 0};
    EXPECT_FALSE(Play(std::vector<uint8_t>(odd, odd + sizeof odd)));
}

TEST_F(FileTokens, PlayedSaveAsSetsTheOptionsWritesAndRecordsSave)
{
    const std::string target = docs + "Copy.rif";
    const std::vector<uint8_t> tokens = Import("save_as \"" + target + "\" type 1 flags 2\n");
    ASSERT_FALSE(tokens.empty());
    const std::vector<uint8_t> recorded = Recorded([&] { EXPECT_TRUE(Play(tokens)); });
    EXPECT_TRUE(doc->save_uncompressed);
    EXPECT_STREQ(doc->file_name.GetUTF8(), "Copy.rif");
    EXPECT_FALSE(Contents(target).empty());
    EXPECT_EQ(gDialogs, 0);
    ASSERT_EQ(recorded.size(), 8u);
    EXPECT_EQ(recorded[1], 140); // "save", not a new "save_as"
}

// Bit 0 of the flags is the alpha choice: without it a PNG keeps no
// transparency, with it the transparent pixel comes back on a layer.
TEST_F(FileTokens, PlayedSaveAsKeepsAlphaOnlyWhenItsFlagAsks)
{
    layer* l = create_layer_hide_canvas(doc);
    ASSERT_NE(l, nullptr);
    // The layer's mask byte: 0 an opaque pixel, 255 a transparent one.
    const uint32_t pixels[2] = {0x00A0B0C0, 0xFF000000};
    l->pd.database()->pb_put(0, 0, 2, pixels);
    struct Case
    {
        int flags;
        uint8_t second_alpha;
    };
    for (const Case c : {Case{2, 255}, Case{3, 0}})
    {
        SCOPED_TRACE(c.flags);
        const std::string target = docs + "Alpha" + std::to_string(c.flags) + ".png";
        EXPECT_TRUE(
            Play(Import("save_as \"" + target + "\" type 3 flags " + std::to_string(c.flags) + "\n")));
        EXPECT_EQ(gDialogs, 0);
        const std::string bytes = Contents(target);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
        ASSERT_GE(rgba.size(), 8u);
        EXPECT_EQ(rgba[3], 255);
        EXPECT_EQ(rgba[7], c.second_alpha);
    }
}

TEST_F(FileTokens, PlayedSaveAsWritesOnlyIntoTheDocumentsOrOutputFolder)
{
    const std::string elsewhere = folder + "/elsewhere/";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), (docs + "link").c_str()), 0);
    std::ofstream(elsewhere + "victim.rif") << "keep";
    ASSERT_EQ(symlink((elsewhere + "victim.rif").c_str(), (docs + "to-victim.rif").c_str()), 0);
    const std::string refused[] = {
        elsewhere + "Out.rif",         // another folder
        docs + "../elsewhere/Out.rif", // climbing out
        docs + "link/Out.rif",         // through a linked folder
        docs + "to-victim.rif",        // onto a link
        docs,                          // a folder
        "relative.rif",                // not a full path
    };
    for (const std::string& path : refused)
    {
        SCOPED_TRACE(path);
        gDialogs = 0;
        EXPECT_FALSE(ScriptMayWrite(doc, TZkStringUTF8(path.c_str())));
        EXPECT_TRUE(Play(Import("save_as \"" + path + "\" type 1 flags 0\n")));
        EXPECT_EQ(gDialogs, 1); // the Save As dialog instead of a write
    }
    EXPECT_EQ(Contents(elsewhere + "victim.rif"), "keep");
    EXPECT_NE(access((elsewhere + "Out.rif").c_str(), F_OK), 0);
    // The output folder the caller names is allowed.
    SetScriptOutputFolder(TZkStringUTF8(elsewhere.c_str()));
    EXPECT_TRUE(ScriptMayWrite(doc, TZkStringUTF8((elsewhere + "Out.rif").c_str())));
}

TEST_F(FileTokens, PlayedOpenReadsTheFileAndRecordsTheOpenAgain)
{
    CMemoryDataStream out;
    ASSERT_EQ(write_RIFF(&out, doc, true, false), 0);
    const std::string path = docs + "Opened.rif";
    std::ofstream(path, std::ios::binary) << out.bytes();
    static canvas* opened = nullptr;
    opened = nullptr;
    open_hub_host.make_edit_window = [](canvas* d)
    {
        opened = d;
        return true;
    };
    const std::vector<uint8_t> tokens = Import("tavrin5_open convert_paths 1 \"" + path + "\"\n");
    std::vector<uint8_t> recorded = Recorded([&] { EXPECT_TRUE(Play(tokens)); });
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->width, 5);
    EXPECT_EQ(convert_paths_reply, 1);
    EXPECT_EQ(recorded, tokens);
    dispose_picture(opened);
    // A file that is not there fails and records nothing.
    recorded = Recorded([&] { EXPECT_FALSE(Play(Import("open \"" + docs + "Gone.rif\"\n"))); });
    EXPECT_TRUE(recorded.empty());
}

TEST_F(FileTokens, NewRecordsHoldTheSettingsAndTheirLength)
{
    const std::vector<uint8_t> old_form =
        Import("new width 100 height 80 resolution 72 width_unit 1 height_unit 1 "
               "resolution_unit 1 paper_color red 255 green 255 blue 255\n");
    ASSERT_EQ(old_form.size(), 34u);
    EXPECT_EQ(old_form[1], 19);
    // The colour, big-endian at offset 30.
    EXPECT_EQ(std::vector<uint8_t>(old_form.begin() + 30, old_form.begin() + 34),
              (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Print(old_form), "new width 100 height 80 resolution   72.00000 width_unit 1 height_unit 1 "
                               "resolution_unit 1 paper_color red 255 green 255 blue 255\n");
    // A width of 0 is refused by "new" and taken by "new_3".
    EXPECT_TRUE(Import("new width 0 height 80 resolution 72 width_unit 1 height_unit 1 resolution_unit 1 "
                       "paper_color red 1 green 2 blue 3\n")
                    .empty());
    EXPECT_FALSE(
        Import("new_3 \"x\" width 0 height 80 resolution 72 width_unit 1 height_unit 1 resolution_unit 1 "
               "paper_color red 1 green 2 blue 3 movie 0 frames 1\n")
            .empty());

    struct Case
    {
        const char* name;
        size_t length;
    };
    for (const Case& c : {Case{"Eight_ch", 48}, Case{"Seven_c", 46}})
    {
        doc->file_name = c.name;
        const std::vector<uint8_t> bytes = Recorded([] { rec_new_file_tavrin3(); });
        ASSERT_EQ(bytes.size(), c.length) << c.name;
        EXPECT_EQ(bytes[1], 139);
    }
}

TEST_F(FileTokens, New3ColourComponentsStayInTheirOwnBytes)
{
    struct Case
    {
        const char* components;
        std::vector<uint8_t> colour; // big-endian at offset 30
    };
    const Case cases[] = {
        {"red 1 green 2 blue 3", {0x00, 0x01, 0x02, 0x03}},
        {"red 256 green 0 blue 0", {0x00, 0xFF, 0x00, 0x00}},
        {"red 0 green 300 blue 7", {0x00, 0x00, 0xFF, 0x07}},
        {"red 255 green 255 blue 32767", {0x00, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.components);
        const std::vector<uint8_t> record =
            Import(std::string("new_3 \"n\" width 10 height 10 resolution 72 width_unit 1 height_unit 1 "
                               "resolution_unit 1 paper_color ") +
                   c.components + " movie 0 frames 1\n");
        ASSERT_GE(record.size(), 34u);
        EXPECT_EQ(std::vector<uint8_t>(record.begin() + 30, record.begin() + 34), c.colour);
    }

    // A stored record whose top byte is set still makes a paper of its colour.
    static uint32_t paper = 0;
    file_tokens_host.new_file = [](int16_t, int16_t, double, int16_t, int16_t, uint32_t colour) -> canvas*
    {
        paper = colour;
        return nullptr;
    };
    std::vector<uint8_t> stored =
        Import("new_3 \"n\" width 10 height 10 resolution 72 width_unit 1 height_unit 1 resolution_unit 1 "
               "paper_color red 1 green 2 blue 3 movie 0 frames 1\n");
    ASSERT_GE(stored.size(), 34u);
    stored[30] = 0x7F;
    session_channel* ch = session_init(kMemoryChannel, stored.data(), int32_t(stored.size()));
    token_header h{};
    ASSERT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 0);
    EXPECT_TRUE(proc_new_file_tavrin3(3, ch, &h, nullptr, false));
    session_free(ch);
    EXPECT_EQ(paper, 0x00010203u);
}

// Sizes outside what a document may have show the new-document alert and
// never reach the picture code.
namespace
{
class NewAlerts : public IAlertMessageBox
{
public:
    NewAlerts() { SetAlertMessageBox(this); }
    ~NewAlerts() override { SetAlertMessageBox(nullptr); }
    unsigned char showText(const std::wstring& text, short) override
    {
        texts.emplace_back(text.begin(), text.end());
        return 1;
    }
    std::vector<std::string> texts;
};
} // namespace

TEST_F(FileTokens, PlayedNewSizesOutsideTheRangeAreRefused)
{
    static int made = 0;
    made = 0;
    file_tokens_host.new_file = [](int16_t, int16_t, double, int16_t, int16_t, uint32_t) -> canvas*
    {
        ++made;
        return nullptr;
    };
    NewAlerts alerts;
    const char* refused[][2] = {{"0", "10"}, {"16383", "10"}, {"32767", "10"}, {"10", "0"}, {"10", "16383"}};
    for (const auto& size : refused)
    {
        const std::vector<uint8_t> tokens =
            Import(std::string("new_3 \"n\" width ") + size[0] + " height " + size[1] +
                   " resolution 72 width_unit 1 height_unit 1 resolution_unit 1 paper_color red 1 "
                   "green 2 blue 3 movie 0 frames 1\n");
        ASSERT_FALSE(tokens.empty());
        session_channel* ch = session_init(kMemoryChannel, tokens.data(), int32_t(tokens.size()));
        token_header h{};
        ASSERT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 0);
        EXPECT_TRUE(proc_new_file_tavrin3(3, ch, &h, nullptr, false));
        session_free(ch);
    }
    EXPECT_EQ(made, 0);
    ASSERT_EQ(alerts.texts.size(), std::size(refused));
    for (const std::string& text : alerts.texts)
        EXPECT_NE(text.find("1_73"), std::string::npos) << text;
    const std::vector<uint8_t> fine =
        Import("new_3 \"n\" width 16382 height 1 resolution 72 width_unit 1 height_unit 1 resolution_unit 1 "
               "paper_color red 1 green 2 blue 3 movie 0 frames 1\n");
    session_channel* ch = session_init(kMemoryChannel, fine.data(), int32_t(fine.size()));
    token_header h{};
    ASSERT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 0);
    EXPECT_TRUE(proc_new_file_tavrin3(3, ch, &h, nullptr, false));
    session_free(ch);
    EXPECT_EQ(made, 1);
}

// A played "new" records the document under the name it was made with and
// then names it as item 6 of string list 1; "new_3" keeps its own name.
TEST_F(FileTokens, PlayedNewIsRecordedThenNamedAsANewUntitledDocument)
{
    const std::string strings = folder + "/Strings.xml";
    std::ofstream(strings) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings><category key=\"Str#\">"
                              "<string key=\"1_6\" value=\"Untitled\"/></category></strings>";
    auto* table = Halvane::Tavrin::Utility::String::Table::instance();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->load(TZkStringUTF8(strings.c_str()), false, false));
    file_tokens_host.new_file = [](int16_t, int16_t, double, int16_t, int16_t, uint32_t) -> canvas*
    {
        current->file_name = TZkStringUTF8("Made");
        return current;
    };
    struct Case
    {
        const char* line;
        const char* named;
    };
    const Case cases[] = {
        {"new width 100 height 80 resolution 72 width_unit 1 height_unit 1 resolution_unit 1 "
         "paper_color red 1 green 2 blue 3\n",
         "Untitled"},
        {"new_3 \"Kept\" width 10 height 10 resolution 72 width_unit 1 height_unit 1 resolution_unit 1 "
         "paper_color red 4 green 5 blue 6 movie 0 frames 1\n",
         "Kept"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        const std::vector<uint8_t> tokens = Import(c.line);
        ASSERT_FALSE(tokens.empty());
        std::vector<uint8_t> recorded = Recorded(
            [&tokens]
            {
                session_channel* ch = session_init(kMemoryChannel, tokens.data(), int32_t(tokens.size()));
                token_header h{};
                ASSERT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 0);
                EXPECT_TRUE(h.token == 139 ? proc_new_file_tavrin3(3, ch, &h, nullptr, false)
                                           : proc_new_file(3, ch, &h, nullptr, false));
                session_free(ch);
            });
        EXPECT_STREQ(doc->file_name.GetUTF8(), c.named);
        // The recorded "new_3" carries the name the document had then.
        const std::string expected = std::string(c.named) == "Kept" ? "Kept" : "Made";
        ASSERT_GE(recorded.size(), 38u + 1 + expected.size());
        EXPECT_EQ(std::string(recorded.begin() + 39, recorded.begin() + 39 + long(expected.size())),
                  expected);
    }
}

// A stored record's resolution comes from the file: none at all (infinite
// or not a number) is a broken record, and a finite one is held to the
// range of a typed line before it reaches the new document.
TEST_F(FileTokens, StoredNewResolutionsAreCheckedBeforeTheyArePlayed)
{
    static double made_at = 0;
    file_tokens_host.new_file = [](int16_t, int16_t, double resolution, int16_t, int16_t, uint32_t) -> canvas*
    {
        made_at = resolution;
        return nullptr;
    };
    const std::vector<uint8_t> typed =
        Import("new width 100 height 80 resolution 72 width_unit 1 height_unit 1 resolution_unit 1 "
               "paper_color red 1 green 2 blue 3\n");
    ASSERT_EQ(typed.size(), 34u);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> extended; // sign and exponent, then the significand
        bool played;
        double resolution;
    };
    const Case cases[] = {
        {"72", {0x40, 0x05, 0, 0, 0x90, 0, 0, 0, 0, 0, 0, 0}, true, 72.0},
        {"2^1023", {0x43, 0xFE, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, true, 10000.0},
        {"-2^1023", {0xC3, 0xFE, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, true, 1.0},
        {"infinity", {0x7F, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, false, 0.0},
        {"not a number", {0x7F, 0xFF, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 1}, false, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> record = typed;
        std::copy(c.extended.begin(), c.extended.end(), record.begin() + 12);
        made_at = 0;
        session_channel* ch = session_init(kMemoryChannel, record.data(), int32_t(record.size()));
        token_header h{};
        ASSERT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 0);
        EXPECT_EQ(proc_new_file(3, ch, &h, nullptr, false), c.played);
        session_free(ch);
        EXPECT_EQ(made_at, c.resolution);
    }
}

// Both "new" tokens leave the paper colour they carry as the current one,
// also when no document could be made.
TEST_F(FileTokens, PlayedNewLeavesItsPaperColourCurrentEvenWithoutADocument)
{
    using namespace Halvane::Tavrin::DataBinding;
    DataSource<unsigned int> paper(DataSourceNames::kCurrentPaperColor, 0x00FFFFFFu, false);
    file_tokens_host.new_file = [](int16_t, int16_t, double, int16_t, int16_t, uint32_t) -> canvas*
    { return nullptr; };
    NewAlerts alerts;
    struct Case
    {
        const char* line;
        unsigned int colour;
    };
    const Case cases[] = {
        {"new width 100 height 80 resolution 72 width_unit 1 height_unit 1 resolution_unit 1 "
         "paper_color red 1 green 2 blue 3\n",
         0x00010203u},
        {"new_3 \"n\" width 0 height 10 resolution 72 width_unit 1 height_unit 1 resolution_unit 1 "
         "paper_color red 4 green 5 blue 6 movie 0 frames 1\n",
         0x00040506u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        const std::vector<uint8_t> tokens = Import(c.line);
        ASSERT_FALSE(tokens.empty());
        session_channel* ch = session_init(kMemoryChannel, tokens.data(), int32_t(tokens.size()));
        token_header h{};
        ASSERT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 0);
        const bool three = h.token == 139;
        EXPECT_TRUE(three ? proc_new_file_tavrin3(3, ch, &h, nullptr, false)
                          : proc_new_file(3, ch, &h, nullptr, false));
        session_free(ch);
        EXPECT_EQ(paper.getValue(), c.colour);
    }
}

namespace
{
std::vector<script_list_element> gDescribed;

// The script-list entries a handler gives for one record (mode 4).
std::vector<script_list_element> Describe(const std::vector<uint8_t>& bytes, script_handler handler)
{
    gDescribed.clear();
    sl_elt_proc = [](const script_list_element& e, int32_t) { gDescribed.push_back(e); };
    session_channel* ch = session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
    token_header h{};
    const bool ok = session_get_bytes(ch, &h, 8, kFieldHeader) == 0 && handler(4, ch, &h, nullptr, false);
    session_free(ch);
    sl_elt_proc = nullptr;
    EXPECT_TRUE(ok);
    return gDescribed;
}
} // namespace

TEST_F(FileTokens, SaveAsEpsReadsPrintsAndRecordsItsOptions)
{
    const std::vector<uint8_t> typed =
        Import("save_as_eps \"/x/Pic.eps\" type 10 flags 3 flags2 65 spot_type 2\n");
    ASSERT_EQ(typed.size(), 16u + 12u); // "/x/Pic.eps" is 10 characters: 1 + 10 + 1 pad
    EXPECT_EQ(Print(typed), "save_as_eps \"/x/Pic.eps\" type 10 flags 3 flags2 65 spot_type 2\n");
    EXPECT_TRUE(Import("save_as_eps \"/x/Pic.eps\" type 10 flags 3 flags2 65\n").empty());

    eps_hex_data = true;
    eps_use_page_setup = true;
    eps_spot_type = 4;
    const std::vector<uint8_t> recorded =
        Recorded([] { rec_save_as_eps(TZkStringUTF8("/x/Pic.eps"), 10, 1); });
    EXPECT_EQ(Print(recorded), "save_as_eps \"/x/Pic.eps\" type 10 flags 1 flags2 65 spot_type 4\n");
    eps_hex_data = eps_use_page_setup = false;
    eps_spot_type = 0;
}

TEST_F(FileTokens, PlayedSaveAsEpsSetsTheOptionsAndWritesOnlyWhereAllowed)
{
    struct Case
    {
        const char* what;
        std::string path;
        bool path_taken;
    };
    const Case cases[] = {
        {"inside the document's folder", docs + "Played.eps", true},
        {"elsewhere", folder + "/Elsewhere.eps", false},
        {"through ..", docs + "../Up.eps", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        doc->setFullPathPOSIX(TZkStringUTF8((docs + "Played.rif").c_str()));
        gDialogs = 0;
        const std::vector<uint8_t> record =
            Import("save_as_eps \"" + c.path + "\" type 10 flags 2 flags2 6 spot_type 3\n");
        ASSERT_FALSE(record.empty());
        session_channel* ch = session_init(kMemoryChannel, record.data(), int32_t(record.size()));
        token_header h{};
        ASSERT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 0);
        EXPECT_TRUE(proc_save_as_eps(3, ch, &h, nullptr, false));
        session_free(ch);
        EXPECT_TRUE(eps_no_dotgain);
        EXPECT_TRUE(eps_no_angles);
        EXPECT_FALSE(eps_hex_data);
        EXPECT_EQ(eps_spot_type, 3);
        EXPECT_TRUE(eps_do_dialog);
        // This build has no EPS writer: the write fails and Save As follows,
        // cancelled here; nothing is written anywhere.
        EXPECT_EQ(gDialogs, 1);
        struct stat st;
        EXPECT_NE(stat(c.path.c_str(), &st), 0);
        // A path the script may use becomes the document's; another is
        // never taken.
        EXPECT_EQ(doc->getFullPathPOSIX().GetUTF8() == c.path, c.path_taken);
        EXPECT_EQ(doc->save_uncompressed, c.path_taken);
        doc->save_uncompressed = false;
    }
    eps_no_dotgain = eps_no_angles = false;
    eps_spot_type = 0;
}

TEST_F(FileTokens, ScriptListEntriesSitAtTheirFieldsOffsets)
{
    struct Entry
    {
        int16_t kind;
        int32_t offset, size;
    };
    struct Case
    {
        const char* what;
        std::string line;
        script_handler handler;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        {"open with a reply", "tavrin5_open convert_paths 1 \"/a/b\"\n", proc_open, {{3, 8, 2}, {16, 10, 6}}},
        {"save_as", "save_as \"/a/bc\" type 3 flags 1\n", proc_save_as, {{16, 8, 6}, {4, 14, 2}, {5, 16, 2}}},
        {"new",
         "new width 100 height 80 resolution 72 width_unit 1 height_unit 1 resolution_unit 1 paper_color red "
         "255 "
         "green 255 blue 255\n",
         proc_new_file,
         {{5, 8, 2}, {5, 10, 2}, {14, 12, 12}, {4, 24, 2}, {4, 26, 2}, {4, 28, 2}, {15, 30, 4}}},
        {"new_3",
         "new_3 \"Eight888\" width 100 height 80 resolution 72 width_unit 1 height_unit 1 resolution_unit 1 "
         "paper_color red 1 green 2 blue 3 movie 0 frames 0\n",
         proc_new_file_tavrin3,
         {{5, 8, 2},
          {5, 10, 2},
          {14, 12, 12},
          {4, 24, 2},
          {4, 26, 2},
          {4, 28, 2},
          {15, 30, 4},
          {2, 34, 2},
          {5, 36, 2},
          {16, 38, 10}}},
        {"save_as_eps",
         "save_as_eps \"/a\" type 10 flags 0 flags2 0 spot_type 0\n",
         proc_save_as_eps,
         {{16, 8, 4}, {5, 12, 2}, {5, 14, 2}, {5, 16, 2}, {5, 18, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> record = Import(c.line);
        ASSERT_FALSE(record.empty());
        const std::vector<script_list_element> described = Describe(record, c.handler);
        ASSERT_EQ(described.size(), c.entries.size());
        for (size_t i = 0; i < described.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(described[i].kind, c.entries[i].kind);
            EXPECT_EQ(described[i].offset, c.entries[i].offset);
            EXPECT_EQ(described[i].size, c.entries[i].size);
        }
    }
}

// Each record's length says how many path bytes follow its fixed fields:
// more than the 256-byte buffer holds is refused, printed or played.
TEST_F(FileTokens, EveryPathRecordIsBoundedByItsBuffer)
{
    struct Case
    {
        const char* what;
        std::string line;
        script_handler handler;
    };
    const Case cases[] = {
        {"open", "tavrin5_open convert_paths 1 \"/a/b\"\n", proc_open},
        {"save_as", "save_as \"/a/bc\" type 3 flags 1\n", proc_save_as},
        {"new_3",
         "new_3 \"n\" width 10 height 10 resolution 72 width_unit 1 height_unit 1 resolution_unit 1 "
         "paper_color red 1 green 2 blue 3 movie 0 frames 1\n",
         proc_new_file_tavrin3},
        {"save_as_eps", "save_as_eps \"/a\" type 10 flags 0 flags2 0 spot_type 0\n", proc_save_as_eps},
    };
    for (const Case& c : cases)
    {
        for (const int mode : {2, 3})
        {
            SCOPED_TRACE(std::string(c.what) + " mode " + std::to_string(mode));
            std::vector<uint8_t> record = Import(c.line);
            ASSERT_GE(record.size(), 8u);
            // The path grows from its own few bytes to 258.
            const uint32_t length = uint32_t(record.size()) + 258 - 4;
            record[4] = uint8_t(length >> 24);
            record[5] = uint8_t(length >> 16);
            record[6] = uint8_t(length >> 8);
            record[7] = uint8_t(length);
            record.resize(length, 'x');
            char* text = nullptr;
            size_t size = 0;
            ochan = open_memstream(&text, &size);
            session_channel* ch = session_init(kMemoryChannel, record.data(), int32_t(record.size()));
            token_header h{};
            ASSERT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 0);
            EXPECT_FALSE(c.handler(mode, ch, &h, nullptr, false));
            session_free(ch);
            std::fclose(ochan);
            ochan = nullptr;
            std::free(text);
        }
    }
    EXPECT_EQ(gDialogs, 0);
}
