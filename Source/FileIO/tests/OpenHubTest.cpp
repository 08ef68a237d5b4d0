#include "FileCreatorType.h"
#include "FinderOpen.h"
#include "NativeDocument.h"
#include "OpenHub.h"
#include "PngFixtures.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/FileIO/tests/CaughtAlerts.h"
#include "Source/DocumentDialogs/FileType.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITileManager.h"

#include "DataBinding/tests/TestServices.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::vector<canvas*> gWindows;
bool MakeWindow(canvas* doc)
{
    gWindows.push_back(doc);
    return true;
}
std::vector<std::string> gMessages;
void ShowMessage(const char* key, const TZkStringUTF8& parameter)
{
    gMessages.push_back(std::string(key) + " " + parameter.GetUTF8());
}
} // namespace

class OpenHub : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        TestServices::Install();
        open_hub_host = OpenHubHost();
        open_hub_host.make_edit_window = MakeWindow;
        open_hub_host.show_message = ShowMessage;
        gWindows.clear();
        gMessages.clear();
    }
    void TearDown() override
    {
        for (canvas* doc : gWindows)
            dispose_picture(doc);
        open_hub_host = OpenHubHost();
        PictureRasterTest::TearDown();
    }
    std::string WriteNative(const std::string& name, float resolution = 72.0f)
    {
        canvas* doc = make_picture(6, 7, TZkStringUTF8("/tmp/Source.rif"), 0x00123456, false, false);
        doc->resolution = resolution;
        CMemoryDataStream out;
        EXPECT_EQ(write_RIFF(&out, doc, true, false), 0);
        dispose_picture(doc);
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << out.bytes();
        return path;
    }
};

TEST_F(OpenHub, ANativeFileWithoutATypeCodeOpensByItsExtension)
{
    TZkStringUTF8 path(WriteNative("Plain.rif").c_str());
    canvas* doc = read_file(path, false, false, false, false, false, false, true, false, nullptr, nullptr);
    ASSERT_NE(doc, nullptr);
    gWindows.push_back(doc);
    EXPECT_EQ(doc->width, 7);
    EXPECT_EQ(doc->file_type->GetFileType(), 1);
    EXPECT_TRUE(doc->has_file);
    EXPECT_STREQ(doc->file_name.GetUTF8(), "Plain.rif");
}

TEST_F(OpenHub, AnUnrelatedTypeCodeIsRefusedWithTheAlert)
{
    const std::string path = WriteNative("Coded.rif");
    if (!SetCreatorAndFiletype(TZkStringUTF8(path.c_str()), kTavrinCreator, FOUR_CHAR_CODE("TEXT")))
        GTEST_SKIP() << "this file system keeps no type codes";
    CaughtAlerts alerts;
    canvas* doc = nullptr;
    EXPECT_FALSE(open_and_read_buffer(TZkStringUTF8(path.c_str()), false, true, &doc, nullptr, false, false,
                                      false, false, true, false));
    EXPECT_EQ(doc, nullptr);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("1_19"), std::string::npos);
}

TEST_F(OpenHub, MissingAndUnreadableFilesOpenNothing)
{
    CaughtAlerts alerts;
    TZkStringUTF8 missing((folder + "/Missing.rif").c_str());
    EXPECT_EQ(read_file(missing, false, false, false, false, false, false, true, false, nullptr, nullptr),
              nullptr);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("1_19"), std::string::npos);
    EXPECT_TRUE(gMessages.empty()); // not "File could not be opened"

    // Broken content fails in the reader and leaves no document behind.
    const std::string broken = folder + "/Broken.png";
    std::ofstream(broken, std::ios::binary) << "\x89PNG\r\n\x1a\n broken";
    TZkStringUTF8 path(broken.c_str());
    EXPECT_EQ(read_file(path, false, false, false, false, false, false, true, false, nullptr, nullptr),
              nullptr);
    TZkStringUTF8 empty;
    canvas* doc = nullptr;
    EXPECT_FALSE(
        open_and_read_buffer(empty, false, true, &doc, nullptr, false, false, false, false, true, false));
}

