#include "Scrap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
struct Clipboard
{
    std::mutex lock;
    uintptr_t generation = 1; // the current scrap's number
    std::vector<std::pair<ScrapFlavorType, std::vector<char>>> flavors;
};

Clipboard& TheClipboard()
{
    static Clipboard* clipboard = new Clipboard;
    return *clipboard;
}

// The scrap reference is the number of the scrap it was taken from.
ScrapRef RefOf(uintptr_t generation)
{
    return reinterpret_cast<ScrapRef>(generation);
}

const std::vector<char>* Find(Clipboard& clipboard, ScrapFlavorType flavor)
{
    for (const auto& entry : clipboard.flavors)
        if (entry.first == flavor)
            return &entry.second;
    return nullptr;
}
} // namespace

OSStatus GetCurrentScrap(ScrapRef* scrap)
{
    if (!scrap)
        return paramErr;
    Clipboard& clipboard = TheClipboard();
    std::lock_guard<std::mutex> guard(clipboard.lock);
    *scrap = RefOf(clipboard.generation);
    return noErr;
}

OSStatus ClearCurrentScrap()
{
    Clipboard& clipboard = TheClipboard();
    std::lock_guard<std::mutex> guard(clipboard.lock);
    clipboard.flavors.clear();
    ++clipboard.generation;
    return noErr;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavor, Size* byteCount)
{
    if (!byteCount)
        return paramErr;
    Clipboard& clipboard = TheClipboard();
    std::lock_guard<std::mutex> guard(clipboard.lock);
    if (scrap != RefOf(clipboard.generation))
        return badScrapRefErr;
    const std::vector<char>* data = Find(clipboard, flavor);
    if (!data)
        return noTypeErr;
    *byteCount = Size(data->size());
    return noErr;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavor, Size* byteCount, void* destination)
{
    if (!byteCount || *byteCount < 0 || (*byteCount > 0 && !destination))
        return paramErr;
    Clipboard& clipboard = TheClipboard();
    std::lock_guard<std::mutex> guard(clipboard.lock);
    if (scrap != RefOf(clipboard.generation))
        return badScrapRefErr;
    const std::vector<char>* data = Find(clipboard, flavor);
    if (!data)
        return noTypeErr;
    Size count = std::min(*byteCount, Size(data->size()));
    if (count > 0)
        std::memcpy(destination, data->data(), size_t(count));
    *byteCount = count;
    return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavor, ScrapFlavorFlags, Size byteCount,
                        const void* data)
{
    if (byteCount < 0 || (byteCount > 0 && !data))
        return paramErr;
    Clipboard& clipboard = TheClipboard();
    std::lock_guard<std::mutex> guard(clipboard.lock);
    if (scrap != RefOf(clipboard.generation))
        return badScrapRefErr;
    if (Find(clipboard, flavor))
        return duplicateScrapFlavorErr;
    const char* bytes = static_cast<const char*>(data);
    clipboard.flavors.emplace_back(flavor, std::vector<char>(bytes, bytes + byteCount));
    return noErr;
}
