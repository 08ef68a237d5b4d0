// Whole-item operations in place of the platform's file manager and
// workspace objects: removing a folder with everything in it, and moving an
// item to the Trash, which on Linux is the freedesktop.org Trash.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <ctime>
#include <string>

namespace Platform
{
// Removes a file, a link or an empty folder (fBsyErr for one with items).
// A trailing "/" still names the link, never what it leads to.
OSErr RemoveItem(const std::string& path);

// Removes an item and, for a folder, everything in it. Links are removed,
// never followed. Goes on past items it cannot remove and answers the first
// failure. The root folder is refused (paramErr).
OSErr RemoveItemRecursively(const std::string& path);

// Whether two paths name one file: the same device and inode once symbolic
// links are followed ("f", "./f", "dir//f", a link to f, a hard link).
// False when either is missing.
bool IsSameFile(const std::string& a, const std::string& b);

// The item at path is a regular file itself, not a link to one.
bool IsPlainFile(const std::string& path);
// The item at path is a symbolic link that leads to no regular file: to a
// folder, to nothing, to a device.
bool IsLinkToOtherThanFile(const std::string& path);

// Moves the regular file at from to the path to by renaming it, replacing
// the file there; a symbolic link at to is followed, as ReplaceFileContents
// does. A file moved onto itself stays as it is (noErr). badMovErr when the
// two lie on different file systems, notAFileErr when from is no regular
// file: then nothing has changed.
OSErr MoveFileReplacing(const std::string& from, const std::string& to);

// Makes to a symbolic link with the text of the link at from, replacing a
// file or link at to (not a folder) in one step.
OSErr CopySymbolicLink(const std::string& from, const std::string& to);

// Moves the item to the Trash: $XDG_DATA_HOME/Trash for items on the same
// file system, otherwise the Trash at the top of the item's own file system
// ($topdir/.Trash/$uid or $topdir/.Trash-$uid). A "<name>.trashinfo" file
// in its info folder records where the item came from and when, so a file
// manager can put it back. The item keeps its name in the Trash's files
// folder unless that is taken; then a number is added. trashedPath (when
// not null) receives where the item went.
OSErr MoveItemToTrash(const std::string& path, std::string* trashedPath = nullptr);

// The text of a .trashinfo file. pathField is the original path, absolute,
// or relative to the top of the file system for a Trash there.
std::string TrashInfoContents(const std::string& pathField, std::time_t deletionTime);
// A path with every byte outside the unreserved characters and "/" written
// as %XX, as the Path key wants it.
std::string PercentEncodePath(const std::string& path);
} // namespace Platform
