#include "TZkFileIterator.h"

#include "Platform/Files/FileManager.h"
#include "TMAC_ZkFile.h"
#include "TZkFileType.h"
#include "ZkPlatformErrors.h"

#include <climits>
#include <cstdlib>
#include <new>
#include <vector>

TZkFileIterator* TZkFileIterator::iterList = nullptr;

namespace
{
class TMAC_ZkFileIterator : public TZkFileIterator
{
public:
    TMAC_ZkFileIterator(const TZkStringUTF8& folder, TZkFileType* filter, bool resolveAliases)
        : TZkFileIterator(folder, filter, resolveAliases)
    {
    }

    void First(TZkFile* file) override;
    void Next(TZkFile* file) override;

private:
    void SkipNonMatching(TZkFile* file);
    void Fail(ZkResult result)
    {
        if (fWalkResult == kZkNoErr)
            fWalkResult = result;
    }

    uint32_t fIndex = 0;
    FSVolumeRefNum fVolume = 0;
    uint8_t fCurrentIsFolder = 0;
    std::vector<FSRef> fEntries;
};

std::string IdentityOf(const TZkStringUTF8& folder)
{
    std::string bytes;
    if (!PathBytesOf(folder, bytes))
        return {};
    char resolved[PATH_MAX];
    if (realpath(bytes.c_str(), resolved))
        return resolved;
    while (bytes.size() > 1 && bytes.back() == '/')
        bytes.pop_back();
    return bytes;
}

std::string PathOfRef(const FSRef& ref)
{
    UInt8 buffer[PATH_MAX];
    if (FSRefMakePath(&ref, buffer, sizeof buffer) != noErr)
        return {};
    return reinterpret_cast<const char*>(buffer);
}

// The target is the folder itself or one that holds it.
bool HoldsFolder(const std::string& target, const std::string& folder)
{
    if (target.empty() || folder.empty())
        return false;
    if (target == folder || target == "/")
        return true;
    return folder.compare(0, target.size() + 1, target + "/") == 0;
}

void TMAC_ZkFileIterator::First(TZkFile* file)
{
    fMore = 0;
    fWalkResult = kZkNoErr;
    fEntries.clear();
    fIndex = 0;
    if (!fValid)
    {
        Fail(kZkErrInvalid);
        return;
    }
    if (fFolder.IsEmpty())
    {
        Fail(kZkErrNotFound);
        return;
    }
    FSRef folder;
    if (ZkResult result = FSRefFromFullPathname(fFolder, folder))
    {
        Fail(result);
        return;
    }
    FSCatalogInfo info;
    if (OSErr err = FSGetCatalogInfo(&folder, kFSCatInfoVolume | kFSCatInfoNodeFlags, &info, nullptr, nullptr,
                                     nullptr))
    {
        Fail(OSErrToZkErr(err));
        return;
    }
    fVolume = info.volume;
    FSIterator iterator = nullptr;
    if (OSErr err = FSOpenIterator(&folder, kFSIterateFlat, &iterator))
    {
        Fail(OSErrToZkErr(err));
        return;
    }
    for (;;)
    {
        FSRef refs[10];
        ItemCount count = 0;
        OSErr err = FSGetCatalogInfoBulk(iterator, 10, &count, nullptr, kFSCatInfoNone, nullptr, refs,
                                         nullptr, nullptr);
        if (err != noErr && err != errFSNoMoreItems)
        {
            FSCloseIterator(iterator);
            fEntries.clear();
            Fail(OSErrToZkErr(err));
            return;
        }
        fEntries.insert(fEntries.end(), refs, refs + count);
        if (err == errFSNoMoreItems)
            break;
    }
    FSCloseIterator(iterator);
    SkipNonMatching(file);
}

void TMAC_ZkFileIterator::Next(TZkFile* file)
{
    SkipNonMatching(file);
}

void TMAC_ZkFileIterator::SkipNonMatching(TZkFile* file)
{
    fMore = 0;
    while (fIndex < fEntries.size())
    {
        FSRef entry = fEntries[fIndex++];
        FSCatalogInfo info;
        if (OSErr err = FSGetCatalogInfo(&entry, kFSCatInfoGettableInfo, &info, nullptr, nullptr, nullptr))
        {
            // Gone since the listing was read, or unreadable: left out,
            // and the walk says so.
            Fail(OSErrToZkErr(err));
            continue;
        }
        FileInfo finder;
        std::memcpy(&finder, info.finderInfo, sizeof finder);
        if (fResolveAliases && (finder.finderFlags & kIsAlias))
        {
            FSRef target = entry;
            Boolean targetIsFolder = false;
            Boolean aliased = false;
            OSErr err = FSResolveAliasFile(&target, true, &targetIsFolder, &aliased);
            FSCatalogInfo targetInfo;
            if (err == noErr)
                err =
                    FSGetCatalogInfo(&target, kFSCatInfoGettableInfo, &targetInfo, nullptr, nullptr, nullptr);
            if (err != noErr)
            {
                Fail(OSErrToZkErr(err));
                continue;
            }
            if (targetIsFolder && targetInfo.volume == fVolume)
            {
                // A link back to this folder or above it would walk in a
                // circle: such an entry stays the link itself.
                if (!HoldsFolder(PathOfRef(target), fIdentity))
                {
                    entry = target;
                    info = targetInfo;
                }
            }
            else
                info = targetInfo; // the link's own path, the target's information
            std::memcpy(&finder, info.finderInfo, sizeof finder);
        }
        std::string bytes = PathOfRef(entry);
        TZkStringUTF8 path;
        if (bytes.empty() || !path.FromUTF8(bytes.c_str()))
        {
            // A name that is no valid text cannot be handed out.
            Fail(kZkErrFail);
            continue;
        }
        bool folder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
        if (!folder && fFilter && !fFilter->ContainsPlatformType(TZkFileType::GetExtensionCode(path)) &&
            !fFilter->ContainsPlatformType(finder.fileType))
            continue;
        fCurrentIsFolder = folder;
        if (folder)
            path += '/';
        if (auto* platform = dynamic_cast<TMAC_ZkFile*>(file))
            platform->SetFromListing(path, info);
        else if (file)
            file->SetWithFullPathName(path, folder);
        fMore = 1;
        return;
    }
}
} // namespace

TZkFileIterator* TZkFileIterator::Create(const TZkStringUTF8& folder, TZkFileType* filter,
                                         bool resolveAliases)
{
    return new (std::nothrow) TMAC_ZkFileIterator(folder, filter, resolveAliases);
}

TZkFileIterator* TZkFileIterator::Create(const std::string& folder, TZkFileType* filter, bool resolveAliases)
{
    return Create(TZkStringUTF8(folder), filter, resolveAliases);
}

TZkFileIterator::TZkFileIterator(const TZkStringUTF8& folder, TZkFileType* filter, bool resolveAliases)
    : fFolder(folder), fFilter(filter), fResolveAliases(resolveAliases)
{
    fIdentity = IdentityOf(folder);
    for (TZkFileIterator* live = iterList; live; live = live->fNext)
        if (live->fValid && !fIdentity.empty() && live->fIdentity == fIdentity)
        {
            fValid = 0;
            fFolder.Empty();
            break;
        }
    fNext = iterList;
    iterList = this;
}

TZkFileIterator::~TZkFileIterator()
{
    for (TZkFileIterator** link = &iterList; *link; link = &(*link)->fNext)
        if (*link == this)
        {
            *link = fNext;
            break;
        }
}

bool TZkFileIterator::More() const
{
    return fMore;
}

ZkResult TZkFileIterator::GetWalkResult() const
{
    return fWalkResult;
}
