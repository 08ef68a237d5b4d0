#include "FileCreatorType.h"
#include "FileIOSettings.h"
#include "NativeDocument.h"
#include "OpenHub.h"
#include "SaveHub.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/ColorManagement/ColorManagement.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/FileIO/tests/CaughtAlerts.h"
#include "Source/DocumentDialogs/FileType.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Tools/ToolSelector.h"

#include "Platform/Files/FileManager.h"
#include "Platform/Files/tests/FileSizeLimit.h"

#include "DataBinding/tests/TestServices.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gAsked;
unsigned char gAnswer = 1;
unsigned char Ask(const char* key, short)
{
    gAsked.emplace_back(key);
    return gAnswer;
}
int64_t gFreeSpace = -1;
int64_t FreeSpace(const TZkStringUTF8&)
{
    return gFreeSpace;
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void Put(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}
} // namespace

class SaveHub : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        TestServices::Install();
        ASSERT_TRUE(composite_init());
        gAsked.clear();
        gAnswer = 1;
        gFreeSpace = -1;
        save_hub_host = SaveHubHost();
        save_hub_host.ask = Ask;
        save_hub_host.free_space = FreeSpace;
        docs = folder + "/docs/";
        ASSERT_EQ(mkdir(docs.c_str(), 0700), 0);
        doc = make_picture(20, 30, TZkStringUTF8((docs + "Picture.rif").c_str()), 0x00336699, false, false);
        ASSERT_NE(doc, nullptr);
        doc->has_file = true;
    }
    void TearDown() override
    {
        save_hub_host = SaveHubHost();
        dispose_picture(doc);
        composite_finalize();
        PictureRasterTest::TearDown();
    }
    canvas* ReadBack(const std::string& path)
    {
        CMemoryDataStream in(Contents(path));
        OpenRiffOptions options;
        return open_RIFF(&in, TZkStringUTF8(path.c_str()), options);
    }
    std::string TempName(int n)
    {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", n);
        return docs + "Picture" + TemporaryNameMarker().GetUTF8() + digits;
    }
    std::string docs;
    canvas* doc = nullptr;
};

TEST_F(SaveHub, SaveInPlaceReplacesTheFileAndKeepsTheBackupWhenAsked)
{
    for (const bool keep : {false, true})
    {
        SCOPED_TRACE(keep);
        Put(docs + "Picture.rif", "the old file");
        ASSERT_EQ(write_out_file(doc, 0, true, keep, true), 0);
        EXPECT_STREQ(doc->file_name.GetUTF8(), "Picture.rif");
        EXPECT_TRUE(doc->temp_file_name.IsEmpty());
        canvas* back = ReadBack(docs + "Picture.rif");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->width, 30);
        dispose_picture(back);
        const std::string backup = docs + "Picture" + BackupNameMarker().GetUTF8() + ".rif";
        std::set<std::string> expected{"Picture.rif"};
        if (keep)
        {
            EXPECT_EQ(Contents(backup), "the old file");
            expected.insert(backup.substr(docs.size()));
        }
        EXPECT_EQ(Names(docs), expected); // no temporary file is left
        unlink(backup.c_str());
    }
    EXPECT_TRUE(gAsked.empty()); // a native save asks nothing
}

