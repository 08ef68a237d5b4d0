#include "PanelLayouts.h"

namespace Halvane::Tavrin::Framework
{
namespace
{
class HeadlessLayouts : public IPanelManager
{
public:
    bool isLayoutNameFree(const std::wstring& name) override { return KeyOf(name) < 0; }
    void saveLayout(const std::wstring& fileName, const std::wstring&) override
    {
        std::wstring name = fileName;
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, L".xml") == 0)
            name.resize(name.size() - 4);
        if (name.empty() || KeyOf(name) >= 0)
            return;
        mLayouts[mNextKey++] = name;
    }
    int layoutCount() override { return int(mLayouts.size()); }
    std::map<int, std::wstring> layouts() override { return mLayouts; }
    void deleteLayout(const std::wstring& name) override
    {
        const int key = KeyOf(name);
        if (key >= 0)
            mLayouts.erase(key);
    }
    void restoreLayout(int& position) override
    {
        if (position < 0 || position >= int(mLayouts.size()))
            return;
        auto it = mLayouts.begin();
        std::advance(it, position);
        mLastRestored = it->second;
    }
    void restoreDefaultLayout() override { mLastRestored = L"default"; }

    void savePanelState() override { ++mSavedStates; }
    bool isUIHidden() override { return mUIHidden; }
    void toggleUI() override { mUIHidden = !mUIHidden; }
    bool arePanelsHidden() override { return mPanelsHidden; }
    void togglePanels() override { mPanelsHidden = !mPanelsHidden; }

    void clear()
    {
        mLayouts.clear();
        mLastRestored.clear();
        mUIHidden = false;
        mPanelsHidden = false;
        mSavedStates = 0;
    }
    std::wstring mLastRestored;
    int mSavedStates = 0;

private:
    int KeyOf(const std::wstring& name) const
    {
        for (const auto& [key, value] : mLayouts)
            if (value == name)
                return key;
        return -1;
    }
    std::map<int, std::wstring> mLayouts;
    int mNextKey = 0;
    bool mUIHidden = false;
    bool mPanelsHidden = false;
};

HeadlessLayouts& Headless()
{
    static HeadlessLayouts layouts;
    return layouts;
}

IPanelLayouts* sInstalled = nullptr;
IPanelManager* sInstalledManager = nullptr;
} // namespace

IPanelManager* PanelManager()
{
    return sInstalledManager ? sInstalledManager : &Headless();
}

void SetPanelManager(IPanelManager* manager)
{
    sInstalledManager = manager;
}

IPanelLayouts* PanelLayouts()
{
    return sInstalled ? sInstalled : PanelManager();
}

int SavedPanelStates()
{
    return Headless().mSavedStates;
}

void SetPanelLayouts(IPanelLayouts* layouts)
{
    sInstalled = layouts;
}

const std::wstring& LastRestoredLayout()
{
    return Headless().mLastRestored;
}

void ClearPanelLayouts()
{
    Headless().clear();
}
} // namespace Halvane::Tavrin::Framework
