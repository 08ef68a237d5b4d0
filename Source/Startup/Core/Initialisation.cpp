#include "Application.h"
#include "Palette.h"

#include "LoaderApp/Feature.h"
#include "LoaderApp/UXBridge.h"
#include "Platform/Events/EventManager.h"
#include "Platform/Events/Ticks.h"
#include "Platform/Files/UserFolders.h"
#include "Platform/Ostrand/UserExperience.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "Platform/Ostrand/UserExperience.h"
#include "MenuTable.h"
#include "Source/Events/MenuHandling.h"
#include "Source/Resampling/ResizePic/CubicTables.h"
#include "Source/Scripts/Spooler.h"
#include "AppEvents.h"
#include "Source/BrushLibrary/VariantScriptTokens.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Channels/Channels.h"
#include "Source/Contents/Recording/SimpleParamKinds.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DocumentCommands/OpenDocuments.h"
#include "Source/DocumentCommands/GridDisplayHost.h"
#include "Source/Events/BrushEngineStartup.h"
#include "Source/Events/LayerCreationStartup.h"
#include "Source/Events/PaintingUndo.h"
#include "BrushEngine/DigitalWet.h"
#include "Platform/Memory/Memory.h"
#include "Source/FileIO/FileCommands.h"
#include "Source/FileIO/NativeDocument.h"
#include "Source/FileIO/SaveHub.h"
#include "Source/FileIO/RiffBlock.h"
#include "Source/FileIO/Tokens/FileTokens.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Layers/Create/LayerCreation.h"
#include "Source/Layers/Operations/Convert.h"
#include "Source/Layers/Operations/LayerOperations.h"
#include "Source/Layers/Operations/PluginFloater.h"
#include "Source/LayerPanel/LayerPanel.h"
#include "Source/Document/DocWindow.h"
#include "Source/DocumentCommands/TracingPaper.h"
#include "Source/DocumentCommands/ViewCommands.h"
#include "Source/MenuCommands/CloneSourceCommands.h"
#include "Source/Picture/GridPaper/GridPaper.h"
#include "Source/Picture/GridSettings.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Thumbnails/Document/DocumentThumbnail.h"
#include "FdkPluginInterface/AIBrushSuite.h"
#include "FdkPluginInterface/PluginInstance.h"
#include "Source/Picture/PerspectiveBar.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/ThreadBuffers.h"
#include "Source/Resampling/Mip.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/ScriptEnding.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/SessionMetaTokens.h"
#include "Source/Scripts/StrokeDrawing.h"
#include "Source/Scripts/StrokeTokens.h"
#include "Source/Shapes/PathsToShapes.h"
#include "Source/Shapes/ShapeCreation.h"
#include "Source/Shapes/ShapeGeometry.h"
#include "Source/Startup/ApplicationGlobals.h"
#include "Source/Startup/DataBindingStartup.h"
#include "Source/Startup/Preferences.h"
#include "Source/Startup/TavrinSettings.h"
#include "Source/Startup/WindowObjects.h"
#include "Source/Undo/UndoOperations.h"
#include "BrushEngine/BrushEngineInit.h"
#include "BrushEngine/BrushState.h"
#include "DataBinding/DataSourceRegistry.h"
#include "TavrinRIPLib/IRIP.h"
#include "UXUtility/StringTable.h"
#include "Utility/ColorOps.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

bool g_bHasTavrinEvenFinishedStartingUp_Tvrn00036266 = false;
OpaqueRgnHandle* save_GrayRgn = nullptr;
OpaqueRgnHandle* outRgn = nullptr;
OpaqueRgnHandle* outRectRgn = nullptr;
OpaqueRgnHandle* tracking_rgn = nullptr;

