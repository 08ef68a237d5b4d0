#include "TZkFile.h"

#include "Platform/Files/FileOperations.h"
#include "Platform/Files/PosixFile.h"
#include "TMAC_ZkFile.h"
#include "TZkFileIterator.h"
#include "TZkFileType.h"
#include "TZkVolume.h"
#include "ZkPlatformErrors.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

const int TZkFile::fgBaseNameLength = 31;
TZkStringUTF8* TZkFile::fgApplicationPath = nullptr;
TZkStringUTF8* TZkFile::fgApplicationPathInBundle = nullptr;

namespace
{
constexpr unsigned long kNotFound = TZkStringUTF8::kNotFound;

bool EndsWithSlash(const TZkStringUTF8& text)
{
    return text.Length() && text.GetChar(text.Length() - 1) == '/';
}

// Exact text comparison: names that differ only in their Unicode form are
// different files here.
bool SameText(const TZkStringUTF8& a, const TZkStringUTF8& b)
{
    return std::strcmp(a.GetUTF8(), b.GetUTF8()) == 0;
}

// Releases a counted file when it goes out of scope.
struct FileReleaser
{
    void operator()(TZkFile* file) const
    {
        if (file)
            file->Release();
    }
};
using ScopedFile = std::unique_ptr<TZkFile, FileReleaser>;

ScopedFile NewFile()
{
    TZkFile* file = nullptr;
    TZkFile::Create(&file, 0, 0);
    return ScopedFile(file);
}

// The file-system bytes of a file object's path, without a folder's
// trailing "/" (which would name what a link leads to).
bool FilePathBytes(const IZkFile& file, std::string& bytes)
{
    TZkStringUTF8 path;
    file.GetFileFullPathName(path);
    if (!PathBytesOf(path, bytes) || bytes.empty())
        return false;
    while (bytes.size() > 1 && bytes.back() == '/')
        bytes.pop_back();
    return true;
}

// Both ends of a copy or a move of one file, as file-system bytes.
struct TransferPaths
{
    std::string source;
    std::string destination;
    bool sameFile = false;
};

// What a copy and a move of source onto destination check before a byte
// moves: kZkErrNotFound without a source, kZkErrBadParameter for a path
// without bytes or a folder in the destination's place. Where destination is
// source itself (another spelling of its path, a link to it), sameFile is
// set and the result is kZkNoErr: each caller answers that its own way.
ZkResult CheckTransfer(const IZkFile& source, const IZkFile& destination, TransferPaths& paths)
{
    if (!source.IsOpen() && !source.Exists())
        return kZkErrNotFound;
    if (!FilePathBytes(source, paths.source) || !FilePathBytes(destination, paths.destination))
        return kZkErrBadParameter;
    paths.sameFile = Platform::IsSameFile(paths.source, paths.destination);
    if (paths.sameFile)
        return kZkNoErr;
    // A folder cannot take a file's stream or place.
    if (destination.IsDirectory())
        return kZkErrBadParameter;
    return kZkNoErr;
}

// Reads size bytes of source from its start and hands them to write in
// pieces of at most 16384 bytes (less when memory is short).
template <class Write> ZkResult CopyStream(IZkFile& source, unsigned long size, Write&& write)
{
    unsigned long bufferSize = 16384;
    char* buffer;
    while (!(buffer = static_cast<char*>(std::malloc(bufferSize))) && bufferSize > 512)
        bufferSize /= 2;
    if (!buffer)
        return kZkErrOutOfMemory;
    ZkResult result = source.Seek(0, IZkFile::kSeekFromStart);
    unsigned long remaining = size;
    while (result == kZkNoErr && remaining > 0)
    {
        unsigned long read = 0;
        ZkResult readResult = source.Read(buffer, remaining < bufferSize ? remaining : bufferSize, &read);
        if (readResult == kZkNoErr || (readResult == kZkErrEndOfFile && read > 0))
            result = write(buffer, read);
        else
            result = readResult;
        remaining = read < remaining ? remaining - read : 0;
    }
    std::free(buffer);
    return result;
}
} // namespace

TZkFile::TZkFile() : fInfo{}, fPermission(kPermissionReadWrite) {}

TZkFile::~TZkFile() = default;

ZkResult TZkFile::QueryInterface(const ZkGUID& iid, void** object)
{
    return TZkCountedObject::QueryInterface(iid, object);
}

int32_t TZkFile::AddRef()
{
    return TZkCountedObject::AddRef();
}

