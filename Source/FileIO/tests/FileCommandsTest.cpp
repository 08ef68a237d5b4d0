// Save, Revert and Close of the current document.
#include "FileCommands.h"
#include "NativeDocument.h"
#include "OpenHub.h"
#include "SaveHub.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Canvas/UndoQueues.h"
#include "Source/DataSources/LayersDataSource.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "DataBinding/tests/TestServices.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

int gButtonAnswer = kCloseSave;
int gAskAnswer = 1;
std::vector<std::string> gQuestions;
std::vector<canvas*> gClosed;
std::vector<std::string> gClosedNames;
int gReverts = 0;
int gDialogs = 0;

uint32_t PixelAt(canvas* doc, int16_t row, int16_t column)
{
    uint32_t p = 0;
    doc->pd.database()->pb_get(row, column, 1, &p);
    return p;
}

class FileCommands : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        TestServices::Install();
        ASSERT_TRUE(composite_init());
        gButtonAnswer = kCloseSave;
        gAskAnswer = 1;
        gQuestions.clear();
        gClosed.clear();
        gClosedNames.clear();
        gReverts = gDialogs = 0;
        file_commands_host = FileCommandsHost();
        file_commands_host.ask = [](const std::string& key, int)
        {
            gQuestions.push_back(key);
            return gAskAnswer;
        };
        file_commands_host.ask_buttons =
            [](const std::string& key, int, const std::string& a, const std::string& b, const std::string& c)
        {
            gQuestions.push_back(key + ":" + a + "," + b + "," + c);
            return gButtonAnswer;
        };
        file_commands_host.close_window = [](canvas* d)
        {
            gClosed.push_back(d);
            if (canvas::main_buffer == d)
                canvas::main_buffer = nullptr;
            dispose_picture(d);
        };
        file_commands_host.rec_revert = [] { ++gReverts; };
        file_commands_host.rec_close = [](bool, const unsigned char* name)
        { gClosedNames.emplace_back(reinterpret_cast<const char*>(name) + 1, name[0]); };
        save_hub_host = SaveHubHost();
        save_hub_host.get_save_file_ex = [](canvas*, SaveDlgOptions&)
        {
            ++gDialogs;
            return false;
        };
        docs = folder + "/docs/";
        ASSERT_EQ(mkdir(docs.c_str(), 0700), 0);
        doc = make_picture(20, 30, TZkStringUTF8((docs + "Picture.rif").c_str()), 0x00336699, false, false);
        ASSERT_NE(doc, nullptr);
        doc->has_file = true;
        canvas::main_buffer = doc;
    }
    void TearDown() override
    {
        if (doc)
            dispose_picture(doc);
        canvas::main_buffer = nullptr;
        file_commands_host = FileCommandsHost();
        save_hub_host = SaveHubHost();
        composite_finalize();
        PictureRasterTest::TearDown();
    }
    // The document is closed by the command under test.
    void Forget()
    {
        if (!gClosed.empty() && gClosed.back() == doc)
            doc = nullptr;
    }
    std::string docs;
    canvas* doc = nullptr;
};
} // namespace

TEST_F(FileCommands, SaveWritesTheFileAndFallsBackToSaveAsWhenItIsGone)
{
    doc->changed = true;
    do_file_save(true, true, true);
    // No file yet at the path: Save As, whose dialog is cancelled here.
    EXPECT_EQ(gDialogs, 1);
    EXPECT_TRUE(doc->changed);

    std::ofstream(docs + "Picture.rif") << "old";
    do_file_save(true, true, true);
    EXPECT_EQ(gDialogs, 1);
    EXPECT_FALSE(doc->changed);
    CMemoryDataStream expected;
    ASSERT_EQ(write_RIFF(&expected, doc, true, false), 0);
    EXPECT_EQ(Contents(docs + "Picture.rif"), expected.bytes());

    // Without check_exists a vanished file is written again in place.
    ASSERT_EQ(unlink((docs + "Picture.rif").c_str()), 0);
    doc->changed = true;
    do_file_save(false, false, true);
    EXPECT_EQ(gDialogs, 1);
    EXPECT_EQ(Contents(docs + "Picture.rif"), expected.bytes());
}

