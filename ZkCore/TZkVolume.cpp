#include "TZkVolume.h"

#include "Platform/CoreFoundation/CFString.h"
#include "Platform/Files/FileManager.h"
#include "Platform/Files/Volumes.h"
#include "TMAC_ZkFile.h"
#include "ZkPlatformErrors.h"

#include <new>

namespace
{
class TMAC_ZkVolume : public TZkVolume
{
public:
    ZkResult SetVolumeFromFile(const TZkFile* file) override;
    ZkResult SetVolumeByName(const TZkStringUTF8& name) override;
    // Fills the object from the volume with that number.
    ZkResult getVolInfo(FSVolumeRefNum volume);
};

class TMAC_ZkVolumeIterator : public TZkVolumeIterator
{
public:
    ZkResult Next(TZkVolume& volume) override;
};

ZkResult VolumeOfFolder(const TZkStringUTF8& folder, FSVolumeRefNum& volume)
{
    FSRef ref;
    if (ZkResult result = FSRefFromFullPathname(folder, ref))
        return result;
    FSCatalogInfo info;
    if (OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr))
        return OSErrToZkErr(err);
    volume = info.volume;
    return kZkNoErr;
}

ZkResult TMAC_ZkVolume::SetVolumeFromFile(const TZkFile* file)
{
    if (!file)
        return kZkErrBadParameter;
    TZkStringUTF8 folder;
    file->GetPathName(folder);
    FSVolumeRefNum volume = 0;
    if (ZkResult result = VolumeOfFolder(folder, volume))
        return result;
    return getVolInfo(volume);
}

ZkResult TMAC_ZkVolume::SetVolumeByName(const TZkStringUTF8& name)
{
    TZkStringUTF8 text(name);
    if (text.Length() && text.GetChar(text.Length() - 1) == ':')
        text.SetLength(text.Length() - 1);
    std::string bytes;
    if (!PathBytesOf(text, bytes))
        return OSErrToZkErr(nsvErr);
    std::string mount = Platform::MountPointForVolumeName(bytes);
    if (mount.empty())
        return OSErrToZkErr(nsvErr);
    TZkStringUTF8 folder;
    folder.FromUTF8((mount + "/").c_str());
    FSVolumeRefNum volume = 0;
    if (ZkResult result = VolumeOfFolder(folder, volume))
        return result;
    return getVolInfo(volume);
}

ZkResult TMAC_ZkVolume::getVolInfo(FSVolumeRefNum volume)
{
    Initialize();
    FSVolumeInfo info;
    HFSUniStr255 name;
    if (OSErr err = FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoGettableInfo, &info, &name, nullptr))
        return OSErrToZkErr(err);
    fExternal = info.filesystemID != 0;
    fTotalBytes = info.totalBytes;
    fFreeBytes = info.freeBytes;
    fUsedBytes = fTotalBytes >= fFreeBytes ? fTotalBytes - fFreeBytes : 0;
    fHardwareLocked = (info.flags & kFSVolFlagHardwareLockedMask) != 0;
    fLocked = (info.flags & (kFSVolFlagHardwareLockedMask | kFSVolFlagSoftwareLockedMask)) != 0;
    CFStringRef text = CFStringCreateWithCharacters(nullptr, name.unicode, name.length);
    fName.Empty();
    if (text)
    {
        fName.FromCFStringRef(text);
        CFRelease(text);
    }
    return kZkNoErr;
}

ZkResult TMAC_ZkVolumeIterator::Next(TZkVolume& volume)
{
    fMore = 0;
    fIndex = fFirst ? 1 : int16_t(fIndex + 1);
    fFirst = 0;
    auto* platform = dynamic_cast<TMAC_ZkVolume*>(&volume);
    if (!platform)
        return kZkErrInvalid;
    FSVolumeRefNum number = 0;
    if (OSErr err = FSGetVolumeInfo(0, ItemCount(fIndex), &number, kFSVolInfoNone, nullptr, nullptr, nullptr))
        return OSErrToZkErr(err);
    ZkResult result = platform->getVolInfo(number);
    if (result == kZkNoErr)
        fMore = 1;
    return result;
}
} // namespace

TZkVolume* TZkVolume::Create()
{
    return new (std::nothrow) TMAC_ZkVolume;
}

void TZkVolume::Initialize()
{
    fLocked = fHardwareLocked = fExternal = 0;
    fReference = 0;
    fFreeBytes = fUsedBytes = fTotalBytes = 0;
}

TZkVolumeIterator* TZkVolumeIterator::Create()
{
    return new (std::nothrow) TMAC_ZkVolumeIterator;
}

ZkResult TZkVolumeIterator::First(TZkVolume& volume)
{
    fFirst = 1;
    return Next(volume);
}
