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

} // namespace Halvane::Tavrin::Framework
