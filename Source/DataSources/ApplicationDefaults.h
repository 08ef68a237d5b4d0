// Read-only tuning values shipped in "Framework/ApplicationDefaults.xml",
// read once on first use: so far the largest brush radius.
#pragma once

#include <map>
#include <string>

class TZkStringUTF8;

namespace Halvane::Tavrin
{
class ApplicationDefaults
{
public:
    virtual ~ApplicationDefaults() = default;

    // The one object, made on first use from the localised resource.
    static ApplicationDefaults& Instance();
    // Adds the values of an XML file ("default" elements under the root,
    // attributes "key" and "value"); false, the map unchanged, when it can't
    // be read.
    bool LoadMap(const TZkStringUTF8& path);
    bool LoadMapText(const std::string& text);
    // The value text of a key; false when absent.
    bool Find(const std::string& key, std::string& value) const;

    // "max-brush-radius" in pixels, cached once known; 0.0 while absent (and
    // then looked up again at every call).
    static float& ValueForMaxBrushRadius();
    // Forgets the object (not the cached radius); the next use reads the
    // file again.
    static void Finalize();

private:
    std::map<std::string, std::string> mValues;
    static ApplicationDefaults* mpInstance;
    static float mMaxBrushRadius;
};
} // namespace Halvane::Tavrin
