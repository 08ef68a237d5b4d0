// The headless UI framework: built as its own shared library, placed where
// the application looks for the framework and loaded at run time. No
// display: message boxes are answered from the driver's table, and every
// call a user would have seen is logged. Every alert also goes to
// "alert_log.txt" in the working folder as "Alert: <text>".
#include "Platform/Ostrand/UserExperience.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace Halvane::Tavrin::Framework
{
namespace
{
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
    {
        auto code = static_cast<uint32_t>(c);
        if (code < 0x80)
            out += char(code);
        else if (code < 0x800)
        {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
        else
        {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

class HeadlessUserExperience final : public IUserExperience,
                                     public IMessageBox,
                                     public IProgress,
                                     public IHeadlessDriver,
                                     public IAnimation,
                                     public ICursor,
                                     public ISystemAccess
{
public:
    explicit HeadlessUserExperience(ICombinedServices* services) : mServices(services) {}

    IMessageBox* messageBox() override { return this; }
    IProgress* progress() override { return this; }
    ICombinedServices* services() override { return mServices; }
    IHeadlessDriver* driver() override { return this; }
    IAnimation* animation() override { return this; }
    ICursor* cursor() override { return this; }
    ISystemAccess* systemAccess() override { return this; }
    void postMessage(const std::string& name) override { mLog.push_back(L"message: " + Widen(name)); }

    // With no answer set, the first button for a plain box, and for three
    // buttons the third ("Cancel"): the answer that writes and discards
    // nothing.
    int showText(const std::wstring& text, int style) override { return Answer(text, style, 1); }
    int showKey(const std::string& key, int style) override { return Answer(Widen(key), style, 1); }
    int showKeyButtons(const std::string& key, int style, const std::string&, const std::string&,
                       const std::string&) override
    {
        return Answer(Widen(key), style, 3);
    }

    void begin(const std::wstring& title) override { mLog.push_back(L"progress begin: " + title); }
    void fraction(double value) override
    {
        value = std::clamp(value, 0.0, 1.0);
        mLog.push_back(L"progress: " + std::to_wstring(int(value * 100.0 + 0.5)) + L"%");
    }
    void retitle(const std::wstring& title) override { mLog.push_back(L"progress title: " + title); }
    void end() override { mLog.push_back(L"progress end"); }

    // Holds nest: redraw resumes when the last hold is released; a release
    // without a hold is ignored.
    void HoldAnimation(bool hold) override
    {
        if (hold)
            ++mHolds;
        else if (mHolds > 0)
            --mHolds;
        mLog.push_back(L"animation " + std::wstring(mHolds > 0 ? L"held" : L"running"));
    }
    void BeginGroup() override { mLog.push_back(L"animation group begin"); }
    void EndGroup() override { mLog.push_back(L"animation group end"); }

    void reload() override { mLog.push_back(L"cursor reload"); }
    void setCursor(int number) override { mLog.push_back(L"cursor " + std::to_wstring(number)); }
    void showCursor(bool show) override { mLog.push_back(show ? L"cursor shown" : L"cursor hidden"); }
    void setTransformedCursor(int number, unsigned int flags, float angle) override
    {
        mLog.push_back(L"cursor " + std::to_wstring(number) + L" transformed " + std::to_wstring(flags) +
                       L" " + std::to_wstring(int(angle)));
    }

    void refresh() override { mLog.push_back(L"refresh"); }
    void setWelcomeBookCallback(WelcomeBookCallback callback) override
    {
        mWelcomeBook = callback;
        mLog.push_back(callback ? L"welcome book set" : L"welcome book cleared");
    }

    void setMessageBoxAnswer(const std::wstring& keyOrText, int answer) override
    {
        mAnswers[keyOrText] = answer;
    }
    void clearMessageBoxAnswers() override { mAnswers.clear(); }
    const std::vector<std::wstring>& log() const override { return mLog; }

private:
    int Answer(const std::wstring& text, int style, int fallback)
    {
        mLog.push_back(L"alert " + std::to_wstring(style) + L": " + text);
        if (FILE* file = std::fopen("alert_log.txt", "a"))
        {
            std::fprintf(file, "Alert: %s\n", Narrow(text).c_str());
            std::fclose(file);
        }
        auto found = mAnswers.find(text);
        return found == mAnswers.end() ? fallback : found->second;
    }

    ICombinedServices* mServices;
    int mHolds = 0;
    WelcomeBookCallback mWelcomeBook = nullptr;
    std::map<std::wstring, int> mAnswers;
    std::vector<std::wstring> mLog;
};

HeadlessUserExperience* gExperience = nullptr;
} // namespace
} // namespace Halvane::Tavrin::Framework

using namespace Halvane::Tavrin::Framework;

extern "C" __attribute__((visibility("default"))) IUserExperience*
CreateUserExperience(ICombinedServices* services)
{
    // Without the application's services the framework cannot work.
    if (!services)
        return nullptr;
    delete gExperience;
    gExperience = new HeadlessUserExperience(services);
    return gExperience;
}

extern "C" __attribute__((visibility("default"))) void EndUserExperience()
{
    delete gExperience;
    gExperience = nullptr;
}
