// Colour sets: named lists of swatches, one of them current. So far the
// least the brush engine draws random colours from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Halvane::Tavrin::Content
{
struct ColorSetSwatch
{
    std::string name;
    uint32_t color = 0; // packed RGB, 0x00RRGGBB
    bool hidden = false;
};

class ColorSetLibrary
{
public:
    explicit ColorSetLibrary(std::string key) : mKey(std::move(key)) {}

    const std::string& Key() const { return mKey; }
    std::vector<ColorSetSwatch>& Swatches() { return mSwatches; }

    // The collection: adding a colour set keeps it; the current one is the
    // one the colour-set panel shows (null when there is none).
    static ColorSetLibrary* Add(std::unique_ptr<ColorSetLibrary> library);
    static bool SwitchTo(const std::string& key);
    static ColorSetLibrary* Current();
    static void Finalize(); // forgets every colour set

    // A random swatch of the current colour set (hidden ones included),
    // drawn from the shared generator: index (FixRand x n) >> 16. False
    // when there is no current colour set or it has no swatch.
    static bool getRandomColor(uint32_t& color);

private:
    std::string mKey;
    std::vector<ColorSetSwatch> mSwatches;
};
} // namespace Halvane::Tavrin::Content