// The old file makes way for the new one: it is kept under the backup name
// when asked, except for an EPS document while the build has EPS.
TEST_F(SaveHub, AnEpsDocumentReplacesItsOldFileWithoutABackup)
{
    struct Case
    {
        const char* what;
        int16_t type;
        bool epsInBuild;
        bool backup;
    };
    const Case cases[] = {
        {"EPS", 10, true, false},
        {"EPS without the format in the build", 10, false, true},
        {"TIFF", 2, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool (*const everything)(const char*) = [](const char*) { return true; };
        bool (*const allButEps)(const char*) = [](const char* name) { return std::string(name) != "ft_EPS"; };
        open_hub_host.feature_enabled = c.epsInBuild ? everything : allButEps;
        doc->file_type->SetFileType(c.type);
        Put(docs + "Picture.eps", "the old file");
        Put(docs + "Picture~new", "the new file");
        doc->setFileName(TZkStringUTF8("Picture~new"));
        ASSERT_EQ(backup_oldfile_rename_tmpfile(doc, TZkStringUTF8("Picture.eps"), true), 0);
        EXPECT_EQ(Contents(docs + "Picture.eps"), "the new file");
        EXPECT_STREQ(doc->file_name.GetUTF8(), "Picture.eps");
        const std::string backup = std::string("Picture") + BackupNameMarker().GetUTF8() + ".eps";
        std::set<std::string> expected{"Picture.eps"};
        if (c.backup)
        {
            expected.insert(backup);
            EXPECT_EQ(Contents(docs + backup), "the old file");
        }
        EXPECT_EQ(Names(docs), expected);
        unlink((docs + backup).c_str());
        unlink((docs + "Picture.eps").c_str());
    }
    open_hub_host.feature_enabled = nullptr;
}

// A backup name that cannot be deleted (here a folder with something in
// it) passes to the next: base name, marker, _001, extension; each
// candidate carries one number only.
TEST_F(SaveHub, ABackupNameThatCannotGoTakesTheNextNumber)
{
    const std::string marker = BackupNameMarker().GetUTF8();
    for (const std::string& blocked :
         {docs + "Picture" + marker + ".rif", docs + "Picture" + marker + "_001.rif"})
    {
        ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
        Put(blocked + "/inside", "x");
    }
    Put(docs + "Picture.rif", "the old file");
    ASSERT_EQ(write_out_file(doc, 0, true, true, true), 0);
    EXPECT_EQ(Contents(docs + "Picture" + marker + "_002.rif"), "the old file");
    EXPECT_EQ(Names(docs),
              (std::set<std::string>{"Picture.rif", "Picture" + marker + ".rif",
                                     "Picture" + marker + "_001.rif", "Picture" + marker + "_002.rif"}));
}

TEST_F(SaveHub, ANewFileGetsOrdinaryPermissions)
{
    ASSERT_EQ(write_out_file(doc, 0, false, false, false), 0);
    struct stat st;
    ASSERT_EQ(stat((docs + "Picture.rif").c_str(), &st), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(SaveHub, AllTemporaryNamesTakenFailsWithTheNameUnchanged)
{
    Put(docs + "Picture.rif", "old");
    for (int n = 1; n <= 999; ++n)
        Put(TempName(n), "");
    EXPECT_EQ(set_tmp_filename(doc), kNoTemporaryName);
    EXPECT_STREQ(doc->file_name.GetUTF8(), "Picture.rif");
    EXPECT_EQ(write_out_file(doc, 0, false, false, false), kSaveFailed);
    EXPECT_STREQ(doc->file_name.GetUTF8(), "Picture.rif");
    EXPECT_EQ(Contents(docs + "Picture.rif"), "old");
}

// Links placed on temporary names are never followed, also one that leads
// nowhere yet (a test that follows it sees no file there): the names are
// passed over and nothing is made or changed where the links point.
TEST_F(SaveHub, LinksOnTemporaryNamesArePassedOver)
{
    const std::string victim = folder + "/victim.txt";
    const std::string planted = folder + "/planted.txt";
    Put(victim, "not yours");
    ASSERT_EQ(symlink(planted.c_str(), TempName(1).c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), TempName(2).c_str()), 0);
    ASSERT_EQ(set_tmp_filename(doc), 0);
    EXPECT_EQ(docs + doc->file_name.GetUTF8(), TempName(3));
    doc->file_name = doc->temp_file_name;
    unlink(TempName(3).c_str());
    ASSERT_EQ(write_out_file(doc, 0, false, false, false), 0);
    EXPECT_EQ(Contents(victim), "not yours");
    EXPECT_NE(access(planted.c_str(), F_OK), 0);
    struct stat st;
    ASSERT_EQ(lstat(TempName(1).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A link swapped in for the temporary file after it was made is not
// followed when the writer opens it.
TEST_F(SaveHub, ALinkSwappedInForTheTemporaryFileIsNotFollowed)
{
    const std::string victim = folder + "/victim.txt";
    Put(victim, "not yours");
    ASSERT_EQ(set_tmp_filename(doc), 0);
    const std::string temporary = docs + doc->file_name.GetUTF8();
    ASSERT_EQ(unlink(temporary.c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), temporary.c_str()), 0);
    IDataStream* out = hsave_open(doc, 10, FOUR_CHAR_CODE("RIFF"), kTavrinCreator);
    ASSERT_NE(out, nullptr);
    out->write("written", 7);
    out->release();
    EXPECT_EQ(Contents(victim), "not yours");
    EXPECT_EQ(Contents(temporary), "written");
    unlink(temporary.c_str());
}

TEST_F(SaveHub, LongNamesGiveTemporaryNamesOfBoundedLength)
{
    const std::string name = std::string(246, 'n') + ".rif"; // 250 characters
    doc->file_name = TZkStringUTF8(name.c_str());
    ASSERT_EQ(set_tmp_filename(doc), 0);
    const std::string temporary = doc->file_name.GetUTF8();
    EXPECT_EQ(temporary.size(), 3u + 101u);
    EXPECT_NE(temporary.find("..."), std::string::npos);
    EXPECT_EQ(temporary.substr(temporary.size() - 3), "001");
    EXPECT_EQ(doc->temp_file_name.GetUTF8(), name);
    unlink((docs + temporary).c_str());
}

TEST_F(SaveHub, OneByteShortOfSpaceGivesTheDiskFullAlert)
{
    CaughtAlerts alerts;
    doc->file_name = "Sized.rif";
    gFreeSpace = 1000;
    EXPECT_FALSE(validate_file(doc, 1001, FOUR_CHAR_CODE("RIFF"), kTavrinCreator));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("1_20"), std::string::npos);
    EXPECT_FALSE(access((docs + "Sized.rif").c_str(), F_OK) == 0);
    EXPECT_TRUE(validate_file(doc, 1000, FOUR_CHAR_CODE("RIFF"), kTavrinCreator));
    EXPECT_EQ(alerts.texts.size(), 1u);
}

// The native writer asks for room by its estimate (20 x (30 x 4 + 3) + 320,
// a third of it compressed: 926 bytes) but, on a volume under 2 MiB, for no
// more than the volume's capacity less 64 KiB.
TEST_F(SaveHub, ANativeSaveOnATinyVolumeAsksForAtMostItsCapacityLess64K)
{
    struct Case
    {
        int64_t capacity, free;
        bool written;
    };
    static int64_t capacity = -1;
    save_hub_host.capacity = [](const TZkStringUTF8&) { return capacity; };
    for (const Case& c : {Case{65536 + 500, 500, true}, Case{65536 + 500, 499, false},
                          Case{2097152, 925, false}, Case{2097152, 926, true}, Case{-1, 926, true},
                          Case{2097151, 926, true}})
    {
        SCOPED_TRACE(c.capacity);
        SCOPED_TRACE(c.free);
        CaughtAlerts alerts;
        capacity = c.capacity;
        gFreeSpace = c.free;
        doc->file_name = "Tiny.rif";
        unlink((docs + "Tiny.rif").c_str());
        EXPECT_EQ(write_RIFF(nullptr, doc, true, false), c.written ? 0 : 1);
        EXPECT_EQ(alerts.Saw("1_20"), !c.written);
    }
    capacity = -1;
}

// A replaced file that already had the asked-for type and creator is
// marked (for the writer's alert 22); the new file has the codes asked for
// in every case.
TEST_F(SaveHub, AReplacedFileOfTheSameCodesIsMarked)
{
    struct Case
    {
        OSType type, creator;
        bool same;
    };
    for (const Case& c : {Case{FOUR_CHAR_CODE("RIFF"), kTavrinCreator, true},
                          Case{FOUR_CHAR_CODE("TIFF"), kTavrinCreator, false},
                          Case{FOUR_CHAR_CODE("RIFF"), FOUR_CHAR_CODE("ttxt"), false}})
    {
        const TZkStringUTF8 path((docs + "Coded.rif").c_str());
        Put(path.GetUTF8(), "the old file");
        FileInfo old{};
        if (!GetFinderInfo(path, old))
            GTEST_SKIP() << "this file system keeps no Finder information";
        old.fileType = c.type;
        old.fileCreator = c.creator;
        ASSERT_TRUE(SetFinderInfo(path, old));
        doc->file_name = "Coded.rif";
        save_finder_info = !c.same;
        ASSERT_TRUE(validate_file(doc, 10, FOUR_CHAR_CODE("RIFF"), kTavrinCreator));
        EXPECT_EQ(save_finder_info, c.same);
        EXPECT_EQ(Contents(path.GetUTF8()), "");
        FileInfo now{};
        ASSERT_TRUE(GetFinderInfo(path, now));
        EXPECT_EQ(now.fileType, FOUR_CHAR_CODE("RIFF"));
        EXPECT_EQ(now.fileCreator, kTavrinCreator);
    }
    save_finder_info = false;
}

TEST_F(SaveHub, LossWarningsAskByKeyAndADeclineWritesNothing)
{
    layer* a = make_picture_scrap(new layer(), 2, 2, 0xFF000000, false);
    layer* b = make_picture_scrap(new layer(), 2, 2, 0xFF000000, false);
    a->kind = b->kind = kCruiserPixels;
    insqueue(doc->members.prev, a);
    insqueue(doc->members.prev, b);
    struct Case
    {
        int16_t type;
        int16_t alpha;
        const char* key;
    };
    const Case cases[] = {
        {9, 1, "Str#|1_336"},   // JPEG merges the layers
        {3, 0, "Str#|1_336"},   // PNG without alpha merges too
        {3, 1, "Str#|400_245"}, // PNG with alpha and two visible layers
    };
    gAnswer = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        gAsked.clear();
        doc->file_type->SetFileType(c.type);
        EXPECT_EQ(write_out_file(doc, c.alpha, true, false, true), kSaveDeclined);
        EXPECT_EQ(gAsked, std::vector<std::string>{c.key});
        EXPECT_TRUE(Names(docs).empty());
    }
    // A mosaic is lost by every foreign format, Photoshop's included, which
    // keeps the layers.
    queue tile;
    insqueue(doc->mosaic_tiles.prev, &tile);
    gAsked.clear();
    doc->file_type->SetFileType(4);
    EXPECT_EQ(write_out_file(doc, 1, true, false, true), kSaveDeclined);
    EXPECT_EQ(gAsked, std::vector<std::string>{"Str#|1_542"});
    remqueue(&tile);

    doc->file_type->SetFileType(1);
    gAsked.clear();
    EXPECT_EQ(write_out_file(doc, 0, true, false, true), 0);
    EXPECT_TRUE(gAsked.empty());
}

TEST_F(SaveHub, AFormatWithoutAWriterFailsAndLeavesTheOldFile)
{
    Put(docs + "Picture.rif", "old");
    doc->file_type->SetFileType(2);
    EXPECT_EQ(write_out_file(doc, 0, false, false, false), kSaveFailed);
    EXPECT_EQ(Contents(docs + "Picture.rif"), "old");
    EXPECT_EQ(Names(docs), std::set<std::string>{"Picture.rif"});
    EXPECT_STREQ(doc->file_name.GetUTF8(), "Picture.rif");
}

// The file system refuses the write half way (the file-size limit): the
// old file is still whole and no temporary file stays behind.
TEST_F(SaveHub, ASaveThatFailsHalfWayLeavesTheOldFileWhole)
{
    canvas* big = make_picture(400, 400, TZkStringUTF8((docs + "Big.rif").c_str()), 0, false, false);
    ASSERT_NE(big, nullptr);
    big->save_uncompressed = true; // about 640 KB of rows
    const std::string old(200000, 'x');
    Put(docs + "Big.rif", old);
    int16_t result;
    {
        FileSizeLimit limit(300000);
        result = write_out_file(big, 0, false, false, false);
    }
    EXPECT_NE(result, 0);
    EXPECT_EQ(Contents(docs + "Big.rif"), old);
    EXPECT_EQ(Names(docs), std::set<std::string>{"Big.rif"});
    EXPECT_STREQ(big->file_name.GetUTF8(), "Big.rif");
    dispose_picture(big);
}

// The native writer finds the failed write when it ends: disk-full alert,
// and what was written of the file is deleted.
TEST_F(SaveHub, ANativeWriteFailingBeforeItsEndDeletesTheFileWithAlert20)
{
    canvas* big = make_picture(400, 400, TZkStringUTF8((docs + "Cut.rif").c_str()), 0, false, false);
    ASSERT_NE(big, nullptr);
    big->save_uncompressed = true; // about 640 KB of rows
    big->file_name = "Cut.rif";
    CaughtAlerts alerts;
    int16_t result;
    {
        FileSizeLimit limit(100000);
        result = write_RIFF(nullptr, big, true, false);
    }
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(alerts.Saw("1_20"));
    EXPECT_NE(access((docs + "Cut.rif").c_str(), F_OK), 0);
    dispose_picture(big);
}

TEST_F(SaveHub, CancellingSaveAsRestoresTheDocument)
{
    doc->file_type->SetFileType(9);
    doc->file_name = "Shot.jpg";
    doc->changed = true;
    doc->save_uncompressed = true;
    // The first pass chooses a format without a writer; the second cancels.
    static int passes = 0;
    passes = 0;
    save_hub_host.get_save_file_ex = [](canvas*, SaveDlgOptions& options)
    {
        if (++passes > 1)
            return false;
        options.reply.file_type = 2;
        options.reply.file_name = "Other.tif";
        options.reply.uncompressed = false;
        return true;
    };
    EXPECT_FALSE(save_as(doc));
    EXPECT_EQ(passes, 2);
    // As at the start of the last pass: the failed attempt's values.
    EXPECT_EQ(doc->file_type->GetFileType(), 2);
    EXPECT_STREQ(doc->file_name.GetUTF8(), "Other.tif");

    // Cancelled at its first showing: nothing changes.
    doc->file_type->SetFileType(9);
    doc->file_name = "Shot.jpg";
    doc->save_uncompressed = true;
    save_hub_host.get_save_file_ex = [](canvas*, SaveDlgOptions& options)
    {
        options.reply.file_type = 3;
        options.reply.file_name = "Scribble.png";
        options.reply.folder_path = "/elsewhere/";
        options.reply.uncompressed = false;
        options.reply.changed = false;
        return false;
    };
    const TZkStringUTF8 folder_before = doc->folder_path;
    EXPECT_FALSE(save_as(doc));
    EXPECT_EQ(doc->file_type->GetFileType(), 9);
    EXPECT_STREQ(doc->file_name.GetUTF8(), "Shot.jpg");
    EXPECT_TRUE(doc->folder_path == folder_before);
    EXPECT_TRUE(doc->changed);
    EXPECT_TRUE(doc->save_uncompressed);
    EXPECT_TRUE(Names(docs).empty());
}

TEST_F(SaveHub, SaveRecordsItsTokenAndAFailedSaveFallsBackToSaveAs)
{
    static int saves = 0, dialogs = 0;
    saves = dialogs = 0;
    save_hub_host.rec_save = [](canvas*) { ++saves; };
    save_hub_host.get_save_file_ex = [](canvas*, SaveDlgOptions&)
    {
        ++dialogs;
        return false;
    };
    EXPECT_TRUE(write_file(doc, false, false, false));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(dialogs, 0);
    doc->file_type->SetFileType(2); // no writer: Save As opens
    EXPECT_FALSE(write_file(doc, false, false, false));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(saves, 1);
}

namespace
{
canvas* gWatched = nullptr;
std::vector<std::string> gDuringWrite;
} // namespace

// While the writer runs (it asks for the free space before it creates its
// file), the document is named by the temporary name and its pending name
// is the final one; the old file is still in place under its name.
TEST_F(SaveHub, SaveInPlaceWritesThroughTheFirstFreeTemporaryName)
{
    for (const bool keep : {false, true})
    {
        SCOPED_TRACE(keep);
        Put(docs + "Picture.rif", "the old file");
        gWatched = doc;
        gDuringWrite.clear();
        save_hub_host.free_space = [](const TZkStringUTF8&) -> int64_t
        {
            gDuringWrite.push_back(gWatched->file_name.GetUTF8());
            gDuringWrite.push_back(gWatched->temp_file_name.GetUTF8());
            std::ifstream in(gWatched->getPathPOSIX().GetUTF8() + std::string("Picture.rif"));
            gDuringWrite.push_back(std::string(std::istreambuf_iterator<char>(in), {}));
            return -1;
        };
        ASSERT_EQ(write_out_file(doc, 0, true, keep, true), 0);
        ASSERT_EQ(gDuringWrite.size(), 3u);
        EXPECT_EQ(docs + gDuringWrite[0], TempName(1));
        EXPECT_EQ(gDuringWrite[1], "Picture.rif");
        EXPECT_EQ(gDuringWrite[2], "the old file");
        EXPECT_STREQ(doc->file_name.GetUTF8(), "Picture.rif");
        EXPECT_NE(Contents(docs + "Picture.rif"), "the old file");
        const std::string backup = docs + "Picture" + BackupNameMarker().GetUTF8() + ".rif";
        unlink(backup.c_str());
    }
}

namespace
{
std::vector<int16_t> gProposed;
bool ProposeAndChoosePng(canvas*, SaveDlgOptions& options)
{
    gProposed.push_back(options.reply.file_type);
    options.reply.file_type = 3;
    options.reply.file_name = "Chosen.png";
    return true;
}
} // namespace

// A new document's Save As proposes the format the last new document was
// saved in; documents from files neither take nor change it.
TEST_F(SaveHub, NewDocumentsProposeTheFormatTheLastNewDocumentWasSavedIn)
{
    FileIOSettings::gNewFilesFormatOverride = 0;
    gProposed.clear();
    save_hub_host.get_save_file_ex = ProposeAndChoosePng;
    doc->created_by_new = true;
    doc->has_file = false;
    ASSERT_TRUE(save_as(doc));
    EXPECT_FALSE(doc->created_by_new);
    EXPECT_EQ(FileIOSettings::gNewFilesFormatOverride.getValue(), 3);

    canvas* second = make_picture(8, 8, TZkStringUTF8((docs + "Untitled.rif").c_str()), 0, false, false);
    ASSERT_NE(second, nullptr);
    second->created_by_new = true;
    ASSERT_TRUE(save_as(second));

    // Opened from a file, saved as a type of its own choosing.
    FileIOSettings::gNewFilesFormatOverride = 5;
    ASSERT_TRUE(save_as(second));
    dispose_picture(second);

    ASSERT_EQ(gProposed.size(), 3u);
    EXPECT_EQ(gProposed[0], 1); // nothing stored: the document's own type
    EXPECT_EQ(gProposed[1], 3);
    EXPECT_EQ(gProposed[2], 3); // the document's own type again
    EXPECT_EQ(FileIOSettings::gNewFilesFormatOverride.getValue(), 5);
    FileIOSettings::gNewFilesFormatOverride = 0;
}

namespace
{
class BusyTool : public CToolSelector
{
public:
    BusyTool() : CToolSelector(1) {}
    bool RequiresReset(uint32_t change) const override { return change == 849; }
    bool QueryEndTool() override { return false; }
};
} // namespace

// A tool that will not end what it is doing stops Save As before anything
// is written; the document is as it was.
TEST_F(SaveHub, AToolThatRefusesToEndStopsSaveAsUnwritten)
{
    BusyTool tool;
    CToolSelector::g_Tool = &tool;
    gProposed.clear();
    save_hub_host.get_save_file_ex = ProposeAndChoosePng;
    doc->changed = true;
    const bool saved = save_as(doc);
    CToolSelector::g_Tool = nullptr;
    EXPECT_FALSE(saved);
    EXPECT_EQ(gProposed.size(), 1u);
    EXPECT_TRUE(Names(docs).empty());
    EXPECT_STREQ(doc->file_name.GetUTF8(), "Picture.rif");
    EXPECT_EQ(doc->file_type->GetFileType(), 1);
    EXPECT_TRUE(doc->changed);
}

// The Uncompressed box starts from the document's own flag at every Save
// As, whatever the last dialog left in it.
TEST_F(SaveHub, TheUncompressedBoxStartsFromTheDocumentsFlag)
{
    static std::vector<bool> seen;
    seen.clear();
    save_hub_host.get_save_file_ex = [](canvas*, SaveDlgOptions&)
    {
        seen.push_back(FileIOSettings::save_Uncompressed.getValue());
        FileIOSettings::save_Uncompressed = !FileIOSettings::save_Uncompressed.getValue();
        return false;
    };
    for (const bool flag : {true, true, false, false})
    {
        doc->save_uncompressed = flag;
        EXPECT_FALSE(save_as(doc));
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false, false}));
    FileIOSettings::save_Uncompressed = false;
}

