// The file class of the core library: a path plus the last known
// information about the item. Everything that can be done with path text and
// with other IZkFile operations is here; what needs the file system is the
// platform class's (TZkFile::Create makes one).
//
// Paths are full POSIX paths with "/" as separator; a folder path ends with
// "/". The usual pattern: Create, SetWithFullPathName, then queries, or
// Open, Read/Write/Seek, Close; then Release.
#pragma once

#include "ZkCore/IZkFile.h"
#include "ZkCore/TZkCountedObject.h"
#include "ZkCore/TZkStringUTF8.h"

class TZkString;

class TZkFile : public IZkFile, public TZkCountedObject
{
public:
    // The longest file name, in characters.
    static const int fgBaseNameLength;
    // The folder of the executable and the executable itself, found on the
    // first GetAppPath.
    static TZkStringUTF8* fgApplicationPath;
    static TZkStringUTF8* fgApplicationPathInBundle;

    // Releases what *file holds and stores a new platform file object there
    // (count 1). Creator and type 0 stand for "ZkRE" and "TEXT". Nothing
    // happens for a null out-pointer; *file stays null when memory is short.
    static void Create(TZkFile** file, unsigned creator, unsigned type);

    ~TZkFile() override;

    ZkResult QueryInterface(const ZkGUID& iid, void** object) override;
    int32_t AddRef() override;
    int32_t Release() override;

    void CurrentFileInfo(APIFileInfo& info) const override;
    bool IsDirectory() const override;
    ZkResult GetZkFileType(unsigned& typeID) const override;
    ZkResult GetPhysicalSize(unsigned long& size) override;
    void GetPermissions(EFilePermission& permission) const override;
    ZkResult GetFileFreeSpace(unsigned long long& bytes) override;
    void GetFileName(TZkStringUTF8& name) const override;
    void GetPathName(TZkStringUTF8& path) const override;
    void GetFileFullPathName(TZkStringUTF8& path) const override;
    void GetBaseName(TZkStringUTF8& name) const override;
    void SetBaseName(const TZkStringUTF8& name) override;
    void GetRelativeFileName(TZkStringUTF8& name, const TZkStringUTF8& baseFolder) override;
    void SetWithRelativeFileName(TZkStringUTF8& name, const TZkStringUTF8& baseFolder,
                                 bool isFolder) override;
    ZkResult SetZkFileType(const unsigned& typeID) override;
    ZkResult SetExtension(const TZkStringUTF8& extension) override;
    bool IsSameAs(const IZkFile& other) override;
    ZkResult CopyTo(IZkFile& destination, bool flattenResource) override;
    ZkResult CopyRecursive(IZkFile& destination) override;

    // A folder, and not one named ".svn".
    virtual bool IsValidDirectory();
    // A copy, then the removal of this file.
    virtual ZkResult MoveTo(IZkFile& destination);

    // The extension without the dot; empty when the last component has none.
    ZkResult GetExtension(TZkStringUTF8& extension) const;

    // "/".
    static TZkStringUTF8 GetSeparator();
    // Text with other separators ("\" or ":") and no "/" becomes a POSIX
    // path; text that holds a "/" is a POSIX path already and stays as it
    // is, since "\" and ":" are ordinary characters of POSIX names.
    static void CleanPathName(TZkStringUTF8& path);
    // Keeps the text up to and including the last "/" (empty without one).
    static void JustPathFromPathName(TZkStringUTF8& path);

    // The executable's path (inBundle) or the folder that holds it, without
    // a trailing "/". kZkErrFail when the executable cannot be found.
    static ZkResult GetAppPath(TZkStringUTF8& path, bool inBundle);
    // The preferences folder of the user (or, local, of the machine), made
    // when missing; the path ends with "/". kZkErrFail on any failure.
    static ZkResult GetPreferencesPath(TZkStringUTF8& path, bool local);
    // Colon-separated HFS-style paths ("Volume:folder:file") and POSIX paths
    // of the same place; kZkErrFail when the text names no volume.
    static ZkResult ConvertHFStoPOSIX(const TZkString& hfs, TZkStringUTF8& posix);
    static ZkResult ConvertPOSIXtoHFS(const TZkStringUTF8& posix, TZkStringUTF8& hfs);

protected:
    TZkFile();

    APIFileInfo fInfo;
    EFilePermission fPermission;
    TZkStringUTF8 fPath;
};
