// Type and creator codes of saved files.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

class TZkStringUTF8;
struct FileInfo;

// Sets the file's creator and type codes; false when the file cannot be
// reached or the file system keeps no codes.
bool SetCreatorAndFiletype(const TZkStringUTF8& path, OSType creator, OSType type);
// The file's Finder information (type, creator, flags, place); false when
// the file cannot be reached or the file system keeps none.
bool GetFinderInfo(const TZkStringUTF8& path, FileInfo& info);
bool SetFinderInfo(const TZkStringUTF8& path, const FileInfo& info);
