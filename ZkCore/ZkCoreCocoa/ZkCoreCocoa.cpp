#include "ZkCoreCocoa.h"

#include "Platform/CoreFoundation/CFString.h"
#include "Platform/Files/FileOperations.h"

#include <string>
#include <vector>

namespace
{
// The UTF-8 bytes of a path; false for text that cannot name an item (a NUL
// inside would name another, shorter path).
bool PathOf(CFStringRef text, std::string& path)
{
    if (!text)
        return false;
    CFIndex length = CFStringGetLength(text);
    CFIndex size = 0;
    if (CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0, &size) !=
        length)
        return false;
    std::vector<char> bytes(size_t(size) + 1);
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                     reinterpret_cast<UInt8*>(bytes.data()), size, nullptr);
    path.assign(bytes.data(), size_t(size));
    return !path.empty() && path.find('\0') == std::string::npos;
}
} // namespace

bool DeleteRecursively(CFStringRef path)
{
    std::string bytes;
    return PathOf(path, bytes) && Platform::RemoveItemRecursively(bytes) == noErr;
}

bool MoveToTrash(CFStringRef path)
{
    std::string bytes;
    return PathOf(path, bytes) && Platform::MoveItemToTrash(bytes) == noErr;
}
