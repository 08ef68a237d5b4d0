#include "Application.h"
#include "FrontDoor.h"
#include "Palette.h"

#include "LoaderApp/Feature.h"
#include "LoaderApp/UXBridge.h"
#include "Platform/Bundles/Bundles.h"
#include "Platform/Events/EventManager.h"
#include "Platform/Files/FileManager.h"
#include "Platform/Ostrand/UserExperience.h"
#include "Platform/Resources/Resources.h"
#include "Platform/Windows/Windows.h"
#include "Source/Canvas/Canvas.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DocumentCommands/OpenDocuments.h"
#include "Source/Document/DocWindow.h"
#include "Source/Events/AppleEventHandlers.h"
#include "Source/Events/MainDispatcher.h"
#include "Source/Events/MenuHandling.h"
#include "Source/Events/WindowEvents.h"
#include "Source/FileIO/OpenHub.h"
#include "Source/Scripts/Playback.h"
#include "Source/Startup/Preferences.h"
#include "Source/Startup/WindowObjects.h"
#include "Source/Startup/WindowStructure.h"
#include "TavrinRIPLib/IRIP.h"

#include <cstdio>
#include <cstdlib>
#include <string>

bool tavrinCoreEnviromentInitialized = false;
int16_t window_scroll_bar_width = 0, window_scroll_bar_height = 0;
int16_t palette_top_structure_height = 0, palette_left_structure_width = 0, palette_right_structure_width = 0,
        palette_bottom_structure_height = 0;
int16_t window_left_structure_width = 0, window_right_structure_width = 0, window_bottom_structure_height = 0;
int16_t screen_top_gap = 0, screen_left_gap = 0, screen_right_gap = 0, screen_bottom_gap = 0;
int16_t inter_window_h_gap = 0, inter_window_v_gap = 0;
Rect qd_plane{};