TEST_F(FileCommands, CloseAsksAChangedDocumentAndFollowsTheAnswer)
{
    struct Case
    {
        const char* what;
        bool changed;
        int answer;
        bool closed, written, asked;
    };
    const Case cases[] = {
        {"unchanged: no question", false, kCloseCancel, true, false, false},
        {"Don't Save", true, kCloseDontSave, true, false, true},
        {"Save", true, kCloseSave, true, true, true},
        {"Cancel", true, kCloseCancel, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (!doc)
        {
            doc =
                make_picture(20, 30, TZkStringUTF8((docs + "Picture.rif").c_str()), 0x00336699, false, false);
            doc->has_file = true;
            canvas::main_buffer = doc;
        }
        unlink((docs + "Picture.rif").c_str());
        gQuestions.clear();
        gClosed.clear();
        gClosedNames.clear();
        doc->changed = c.changed;
        gButtonAnswer = c.answer;
        EXPECT_EQ(close_file(true), c.closed);
        Forget();
        EXPECT_EQ(!gQuestions.empty(), c.asked);
        if (c.asked)
            EXPECT_EQ(gQuestions[0], "Message Boxes|ConfirmSave:DontSave,Save,Cancel");
        struct stat st;
        EXPECT_EQ(stat((docs + "Picture.rif").c_str(), &st) == 0, c.written);
        EXPECT_EQ(gClosedNames,
                  c.closed ? std::vector<std::string>{"Picture.rif"} : std::vector<std::string>{});
        EXPECT_EQ(canvas::main_buffer == nullptr, c.closed);
    }
    // Without a current document there is nothing to close.
    if (doc)
    {
        dispose_picture(doc);
        doc = nullptr;
    }
    canvas::main_buffer = nullptr;
    EXPECT_FALSE(close_file(true));
}

TEST_F(FileCommands, ASaveThatFailsKeepsTheDocumentOpen)
{
    // An untitled document: Save opens Save As, cancelled here.
    doc->has_file = false;
    doc->changed = true;
    gButtonAnswer = kCloseSave;
    EXPECT_FALSE(close_file(true));
    EXPECT_EQ(gDialogs, 1);
    EXPECT_TRUE(gClosed.empty());
    EXPECT_EQ(canvas::main_buffer, doc);
}

namespace
{
std::vector<int> gDisposedEntries;
struct CountedEntry : base_undo_stack_entry
{
    explicit CountedEntry(int id) : base_undo_stack_entry(0), id(id) {}
    ~CountedEntry() override { gDisposedEntries.push_back(id); }
    void undo(bool, queue*, queue*, bool*) override {}
    void redo(queue*, queue*, bool*) override {}
    void done_with_undo() override {}
    void undo_redo_inner(bool, queue*, bool*) override {}
    int id;
};
} // namespace

TEST_F(FileCommands, RevertReadsTheFileBackIntoTheSameDocument)
{
    const uint32_t saved = PixelAt(doc, 3, 4);
    std::ofstream(docs + "Picture.rif") << "old";
    do_file_save(false, true, false);
    ASSERT_FALSE(doc->changed);

    // Changes after the save: a painted pixel and a new layer.
    const uint32_t painted = 0xFF010203;
    doc->pd.database()->pb_put(3, 4, 1, &painted);
    layer* extra = make_picture_scrap(new layer(), 4, 4, 0, false);
    insqueue(doc->members.prev, extra);
    doc->changed = true;

    // Undo and redo entries of the changes.
    gDisposedEntries.clear();
    insqueue(doc->undo_queue.prev, new CountedEntry(1));
    insqueue(doc->undo_queue.prev, new CountedEntry(2));
    insqueue(doc->redo_queue.prev, new CountedEntry(3));

    // Answer 3 cancels.
    gAskAnswer = 3;
    do_file_revert(false);
    EXPECT_EQ(gQuestions, std::vector<std::string>{"Message Boxes|Revert To Saved"});
    EXPECT_EQ(PixelAt(doc, 3, 4), painted);
    EXPECT_EQ(gReverts, 0);
    EXPECT_TRUE(gDisposedEntries.empty());

    gAskAnswer = 1;
    do_file_revert(false);
    EXPECT_EQ(canvas::main_buffer, doc);
    EXPECT_EQ(PixelAt(doc, 3, 4), saved);
    EXPECT_EQ(doc->members.next, &doc->members);
    EXPECT_FALSE(doc->changed);
    EXPECT_EQ(gReverts, 1);
    // Entries about the state before the read are gone: undo first, then redo.
    EXPECT_TRUE(emptyqueue(&doc->undo_queue));
    EXPECT_TRUE(emptyqueue(&doc->redo_queue));
    EXPECT_EQ(gDisposedEntries.size(), 3u);
    if (gDisposedEntries.size() == 3u)
        EXPECT_EQ(gDisposedEntries[2], 3);
}

TEST_F(FileCommands, RevertToAFileThatNoLongerReadsKeepsTheDocument)
{
    const uint32_t painted = 0xFF010203;
    doc->pd.database()->pb_put(3, 4, 1, &painted);
    layer* extra = make_picture_scrap(new layer(), 4, 4, 0, false);
    insqueue(doc->members.prev, extra);
    std::ofstream(docs + "Picture.rif") << std::string(300, '\x07');
    do_file_revert(true);
    EXPECT_EQ(canvas::main_buffer, doc);
    EXPECT_EQ(PixelAt(doc, 3, 4), painted);
    EXPECT_EQ(queue_cruiser(doc->members.next), extra);
    EXPECT_EQ(gReverts, 0);
}

namespace
{
std::vector<std::string> gRevertSteps;
}

TEST_F(FileCommands, RevertTellsTheLayersPanelAroundTheReadAndOnlyAfterAReadableFile)
{
    gRevertSteps.clear();
    file_commands_host.revert_begin = [](canvas*) { gRevertSteps.push_back("begin"); };
    file_commands_host.revert_end = [](canvas* d) {
        gRevertSteps.push_back(std::string("end:") +
                               (d->members.next == &d->members ? "no layers" : "layers"));
    };
    file_commands_host.document_structure_changed = [](canvas*) { gRevertSteps.push_back("structure"); };
    file_commands_host.rec_revert = [] { gRevertSteps.push_back("rec"); };

    // A file that no longer reads: the panel hears nothing.
    std::ofstream(docs + "Picture.rif") << std::string(300, '\x07');
    do_file_revert(true);
    EXPECT_TRUE(gRevertSteps.empty());

    std::ofstream(docs + "Picture.rif") << "old";
    do_file_save(false, true, false);
    insqueue(doc->members.prev, make_picture_scrap(new layer(), 4, 4, 0, false));
    do_file_revert(true);
    // The end comes last, when the layers read are in place.
    EXPECT_EQ(gRevertSteps, (std::vector<std::string>{"begin", "rec", "structure", "end:no layers"}));
}

namespace
{
std::vector<std::string> gRecentClosed;
std::vector<canvas*> gMadeCurrent;
} // namespace

TEST_F(FileCommands, CloseTakesTheDocumentOutOfTheRecentListsOpenSet)
{
    gRecentClosed.clear();
    file_commands_host.close_recent = [](const TZkStringUTF8& path, const TZkStringUTF8& frame)
    { gRecentClosed.push_back(std::string(path.GetUTF8()) + "|" + frame.GetUTF8()); };
    doc->changed = true;
    gButtonAnswer = kCloseCancel;
    EXPECT_FALSE(close_file(true));
    EXPECT_TRUE(gRecentClosed.empty());
    gButtonAnswer = kCloseDontSave;
    EXPECT_TRUE(close_file(true));
    Forget();
    EXPECT_EQ(gRecentClosed, std::vector<std::string>{docs + "Picture.rif|0,0,0,0"});
}

TEST_F(FileCommands, CloseOfACloneSourceClosesItsReferenceFirst)
{
    gMadeCurrent.clear();
    file_commands_host.make_current = [](canvas* d)
    {
        gMadeCurrent.push_back(d);
        canvas::main_buffer = d;
    };
    struct Case
    {
        const char* name;
        bool close_reference; // else the source
        int answer;
        bool closed;
    };
    const Case cases[] = {
        {"the reference hands the turn back to its source", true, kCloseCancel, true},
        {"the source, its save question cancelled", false, kCloseCancel, false},
        {"the source, not saved", false, kCloseDontSave, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gClosed.clear();
        gMadeCurrent.clear();
        if (!doc)
        {
            doc =
                make_picture(20, 30, TZkStringUTF8((docs + "Picture.rif").c_str()), 0x00336699, false, false);
            ASSERT_NE(doc, nullptr);
        }
        canvas* reference =
            make_picture(5, 5, TZkStringUTF8((docs + "Reference.rif").c_str()), 0, false, false);
        ASSERT_NE(reference, nullptr);
        doc->clone_reference = reference;
        reference->clone_reference_owner = doc;
        doc->changed = true;
        gButtonAnswer = c.answer;
        canvas::main_buffer = c.close_reference ? reference : doc;

        EXPECT_EQ(close_file(true), c.closed);
        // The reference is gone in every case: the source closes it first.
        ASSERT_FALSE(gClosed.empty());
        EXPECT_EQ(gClosed.front(), reference);
        if (c.close_reference || !c.closed)
            EXPECT_EQ(doc->clone_reference, nullptr);
        if (c.close_reference)
        {
            EXPECT_EQ(gClosed.size(), 1u);
            EXPECT_EQ(gMadeCurrent, std::vector<canvas*>{doc});
            EXPECT_EQ(canvas::main_buffer, doc);
        }
        else if (!c.closed)
        {
            EXPECT_EQ(gClosed.size(), 1u);
            EXPECT_EQ(canvas::main_buffer, doc);
        }
        else
        {
            EXPECT_EQ(gClosed.size(), 2u);
            Forget();
            EXPECT_EQ(doc, nullptr);
        }
    }
}

namespace
{
std::vector<canvas*> gRefreshed;
}

// The program's own road: with no host, the panel model that the layer
// operations install is rebuilt from the reverted document.
TEST_F(FileCommands, RevertRebuildsTheLayersPanelModelWithoutAHost)
{
    gRefreshed.clear();
    LayersPanelRefresh::initialize = [](canvas* d) { gRefreshed.push_back(d); };
    std::ofstream(docs + "Picture.rif") << "old";
    do_file_save(false, true, false);
    do_file_revert(true);
    LayersPanelRefresh::initialize = nullptr;
    EXPECT_EQ(gRefreshed, std::vector<canvas*>{doc});
}
