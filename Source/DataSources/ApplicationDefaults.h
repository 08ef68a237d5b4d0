// Read-only tuning values shipped in "Framework/ApplicationDefaults.xml"
// among the localised resources: each element "default" under the root
// gives its attribute "key" and its attribute "value". Read once, on first
// use, from any thread.
#pragma once

#include <map>
#include <mutex>
#include <string>

class TZkStringUTF8;

namespace Halvane::Tavrin::Framework
{
class ApplicationDefaults
{
public:
    static ApplicationDefaults& Instance();

    // Loads the map from XML text or a file; one that does not parse leaves
    // it empty. Tests and the first use call them.
    void LoadText(const std::string& text);
    void LoadFile(const TZkStringUTF8& path);
    // The first word of the value; empty for an absent key.
    std::string Word(const std::string& key);
    // 0 or 1 read as an integer after white space; anything else, and an
    // absent key, gives the fallback.
    bool Boolean(const std::string& key, bool fallback);
    bool Find(const std::string& key, std::string& value);
    // Forgets the map, so the next use reads the resource again.
    void Reset();

    // "max-brush-radius" in pixels, cached once known (the brush engine
    // keeps the address); 0.0 while absent, and then looked up again at
    // every call.
    static float& ValueForMaxBrushRadius();

private:
    void EnsureLoaded();
    std::mutex mMutex;
    bool mLoaded = false;
    std::map<std::string, std::string> mValues;
};
} // namespace Halvane::Tavrin::Framework