int32_t TZkFile::Release()
{
    return TZkCountedObject::Release();
}

// ---------------------------------------------------------------------------
// Information

void TZkFile::CurrentFileInfo(APIFileInfo& info) const
{
    info = fInfo;
}

bool TZkFile::IsDirectory() const
{
    return fInfo.isFolder != 0;
}

void TZkFile::GetPermissions(EFilePermission& permission) const
{
    permission = fPermission;
}

ZkResult TZkFile::GetPhysicalSize(unsigned long& size)
{
    GetSize(size);
    return kZkNoErr;
}

ZkResult TZkFile::GetFileFreeSpace(unsigned long long& bytes)
{
    std::unique_ptr<TZkVolume> volume(TZkVolume::Create());
    if (!volume)
        return kZkErrOutOfMemory;
    ZkResult result = volume->SetVolumeFromFile(this);
    if (result == kZkNoErr)
        bytes = volume->GetFreeBytes();
    return result;
}

ZkResult TZkFile::GetZkFileType(unsigned& typeID) const
{
    unsigned code = 0;
    if (ZkResult result = GetPlatformFileType(code))
        return result;
    TZkFileType* type = TZkFileType::fgAllFileTypeList
                            ? TZkFileType::fgAllFileTypeList->FindZkFileTypeThatContainsPlatformType(code)
                            : nullptr;
    if (!type)
        return kZkErrInvalid;
    typeID = type->GetID();
    return kZkNoErr;
}

ZkResult TZkFile::SetZkFileType(const unsigned& typeID)
{
    TZkFileType* type =
        TZkFileType::fgAllFileTypeList ? TZkFileType::fgAllFileTypeList->FindZkFileTypeByID(typeID) : nullptr;
    if (!type)
        return kZkErrInvalid;
    unsigned code = 0;
    if (ZkResult result = GetPlatformFileType(code))
        return result;
    if (type->ContainsPlatformType(code) || type->GetPlatformTypeCount() == 0)
        return kZkNoErr;
    unsigned first = type->GetPlatformTypeByIndex(0);
    return SetPlatformFileType(first);
}

// ---------------------------------------------------------------------------
// Names

TZkStringUTF8 TZkFile::GetSeparator()
{
    return TZkStringUTF8("/");
}

void TZkFile::CleanPathName(TZkStringUTF8& path)
{
    if (path.FindCharPos('/') != kNotFound)
        return;
    path.Replace((unsigned short)'\\', (unsigned short)'/');
    path.Replace((unsigned short)':', (unsigned short)'/');
}

void TZkFile::JustPathFromPathName(TZkStringUTF8& path)
{
    unsigned long slash = path.FindCharPosFromRight('/');
    if (slash == kNotFound)
        path.Empty();
    else
        path.SetLength(slash + 1);
}

void TZkFile::GetFileFullPathName(TZkStringUTF8& path) const
{
    path = fPath;
    CleanPathName(path);
}

void TZkFile::GetFileName(TZkStringUTF8& name) const
{
    name = fPath;
    CleanPathName(name);
    unsigned long length = name.Length();
    unsigned long slash;
    if (IsDirectory())
        slash = length >= 2 ? name.FindPosFromRight(TZkStringUTF8("/"), length - 2) : kNotFound;
    else
        slash = name.FindCharPosFromRight('/');
    if (slash != kNotFound)
        name.EraseStr(0, slash + 1);
    if (IsDirectory() && EndsWithSlash(name))
        name.SetLength(name.Length() - 1);
}

void TZkFile::GetPathName(TZkStringUTF8& path) const
{
    path = fPath;
    JustPathFromPathName(path);
}

void TZkFile::GetBaseName(TZkStringUTF8& name) const
{
    GetFileName(name);
    unsigned long dot = name.FindCharPosFromRight('.');
    if (dot != kNotFound)
        name.SetLength(dot);
}

ZkResult TZkFile::GetExtension(TZkStringUTF8& extension) const
{
    extension.Empty();
    unsigned long dot = fPath.FindCharPosFromRight('.');
    unsigned long slash = fPath.FindCharPosFromRight('/');
    if (dot != kNotFound && (slash == kNotFound || dot > slash))
        extension = fPath.SubString(dot + 1, fPath.Length() - dot - 1);
    return kZkNoErr;
}

