// The platform side of the file class: catalog information through the
// File Manager stand-in, the data stream through POSIX descriptors. Callers
// use TZkFile and IZkFile; the free functions below serve code that works
// with file-system references directly.
#pragma once

#include "Platform/Files/FileManager.h"
#include "ZkCore/TZkFile.h"

class TMAC_ZkFile : public TZkFile
{
public:
    // The codes a new object reports until a path to an existing file is set.
    static const unsigned sDefaultCreator; // 'ZkRE'
    static const unsigned sDefaultType;    // 'TEXT'

    TMAC_ZkFile(unsigned creator, unsigned type);
    // Closes a stream left open.
    ~TMAC_ZkFile() override;

    ZkResult SetWithPathName(const TZkStringUTF8& path, bool isFolder) override;
    ZkResult SetWithFullPathName(const TZkStringUTF8& path, bool isFolder) override;
    ZkResult SetWithFile(const IZkFile& other) override;
    ZkResult SetPermissions(EFilePermission permission) override;
    bool Exists() const override;
    bool IsOpen() const override;
    ZkResult GetFileInfo(APIFileInfo& info) override;
    ZkResult GetPlatformFileType(unsigned& typeCode) const override;
    ZkResult GetSize(unsigned long& size) override;
    ZkResult GetPosition(unsigned long& position) override;
    ZkResult CreateOnDisk() override;
    ZkResult Remove(bool recursive) override;
    ZkResult Trash() override;
    ZkResult Open() override;
    ZkResult Close() override;
    ZkResult Flush() override;
    ZkResult Rename(const TZkStringUTF8& newName) override;
    ZkResult Read(void* buffer, unsigned long count, unsigned long* done) override;
    ZkResult Write(const void* buffer, unsigned long count, unsigned long* done) override;
    ZkResult Seek(long long offset, EFileSeekType origin) override;
    ZkResult SetEOF(unsigned long size) override;
    // Keeps the current extension.
    void SetBaseName(const TZkStringUTF8& name) override;
    ZkResult SetPlatformFileType(const unsigned& typeCode) override;
    ZkResult SetFileInfo(const APIFileInfo& info) override;

    ZkResult GetCatalogInfo(FSCatalogInfo* info) const;
    ZkResult SetCatalogInfo(FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info) const;
    // Fills the cached information from a catalog record.
    void FileInfoFromCatInfo(const FSCatalogInfo& info);
    void ReadFileTypeAndCreator();
    ZkResult WriteFileTypeAndCreator();
    // Replaces the last component of the path with name.
    void SetFileName(const TZkStringUTF8& name);
    // Points the object at an entry a folder listing found: the path and the
    // catalog record, without going back to the disk.
    void SetFromListing(const TZkStringUTF8& path, const FSCatalogInfo& info);

private:
    int fDescriptor = -1; // of the open stream
    uint8_t fResourceFlag = 0;
};

ZkResult FSRefFromFullPathname(const TZkStringUTF8& path, FSRef& ref);
// kZkErrNotFound with a usable FSSpec when the item is missing but
// its folder exists.
ZkResult FSSpecFromFullPathname(const TZkStringUTF8& path, FSSpec& spec);
// The text before the first "/" (0), or the whole text and the platform's
// -35 (no such volume) when there is no "/".
ZkResult VolumeNameFromFullPathname(const TZkStringUTF8& path, TZkStringUTF8& name);

// The file-system bytes of a path; false when the text cannot name a file
// (an unpaired surrogate, a NUL).
bool PathBytesOf(const TZkStringUTF8& path, std::string& bytes);

namespace pstring
{
// Same length byte and bytes.
bool pcomp(const unsigned char* a, const unsigned char* b);
void pstrcpy(unsigned char* destination, const unsigned char* source);
// Appends what fits within 255 characters.
void pstrcat(unsigned char* destination, const unsigned char* source);
} // namespace pstring
