#include "Source/Events/AppleEventHandlers.h"

#include "Platform/Events/EventQueue.h"
#include "Platform/Files/FileManager.h"
#include "Platform/Memory/Memory.h"
#include "Platform/Processes/ProcessManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Halvane::Tavrin::Events;

namespace
{
struct OpenCall
{
    std::string path;
    bool print;
    bool atLaunch;
    bool firstDocument;
};

class RecordingHost : public AppleEventHost
{
public:
    void bringToFront() override { ++fronts; }
    void autoOpenFile(const FSRef& file, bool print, bool atLaunch, bool* firstDocument) override
    {
        UInt8 path[1024] = {};
        FSRefMakePath(&file, path, sizeof path);
        opened.push_back(OpenCall{reinterpret_cast<char*>(path), print, atLaunch, *firstDocument});
        // The opener asks for the page set-up once per event.
        if (print)
            *firstDocument = false;
    }
    bool quitCheck() override
    {
        ++quitChecks;
        return quitAccepted;
    }
    void closeAllDocuments(bool ask) override { closes.push_back(ask); }
    void showWelcomeScreen() override { ++welcomeShown; }
    void disposeWelcomeScreen() override { ++welcomeDisposed; }
    void setShowWelcomeAtStartup(uint8_t show) override { showWelcomeAtStartup = show; }
    void recalculateMonitors() override { ++monitorRecalcs; }
    void doQueuedAction() override { ++queuedActions; }
    bool featureEnabled(const char*) override { return false; }

    int fronts = 0, quitChecks = 0, welcomeShown = 0, welcomeDisposed = 0, monitorRecalcs = 0,
        queuedActions = 0;
    bool quitAccepted = true;
    int showWelcomeAtStartup = 1;
    std::vector<OpenCall> opened;
    std::vector<bool> closes;
};

class AppleEventHandlersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Platform::ClearAppleEventHandlers();
        Platform::ClearPendingAppleEvents();
        Platform::FlushQueuedEvents();
        ResetAppleEventState();
        InstallAppleEventHandlers(&host);
        char pattern[] = "/tmp/aevt-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        for (const char* name : {"a.rif", "b.rif", "c.rif"})
        {
            std::string path = folder + "/" + name;
            std::fclose(std::fopen(path.c_str(), "w"));
            files.push_back(path);
        }
    }
    void TearDown() override
    {
        for (const std::string& path : files)
            std::remove(path.c_str());
        rmdir(folder.c_str());
        Platform::ClearPendingAppleEvents();
        Platform::FlushQueuedEvents();
        Platform::ClearAppleEventHandlers();
    }

    static AppleEvent Make(AEEventClass eventClass, AEEventID eventID)
    {
        AppleEvent event;
        EXPECT_EQ(AECreateAppleEvent(eventClass, eventID, nullptr, 0, 0, &event), noErr);
        return event;
    }
    AppleEvent MakeDocuments(AEEventID eventID, size_t fileCount)
    {
        AppleEvent event = Make(kCoreEventClass, eventID);
        AEDescList list;
        EXPECT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
        for (size_t i = 0; i < fileCount; ++i)
        {
            FSRef ref;
            EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(files[i].c_str()), &ref, nullptr), noErr);
            AEPutPtr(&list, 0, typeFSRef, &ref, sizeof ref);
        }
        AEPutParamDesc(&event, keyDirectObject, &list);
        AEDisposeDesc(&list);
        return event;
    }
    static OSErr Run(AppleEvent event, AppleEvent* reply = nullptr)
    {
        OSErr result = Platform::DispatchAppleEvent(&event, reply);
        AEDisposeDesc(&event);
        return result;
    }
    // Delivers through the queue, as the dispatcher does.
    static OSErr ProcessNext()
    {
        EventRecord record;
        if (!Platform::TakeQueuedEvent(record))
            return errAEEventNotHandled;
        return AEProcessAppleEvent(&record);
    }

    RecordingHost host;
    std::string folder;
    std::vector<std::string> files;
};
} // namespace

