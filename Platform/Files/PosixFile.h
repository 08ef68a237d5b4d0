// A file reached by a POSIX path and descriptor: the calls the tile swap
// file needs. Results are the platform's result codes (noErr, dskFulErr,
// fnfErr, dupFNErr, permErr, ioErr, eofErr...), translated here once.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform
{
// The result code for an errno value.
OSErr ResultFromErrno(int error);

class PosixFile
{
public:
    PosixFile() = default;
    ~PosixFile();
    PosixFile(PosixFile&& other) noexcept;
    PosixFile& operator=(PosixFile&& other) noexcept;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // A new private file (owner read and write only) opened for reading and
    // writing. Never opens or follows what is already there: an existing
    // name, or a symbolic link in its place, gives dupFNErr.
    OSErr CreateExclusive(const std::string& path);
    // An existing file, not through a symbolic link in the last component.
    OSErr OpenExisting(const std::string& path, bool writable);
    // A second descriptor for the same open file.
    OSErr Duplicate(PosixFile& out) const;
    void Close();

    bool IsOpen() const { return descriptor >= 0; }
    int Descriptor() const { return descriptor; }

    // Whole transfers at an absolute offset; a short read is eofErr.
    OSErr ReadAt(void* buffer, size_t bytes, uint64_t offset) const;
    OSErr WriteAt(const void* buffer, size_t bytes, uint64_t offset) const;
    // Reserves disk blocks for [offset, offset + bytes), growing the file.
    OSErr Allocate(uint64_t offset, uint64_t bytes) const;
    OSErr GetSize(uint64_t& bytes) const;
    // An advisory whole-file lock that lives as long as the open file;
    // false when another open file holds it.
    bool TryLockExclusive() const;

private:
    int descriptor = -1;
};

OSErr DeleteFile(const std::string& path);
bool FileExists(const std::string& path);

// Opens an existing regular file, also through symbolic links, with the
// access flags given (O_RDONLY, O_WRONLY or O_RDWR), without waiting: a FIFO
// without a writer would hold a plain open for ever, and a device or a
// folder is no file to read. Returns the descriptor, which then waits as
// usual; or -1, with notRegular set when the item is there but no regular
// file and errno as the open left it otherwise.
int OpenRegularFile(const std::string& path, int access, bool& notRegular);

// The file that a new version of path replaces: path itself, or the file a
// symbolic link there names (a link that leads nowhere is itself replaced).
// exists tells whether that file is there, and existing then holds its
// status. paramErr for an empty path, one ending in "/" or an item that is
// no regular file; notAFileErr for a folder.
OSErr ReplacementTarget(const std::string& path, std::string& target, bool& exists, struct stat& existing);

// A new version of a file, written beside it and put in its place only when
// complete, so that a reader, a crash or a full disk sees either the old
// contents or the new, never a mix. Begin makes a temporary file in the
// target's folder; Write appends to it; Commit flushes it to the disk and
// renames it over the target. An existing file keeps its permissions, owner
// (where allowed) and user extended attributes; a new one gets 0666 less
// the umask. A failed step, Abandon or the destructor removes the temporary
// file and leaves the target as it was.
class FileReplacement
{
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // path as for ReplacementTarget.
    OSErr Begin(const std::string& path);
    OSErr Write(const void* bytes, size_t size);
    OSErr Commit();
    void Abandon();

    bool IsActive() const { return descriptor >= 0; }
    // The file being replaced and the temporary file (empty when not active).
    const std::string& TargetPath() const { return target; }
    const std::string& TemporaryPath() const { return temporary; }

private:
    std::string target;
    std::string folder;
    std::string temporary;
    int descriptor = -1;
};

// Replaces the whole contents of the file at path through a FileReplacement:
// on failure nothing at path has changed and no temporary file is left.
OSErr ReplaceFileContents(const std::string& path, const void* bytes, size_t size);

// Deletes the regular files in folder whose names end with suffix, that no
// open file holds locked (see TryLockExclusive) and that were last changed
// at least minimumAgeSeconds ago: files their processes left behind.
// Returns how many it deleted.
int DeleteAbandonedFiles(const std::string& folder, const std::string& suffix, int64_t minimumAgeSeconds);
} // namespace Platform
