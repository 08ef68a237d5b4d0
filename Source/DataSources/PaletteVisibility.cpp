#include "PaletteVisibility.h"

#include "Platform/Ostrand/PanelLayouts.h"

namespace
{
PaletteVisibility* sInstance = nullptr;
} // namespace

PaletteVisibility* PaletteVisibility::instance()
{
    if (!sInstance)
        sInstance = new PaletteVisibility;
    return sInstance;
}

void PaletteVisibility::finalize()
{
    delete sInstance;
    sInstance = nullptr;
}

void PaletteVisibility::hideAll()
{
    if (mHidden)
        return;
    Halvane::Tavrin::Framework::IPanelManager* panels = Halvane::Tavrin::Framework::PanelManager();
    mWereShown = !panels->arePanelsHidden();
    if (mWereShown)
        panels->togglePanels();
    mHidden = true;
}

void PaletteVisibility::showAll()
{
    if (!mHidden)
        return;
    Halvane::Tavrin::Framework::IPanelManager* panels = Halvane::Tavrin::Framework::PanelManager();
    // Panels the user hid meanwhile stay as the user left them.
    if (mWereShown && panels->arePanelsHidden())
        panels->togglePanels();
    mHidden = false;
}
