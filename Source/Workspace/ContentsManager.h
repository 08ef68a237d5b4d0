// Where content lives and what its files are called. So far the default
// names of the content types: a fixed literal or an entry of the
// localised string lists.
#pragma once

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

namespace Halvane::Tavrin::Utility::String
{
class Table;
}

namespace Halvane::Tavrin
{

class ContentsManager
{
public:
    enum ContentType : int8_t
    {
        kSettingsStoreFile = 1,
        kSeparationSettingsFile = 2,
        kSelectionPortfolioLibrary = 3,
        kGradientLibrary = 4,
        kLookLibrary = 6,
        kPaperLibrary = 7,
        kNozzleLibrary = 8,
        kImagePortfolioLibrary = 9,
        kScriptLibrary = 10,
        kPatternLibrary = 12,
        kWeaveLibrary = 13,
        kColorSetLibrary = 14,
        kBrushesFolder = 15,
        kDefaultBrushLibrary = 16,
        kTypedPresetsFile = 17,
        kSupportName18 = 18,
        kProfilesFolder = 19,
        kTemplatesFolder = 20,
        kWorkspaceFile = 21,
        kUserPrefsFile = 22,
        kAutoPaintingStyles = 23,
        kSmartStrokeStyles = 24,
        kAutoPaintingPresets = 25,
        kCustomAutoPaintingStyle = 26,
        kDigestKeyMapFile = 27,
        kUserPresetsFolder = 28,
        kPapersCache = 29,
        kFlowMapLibrary = 31,
        kMixerPads = 32,
    };

    // The names this platform uses, and the ones recorded scripts carry so
    // that they play back on either platform.
    enum PlatformType : int8_t
    {
        kPlatformMac = 0,
        kPlatformCommon = 1,
    };

    // Takes a plain number: types without a name (5, 11, 30) and numbers
    // outside 1 to 32 give the empty name. String-list names come from the
    // shared string table; empty when it lacks the entry.
    static TZkStringUTF8 GetDefaultFileName(int type, int platform);
    static TZkStringUTF8 GetDefaultFileName(int type, int platform, const Utility::String::Table& strings);

    // The root folders of content, each ending with "/": domain 0 is the
    // application's own content (shipped, read-only; "share/" beside the
    // executable), any other domain the current workspace's user folder
    // ($XDG_DATA_HOME/Tavrin/, by default ~/.local/share/Tavrin/). Set
    // replaces a root (a workspace change, a test); an empty path goes back
    // to the default.
    static TZkStringUTF8 GetContentRoot(int domain);
    static void SetContentRoot(int domain, const TZkStringUTF8& path);
};

} // namespace Halvane::Tavrin
