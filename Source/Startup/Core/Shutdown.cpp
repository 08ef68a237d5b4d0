#include "Application.h"

#include "LoaderApp/Feature.h"
#include "LoaderApp/LeopardBundle.h"
#include "Source/Thumbnails/ThumbListSettings.h"
#include "LoaderApp/UXBridge.h"
#include "Platform/Ostrand/PanelLayouts.h"
#include "Platform/Ostrand/SCKManager.h"
#include "Platform/Ostrand/UserExperience.h"
#include "Source/Scripts/Spooler.h"
#include "ZkCore/TZkTablet.h"
#include "AppEvents.h"
#include "Source/DocumentCommands/OpenDocuments.h"
#include "Source/Events/MainDispatcher.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Picture/DisplaySettings.h"
#include "Source/Picture/GridSettings.h"
#include "Source/Picture/ThreadBuffers.h"
#include "Source/Scripts/ScriptEnding.h"
#include "Source/Startup/Preferences.h"
#include "Source/Startup/TavrinSettings.h"
#include "Source/Canvas/UndoQueues.h"
#include "Source/Cloning/AutoPainting.h"
#include "Source/Mosaic/MosaicTiles.h"
#include "Source/Movies/MovieFrames.h"
#include "BrushEngine/BrushEngineInit.h"
#include "DataBinding/DataSourceRegistry.h"
#include "Source/Contents/ColorSetLibrary.h"
#include "Source/Contents/Recording/ScriptLibrary.h"
#include "TavrinRIPLib/IRIP.h"

#include <vector>

bool gDoneTavrin = false;
bool applicationTerminateIssued = false;

namespace
{
using Halvane::Tavrin::Events::can_quit;
using Halvane::Tavrin::Events::were_done;
} // namespace

bool serialize_quit()
{
    const uint8_t levels = uint8_t(max_undo_vector);
    TavrinSettings::UpdateByOstAndId(FOUR_CHAR_CODE("UNPR"), 0, "Undo Max Level", &levels, 1);
    std::vector<uint8_t> record(kPrefsRecordSize);
    prefs_to_bytes(prefs, record.data());
    if (!TavrinSettings::UpdateByOstAndId(FOUR_CHAR_CODE("TRPF"), 2, std::string(), record.data(),
                                          uint32_t(record.size())))
        TavrinSettings::DeleteByOstAndId(FOUR_CHAR_CODE("TRPF"), 2);
    save_grid_settings();
    return true;
}

bool quit_check()
{
    // Refused silently while a run paints on its own or a dispatch is under
    // way; nothing changes.
    if (AutoPainting::instance()->isAutopaintingOrUnderpaintingPlaying() || !can_quit)
        return false;
    if (were_done)
    {
        gDoneTavrin = true;
        return true;
    }
    // A playing movie and a mosaic being laid hold their documents open.
    if (movie_playing || doing_mosaic)
        return false;
    if (!close_all_documents(true))
        return false;
    // The interface comes back if the user had hidden it all.
    if (auto* panels = Halvane::Tavrin::Ostrand<Halvane::Tavrin::Framework::IPanelManager>();
        panels && panels->isUIHidden())
    {
        panels->toggleUI();
        if (auto* access = Halvane::Tavrin::Ostrand<Halvane::Tavrin::Framework::ISystemAccess>())
            access->refresh();
    }
    if (!serialize_quit())
        return false;
    if (Halvane::Tavrin::Feature::Enabled("Scripting"))
        terminate_scripts();
    deinitializeDisplayCode();
    BrushEngine_brush_terminate();
    delete tablet;
    tablet = nullptr;
    wacom_available = false;
    were_done = true;
    gDoneTavrin = true;
    return true;
}

void finalize_application(bool freeLoopState)
{
    if (freeLoopState)
        free_event_loop_state();
    CThumbListSettings::GetThumbListSettings().WriteSettings();
    Halvane::Tavrin::LeopardBundle::finalize();
    Halvane::Tavrin::Ostrand<Halvane::Tavrin::Framework::ISCKManager>()->Finish();
    CSpooler::dispose();
    Halvane::Tavrin::UXBridge::ShutdownOstrand();
    // The framework's menu bar goes with the framework.
    unload_menus();
    // The content libraries end after the framework that showed them and
    // before the panel models that read them.
    Halvane::Tavrin::Content::ColorSetLibrary::Finalize();
    Halvane::Tavrin::Content::ScriptLibrary::CloseAll();
    Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->finalize();
    composite_finalize();
    dispose_per_thread_buffers();
    RIP_terminate();
}
