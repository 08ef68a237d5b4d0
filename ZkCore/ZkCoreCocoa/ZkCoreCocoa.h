// The helpers of the core library that the platform's file manager and
// workspace objects served: removing a folder with everything in it, and
// moving an item to the Trash (the freedesktop.org Trash here).
#pragma once

#include "Platform/CoreFoundation/CFBase.h"

// True when the item at path and everything in it are gone. Links inside
// are removed, never followed.
bool DeleteRecursively(CFStringRef path);
// True when the item at path went to the Trash.
bool MoveToTrash(CFStringRef path);