TEST_F(AppleEventHandlersTest, OpenDocumentsBeforeOpenApplicationOpensWithTheLaunchFlag)
{
    EXPECT_EQ(Run(MakeDocuments(FOUR_CHAR_CODE("odoc"), 2)), noErr);
    ASSERT_EQ(host.opened.size(), 2u);
    for (const OpenCall& call : host.opened)
    {
        EXPECT_TRUE(call.atLaunch);
        EXPECT_FALSE(call.print);
    }
    EXPECT_EQ(host.opened[0].path, files[0]);
    EXPECT_TRUE(first_apple_event);

    EXPECT_EQ(Run(Make(kCoreEventClass, FOUR_CHAR_CODE("oapp"))), noErr);
    EXPECT_EQ(Run(MakeDocuments(FOUR_CHAR_CODE("odoc"), 1)), noErr);
    ASSERT_EQ(host.opened.size(), 3u);
    EXPECT_FALSE(host.opened[2].atLaunch);
}

TEST_F(AppleEventHandlersTest, LaunchFilesBecomeOneOpenDocumentsEvent)
{
    ASSERT_EQ(Platform::PostLaunchAppleEvent({files[0], folder + "/missing.rif", files[1]}), noErr);
    EXPECT_EQ(ProcessNext(), noErr);
    ASSERT_EQ(host.opened.size(), 2u);
    EXPECT_EQ(host.opened[1].path, files[1]);
    EXPECT_TRUE(host.opened[1].atLaunch);

    ResetAppleEventState();
    ASSERT_EQ(Platform::PostLaunchAppleEvent({}), noErr);
    EXPECT_EQ(ProcessNext(), noErr);
    EXPECT_TRUE(first_apple_event) << "no files: an open-application event";
    EXPECT_EQ(host.opened.size(), 2u);
}

TEST_F(AppleEventHandlersTest, PrintAsksPageSetupForTheFirstDocumentOnly)
{
    EXPECT_EQ(Run(MakeDocuments(FOUR_CHAR_CODE("pdoc"), 3)), noErr);
    ASSERT_EQ(host.opened.size(), 3u);
    EXPECT_TRUE(host.opened[0].firstDocument);
    EXPECT_FALSE(host.opened[1].firstDocument);
    EXPECT_FALSE(host.opened[2].firstDocument);
    EXPECT_TRUE(host.opened[2].print);
}

TEST_F(AppleEventHandlersTest, EmptyListOpensNothing)
{
    EXPECT_EQ(Run(MakeDocuments(FOUR_CHAR_CODE("odoc"), 0)), noErr);
    EXPECT_TRUE(host.opened.empty());
}

TEST_F(AppleEventHandlersTest, ListItemThatIsNoFileStopsTheWalk)
{
    AppleEvent event = MakeDocuments(FOUR_CHAR_CODE("odoc"), 1);
    AEDescList list;
    ASSERT_EQ(AEGetParamDesc(&event, keyDirectObject, typeAEList, &list), noErr);
    SInt32 number = 5;
    AEPutPtr(&list, 0, typeSInt32, &number, sizeof number);
    AEPutParamDesc(&event, keyDirectObject, &list);
    AEDisposeDesc(&list);
    EXPECT_EQ(Run(event), errAECoercionFail);
    EXPECT_EQ(host.opened.size(), 1u) << "documents before the bad item stay open";
}

TEST_F(AppleEventHandlersTest, OpenDocumentsThenWelcomeSwallowsOneWelcomeRequest)
{
    EXPECT_EQ(Run(MakeDocuments(FOUR_CHAR_CODE("odoc"), 1)), noErr);
    EXPECT_EQ(Run(Make(kAppEventClass, FOUR_CHAR_CODE("welc"))), noErr);
    EXPECT_EQ(host.welcomeShown, 0);
    EXPECT_TRUE(can_show_welcome_screen);
    EXPECT_EQ(Run(Make(kAppEventClass, FOUR_CHAR_CODE("welc"))), noErr);
    EXPECT_EQ(host.welcomeShown, 1);
}

