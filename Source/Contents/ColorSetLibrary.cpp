#include "ColorSetLibrary.h"

#include "Utility/Random.h"

namespace Halvane::Tavrin::Content
{
namespace
{
struct Collection
{
    std::vector<std::unique_ptr<ColorSetLibrary>> libraries;
    ColorSetLibrary* current = nullptr;
};
Collection& Libraries()
{
    static Collection collection;
    return collection;
}
} // namespace

ColorSetLibrary* ColorSetLibrary::Add(std::unique_ptr<ColorSetLibrary> library)
{
    if (!library)
        return nullptr;
    Libraries().libraries.push_back(std::move(library));
    return Libraries().libraries.back().get();
}

bool ColorSetLibrary::SwitchTo(const std::string& key)
{
    for (const auto& library : Libraries().libraries)
        if (library->Key() == key)
        {
            Libraries().current = library.get();
            return true;
        }
    return false;
}

ColorSetLibrary* ColorSetLibrary::Current()
{
    return Libraries().current;
}

void ColorSetLibrary::Finalize()
{
    Libraries().current = nullptr;
    Libraries().libraries.clear();
}

bool ColorSetLibrary::getRandomColor(uint32_t& color)
{
    ColorSetLibrary* library = Current();
    if (!library)
        return false;
    const uint32_t r = uint32_t(FixRand()) & 0xFFFF;
    const uint32_t n = uint32_t(library->mSwatches.size());
    const uint32_t index = (r * n) >> 16; // unsigned 32-bit product
    if (index >= n)
        return false;
    color = library->mSwatches[index].color;
    return true;
}
} // namespace Halvane::Tavrin::Content