// The profile check box is off for a document without colour management and
// its label names the profile such documents are saved in; a managed
// document offers its own embed flag, and the reply sets it.
TEST_F(SaveHub, SaveAsOffersTheProfileAndTheReplySetsTheEmbedFlag)
{
    save_hub_host.get_save_file_ex = [](canvas*, SaveDlgOptions&) { return false; };
    FileIOSettings::save_SaveColorProfile = true;
    EXPECT_FALSE(save_as(doc));
    EXPECT_FALSE(FileIOSettings::save_SaveColorProfile.getValue());
    const std::string label = FileIOSettings::save_ColorProfileLabel.getValue().GetUTF8();
    const std::string key = CMSManager::instance().getDefaultRGBProfile().GetUTF8();
    const auto known = CMSManager::instance().profiles().find(key);
    const std::string name = known != CMSManager::instance().profiles().end() ? known->second : key;
    EXPECT_NE(label.find(name), std::string::npos) << label;
    EXPECT_EQ(label.find("{1}"), std::string::npos) << label;

    canvas* managed = make_picture(8, 8, TZkStringUTF8((docs + "Managed.rif").c_str()), 0, false, true);
    ASSERT_NE(managed, nullptr);
    ASSERT_NE(managed->cm_document, nullptr);
    managed->cm_document->setEnabled(true);
    for (const bool embed : {true, false})
    {
        SCOPED_TRACE(embed);
        managed->cm_document->setEmbedProfile(embed);
        EXPECT_FALSE(save_as(managed));
        EXPECT_EQ(FileIOSettings::save_SaveColorProfile.getValue(), embed);
    }
    save_hub_host.get_save_file_ex = [](canvas*, SaveDlgOptions& options)
    {
        FileIOSettings::save_SaveColorProfile = false;
        options.reply.file_name = "Managed.rif";
        return true;
    };
    managed->cm_document->setEmbedProfile(true);
    EXPECT_TRUE(save_as(managed));
    EXPECT_FALSE(managed->cm_document->embedProfile());
    dispose_picture(managed);
}
