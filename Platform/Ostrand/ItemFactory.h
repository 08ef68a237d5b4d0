// The UI framework's item factory: modal dialogs made from the name of
// their definition. The headless framework answers each dialog from a table
// that a test (or a script driver) fills: an answer may change the dialog's
// named data sources and raise its named events while the dialog "runs",
// then returns the button. A name without an answer has no definition: no
// dialog is made.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Halvane::Tavrin::Framework
{

class IDialog
{
public:
    virtual ~IDialog() = default;
    // Runs the dialog; 1 when the user confirmed.
    virtual int runModal() = 0;
    virtual void release() = 0;
    virtual void enableOK() = 0;
    virtual void disableOK() = 0;
    virtual bool isOKEnabled() const = 0;
};

class IItemFactory
{
public:
    virtual ~IItemFactory() = default;
    // A new dialog of that definition, or null.
    virtual IDialog* createModalDialog(const std::wstring& name, bool sheet) = 0;
    // A message to every part of the interface ("show-modal",
    // "application-loaded", ...).
    virtual void PostMessage(const std::string& message) = 0;
    // Redraws the whole interface; tears it down and builds it again (a
    // display change); tears it down.
    virtual void refresh() = 0;
    virtual void reload() = 0;
    virtual void tearDown() = 0;
    // False between a tear-down and the next reload.
    virtual bool isReady() = 0;
    // The room the docked panels take at each edge of the screen, pixels.
    virtual void getDockingInsets(int& top, int& left, int& bottom, int& right) = 0;
    // Builds the menu bar of that definition; false when it cannot.
    virtual bool loadMenuBar(const std::string& name) = 0;
    virtual void showContextMenu(const std::string& name) = 0;
    virtual void clearContextMenu() = 0;
    // Shows the named panel when hidden and hides it when shown; a name
    // that is no panel is ignored.
    virtual void TogglePanel(const std::string& name) = 0;
    // Shows the named panel (a name that is no panel is ignored).
    virtual void ShowPanel(const std::string& name) = 0;
};

// The framework's factory (the headless one unless another is installed).
IItemFactory* ItemFactory();
void SetItemFactory(IItemFactory* factory);

// The headless answers: what a dialog of that name does while it runs.
using DialogAnswer = std::function<int(IDialog& dialog)>;
void SetDialogAnswer(const std::wstring& name, DialogAnswer answer);
void ClearDialogAnswers();
// Every dialog made, by name, in order; and each run's OK state at its end.
struct DialogRecord
{
    std::wstring name;
    bool ran = false;
    bool ok_enabled_at_end = true;
};
const std::vector<DialogRecord>& MadeDialogs();

// The headless interface's other records. Its panels are the names that
// start with "Panel|"; none is shown at the start.
bool IsPanelShown(const std::string& name);
// Every message posted, refresh, reload, tear-down, menu bar and context
// menu, in order ("message: show-modal", "refresh", "menu bar: <name>",
// "context menu: <name>", ...).
const std::vector<std::string>& InterfaceLog();
// The menus the last menu bar built, and why it failed ("" when it did not).
const std::vector<short>& BuiltMenuBarMenus();
const std::string& MenuBarError();
// Where posted messages go besides the log: the user-interface object of
// the loaded framework (empty: the log only).
void SetMessageSink(std::function<void(const std::string& message)> sink);
// Where loadMenuBar finds definitions ("" the default: share beside the
// executable).
void SetMenuBarFolder(const std::string& folder);
// What getDockingInsets answers (0 at each edge until set).
void SetDockingInsets(int top, int left, int bottom, int right);
// Back to the start: no panel shown, empty log, ready, no insets.
void ResetInterface();

} // namespace Halvane::Tavrin::Framework
