#include "FileUtilities.h"

#include "Platform/Files/FileOperations.h"
#include "Platform/Files/PosixFile.h"
#include "Platform/Files/UserFolders.h"
#include "ZkCore/TMAC_ZkFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{
std::string Text(const TZkStringUTF8& s)
{
    return s.GetUTF8();
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithoutSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The temporary files of this run, deleted at exit in the order made.
struct TempFileTracker
{
    std::vector<std::string> files;
    ~TempFileTracker() { DeleteAll(); }
    void DeleteAll()
    {
        for (const std::string& f : files)
            if (Platform::IsPlainFile(f))
                Platform::DeleteFile(f);
        files.clear();
    }
};

TempFileTracker gTempFileTracker;
uint32_t nTempFileIndex = 1;
} // namespace

OSErr FSRefMakePath(const FSRef* ref, TZkStringUTF8& path)
{
    UInt8 buffer[1024] = {};
    const OSErr err = ::FSRefMakePath(ref, buffer, sizeof buffer);
    path = TZkStringUTF8(reinterpret_cast<const char*>(buffer));
    return err;
}

OSErr FSPathMakeRef(const TZkStringUTF8& path, FSRef* ref, unsigned char* is_folder)
{
    // Text that cannot name a file names no item, never another one.
    std::string text;
    if (!PathBytesOf(path, text))
        return fnfErr;
    Boolean folder = false;
    const OSErr err = ::FSPathMakeRef(reinterpret_cast<const UInt8*>(text.c_str()), ref, &folder);
    if (is_folder)
        *is_folder = folder;
    return err;
}

bool GetPathFromFSRef(TZkStringUTF8& path, const FSRef* ref)
{
    if (FSRefMakePath(ref, path) != noErr)
        return false;
    const std::string text = Text(path);
    if (IsFolder(text) && (text.empty() || text.back() != '/'))
        path = TZkStringUTF8(text + "/");
    return true;
}

bool GetPathFromFSRef(TZkStringUTF8& path, const FSRef* folder, const TZkStringUTF8& name, bool as_folder)
{
    TZkStringUTF8 base;
    if (FSRefMakePath(folder, base) != noErr)
        return false;
    std::string text = Text(base);
    if (text.empty() || text.back() != '/')
        text += "/";
    text += Text(name);
    if (as_folder)
        text += "/";
    path = TZkStringUTF8(text);
    return true;
}

OSErr FSMakeFSRefChild(const FSRef* folder, const TZkStringUTF8& name, FSRef* out)
{
    TZkStringUTF8 base;
    if (!GetPathFromFSRef(base, folder))
        return fnfErr;
    std::string text = Text(base);
    if (text.empty() || text.back() != '/')
        text += "/";
    return FSPathMakeRef(TZkStringUTF8(text + Text(name)), out);
}

bool IsFileReadOnly(const TZkStringUTF8& path)
{
    struct stat info;
    const std::string text = Text(path);
    if (text.empty() || stat(text.c_str(), &info) != 0)
        return true;
    return !(info.st_mode & S_IWUSR);
}

uint32_t GetFileSize(const TZkStringUTF8& path)
{
    struct stat info;
    const std::string text = Text(path);
    if (text.empty() || stat(text.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return uint32_t(std::min<uint64_t>(uint64_t(info.st_size), UINT32_MAX));
}

bool FileExists(const TZkStringUTF8& path)
{
    const std::string text = Text(path);
    return !text.empty() && Platform::FileExists(WithoutSlash(text)) && !IsFolder(text);
}

bool DeleteFile(const TZkStringUTF8& path, bool to_trash)
{
    if (!FileExists(path))
        return false;
    const std::string text = WithoutSlash(Text(path));
    if (to_trash)
        Platform::MoveItemToTrash(text);
    else
        Platform::RemoveItem(text);
    return !Platform::FileExists(text);
}

bool DeleteFolder(const TZkStringUTF8& path, bool to_trash)
{
    const std::string text = WithoutSlash(Text(path));
    if (text.empty() || !IsFolder(text))
        return false;
    if (to_trash)
        Platform::MoveItemToTrash(text);
    else
        Platform::RemoveItemRecursively(text);
    return !Platform::FileExists(text);
}

bool CopyFile(const TZkStringUTF8& source, const TZkStringUTF8& destination)
{
    std::error_code error;
    return std::filesystem::copy_file(Text(source), Text(destination), std::filesystem::copy_options::none,
                                      error) &&
           !error;
}

bool CreateFolder(const TZkStringUTF8& path)
{
    const std::string text = WithoutSlash(Text(path));
    if (text.empty())
        return false;
    if (!IsFolder(text))
    {
        std::error_code error;
        std::filesystem::create_directories(text, error);
    }
    return IsFolder(text);
}

TZkStringUTF8* GetTempFolderPath()
{
    static TZkStringUTF8 gPath;
    if (!Text(gPath).empty())
        return &gPath;
    std::string cache;
    if (Platform::UserCacheFolder(cache) != noErr)
        return &gPath;
    const std::string folder = cache + "/Temporary Items";
    if (Platform::EnsurePrivateFolder(folder) != noErr)
        return &gPath;
    gPath = TZkStringUTF8(folder + "/");
    return &gPath;
}

TZkStringUTF8 GetTempFilePath()
{
    const std::string folder = Text(*GetTempFolderPath());
    if (folder.empty())
        return TZkStringUTF8("");
    // Bounded: a folder full of taken names ends the search.
    for (int tries = 0; tries < 100000; ++tries)
    {
        const std::string candidate = folder + "Tvrn_" + std::to_string(nTempFileIndex++) + ".tmp";
        Platform::PosixFile file;
        const OSErr err = file.CreateExclusive(candidate);
        if (err == dupFNErr)
            continue;
        if (err != noErr)
            break;
        file.Close();
        gTempFileTracker.files.push_back(candidate);
        return TZkStringUTF8(candidate);
    }
    return TZkStringUTF8("");
}

void DeleteTemporaryFiles()
{
    gTempFileTracker.DeleteAll();
}