namespace
{
using Halvane::Tavrin::UXBridge;

// The string list of start-up's stop alerts.
constexpr short kStartupAlertList = 9876;

std::vector<short> sStepsRun;
std::array<bool (*)(), 71> sOverrides{};

// The frame rectangle the headless screen has.
Rect Desktop()
{
    return desktop_bounds();
}

bool ContentFolders()
{
    // The user's content and preference folders must be there (or be made).
    const std::string data = Platform::XdgDataHome();
    const std::string config = Platform::XdgConfigHome();
    if (data.empty() || config.empty())
        return false;
    return Platform::EnsurePrivateFolder(data + "/" + Platform::kApplicationFolderName) == 0 &&
           Platform::EnsurePrivateFolder(config + "/" + Platform::kApplicationFolderName) == 0;
}

bool RegistryUp()
{
    InitializeDataBindingFactories();
    Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->initialize();
    return true;
}

bool RasterCallbacks()
{
    IRIP* core = RIP_instance();
    core->SetFreeMemoryRequestCallback(dispose_oldest_undo);
    core->SetReportRipErrorCallback(ReportError);
    return true;
}

bool NativeFormat()
{
    if (!riff_init())
        return false;
    InstallNativeFormat();
    // Wet paint in native files: written while not all dry, given its wet
    // layer when read.
    native_wet_host.holds_wet_paint = [](const picture* p)
    { return p->digital_wet && !p->digital_wet->AllDry(); };
    native_wet_host.make_wet_layer = [](picture* p)
    {
        if (!p->digital_wet)
            p->digital_wet = make_digital_wet(p, true);
        else
            p->digital_wet->SetWetRect(p);
        return p->digital_wet != nullptr;
    };
    // Plug-in layers: their packed objects and the "Plugins" feature.
    native_plugin_host.allocate = pf_allocate;
    native_plugin_host.pack = [](cruiser_plugin* item, bool pixels_follow, bool source_follows) -> Handle
    {
        Handle packed = pf_allocate_save_obj(item);
        if (packed && !pf_pack_save_obj(item, packed, pixels_follow, source_follows))
        {
            DisposeHandle(packed);
            packed = nullptr;
        }
        return packed;
    };
    native_plugin_host.unpack = pf_unpack_save_obj;
    native_plugin_host.enabled = [] { return plugin_floater_host.plugins_enabled; };
    return true;
}

// The window objects' procedures: the document window's side of the
// canvas and its edit windows.
bool ObjectProcedures()
{
    Halvane::Tavrin::Document::InstallDocumentWindowHost();
    // Window objects set the arrow over plain windows through the cursor
    // code, which sits above them.
    SetWindowCursorHook(CCursor::set_cursor);
    return true;
}

// Windows are dragged within the desktop less a margin of 4 on every side.
bool DragLimits()
{
    dragLimitRect = desktop_bounds();
    dragLimitRect.top = int16_t(dragLimitRect.top + 4);
    dragLimitRect.left = int16_t(dragLimitRect.left + 4);
    dragLimitRect.bottom = int16_t(dragLimitRect.bottom - 4);
    dragLimitRect.right = int16_t(dragLimitRect.right - 4);
    return true;
}

void RedrawStroke(canvas* document, const Rect& area)
{
    if (canvas_host.inval_back)
        canvas_host.inval_back(document, nullptr, &area, false, true);
}

// Ending scripting ends a stroke a playback left open, so the engine's
// stroke and its undo entry are closed before the documents go.
void EndPlayedStroke()
{
    stroke_end_playback(global_pbs);
}

// The UI framework's message box by key; 0 without the framework.
int ShowMessage(const char* key, int kind)
{
    auto* ux = UXBridge::sInstance;
    return ux && ux->messageBox() ? ux->messageBox()->showKey(key ? key : "", kind) : 0;
}

// The File commands, the save hub and the native reader's path question
// reach the document list and the framework's message boxes through these.
void InstallFileHooks()
{
    file_commands_host.current_document = [] { return canvas_main_buffer; };
    file_commands_host.make_current = make_current;
    file_commands_host.ask = [](const std::string& key, int kind) { return ShowMessage(key.c_str(), kind); };
    file_commands_host.ask_buttons = [](const std::string& key, int style, const std::string& first,
                                        const std::string& second, const std::string& third)
    {
        auto* ux = UXBridge::sInstance;
        // No framework: the second button, Save, so that nothing is lost.
        return ux && ux->messageBox() ? ux->messageBox()->showKeyButtons(key, style, first, second, third)
                                      : 2;
    };
    file_commands_host.close_window = [](canvas* document)
    {
        const std::vector<canvas*>& open = open_documents();
        if (std::find(open.begin(), open.end(), document) != open.end())
            close_document(document, false);
        else
        {
            // A document without a window is only disposed.
            if (canvas_main_buffer == document)
                make_current(open.empty() ? nullptr : open.back());
            dispose_picture(document);
        }
    };
    save_hub_host.ask = [](const char* key, short kind)
    { return static_cast<unsigned char>(ShowMessage(key, kind)); };
    paths_to_shapes_host.show_message = ShowMessage;
    native_paths_host.ask_to_convert_paths_to_shapes = ask_to_convert_paths_to_shapes;
    native_paths_host.convert_frisket_q_to_shapes = [](queue* paths, canvas* document)
    {
        fbez_data_loss = false;
        convert_frisket_q_to_shapes(paths, document);
        return fbez_data_loss;
    };
}

bool PictureObjects()
{
    if (!picture_init())
        return false;
    // A nozzle's pyramid goes with its picture.
    InstallMipRelease();
    // The layer, channel, undo and document code reach the parts above them
    // through hooks that only start-up can install.
    InstallLayerCreationHost();
    InstallLayerCommitHost();
    Halvane::Tavrin::Events::InstallMenuUpdateHooks();
    InstallShapeGeometry();
    InstallConvertHost();
    InstallLensRedrawHost();
    InstallLayersPanelRefresh();
    InstallChannels();
    install_undo_hooks();
    InstallDocumentCommandsHost();
    InstallDocumentThumbnails();
    install_tracing_paper_services();
    InstallOpenDocuments();
    InstallGridDisplay();
    install_painting_undo();
    InstallFileHooks();
    stroke_drawing_host.redraw = RedrawStroke;
    stroke_drawing_host.set_composite_method = set_composite_method;
    stroke_drawing_host.set_composite_depth_method = set_composite_depth_method;
    script_ending_host.stroke_end_playback = EndPlayedStroke;
    // A played-back stroke on a shape, text, plug-in or reference layer
    // paints once the layer is pixels.
    stroke_token_host.commit_to_pixels = [](cruiser* item) { return commit_to_floater(item, false); };
    return true;
}

bool Brushes()
{
    return BrushEngine_brush_init(*RIP_instance());
}

bool RasterCore()
{
    IRIP* core = RIP_instance();
    core->SetSystemPreferences("");
    emmx = has_emmx;
    return RIP_init();
}

bool WorkspacePrefs()
{
    // The preferences record: the stored one when it is sound, else the
    // defaults.
    prefs_set_defaults(prefs);
    std::vector<uint8_t> stored;
    if (TavrinSettings::GetByOstAndId(FOUR_CHAR_CODE("TRPF"), 2, stored))
        prefs_from_bytes(prefs, stored.data(), stored.size());
    // The raster core's tile budget: the record's share of physical memory.
    RIP_instance()->SetPhysicalMemoryUsage(prefs_memory_share(prefs));
    // The grid as it was left (the initial values when none was saved).
    restore_grid_settings();
    // The workspace's scripts: every handler bound, then the tables built.
    bind_session_meta_handlers();
    bind_stroke_token_handlers();
    bind_variant_token_handlers();
    bind_file_script_handlers();
    bind_layer_creation_script_handlers();
    bind_undo_script_handlers();
    bind_layer_operation_handlers();
    bind_grid_paper_script_handlers();
    install_layer_panel();
    // The perspective grid's bar takes the grid's values and feeds it.
    PerspectiveBar::Instance().Initialize();
    InstallSimpleParams();
    return initialize_scripts();
}

bool LoopRegions()
{
    save_GrayRgn = NewRgn();
    outRgn = NewRgn();
    outRectRgn = NewRgn();
    tracking_rgn = NewRgn();
    // The desktop is the measured main monitor; the loop's tracking region
    // is cut from it.
    Platform::SetDesktopRects({Desktop()});
    CopyRgn(GetGrayRgn(), save_GrayRgn);
    return true;
}

// One mouse sample of a plug-in's stroke, at full pressure: event positions
// are the document's pixels.
BrushSavePnt MouseSample(Point where)
{
    BrushSavePnt s{};
    s.x = int32_t(where.h) * 65536;
    s.y = int32_t(where.v) * 65536;
    s.time = int32_t(TickCount());
    s.pressure = 0x10000;
    return s;
}

// A plug-in brush's own stroke: its first point at the mouse-down, a next
// point at each mouse move and at the mouse-up, then its end. The loop
// ends with the button up, whether or not the mouse-up was queued.
int32_t TrackPluginStroke(void* event, canvas*, AIBrushProcs::TrackFirstPoint first,
                          AIBrushProcs::TrackNextPoint next, AIBrushProcs::TrackEnd end)
{
    const EventRecord* down = static_cast<const EventRecord*>(event);
    if (!down || !first)
        return kBrushSuiteNoDocument;
    BrushSavePnt s = MouseSample(down->where);
    first(&s, int16_t(down->modifiers));
    for (;;)
    {
        EventRecord e{};
        if (!GetNextEvent(mUpMask | osMask, &e) &&
            !(Button() && WaitNextEvent(mUpMask | osMask, &e, 1, nullptr)))
        {
            if (Button())
                continue;
            break;
        }
        const bool moved = e.what == osEvt && (e.message >> 24) == mouseMovedMessage;
        if (!moved && e.what != mouseUp)
            continue;
        s = MouseSample(e.where);
        if (next)
            next(&s);
        if (e.what == mouseUp)
            break;
    }
    if (end)
        end();
    return 0;
}

// A member of the plug-ins' suite this build does not carry out: noted in
// the alert log, so that a plug-in relying on it can be told apart.
void NoteUnimplemented(const char* function)
{
    log_alert_message((std::string("not implemented: ") + (function ? function : "?")).c_str());
}

bool BrushTables()
{
    // The plug-in host's own members of the brush suite, before any
    // plug-in asks for it.
    BrushSuiteHost::track_stroke = TrackPluginStroke;
    BrushSuiteHost::unimplemented = NoteUnimplemented;
    return InitializeBrushes();
}

bool BackgroundRecording()
{
    if (Halvane::Tavrin::Feature::Enabled("Scripting"))
        start_always_recording();
    return true;
}

bool LegacyPalettesHidden()
{
    if (Halvane::Tavrin::Feature::Enabled("HideLegacyPalettes"))
        hide_palettes(true);
    return true;
}

bool StartedUp()
{
    g_bHasTavrinEvenFinishedStartingUp_Tvrn00036266 = true;
    return true;
}

bool ApplicationLoaded()
{
    Halvane::Tavrin::Ostrand<Halvane::Tavrin::Framework::IItemFactory>()->PostMessage("application-loaded");
    return true;
}

bool MenusAndEventHandler()
{
    load_menus();
    install_clone_source_commands();
    // The modal menu state holds the framework's animations and says
    // nothing to it during full playback.
    Halvane::Tavrin::Events::MenuHandlingParts parts;
    // A menu the legacy table lists runs its item there; the others go by
    // their command names.
    parts.legacyMenu = [](short menu, short item, short modifiers, void* palette)
    {
        const menu_table_item* entry = get_menu_table_item(menu);
        if (!entry)
            return false;
        execute_menu_command(entry, item, modifiers,
                             static_cast<Halvane::Tavrin::DataBinding::IPaletteObject*>(palette));
        return true;
    };
    parts.isFullPlayback = [] { return isFullPlayback(); };
    parts.holdAnimation = [](bool hold)
    {
        if (auto* animation = Halvane::Tavrin::Ostrand<Halvane::Tavrin::Framework::IAnimation>())
            animation->HoldAnimation(hold);
    };
    Halvane::Tavrin::Events::SetMenuHandlingParts(parts);
    return InstallApplicationEventHandlerOnAppTarget() == noErr;
}

bool InputSpooler()
{
    CSpooler* spooler = CSpooler::getInstance();
    if (!spooler)
        return false;
    test_wacom();
    spooler->init();
    return true;
}

bool WelcomeBookCallback()
{
    if (auto* access = Halvane::Tavrin::Ostrand<Halvane::Tavrin::Framework::ISystemAccess>())
        access->setWelcomeBookCallback(DisplayWelcomeBook);
    return true;
}

// One step of the ordered initialisation. Without work the step's part is
// not in this build (or has nothing to do on this platform: the messaging
// bridge, splash, welcome window, crash reporter, updater, multi-touch and
// remote control).
struct Step
{
    short number;
    const char* what;
    bool (*work)();
    short alert; // >0: stop alert of list 9876; 0 silent
};

constexpr Step kSteps[] = {
    {1, "shared random buffer", nullptr, 0},
    {2, "brush engine hand-off", [] { return InitBrushEngine(), true; }, 0},
    {3, "reset question of the user workspace", nullptr, 0},
    {4, "preferred default font", nullptr, 0},
    {5, "content folders", ContentFolders, 12},
    {6, "localised main resource file", nullptr, 0},
    {7, "messaging bridge", nullptr, 0},
    {8, "messaging bridge result", nullptr, 0},
    {9, "display-name substitution", nullptr, 0},
    {10, "splash screen", nullptr, 0},
    {11, "splash info text", nullptr, 0},
    {12, "ASCII translation table", nullptr, 0},
    {13, "utility module and colour picker", nullptr, 0},
    {14, "object procedures", ObjectProcedures, 1},
    {15, "compositing", composite_init, 3},
    {16, "data-source registry", RegistryUp, 0},
    {17, "multicore and IPC", nullptr, 0},
    {18, "workspace files", nullptr, 0},
    {19, "event flush, application to the front", [] { return FlushEvents(everyEvent, 0), true; }, 0},
    {20, "raster core callbacks", RasterCallbacks, 0},
    {21, "buffer queue", nullptr, 0},
    {22, "native file format", NativeFormat, 5},
    {23, "picture objects", PictureObjects, 6},
    {24, "selection paths", nullptr, 7},
    {25, "brushes", Brushes, 8},
    {26, "magic wand", nullptr, 0},
    {27, "raster core temporary file and preferences", nullptr, 0},
    {28, "processor options", nullptr, 0},
    {29, "raster core", RasterCore, 0},
    {30, "shape defaults", [] { return init_shape_defaults(), true; }, 0},
    {31, "workspace preferences", WorkspacePrefs, 0},
    {32, "event-loop regions", LoopRegions, 0},
    {33, "marquee patterns", nullptr, 0},
    {34, "drag limits", DragLimits, 0},
    {35, "menus and the application event handler", MenusAndEventHandler, 0},
    {36, "lights and translate table", nullptr, 0},
    {37, "workspace palettes", nullptr, 0},
    {38, "unity transfer", nullptr, 0},
    {39, "sketch-pad brush source", nullptr, 0},
    {40, "sketchbook", nullptr, 0},
    {41, "workspace user interface", nullptr, 0},
    {42, "data sources", nullptr, 0},
    {43, "brush tables and workspace", BrushTables, 0},
    {44, "background recording", BackgroundRecording, 0},
    {45, "bindings", nullptr, 0},
    {46, "docked windows", nullptr, 0},
    {47, "variant preview, layout and recent menus", [] { return rebuild_palette_layout_menu(), true; }, 0},
    {48, "welcome window, splash closed", nullptr, 0},
    {49, "memory purge", nullptr, 0},
    {50, "mosaic allocation", nullptr, 0},
    {51, "Bezier support", nullptr, 10},
    {52, "shape rendering", nullptr, 11},
    {53, "input spooler", InputSpooler, 0},
    {54, "memory, scrap and menus", nullptr, 0},
    {55, "start-up finished", StartedUp, 0},
    {56, "selector window", nullptr, 0},
    {57, "workspace presets", nullptr, 0},
    {58, "auto-painting told", nullptr, 0},
    {59, "multi-touch", nullptr, 0},
    {60, "IPC enabled", nullptr, 0},
    {61, "legacy palettes hidden", LegacyPalettesHidden, 0},
    {62, "application-loaded", ApplicationLoaded, 0},
    {63, "brush dynamic properties", nullptr, 0},
    {64, "welcome-book callback", WelcomeBookCallback, 0},
    {65, "delayed workspace import", nullptr, 0},
    {66, "sketchbook page import", nullptr, 0},
    {67, "crash report of the last run", nullptr, 0},
    {68, "software update", nullptr, 0},
    {69, "remote control", nullptr, 0},
};
static_assert(std::size(kSteps) == 69, "steps 1 to 69; step 70 is the answer");
} // namespace