TEST_F(AppleEventHandlersTest, HideWelcomeStoresTheWishOrRefusesAWrongSize)
{
    struct Case
    {
        std::vector<UInt8> bytes; // empty: no parameter
        OSErr result;
        int showAtStartup;
        int disposed;
    };
    const Case cases[] = {
        {{1}, noErr, 0, 1},
        {{0}, noErr, 1, 1},
        {{1, 0}, errAECoercionFail, 7, 0},
        {{}, noErr, 7, 1},
    };
    for (const Case& c : cases)
    {
        host.showWelcomeAtStartup = 7;
        host.welcomeDisposed = 0;
        AppleEvent event = Make(kAppEventClass, FOUR_CHAR_CODE("hwel"));
        if (!c.bytes.empty())
            AEPutParamPtr(&event, keyDirectObject, typeBoolean, c.bytes.data(), Size(c.bytes.size()));
        EXPECT_EQ(Run(event), c.result) << c.bytes.size();
        EXPECT_EQ(host.showWelcomeAtStartup, c.showAtStartup) << c.bytes.size();
        EXPECT_EQ(host.welcomeDisposed, c.disposed) << c.bytes.size();
    }
}

TEST_F(AppleEventHandlersTest, RefusedQuitAnswersUserCanceledInTheReply)
{
    host.quitAccepted = false;
    AppleEvent reply;
    AEInitializeDescInline(&reply);
    EXPECT_EQ(Run(Make(kCoreEventClass, FOUR_CHAR_CODE("quit")), &reply), -128);
    EXPECT_TRUE(can_quit);
    SInt32 error = 0;
    DescType type = 0;
    ASSERT_EQ(AEGetParamPtr(&reply, keyErrorNumber, typeWildCard, &type, &error, sizeof error, nullptr),
              noErr);
    EXPECT_EQ(type, typeSInt32);
    EXPECT_EQ(error, -128);
    AEDisposeDesc(&reply);

    host.quitAccepted = true;
    EXPECT_EQ(Run(Make(kCoreEventClass, FOUR_CHAR_CODE("quit"))), noErr);
}

TEST_F(AppleEventHandlersTest, MissedParameterAnswersParamMissedAndDoesNothing)
{
    UInt8 flag = 1;
    for (AEEventID id : {FOUR_CHAR_CODE("oapp"), FOUR_CHAR_CODE("quit"), FOUR_CHAR_CODE("odoc")})
    {
        AppleEvent event = id == FOUR_CHAR_CODE("odoc") ? MakeDocuments(id, 1) : Make(kCoreEventClass, id);
        AEPutParamPtr(&event, FOUR_CHAR_CODE("xtra"), typeBoolean, &flag, 1);
        EXPECT_EQ(Run(event), errAEParamMissed);
    }
    EXPECT_EQ(host.quitChecks, 0);
    EXPECT_TRUE(host.opened.empty());
}

// 'cdoc' with true used to close every document without asking at the
// request of any process; only the application itself may skip the
// question now.
TEST_F(AppleEventHandlersTest, CloseAllWithoutAskingOnlyWhenTheApplicationAsksItself)
{
    UInt8 yes = 1;
    ProcessSerialNumber self{0, UInt32(getpid())};
    SendAppleEvent(kAppEventClass, FOUR_CHAR_CODE("cdoc"), self, typeBoolean, &yes, 1);
    EXPECT_EQ(ProcessNext(), noErr);

    AppleEvent event = Make(kAppEventClass, FOUR_CHAR_CODE("cdoc"));
    AEPutParamPtr(&event, keyDirectObject, typeBoolean, &yes, 1);
    ASSERT_EQ(Platform::ReceiveAppleEventFromProcess(&event, getpid() + 1, geteuid()), noErr);
    EXPECT_EQ(ProcessNext(), noErr);
    AEDisposeDesc(&event);

    EXPECT_EQ(Run(Make(kAppEventClass, FOUR_CHAR_CODE("cdoc"))), noErr);
    ASSERT_EQ(host.closes.size(), 3u);
    EXPECT_FALSE(host.closes[0]) << "the application's own request closes without asking";
    EXPECT_TRUE(host.closes[1]) << "another process's request asks";
    EXPECT_TRUE(host.closes[2]) << "no parameter asks";

    UInt8 two[2] = {1, 1};
    AppleEvent wrong = Make(kAppEventClass, FOUR_CHAR_CODE("cdoc"));
    AEPutParamPtr(&wrong, keyDirectObject, typeBoolean, two, 2);
    EXPECT_EQ(Run(wrong), errAECoercionFail);
    EXPECT_EQ(host.closes.size(), 3u);
}