ZkResult TZkFile::SetExtension(const TZkStringUTF8& extension)
{
    // Names longer than fgBaseNameLength are left as they are: nothing here
    // is limited to the old file systems' 31 characters.
    unsigned long dot = fPath.FindCharPosFromRight('.');
    unsigned long slash = fPath.FindCharPosFromRight('/');
    if (dot != kNotFound && (slash == kNotFound || dot > slash))
        fPath.SetLength(dot + 1);
    else
        fPath += '.';
    fPath += extension;
    return kZkNoErr;
}

void TZkFile::SetBaseName(const TZkStringUTF8& name)
{
    TZkStringUTF8 cleaned(name);
    CleanPathName(cleaned);
    unsigned long slash = fPath.FindCharPosFromRight('/');
    if (slash == kNotFound)
        fPath = cleaned;
    else
    {
        fPath.SetLength(slash + 1);
        fPath += cleaned;
    }
}

void TZkFile::GetRelativeFileName(TZkStringUTF8& name, const TZkStringUTF8& baseFolder)
{
    GetFileFullPathName(name);
    unsigned long baseLength = baseFolder.Length();
    if (baseLength == 0 || name.Length() < baseLength)
        return;
    if (name.SubString(0, baseLength).IsEqualNotCaseSensitive(baseFolder))
        name.EraseStr(0, baseLength - 1);
}

void TZkFile::SetWithRelativeFileName(TZkStringUTF8& name, const TZkStringUTF8& baseFolder, bool isFolder)
{
    CleanPathName(name);
    TZkStringUTF8 path;
    if (name.IsCharAt(0, '/'))
    {
        path = baseFolder;
        if (path.Length())
            path.SetLength(path.Length() - 1);
        path += name;
    }
    else
        path = name;
    SetWithFullPathName(path, isFolder);
}

bool TZkFile::IsSameAs(const IZkFile& other)
{
    TZkStringUTF8 mine;
    TZkStringUTF8 theirs;
    GetFileFullPathName(mine);
    other.GetFileFullPathName(theirs);
    return SameText(mine, theirs);
}

bool TZkFile::IsValidDirectory()
{
    if (!IsDirectory())
        return false;
    TZkStringUTF8 name;
    GetFileName(name);
    return !SameText(name, TZkStringUTF8(".svn"));
}

// ---------------------------------------------------------------------------
// Copying

ZkResult TZkFile::CopyTo(IZkFile& destination, bool flattenResource)
{
    EFilePermission destinationPermission;
    EFilePermission ownPermission;
    destination.GetPermissions(destinationPermission);
    GetPermissions(ownPermission);

    // Nothing to copy: the destination is left untouched.
    TransferPaths paths;
    if (ZkResult refused = CheckTransfer(*this, destination, paths))
        return refused;
    // A copy onto the file itself is refused, so that a caller who then
    // removes the source keeps the data.
    if (paths.sameFile)
        return kZkErrBadParameter;
    if (ZkResult result = destination.SetPermissions(kPermissionWrite))
        return result;
    ZkResult result = SetPermissions(kPermissionRead);
    if (result == kZkNoErr)
    {
        APIFileInfo made{};
        made.isFolder = fInfo.isFolder;
        made.dataSize = fInfo.dataSize;
        made.resourceSize = fInfo.resourceSize;
        made.type = fInfo.type;
        made.creator = fInfo.creator;
        if (flattenResource && made.resourceSize != 0)
        {
            made.dataSize = made.resourceSize;
            made.resourceSize = 0;
        }
        bool existed = destination.Exists();

        bool openedSource = false;
        if (!IsOpen())
        {
            result = Open();
            openedSource = result == kZkNoErr;
        }
        unsigned long size = 0;
        if (result == kZkNoErr)
            result = GetSize(size);
        if (result == kZkNoErr && destination.IsOpen())
        {
            // The caller's own open stream is written in place.
            result = destination.Seek(0, kSeekFromStart);
            unsigned long copied = 0;
            if (result == kZkNoErr)
                result = CopyStream(*this, size,
                                    [&](const char* bytes, unsigned long count)
                                    {
                                        copied += count;
                                        return destination.Write(bytes, count, nullptr);
                                    });
            // A longer destination must not keep its old tail.
            if (result == kZkNoErr)
                result = destination.SetEOF(copied);
        }
        else if (result == kZkNoErr)
        {
            // The copy goes to a new file beside the destination and takes
            // its place only when complete: a full disk or a failed read
            // leaves the old destination whole and no partial file. The
            // destination object itself writes it, pointed at the new file
            // meanwhile.
            Platform::FileReplacement replacement;
            result = OSErrToZkErr(replacement.Begin(paths.destination));
            TZkStringUTF8 temporary;
            if (result == kZkNoErr && !temporary.FromUTF8(replacement.TemporaryPath().c_str()))
                result = kZkErrBadParameter;
            if (result == kZkNoErr)
            {
                TZkStringUTF8 destinationName;
                destination.GetFileFullPathName(destinationName);
                destination.SetWithPathName(temporary, false);
                result = destination.Open();
                if (result == kZkNoErr)
                {
                    result = CopyStream(*this, size,
                                        [&](const char* bytes, unsigned long count)
                                        { return destination.Write(bytes, count, nullptr); });
                    ZkResult closed = destination.Close();
                    if (result == kZkNoErr)
                        result = closed;
                }
                if (result == kZkNoErr)
                    result = OSErrToZkErr(replacement.Commit());
                else
                    replacement.Abandon();
                destination.SetWithPathName(destinationName, false);
            }
            // A new file takes the source's type and creator.
            if (result == kZkNoErr && !existed)
                destination.SetFileInfo(made);
        }
        if (openedSource)
            Close();
        SetPermissions(ownPermission);
    }
    destination.SetPermissions(destinationPermission);
    unsigned typeID = 0;
    if (GetZkFileType(typeID) == kZkNoErr)
        destination.SetZkFileType(typeID);
    return result;
}