TEST_F(OpenHub, APngOpensOnWhitePaperAsFormatThree)
{
    PngLayout layout;
    layout.width = 2;
    layout.rows = {{10, 20}};
    const std::string path = folder + "/Grey.png";
    std::ofstream(path, std::ios::binary) << MakePng(layout);
    TZkStringUTF8 name(path.c_str());
    ASSERT_TRUE(open_file(name, false, true, false));
    ASSERT_EQ(gWindows.size(), 1u);
    EXPECT_EQ(gWindows[0]->file_type->GetFileType(), 3);
    EXPECT_EQ(gWindows[0]->paper_color, 0xFFFFFFu);
    EXPECT_EQ(gWindows[0]->resolution, 72.0f);
}

TEST_F(OpenHub, FinderOpensReachTheHubThroughTheHeaderDoor)
{
    TZkStringUTF8 path(WriteNative("Finder.rif").c_str());
    bool first_print = true;
    ASSERT_TRUE(AutoOpenFile(path, false, false, &first_print));
    ASSERT_EQ(gWindows.size(), 1u);
    EXPECT_EQ(gWindows[0]->width, 7);
    EXPECT_TRUE(first_print);

    // Printing asks the print service and clears the first-print flag.
    static bool setup_shown = false;
    open_hub_host.print_and_close = [](bool setup) { setup_shown = setup; };
    TZkStringUTF8 second(WriteNative("Second.rif").c_str());
    auto_open_file(second, true, false, &first_print);
    EXPECT_TRUE(setup_shown);
    EXPECT_FALSE(first_print);
    EXPECT_EQ(gWindows.size(), 2u);

    // A missing file ends silently.
    auto_open_file(TZkStringUTF8((folder + "/Gone.rif").c_str()), false, false, nullptr);
    EXPECT_EQ(gWindows.size(), 2u);
    EXPECT_TRUE(gMessages.empty());
}

TEST_F(OpenHub, StartUpNotFinishedOpensNothing)
{
    open_hub_host.started_up = [] { return false; };
    TZkStringUTF8 path(WriteNative("Early.rif").c_str());
    EXPECT_FALSE(open_file(path, false, true, false));
    EXPECT_TRUE(gWindows.empty());
}

TEST_F(OpenHub, AResolutionBelowAFifthOfAPixelPerInchOpensAt72)
{
    const struct
    {
        float stored;
        float opened;
    } cases[] = {{0.1f, 72.0f}, {0.25f, 0.25f}, {300.0f, 300.0f}};
    for (const auto& c : cases)
    {
        TZkStringUTF8 path(WriteNative("Resolution.rif", c.stored).c_str());
        canvas* doc =
            read_file(path, false, false, false, false, false, false, true, false, nullptr, nullptr);
        ASSERT_NE(doc, nullptr) << c.stored;
        gWindows.push_back(doc);
        EXPECT_FLOAT_EQ(doc->resolution, c.opened) << c.stored;
    }
}

namespace
{
std::vector<canvas*> gOpenDocuments;
std::vector<canvas*> gMadeCurrent;
} // namespace