TEST_F(AppleEventHandlersTest, QueuedActionDisplayAndScriptEvents)
{
    ProcessSerialNumber self{0, UInt32(getpid())};
    SendAppleEvent(kAppEventClass, FOUR_CHAR_CODE("qact"), self, typeNull, nullptr, 0);
    EXPECT_EQ(host.queuedActions, 0) << "runs after the sender has returned";
    EXPECT_EQ(ProcessNext(), noErr);
    EXPECT_EQ(host.queuedActions, 1);

    EXPECT_EQ(Run(Make(kCoreEventClass, FOUR_CHAR_CODE("cnfg"))), noErr);
    EXPECT_EQ(host.monitorRecalcs, 1);

    AppleEvent script = Make(FOUR_CHAR_CODE("misc"), FOUR_CHAR_CODE("dosc"));
    EXPECT_EQ(Platform::DispatchAppleEvent(&script, nullptr), errAEDescNotFound);
    AEPutParamPtr(&script, keyDirectObject, typeChar, "beep", 4);
    EXPECT_EQ(Run(script), noErr);
    EXPECT_FALSE(AppHandleSpecialKey('d', false, false, false, false));
}

// No Finder runs here: the sync answers the look-up's procNotFound and
// sends nothing.
TEST_F(AppleEventHandlersTest, FinderSyncWithoutAFinderAnswersItsLookUp)
{
    ProcessSerialNumber finder{};
    ASSERT_EQ(FindRunningAppBySignature(FOUR_CHAR_CODE("MACS"), &finder), procNotFound);
    Handle alias = NewHandle(4);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(SendFinderSyncAppleEvent(reinterpret_cast<AliasRecord**>(alias)), procNotFound);
    EXPECT_EQ(SendFinderSyncAppleEvent(nullptr), procNotFound);
    DisposeHandle(alias);
    EXPECT_EQ(FindRunningAppBySignature(FOUR_CHAR_CODE("MACS"), nullptr), paramErr);
}

// Installing the handlers registers once for the system's power messages;
// asked whether it may sleep, or told that it will, the application lets
// the system go on with the message's own argument; other messages get no
// answer.
TEST_F(AppleEventHandlersTest, SleepIsAllowedAtOnce)
{
    Platform::ResetSystemPower();
    root_port = 0;
    InstallAppleEventHandlers(&host);
    ASSERT_NE(root_port, 0u);
    const io_connect_t connection = root_port;
    InstallAppleEventHandlers(&host);
    EXPECT_EQ(root_port, connection) << "registered once";

    struct Case
    {
        uint32_t message;
        intptr_t argument;
        bool answered;
    };
    const Case cases[] = {
        {kIOMessageCanSystemSleep, 11, true},
        {kIOMessageSystemWillSleep, 12, true},
        {kIOMessageSystemHasPoweredOn, 13, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        const size_t before = Platform::AllowedPowerChanges().size();
        Platform::SendSystemPowerMessage(c.message, reinterpret_cast<void*>(c.argument));
        ASSERT_EQ(Platform::AllowedPowerChanges().size(), before + (c.answered ? 1 : 0)) << "one answer, once";
        if (c.answered)
        {
            EXPECT_EQ(Platform::AllowedPowerChanges().back().connection, connection);
            EXPECT_EQ(Platform::AllowedPowerChanges().back().notificationID, c.argument);
        }
    }
    Platform::ResetSystemPower();
    root_port = 0;
}
