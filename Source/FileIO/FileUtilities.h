// File-system helpers the file code of the whole program uses: existence,
// sizes, copying, deleting (for good or to the Trash), folders, file
// references as paths, and the user's private temporary files, which are
// deleted when the program ends.
#pragma once

#include "Platform/Files/FileManager.h"
#include "Platform/MacTypes/MacTypes.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

// The reference's path, without a trailing "/".
OSErr FSRefMakePath(const FSRef* ref, TZkStringUTF8& path);
OSErr FSPathMakeRef(const TZkStringUTF8& path, FSRef* ref, unsigned char* is_folder = nullptr);
// The reference's path, with a "/" when it names a folder.
bool GetPathFromFSRef(TZkStringUTF8& path, const FSRef* ref);
// folder's path, "/", name, and a further "/" when as_folder.
bool GetPathFromFSRef(TZkStringUTF8& path, const FSRef* folder, const TZkStringUTF8& name, bool as_folder);
OSErr FSMakeFSRefChild(const FSRef* folder, const TZkStringUTF8& name, FSRef* out);
OSErr FSFindFolder_Safe(short domain, OSType folder_type, bool create, FSRef* out);
// The FSSpec's path ("/" added for a folder); for an item that does
// not exist yet, the path it would have in its folder.
bool GetPathFromFSSpec(TZkStringUTF8& path, const FSSpec* spec);
// The legacy FSSpec of a path, all zero when it names nothing (not
// even a missing item in an existing folder).
FSSpec GetFSSpecFromPath(const TZkStringUTF8& path);
// An empty file or a folder of a Pascal name (the system encoding) in a
// folder.
OSErr FSCreateFile(FSRef* folder, const unsigned char* name, FSRef* out);
OSErr FSCreateDirectory(FSRef* folder, const unsigned char* name, FSRef* out);

// True for a missing file, one whose mode cannot be read, or one without
// the owner's write bit.
bool IsFileReadOnly(const TZkStringUTF8& path);
// Bytes of an existing file, 0 when there is none.
uint32_t GetFileSize(const TZkStringUTF8& path);
bool FileExists(const TZkStringUTF8& path);
// False when nothing was there or it is still there afterwards.
bool DeleteFile(const TZkStringUTF8& path, bool to_trash);
bool DeleteFolder(const TZkStringUTF8& path, bool to_trash);
// Copies a file's bytes to a destination that does not exist yet.
bool CopyFile(const TZkStringUTF8& source, const TZkStringUTF8& destination);
// Copies a folder with its content to a destination that does not exist
// yet.
bool CopyFolder(const TZkStringUTF8& source, const TZkStringUTF8& destination);
// Renames a folder within its parent; false when there is no folder at the
// path (a plain file included).
bool RenameFile(const TZkStringUTF8& path, const TZkStringUTF8& new_name);
// Whether the folder exists afterwards; made (private) when missing.
bool CreateFolder(const TZkStringUTF8& path);
// The user's content folder ("$XDG_DATA_HOME/Tavrin/") followed directly by
// the name: the name brings its own separators.
TZkStringUTF8 GetUserFolderFile(const TZkStringUTF8& name);

// The folder of the program's executable (inside_bundle), or the folder
// that holds it, the installation's folder; worked out once and again only
// when it has gone. False for a null reference or when the folder cannot be
// found (the reference then gets what was kept, possibly nothing).
bool GetInstallFolderFSRef(FSRef* ref, bool inside_bundle);

// The user's temporary-items folder, "$XDG_CACHE_HOME/Tavrin/Temporary
// Items/", private to the user; empty when it cannot be made (the next call
// tries again).
TZkStringUTF8* GetTempFolderPath();
// A new empty file "Tvrn_<n>.tmp" in that folder, n counting up from 1 in
// each run. The file is created exclusively and never through a link: a
// name already taken, by a file or a link, moves on to the next number.
// Empty when no file can be made.
TZkStringUTF8 GetTempFilePath();
// Deletes every temporary file this run made that is still there (also done
// at exit).
void DeleteTemporaryFiles();
