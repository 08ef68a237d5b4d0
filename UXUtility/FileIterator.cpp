#include "FileIterator.h"

#include "Platform/Files/FileManager.h"
#include "ZkCore/TMAC_ZkFile.h"

#include <climits>
#include <new>

namespace Halvane::Tavrin::Utility
{
FileIterator* FileIterator::Create(const TZkStringUTF8& folder)
{
    return new (std::nothrow) FileIterator(folder);
}

FileIterator::FileIterator(const TZkStringUTF8& folder) : fFolder(folder)
{
    Init();
}

FileIterator::~FileIterator()
{
    Dispose();
}

TZkStringUTF8 FileIterator::First()
{
    fEntries.clear();
    fIndex = 0;
    FSRef folder;
    FSCatalogInfo info;
    FSIterator iterator = nullptr;
    if (!fFolder.IsEmpty() && FSRefFromFullPathname(fFolder, folder) == kZkNoErr &&
        FSGetCatalogInfo(&folder, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr &&
        FSOpenIterator(&folder, kFSIterateFlat, &iterator) == noErr)
    {
        for (;;)
        {
            FSRef refs[10];
            ItemCount count = 0;
            OSErr err = FSGetCatalogInfoBulk(iterator, 10, &count, nullptr, kFSCatInfoNone, nullptr, refs,
                                             nullptr, nullptr);
            if (err != noErr && err != errFSNoMoreItems)
            {
                fEntries.clear();
                break;
            }
            fEntries.insert(fEntries.end(), refs, refs + count);
            if (err == errFSNoMoreItems)
                break;
        }
        FSCloseIterator(iterator);
    }
    return SkipNonMatching();
}

TZkStringUTF8 FileIterator::Next()
{
    return SkipNonMatching();
}

TZkStringUTF8 FileIterator::SkipNonMatching()
{
    while (fIndex < fEntries.size())
    {
        const FSRef& entry = fEntries[fIndex++];
        UInt8 buffer[PATH_MAX];
        TZkStringUTF8 path;
        // An entry gone since the listing, or a name that is no valid text,
        // is passed over: an empty path would read as no entry at all.
        if (FSRefMakePath(&entry, buffer, sizeof buffer) == noErr &&
            path.FromUTF8(reinterpret_cast<const char*>(buffer)))
        {
            fMore = 1;
            return path;
        }
    }
    fMore = 0;
    return TZkStringUTF8();
}
} // namespace Halvane::Tavrin::Utility