ZkResult TZkFile::CopyRecursive(IZkFile& destination)
{
    if (!Exists() || IsDirectory() != destination.IsDirectory())
        return kZkErrMismatch;
    std::string sourcePath;
    std::string destinationPath;
    if (!FilePathBytes(*this, sourcePath) || !FilePathBytes(destination, destinationPath))
        return kZkErrBadParameter;
    // A link to a folder (or to nothing) is copied as a link: walking it
    // could lead back up the tree or out of it. A link to a file is copied
    // as the file.
    if (Platform::IsLinkToOtherThanFile(sourcePath))
        return OSErrToZkErr(Platform::CopySymbolicLink(sourcePath, destinationPath));
    if (!IsDirectory())
        return CopyTo(destination, false);

    TZkStringUTF8 source;
    TZkStringUTF8 target;
    GetFileFullPathName(source);
    destination.GetFileFullPathName(target);
    if (!EndsWithSlash(source))
        source += '/';
    if (!EndsWithSlash(target))
        target += '/';
    // A copy into itself would never end.
    if (target.Length() >= source.Length() && SameText(target.SubString(0, source.Length()), source))
        return kZkErrBadParameter;

    if (!destination.Exists())
        destination.CreateOnDisk();

    std::unique_ptr<TZkFileIterator> iterator(TZkFileIterator::Create(source, nullptr, false));
    ScopedFile entry = NewFile();
    ScopedFile child = NewFile();
    if (!iterator || !entry || !child)
        return kZkErrOutOfMemory;
    ZkResult result = kZkNoErr;
    for (iterator->First(entry.get()); iterator->More(); iterator->Next(entry.get()))
    {
        TZkStringUTF8 name;
        entry->GetFileName(name);
        child->SetWithFullPathName(target + name, entry->IsDirectory());
        result = entry->CopyRecursive(*child);
        if (result != kZkNoErr)
            return result;
    }
    // Entries the listing could not read were not copied.
    return iterator->GetWalkResult();
}

ZkResult TZkFile::MoveTo(IZkFile& destination)
{
    TransferPaths paths;
    if (ZkResult refused = CheckTransfer(*this, destination, paths))
        return refused;
    // A move onto the file itself has nothing to do, and a copy would
    // destroy what it reads.
    if (paths.sameFile)
        return kZkNoErr;
    if (!destination.IsOpen() && Platform::IsPlainFile(paths.source))
    {
        // On one file system the file is renamed: nothing is copied, and a
        // failure leaves both files as they were.
        Close();
        OSErr err = Platform::MoveFileReplacing(paths.source, paths.destination);
        if (err != badMovErr)
        {
            ZkResult result = OSErrToZkErr(err);
            if (result == kZkNoErr)
            {
                APIFileInfo info;
                destination.GetFileInfo(info);
            }
            return result;
        }
    }
    // Across file systems (or into the caller's open stream): a copy, and
    // the source is removed only once the copy is complete.
    ZkResult result = CopyTo(destination, false);
    if (result == kZkNoErr)
        result = Remove(false);
    return result;
}