// The same folder (case aside) and the same name is the open document made
// current; the same name elsewhere is another document.
TEST_F(OpenHub, AFileAlreadyOpenIsMadeCurrentAndOpenedNoMore)
{
    const std::string path = WriteNative("Open.rif");
    TZkStringUTF8 first(path.c_str());
    canvas* open = read_file(first, false, false, false, false, false, false, true, false, nullptr, nullptr);
    ASSERT_NE(open, nullptr);
    gWindows.push_back(open);
    gOpenDocuments = {open};
    gMadeCurrent.clear();
    open_hub_host.next_document = [](canvas* previous) -> canvas*
    {
        if (!previous)
            return gOpenDocuments.front();
        for (size_t i = 0; i + 1 < gOpenDocuments.size(); ++i)
            if (gOpenDocuments[i] == previous)
                return gOpenDocuments[i + 1];
        return nullptr;
    };
    open_hub_host.current_document = []() -> canvas* { return nullptr; };
    open_hub_host.make_current = [](canvas* doc) { gMadeCurrent.push_back(doc); };

    std::string upper = folder;
    for (char& ch : upper)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    TZkStringUTF8 again((upper + "/Open.rif").c_str());
    EXPECT_EQ(read_file(again, false, false, false, false, false, false, true, false, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(gMadeCurrent, std::vector<canvas*>{open});

    TZkStringUTF8 otherCase((folder + "/open.rif").c_str());
    std::ofstream((folder + "/open.rif").c_str(), std::ios::binary)
        << std::ifstream(path, std::ios::binary).rdbuf();
    canvas* second =
        read_file(otherCase, false, false, false, false, false, false, true, false, nullptr, nullptr);
    EXPECT_NE(second, nullptr) << "the file name is compared exactly";
    if (second)
        gWindows.push_back(second);

    mkdir((folder + "/elsewhere").c_str(), 0700);
    std::ofstream((folder + "/elsewhere/Open.rif").c_str(), std::ios::binary)
        << std::ifstream(path, std::ios::binary).rdbuf();
    TZkStringUTF8 elsewhere((folder + "/elsewhere/Open.rif").c_str());
    canvas* third =
        read_file(elsewhere, false, false, false, false, false, false, true, false, nullptr, nullptr);
    EXPECT_NE(third, nullptr) << "the same name in another folder";
    if (third)
        gWindows.push_back(third);
    EXPECT_EQ(gMadeCurrent.size(), 1u);
}

// A read during which the swap file ran out of room lost tiles: alert 19
// and no document. An overflow from before the read is not the read's.
TEST_F(OpenHub, ASwapOverflowDuringTheReadFailsTheOpen)
{
    ITileManager* manager = RIP_instance()->GetTileManager();
    ASSERT_NE(manager, nullptr);
    TZkStringUTF8 path(WriteNative("Overflow.rif").c_str());
    {
        CaughtAlerts alerts;
        open_hub_host.feature_enabled = [](const char*)
        {
            RIP_instance()->GetTileManager()->SetTempFileOverflow(true);
            return true;
        };
        EXPECT_EQ(read_file(path, false, false, false, false, false, false, true, false, nullptr, nullptr),
                  nullptr);
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_NE(alerts.texts[0].find("1_19"), std::string::npos);
    }
    {
        CaughtAlerts alerts;
        canvas* doc =
            read_file(path, false, false, false, false, false, false, true, false, nullptr, nullptr);
        EXPECT_NE(doc, nullptr);
        if (doc)
            gWindows.push_back(doc);
        EXPECT_TRUE(alerts.texts.empty());
    }
    manager->SetTempFileOverflow(false);
}

TEST(OpenHubNames, ShortenFileNameKeepsHeadAndTail)
{
    struct Case
    {
        const char* name;
        int max_length;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdefghijklmnop", 10, "abcd...nop"},
        {"exactly10!", 10, "exactly10!"},
        {"abcdefgh", 4, "a..."},
        {"abcdefgh", 3, "abcdefgh"},
    };
    for (const Case& c : cases)
    {
        TZkStringUTF8 name(c.name);
        shortenFileName(name, c.max_length);
        EXPECT_STREQ(name.GetUTF8(), c.expected) << c.name;
    }
}

namespace
{
std::vector<std::string> gImported;
bool gImporterPresent = true;
bool ImportContent(OSType type, const TZkStringUTF8& path)
{
    if (!gImporterPresent)
        return false;
    const char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    gImported.push_back(std::string(code) + " " + path.GetUTF8());
    return true;
}
} // namespace

TEST_F(OpenHub, FinderOpensImportContentFilesByTheirTypeCode)
{
    struct Case
    {
        const char* name;
        const char* code;
        bool print;
        bool skip_content;
        bool importer;
        bool imported;
        bool stop_alert;
        bool refused_message;
    };
    const Case cases[] = {
        {"look library", "JNBL", false, false, true, true, false, false},
        {"look library while printing", "JNBL", true, false, true, false, true, false},
        {"look library skipped", "JNBL", false, true, true, false, false, false},
        {"workspace while printing", "TWS ", true, false, true, true, false, false},
        {"mixer pad skipped all the same", "SCRT", false, true, true, true, false, false},
        {"script library without its importer", "T4SD", false, false, false, false, false, true},
    };
    int printed = 0;
    static int* printed_count = nullptr;
    printed_count = &printed;
    open_hub_host.print_and_close = [](bool) { ++*printed_count; };
    open_hub_host.import_content = ImportContent;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/Content.bin";
        std::ofstream(path, std::ios::binary) << "content";
        const OSType type = FOUR_CHAR_CODE(*reinterpret_cast<const char(*)[5]>(c.code));
        if (!SetCreatorAndFiletype(TZkStringUTF8(path.c_str()), kTavrinCreator, type))
            GTEST_SKIP() << "this file system keeps no type codes";
        gImported.clear();
        gMessages.clear();
        gImporterPresent = c.importer;
        printed = 0;
        CaughtAlerts alerts;
        bool first_print = true;
        auto_open_file(TZkStringUTF8(path.c_str()), c.print, c.skip_content, &first_print);
        EXPECT_EQ(gImported, c.imported ? std::vector<std::string>{std::string(c.code) + " " + path}
                                        : std::vector<std::string>{});
        EXPECT_EQ(alerts.texts.size() == 1 && alerts.texts[0].find("1_44") != std::string::npos,
                  c.stop_alert);
        EXPECT_EQ(gMessages, c.refused_message
                                 ? std::vector<std::string>{"Error Messages|File could not be opened " + path}
                                 : std::vector<std::string>{});
        // Content files open no window and are never printed.
        EXPECT_TRUE(gWindows.empty());
        EXPECT_EQ(printed, 0);
        EXPECT_TRUE(first_print);
        ASSERT_EQ(unlink(path.c_str()), 0);
    }
}

// A native file cut short (even by its last byte, the end of its resource
// list) fails after its reader has made the canvas: the
// hub disposes it (the leak checker of the sanitised build sees any that
// stays), and no window is made.
TEST_F(OpenHub, AFileCutShortGivesNoDocumentAndKeepsNoCanvas)
{
    const std::string whole = WriteNative("Whole.rif");
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const size_t keep : {bytes.size() - 1, bytes.size() / 2, size_t(64)})
    {
        SCOPED_TRACE(keep);
        const std::string cut = folder + "/Cut.rif";
        std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes.substr(0, keep);
        CaughtAlerts alerts;
        TZkStringUTF8 path(cut.c_str());
        EXPECT_FALSE(open_file(path, false, true, false));
        EXPECT_TRUE(gWindows.empty());
    }
}

