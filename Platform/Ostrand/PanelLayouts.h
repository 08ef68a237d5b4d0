// The framework's panel manager keeps the saved palette layouts: named
// arrangements of the panels, each stored under a file name. The headless
// one keeps them in memory and records what it was asked to restore.
#pragma once

#include <map>
#include <string>

namespace Halvane::Tavrin::Framework
{
class IPanelLayouts
{
public:
    virtual ~IPanelLayouts() = default;
    virtual bool isLayoutNameFree(const std::wstring& name) = 0;
    // Saves the current arrangement; the layout's name is the file name
    // without its ".xml". A name in use is replaced.
    virtual void saveLayout(const std::wstring& fileName, const std::wstring& givenName) = 0;
    virtual int layoutCount() = 0;
    // The saved layouts by key; positions follow the key order.
    virtual std::map<int, std::wstring> layouts() = 0;
    virtual void deleteLayout(const std::wstring& name) = 0;
    // The layout at that 0-based position; a position naming none does
    // nothing.
    virtual void restoreLayout(int& position) = 0;
    virtual void restoreDefaultLayout() = 0;
};

// The framework's panel manager: the layouts and the state of the whole
// panel set.
class IPanelManager : public IPanelLayouts
{
public:
    // Stores where every panel is, for the next reload or run.
    virtual void savePanelState() = 0;
    // The whole interface (panels, palettes and property bar) hidden, and
    // its toggle.
    virtual bool isUIHidden() = 0;
    virtual void toggleUI() = 0;
    // Only the panels hidden, and their toggle.
    virtual bool arePanelsHidden() = 0;
    virtual void togglePanels() = 0;
};

// The framework's layouts (the headless ones unless others are installed).
IPanelLayouts* PanelLayouts();
void SetPanelLayouts(IPanelLayouts* layouts);
// The framework's panel manager (the headless one unless another is set).
IPanelManager* PanelManager();
void SetPanelManager(IPanelManager* manager);

// The headless record: what was restored last ("" none yet, "default", or
// the layout's name), and forgetting every layout (and showing the
// interface and panels again).
const std::wstring& LastRestoredLayout();
void ClearPanelLayouts();
// How many times the panel state was saved.
int SavedPanelStates();
} // namespace Halvane::Tavrin::Framework