namespace
{
using namespace Halvane::Tavrin;

uint16_t HeadlessSystemVersion()
{
    // The stand-in platform answers as the newest system the design knows.
    return 0x1060;
}

bool LoadFramework()
{
    UXBridge::LoadOstrand();
    return UXBridge::sInstance != nullptr;
}

void ExitToShell(int status)
{
    std::exit(status);
}

// Alerts go to the framework's message box; a job also notes them and
// says them on standard error, where its caller reads why it failed.
class FrameworkAlertBox final : public IAlertMessageBox
{
public:
    unsigned char showText(const std::wstring& text, short kind) override
    {
        FrontDoor::NoteAlert(w_to_utf8(text));
        std::fprintf(stderr, "Alert: %s\n", w_to_utf8(text).c_str());
        auto* ux = UXBridge::sInstance;
        if (!ux || !ux->messageBox())
            return 1;
        // The kind is the framework's already (1 stop, 2 caution, 5 note).
        return static_cast<unsigned char>(ux->messageBox()->showText(text, kind));
    }
};

Document::DocWindow* CurrentDocWindow()
{
    Document::EditArea* area = Document::EditArea::GetCurrent();
    return area ? area->getWindow() : nullptr;
}

// The dispatcher's view of the program: the parts that are here answer,
// the ones still to come (tools, edit areas, crop, marquee) are absent.
class ApplicationDispatcherHost final : public Events::DispatcherHost
{
public:
    void eraseGhost() override {}
    void tabletProximity(EventRecord&) override {}
    // Back in front: the current document's window is the active one
    // again. (No private clipboard here to refresh.)
    void resume(bool) override
    {
        show_palettes(false);
        if (Document::DocWindow* window = CurrentDocWindow())
            window->Activate(true);
    }
    // In the background no document window stays active.
    void suspend() override
    {
        hide_palettes(false);
        for (WindowRef window = FrontWindow(); window; window = GetNextWindow(window))
            if (Document::EditArea* area = Document::EditArea::GetFromWindow(window))
                area->getWindow()->Activate(false);
    }
    void highLevelEvent(EventRecord& event) override { AEProcessAppleEvent(&event); }
    bool isFullPlayback() override { return ::isFullPlayback(); }
    void playbackMouseEvent(EventRecord&) override {}
    void mouseDown(EventRecord& event) override { do_mouse_down(&event, false); }
    void mouseUp(EventRecord& event) override { Events::window_mouse_up(event); }
    void keyDown(EventRecord& event) override { handleKeyDownEvent(event); }
    // No edit area asks for idle events yet, so every update redraws.
    bool update(EventRecord& event) override
    {
        if (Events::window_update_is_idle(event, false))
            return true;
        Events::window_update(event, gDoneTavrin);
        return false;
    }
    // An activation in front of an application window makes the current
    // document's window the active one.
    void activate(EventRecord& event) override
    {
        Events::window_activate(event);
        Document::DocWindow* window = CurrentDocWindow();
        WindowRef front = FrontWindow();
        if (window && (event.modifiers & 1) && front && GetWindowKind(front) > 0)
            window->Activate(true);
        Events::menu_update();
    }
    bool scriptStep() override { return FrontDoor::ScriptStep(); }
    const void* frontWindow() override { return FrontWindow(); }
    bool isApplicationWindow(const void* window) override { return Events::is_application_window(window); }
    Events::WindowHit findWindow(Point where) override { return Events::window_under(where); }
    bool hasEditArea() override { return Document::EditArea::GetCurrent() != nullptr; }
    const void* editAreaWindow() override
    {
        Document::EditArea* area = Document::EditArea::GetCurrent();
        return area && area->getWindow() ? area->getWindow()->window() : nullptr;
    }
    bool hasSelection() override { return false; }
    void drawMarquee(bool) override {}
    bool isCropTool() override { return false; }
    bool animateCrop() override { return false; }
    void removeCropRect() override {}
    void trackCursorIn(const void* window, EventRecord& event) override
    {
        Events::window_track_cursor(window, event);
    }
    void idleUpkeep() override {}
    bool backgroundWork() override { return false; }
    bool documentOpen() override { return canvas_main_buffer != nullptr; }
    void caretStep() override {}
    void keyboardScriptCheck() override {}
};

class ApplicationAppleEventHost final : public Events::AppleEventHost
{
public:
    void bringToFront() override {}
    void autoOpenFile(const FSRef& file, bool print, bool, bool* firstDocument) override
    {
        UInt8 path[4096];
        if (FSRefMakePath(&file, path, sizeof path) == noErr)
            auto_open_file(TZkStringUTF8(reinterpret_cast<const char*>(path)), print, false, firstDocument);
    }
    bool quitCheck() override { return quit_check(); }
    void closeAllDocuments(bool ask) override { close_all_documents(ask); }
    // No welcome window on this platform.
    void showWelcomeScreen() override {}
    void disposeWelcomeScreen() override {}
    void setShowWelcomeAtStartup(uint8_t show) override { prefs.show_welcome = show; }
    void recalculateMonitors() override {}
    void doQueuedAction() override {}
    bool featureEnabled(const char* name) override { return Feature::Enabled(name); }
};

FrameworkAlertBox sAlertBox;
ApplicationDispatcherHost sDispatcherHost;
ApplicationAppleEventHost sAppleEventHost;
window_obj sWindowListHead{};

int AskSaveChanges(canvas*)
{
    auto* ux = UXBridge::sInstance;
    if (!ux || !ux->messageBox())
        return 3;
    return ux->messageBox()->showKeyButtons("Message Boxes|Save Changes", 1, "DontSave", "Save", "Cancel");
}

// The open hub's messages by string-table key, with the file they name.
void ShowOpenHubMessage(const char* key, const TZkStringUTF8& parameter)
{
    const std::string text = std::string(key ? key : "") + " (" + parameter.GetUTF8() + ")";
    FrontDoor::NoteAlert(text);
    std::fprintf(stderr, "Alert: %s\n", text.c_str());
    if (auto* ux = UXBridge::sInstance; ux && ux->messageBox())
        ux->messageBox()->showKey(key ? key : "", 1);
}

void MeasureFrames()
{
    const bool probes = core_entry_hooks.probe_windows ? core_entry_hooks.probe_windows() : true;
    const Rect bounds{100, 100, 200, 200};
    palette_top_structure_height = 16;
    palette_left_structure_width = palette_right_structure_width = palette_bottom_structure_height = 0;
    window_top_structure_height = Feature::Enabled("NoMenuBar") ? 0 : 22;
    window_left_structure_width = window_right_structure_width = window_bottom_structure_height = 0;
    if (!probes)
        return;
    if (WindowRef floating = NewHeadlessWindow(bounds, ""))
    {
        Rect w;
        if (GetWindowStructureWidths(floating, &w) == noErr)
        {
            palette_top_structure_height = w.top;
            palette_left_structure_width = w.left;
            palette_right_structure_width = w.right;
            palette_bottom_structure_height = w.bottom;
        }
        DisposeWindow(floating);
    }
    if (WindowRef document = NewHeadlessWindow(bounds, ""))
    {
        Rect w;
        if (GetWindowStructureWidths(document, &w) == noErr)
        {
            window_top_structure_height = w.top;
            window_left_structure_width = w.left;
            window_right_structure_width = w.right;
            window_bottom_structure_height = w.bottom;
        }
        DisposeWindow(document);
    }
}

int JobStatus(const FrontDoor::Job& job, bool startedUp)
{
    if (!job.IsJob())
        return 0;
    if (startedUp && FrontDoor::Succeeded())
        return 0;
    const std::string& why = startedUp ? FrontDoor::Failure() : std::string("start-up failed");
    std::fprintf(stderr, "tavrin: the job failed: %s\n",
                 why.empty() ? "it did not run to its end" : why.c_str());
    return 1;
}
} // namespace

