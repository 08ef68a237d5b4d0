#include "ItemFactory.h"

#include "MenuBar.h"

#include <map>
#include <new>
#include <set>

namespace Halvane::Tavrin::Framework
{
namespace
{
std::map<std::wstring, DialogAnswer>& Answers()
{
    static std::map<std::wstring, DialogAnswer> answers;
    return answers;
}

std::vector<DialogRecord>& Records()
{
    static std::vector<DialogRecord> records;
    return records;
}

class HeadlessDialog final : public IDialog
{
public:
    HeadlessDialog(DialogAnswer answer, size_t record) : mAnswer(std::move(answer)), mRecord(record) {}

    int runModal() override
    {
        const int result = mAnswer ? mAnswer(*this) : 0;
        if (mRecord < Records().size())
        {
            Records()[mRecord].ran = true;
            Records()[mRecord].ok_enabled_at_end = mOK;
        }
        // A disabled OK button cannot confirm.
        return result == 1 && !mOK ? 0 : result;
    }
    void release() override { delete this; }
    void enableOK() override { mOK = true; }
    void disableOK() override { mOK = false; }
    bool isOKEnabled() const override { return mOK; }

private:
    DialogAnswer mAnswer;
    size_t mRecord;
    bool mOK = true;
};

struct InterfaceState
{
    std::set<std::string> shown;
    std::vector<std::string> log;
    std::vector<short> menus;
    std::string menuBarError;
    bool ready = true;
    int insets[4] = {0, 0, 0, 0};
    std::string menuFolder;
    std::function<void(const std::string&)> sink;
};

InterfaceState& State()
{
    static InterfaceState* state = new InterfaceState;
    return *state;
}

bool IsPanelName(const std::string& name)
{
    return name.size() > 6 && name.compare(0, 6, "Panel|") == 0;
}

class HeadlessItemFactory final : public IItemFactory
{
public:
    IDialog* createModalDialog(const std::wstring& name, bool) override
    {
        auto found = Answers().find(name);
        if (found == Answers().end())
            return nullptr;
        Records().push_back(DialogRecord{name, false, true});
        return new (std::nothrow) HeadlessDialog(found->second, Records().size() - 1);
    }
    void PostMessage(const std::string& message) override
    {
        State().log.push_back("message: " + message);
        if (State().sink)
            State().sink(message);
    }
    void refresh() override { State().log.push_back("refresh"); }
    void reload() override
    {
        State().ready = true;
        State().log.push_back("reload");
    }
    void tearDown() override
    {
        State().ready = false;
        State().log.push_back("tear down");
    }
    bool isReady() override { return State().ready; }
    void getDockingInsets(int& top, int& left, int& bottom, int& right) override
    {
        top = State().insets[0];
        left = State().insets[1];
        bottom = State().insets[2];
        right = State().insets[3];
    }
    bool loadMenuBar(const std::string& name) override
    {
        // A second build replaces the menus of the first.
        for (short id : State().menus)
            if (MenuRef menu = GetMenuHandle(id))
                DisposeMenu(menu);
        const MenuBarBuild built = BuildMenuBar(name, State().menuFolder);
        State().menus = built.menus;
        State().menuBarError = built.ok ? std::string() : built.error;
        State().log.push_back("menu bar: " + name);
        return built.ok;
    }
    void showContextMenu(const std::string& name) override { State().log.push_back("context menu: " + name); }
    void clearContextMenu() override { State().log.push_back("context menu cleared"); }
    void TogglePanel(const std::string& name) override
    {
        if (!IsPanelName(name))
            return;
        if (!State().shown.erase(name))
            State().shown.insert(name);
    }
    void ShowPanel(const std::string& name) override
    {
        if (IsPanelName(name))
            State().shown.insert(name);
    }
};

IItemFactory*& Installed()
{
    static HeadlessItemFactory headless;
    static IItemFactory* installed = &headless;
    return installed;
}
} // namespace

IItemFactory* ItemFactory()
{
    return Installed();
}

void SetItemFactory(IItemFactory* factory)
{
    static HeadlessItemFactory headless;
    Installed() = factory ? factory : &headless;
}

void SetDialogAnswer(const std::wstring& name, DialogAnswer answer)
{
    Answers()[name] = std::move(answer);
}

void ClearDialogAnswers()
{
    Answers().clear();
    Records().clear();
}

const std::vector<DialogRecord>& MadeDialogs()
{
    return Records();
}

bool IsPanelShown(const std::string& name)
{
    return State().shown.count(name) != 0;
}

const std::vector<std::string>& InterfaceLog()
{
    return State().log;
}

const std::vector<short>& BuiltMenuBarMenus()
{
    return State().menus;
}

const std::string& MenuBarError()
{
    return State().menuBarError;
}

void SetMessageSink(std::function<void(const std::string& message)> sink)
{
    State().sink = std::move(sink);
}

void SetMenuBarFolder(const std::string& folder)
{
    State().menuFolder = folder;
}

void SetDockingInsets(int top, int left, int bottom, int right)
{
    State().insets[0] = top;
    State().insets[1] = left;
    State().insets[2] = bottom;
    State().insets[3] = right;
}

void ResetInterface()
{
    State().shown.clear();
    State().log.clear();
    State().ready = true;
    SetDockingInsets(0, 0, 0, 0);
}

} // namespace Halvane::Tavrin::Framework
