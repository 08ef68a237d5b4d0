#include "LeopardBundle.h"

namespace Halvane::Tavrin
{
LeopardBundle* LeopardBundle::s_cocoaBundle = nullptr;

std::string BuiltInPlugInsFolder()
{
    const std::string exe = Platform::ExecutableFolder();
    return exe.empty() ? std::string() : exe + "../PlugIns/";
}

CocoaBundle::CocoaBundle(const char* bundleName, const std::string& pluginsFolder)
{
    const std::string folder = pluginsFolder.empty() ? BuiltInPlugInsFolder() : pluginsFolder;
    if (!bundleName || !*bundleName || folder.empty())
        return;
    std::string error;
    mLoaded = Platform::LoadBundleExecutable(folder + bundleName, mBundle, error);
    if (!mLoaded)
        return;
    mInitialize = reinterpret_cast<unsigned char (*)()>(Platform::BundleFunction(mBundle, "__Initialize"));
    mInitialized = mInitialize && mInitialize() != 0;
}

// The bundle stays loaded in the process: code it handed out may still run.
CocoaBundle::~CocoaBundle() = default;

LeopardBundle::LeopardBundle(const char* bundleName, const std::string& pluginsFolder)
    : CocoaBundle(bundleName, pluginsFolder)
{
    if (mLoaded && mInitialized)
        mDoImageBrowser =
            reinterpret_cast<DoImageBrowserProc>(Platform::BundleFunction(mBundle, "DoImageBrowser"));
}

LeopardBundle::~LeopardBundle() = default;

LeopardBundle* LeopardBundle::GetInstance()
{
    if (!s_cocoaBundle)
        s_cocoaBundle = new LeopardBundle("Zovezud.bundle");
    return s_cocoaBundle;
}

void LeopardBundle::finalize()
{
    delete s_cocoaBundle;
    s_cocoaBundle = nullptr;
}
} // namespace Halvane::Tavrin