CoreEntryHooks core_entry_hooks;

int Halvane::Tavrin::callTavrinCoreEntryPoint(int argc, char** argv)
{
    tavrinCoreEnviromentInitialized = true;
    reset_application_state();
    FrontDoor::Job job;
    std::string problem;
    if (!FrontDoor::ParseCommandLine(argc, argv, job, problem))
    {
        std::fprintf(stderr, "tavrin: %s\n%s", problem.c_str(), FrontDoor::Usage());
        return 2;
    }
    FrontDoor::ApplyBeforeStartup(job);

    // No full-screen mode in this edition: nothing to hide.
    if (!(core_entry_hooks.load_framework ? core_entry_hooks.load_framework() : LoadFramework()))
        return job.IsJob() ? JobStatus(job, false) : 0;
    SetAlertMessageBox(&sAlertBox);

    void (*exit_to_shell)(int) =
        core_entry_hooks.exit_to_shell ? core_entry_hooks.exit_to_shell : ExitToShell;
    const uint16_t version =
        core_entry_hooks.system_version ? core_entry_hooks.system_version() : HeadlessSystemVersion();
    if (version < 0x1040)
    {
        stop_alert(637);
        exit_to_shell(job.IsJob() ? 1 : 0);
        return 1;
    }
    window_scroll_bar_width = window_scroll_bar_height = 15;
    MeasureFrames();
    screen_top_gap = 1, screen_left_gap = 0, screen_right_gap = 0, screen_bottom_gap = 3;
    inter_window_h_gap = inter_window_v_gap = 1;
    // The application's own resources, kept as files beside the program.
    Platform::LoadApplicationResourceFolder(Platform::BundleResourcesFolder() + "/Resources");
    EventRecord ignored;
    for (int i = 0; i < 3; ++i)
        EventAvail(everyEvent, &ignored);
    if (!RIP_setup_transfer_tables())
    {
        error("Error creating global allocation tables.");
        exit_to_shell(job.IsJob() ? 1 : 0);
        return 1;
    }
    blessD(&sWindowListHead, kPlainObjectKind);
    sWindowListHead.InitQueue(&sWindowListHead, &sWindowListHead);
    windows = &sWindowListHead;
    qd_plane = Rect{-32000, -32000, 32000, 32000};
    Events::InstallAppleEventHandlers(&sAppleEventHost);
    Events::MainDispatcher::SetHost(&sDispatcherHost);
    open_documents_host.ask_save_changes = AskSaveChanges;
    open_hub_host.show_message = ShowOpenHubMessage;

    const bool startedUp = main_init2();
    if (startedUp)
    {
        FrontDoor::Start(job);
        run_event_loop();
        FrontDoor::Stop();
        free_event_loop_state();
    }
    else
        FrontDoor::Stop();
    const int status = JobStatus(job, startedUp);
    finalize_application(false);
    return status;
}

void reset_application_state()
{
    gDoneTavrin = false;
    Events::were_done = false;
    g_bHasTavrinEvenFinishedStartingUp_Tvrn00036266 = false;
    windows = nullptr;
}
