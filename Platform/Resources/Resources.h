// The Resource Manager calls the program makes: typed, numbered resources
// read as handles. The application's resources are put here by the
// program's start-up (and by tests); the system's resources this platform
// knows are answered here, such as the owner's name ('STR ' -16096, from
// the password database).
//
// A resource's handle is the same on every call until ReleaseResource, and
// belongs to the resource map: callers release it, never dispose it.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstddef>
#include <string>

typedef SInt16 ResID;
typedef unsigned char** StringHandle;

enum : OSErr
{
    resNotFound = -192
};

// From the application's resources, then the system's. Null (and
// resNotFound from ResError) when there is no such resource.
Handle GetResource(ResType type, ResID id);
// From the application's resources only.
Handle Get1Resource(ResType type, ResID id);
void ReleaseResource(Handle resource);
// Fills a resource handle again after its block was purged (EmptyHandle);
// nothing for a loaded one. resNotFound from ResError when the handle is no
// resource or its resource has gone.
void LoadResource(Handle resource);
// The resource's size as stored, whether or not its block is loaded; -1
// (and resNotFound) for a handle that is no resource.
long GetResourceSizeOnDisk(Handle resource);
// The result of the calling thread's last call.
OSErr ResError();
// The 'STR ' resource of that id: a Pascal string.
StringHandle GetString(SInt16 id);

namespace Platform
{
// Adds or replaces one of the application's resources (a copy of data).
void SetApplicationResource(ResType type, ResID id, const void* data, size_t size);
void RemoveApplicationResource(ResType type, ResID id);

// Loads the application's resources kept as files: folder/<type>/<id>, the
// type its four characters, the id a decimal number (-32768 to 32767), the
// file the resource's bytes. Anything else in the folder is passed over, as
// is a file over 16 MiB. Returns how many resources were loaded; -1 when the
// folder cannot be read.
int LoadApplicationResourceFolder(const std::string& folder);
} // namespace Platform
