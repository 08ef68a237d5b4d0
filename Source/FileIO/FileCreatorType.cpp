#include "FileCreatorType.h"

#include "Platform/Files/FileManager.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstring>

bool SetCreatorAndFiletype(const TZkStringUTF8& path, OSType creator, OSType type)
{
    FSRef ref;
    Boolean isFolder = false;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.GetUTF8()), &ref, &isFolder) != noErr || isFolder)
        return false;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return false;
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    finder.fileType = type;
    finder.fileCreator = creator;
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    return FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info) == noErr;
}
