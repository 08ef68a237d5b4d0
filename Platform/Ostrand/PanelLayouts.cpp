#include "PanelLayouts.h"

namespace Halvane::Tavrin::Framework
{
namespace
{
class HeadlessLayouts : public IPanelLayouts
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

    void clear()
    {
        mLayouts.clear();
        mLastRestored.clear();
    }
    std::wstring mLastRestored;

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
};

HeadlessLayouts& Headless()
{
    static HeadlessLayouts layouts;
    return layouts;
}

IPanelLayouts* sInstalled = nullptr;
} // namespace

IPanelLayouts* PanelLayouts()
{
    return sInstalled ? sInstalled : &Headless();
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
