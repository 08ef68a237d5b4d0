// The user-interface object of the UI framework, as the application reaches
// it once the framework has been loaded at run time (LoaderApp's UXBridge).
// Both sides are built from this header; the framework exports
// "CreateUserExperience" and "EndUserExperience" with C linkage.
#pragma once

#include <string>
#include <vector>

namespace Halvane::Tavrin::Framework
{
class ICombinedServices;

// Answers compared with 1, 2 and 3: the first, second and third button.
class IMessageBox
{
public:
    virtual ~IMessageBox() = default;
    virtual int showText(const std::wstring& text, int style) = 0;
    virtual int showKey(const std::string& key, int style) = 0;
    // Three buttons by string-table key, e.g. "DontSave", "Save", "Cancel".
    virtual int showKeyButtons(const std::string& key, int style, const std::string& first,
                               const std::string& second, const std::string& third) = 0;
};

class IProgress
{
public:
    virtual ~IProgress() = default;
    virtual void begin(const std::wstring& title) = 0;
    // 0 to 1; values outside are clamped.
    virtual void fraction(double value) = 0;
    virtual void retitle(const std::wstring& title) = 0;
    virtual void end() = 0;
};

// Redraw held while several changes are made, and groups of animations.
class IAnimation
{
public:
    virtual ~IAnimation() = default;
    virtual void HoldAnimation(bool hold) = 0;
    virtual void BeginGroup() = 0;
    virtual void EndGroup() = 0;
};

// The cursor the framework shows, by number; -1 is the arrow.
class ICursor
{
public:
    virtual ~ICursor() = default;
    virtual void reload() = 0;
    virtual void setCursor(int number) = 0;
    virtual void showCursor(bool show) = 0;
    virtual void setTransformedCursor(int number, unsigned int flags, float angle) = 0;
};

class ISystemAccess
{
public:
    virtual ~ISystemAccess() = default;
    virtual void refresh() = 0;
    // Called when the welcome book is asked for; null clears it.
    typedef void (*WelcomeBookCallback)();
    virtual void setWelcomeBookCallback(WelcomeBookCallback callback) = 0;
};

// What a test or the front door does with the headless framework: answer
// message boxes from a table and read what a user would have seen.
class IHeadlessDriver
{
public:
    virtual ~IHeadlessDriver() = default;
    // The answer to message boxes of that key (or that text).
    virtual void setMessageBoxAnswer(const std::wstring& keyOrText, int answer) = 0;
    virtual void clearMessageBoxAnswers() = 0;
    // Every message box, progress step and posted message, in order.
    virtual const std::vector<std::wstring>& log() const = 0;
};

class IUserExperience
{
public:
    virtual ~IUserExperience() = default;
    virtual IMessageBox* messageBox() = 0;
    virtual IProgress* progress() = 0;
    // Posts a named message ("application-loaded", ...).
    virtual void postMessage(const std::string& name) = 0;
    virtual ICombinedServices* services() = 0;
    virtual IHeadlessDriver* driver() = 0;
    virtual IAnimation* animation() = 0;
    virtual ICursor* cursor() = 0;
    virtual ISystemAccess* systemAccess() = 0;
};

extern "C"
{
    typedef IUserExperience* (*CreateUserExperienceProc)(ICombinedServices* services);
    typedef void (*EndUserExperienceProc)();
}
} // namespace Halvane::Tavrin::Framework
