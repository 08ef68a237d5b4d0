#include "FileCreatorType.h"

#include "Platform/Files/FileManager.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstring>

namespace
{
bool FileRef(const TZkStringUTF8& path, FSRef& ref)
{
    Boolean isFolder = false;
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.GetUTF8()), &ref, &isFolder) == noErr && !isFolder;
}
} // namespace

bool GetFinderInfo(const TZkStringUTF8& path, FileInfo& finder)
{
    FSRef ref;
    FSCatalogInfo info;
    if (!FileRef(path, ref) || FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return false;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    return true;
}

bool SetFinderInfo(const TZkStringUTF8& path, const FileInfo& finder)
{
    FSRef ref;
    FSCatalogInfo info;
    if (!FileRef(path, ref) || FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return false;
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    return FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info) == noErr;
}

bool SetCreatorAndFiletype(const TZkStringUTF8& path, OSType creator, OSType type)
{
    FileInfo finder;
    if (!GetFinderInfo(path, finder))
        return false;
    finder.fileType = type;
    finder.fileCreator = creator;
    return SetFinderInfo(path, finder);
}
