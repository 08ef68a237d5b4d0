// The image browser lives in a plug-in bundle of its own ("Zovezud.bundle"
// in the built-in plug-ins folder, "../PlugIns/" beside the executable's
// folder). CocoaBundle loads a bundle there and runs its "__Initialize";
// LeopardBundle is the one instance of the image-browser bundle, which also
// finds its "DoImageBrowser".
//
// Main thread only. A missing or failing bundle is not an error: the
// instance exists and offers no browser.
#pragma once

#include "Platform/Bundles/Bundles.h"
#include "Platform/CoreFoundation/CFBase.h"

#include <string>

namespace Halvane::Tavrin
{
class CocoaBundle
{
public:
    // pluginsFolder: empty for the built-in plug-ins folder.
    explicit CocoaBundle(const char* bundleName, const std::string& pluginsFolder = std::string());
    virtual ~CocoaBundle();
    CocoaBundle(const CocoaBundle&) = delete;
    CocoaBundle& operator=(const CocoaBundle&) = delete;

    bool isLoaded() const { return mLoaded; }
    bool isInitialized() const { return mInitialized; }

protected:
    bool mLoaded = false;
    bool mInitialized = false;
    Platform::LoadedBundle mBundle;
    unsigned char (*mInitialize)() = nullptr;
};

// "DoImageBrowser": the pages of the open sketchbook (a mutable array of
// strings, handed over) and its book URL.
using DoImageBrowserProc = void (*)(void* pages, CFStringRef bookURL);

class LeopardBundle : public CocoaBundle
{
public:
    explicit LeopardBundle(const char* bundleName, const std::string& pluginsFolder = std::string());
    ~LeopardBundle() override;

    static LeopardBundle* GetInstance();
    static void finalize();

    DoImageBrowserProc imageBrowser() const { return mDoImageBrowser; }

    static LeopardBundle* s_cocoaBundle;

private:
    DoImageBrowserProc mDoImageBrowser = nullptr;
};

// The built-in plug-ins folder, with a trailing "/"; empty when the
// program's folder is not known.
std::string BuiltInPlugInsFolder();
} // namespace Halvane::Tavrin