namespace
{
bool AllButPng(const char* name)
{
    return std::string(name) != "ft_PNG" && std::string(name) != "ft_SKTP";
}
} // namespace

// The type by extension decides: an EPS file is accepted as type 10 but has
// no reader, so nothing opens and nothing is said; a frame stack (no format
// name) and a format switched off are refused with alert 19.
TEST_F(OpenHub, TypesWithoutAReaderOrFeatureOpenNothing)
{
    open_hub_host.feature_enabled = AllButPng;
    struct Case
    {
        const char* name;
        int16_t type; // 0: refused before the type is given
        bool alert;
    };
    for (const Case& c : {Case{"Drawing.eps", 10, false}, Case{"Frames.frm", 0, true}, Case{"Shot.png", 0, true},
                          Case{"Notes.txt", 0, true}})
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        std::ofstream(path, std::ios::binary) << "content";
        CaughtAlerts alerts;
        canvas* doc = nullptr;
        int16_t type = 0;
        EXPECT_FALSE(open_and_read_buffer(TZkStringUTF8(path.c_str()), false, true, &doc, &type, false, false,
                                          false, false, true, false));
        EXPECT_EQ(doc, nullptr);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(alerts.Saw("1_19"), c.alert);
        EXPECT_TRUE(gMessages.empty());
    }
}

namespace
{
std::vector<std::string> gRecent;
void AddToRecent(const TZkStringUTF8& path, const TZkStringUTF8& name, const TZkStringUTF8& frame)
{
    gRecent.push_back(std::string(path.GetUTF8()) + "|" + name.GetUTF8() + "|" + frame.GetUTF8());
}
} // namespace

// An opened file joins the recent-documents list when asked, unless it is
// opened as an image hose; a failed open adds nothing.
TEST_F(OpenHub, AnOpenedFileJoinsTheRecentListWhenAsked)
{
    open_hub_host.add_to_recent = AddToRecent;
    const std::string path = WriteNative("Recent.rif");
    struct Case
    {
        bool add, nozzle, readable;
        bool listed;
    };
    for (const Case& c : {Case{true, false, true, true}, Case{false, false, true, false},
                          Case{true, true, true, false}, Case{true, false, false, false}})
    {
        SCOPED_TRACE(testing::Message() << c.add << c.nozzle << c.readable);
        gRecent.clear();
        CaughtAlerts alerts;
        TZkStringUTF8 p((c.readable ? path : folder + "/Gone.rif").c_str());
        canvas* doc = read_file(p, false, c.nozzle, false, false, false, false, true, c.add, nullptr, nullptr);
        if (doc)
            gWindows.push_back(doc);
        EXPECT_EQ(doc != nullptr, c.readable);
        ASSERT_EQ(gRecent.size(), c.listed ? 1u : 0u);
        if (c.listed)
            EXPECT_EQ(gRecent[0], path + "|Recent.rif|0,0,0,0");
    }
}