const std::vector<short>& startup_steps_run()
{
    return sStepsRun;
}

void set_startup_step_override(short step, bool (*work)())
{
    if (step >= 1 && step <= 69)
        sOverrides[size_t(step)] = work;
}

bool startup_step_is_absent(short step)
{
    return step >= 1 && step <= 69 && !kSteps[step - 1].work;
}

bool main_init2()
{
    sStepsRun.clear();
    for (const Step& step : kSteps)
    {
        sStepsRun.push_back(step.number);
        bool (*work)() = sOverrides[size_t(step.number)] ? sOverrides[size_t(step.number)] : step.work;
        if (!work || work())
            continue;
        if (step.alert > 0)
            stop_alert(kStartupAlertList, step.alert, TZkStringUTF8(), 0);
        return false;
    }
    return true;
}

void ReportError(short code)
{
    const std::string key = "Str#|1_" + std::to_string(code);
    if (UXBridge::sInstance && UXBridge::sInstance->messageBox())
        UXBridge::sInstance->messageBox()->showKey(key, 1);
}

bool RIP_init()
{
    return RIP_instance()->init();
}

bool InitializeBrushes()
{
    if (!init_cubic_tables() || load_colormix_tables() == 0 || !pBSR)
        return false;
    // Gel and dye layers are composited with the same pigment tables the
    // brushes mix with.
    RIP_instance()->SetAbsorbtionDensityTables(const_cast<short*>(pBSR->absorbance_table),
                                               const_cast<unsigned char*>(pBSR->density_table));
    // No plug-ins are installed yet; what they leave behind is released.
    InstallPluginInstanceRelease();
    return true;
}
