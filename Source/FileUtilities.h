// The file-system utilities of the document file code: conversions between
// UTF-8 POSIX paths and the file system's references.
#pragma once

#include "Platform/Files/FileManager.h"

class TZkStringUTF8;

// The reference of the item the path names, and (when isFolder is not null)
// whether it is a folder. The platform's result: 0, or -43 (fnfErr) when no
// item has that name, also for a text that cannot name a file.
OSErr FSPathMakeRef(const TZkStringUTF8& path, FSRef* ref, unsigned char* isFolder);
