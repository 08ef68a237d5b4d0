#include "FileUtilities.h"

#include "Source/Workspace/ContentsManager.h"

#include "Platform/Bundles/Bundles.h"
#include "Platform/Files/FileOperations.h"
#include "Platform/Files/PosixFile.h"
#include "Platform/Files/UserFolders.h"
#include "ZkCore/TMAC_ZkFile.h"

#include <sys/stat.h>

#include <cstring>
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

OSErr FSFindFolder_Safe(short domain, OSType folder_type, bool create, FSRef* out)
{
    return ::FSFindFolder(domain, folder_type, create, out);
}

bool GetPathFromFSSpec(TZkStringUTF8& path, const FSSpec* spec)
{
    if (!spec)
        return false;
    FSRef ref;
    const OSErr err = FSpMakeFSRef(spec, &ref);
    if (err == noErr)
        return GetPathFromFSRef(path, &ref);
    if (err != fnfErr)
        return false;
    // Not there yet: its folder's path and its name.
    FSSpec folder;
    const unsigned char none[1] = {0};
    FSRef folderRef;
    TZkStringUTF8 folderPath;
    if (FSMakeFSSpec(spec->vRefNum, spec->parID, none, &folder) != noErr ||
        FSpMakeFSRef(&folder, &folderRef) != noErr || FSRefMakePath(&folderRef, folderPath) != noErr)
        return false;
    std::string text = Text(folderPath);
    if (text.empty() || text.back() != '/')
        text += "/";
    const std::string name(reinterpret_cast<const char*>(spec->name + 1), spec->name[0]);
    path = TZkStringUTF8(text + w_to_utf8(mb_to_w(name)));
    return true;
}

FSSpec GetFSSpecFromPath(const TZkStringUTF8& path)
{
    FSSpec spec{};
    FSRef ref;
    if (FSPathMakeRef(path, &ref) == noErr)
    {
        if (FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != noErr)
            spec = FSSpec{};
        return spec;
    }
    // A missing item of an existing folder is named in that folder.
    const std::string text = WithoutSlash(Text(path));
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos || slash + 1 >= text.size())
        return spec;
    const std::string leaf = text.substr(slash + 1);
    FSRef folder;
    FSCatalogInfo info{};
    if (leaf.size() > 255 ||
        FSPathMakeRef(TZkStringUTF8(slash == 0 ? std::string("/") : text.substr(0, slash)), &folder) !=
            noErr ||
        FSGetCatalogInfo(&folder, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr) !=
            noErr)
        return spec;
    Str255 name;
    name[0] = static_cast<unsigned char>(leaf.size());
    std::memcpy(name + 1, leaf.data(), leaf.size());
    const OSErr err = FSMakeFSSpec(info.volume, SInt32(info.nodeID), name, &spec);
    if (err != noErr && err != fnfErr)
        spec = FSSpec{};
    return spec;
}

namespace
{
OSErr CreateNamed(FSRef* folder, const unsigned char* name, FSRef* out, bool as_folder)
{
    if (!folder || !name)
        return paramErr;
    HFSUniStr255 unicode{};
    const std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
    if (!TZkStringUTF8(mb_to_w(text)).ToUnicode(&unicode))
        return bdNamErr;
    if (as_folder)
        return FSCreateDirectoryUnicode(folder, unicode.length, unicode.unicode, kFSCatInfoNone, nullptr, out,
                                        nullptr, nullptr);
    return FSCreateFileUnicode(folder, unicode.length, unicode.unicode, kFSCatInfoNone, nullptr, out,
                               nullptr);
}
} // namespace

OSErr FSCreateFile(FSRef* folder, const unsigned char* name, FSRef* out)
{
    return CreateNamed(folder, name, out, false);
}

OSErr FSCreateDirectory(FSRef* folder, const unsigned char* name, FSRef* out)
{
    return CreateNamed(folder, name, out, true);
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

bool CopyFolder(const TZkStringUTF8& source, const TZkStringUTF8& destination)
{
    const std::string from = WithoutSlash(Text(source));
    const std::string to = WithoutSlash(Text(destination));
    if (from.empty() || to.empty() || !IsFolder(from))
        return false;
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, error)))
        return false;
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive, error);
    return !error;
}

bool RenameFile(const TZkStringUTF8& path, const TZkStringUTF8& new_name)
{
    const std::string from = WithoutSlash(Text(path));
    if (from.empty() || !IsFolder(from))
        return false;
    const std::string name = Text(new_name);
    // A name, never a path elsewhere; the rename's own result is not told.
    if (!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos)
    {
        const std::string to = std::filesystem::path(from).parent_path().string() + "/" + name;
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(to, error)))
            std::filesystem::rename(from, to, error);
    }
    return true;
}

TZkStringUTF8 GetUserFolderFile(const TZkStringUTF8& name)
{
    // The contents manager's user folder (the current workspace's), which
    // ends with "/".
    return TZkStringUTF8(Text(Halvane::Tavrin::ContentsManager::GetContentRoot(1)) + Text(name));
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

bool GetInstallFolderFSRef(FSRef* ref, bool inside_bundle)
{
    if (!ref)
        return false;
    static FSRef g_applicationInBundleRef{}, g_applicationBundleRef{};
    FSRef& cache = inside_bundle ? g_applicationInBundleRef : g_applicationBundleRef;
    bool found = true;
    // Filled once, and again only when the folder it names has gone.
    if (FSGetCatalogInfo(&cache, kFSCatInfoNone, nullptr, nullptr, nullptr, nullptr) != noErr)
    {
        // The program's folder holds its executable and, in share/, its
        // resources: it is the bundle, and its parent holds the bundle.
        std::string folder = Platform::ExecutableFolder();
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        FSRef executableFolder{};
        found = !folder.empty() &&
                FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &executableFolder, nullptr) == noErr;
        if (found && inside_bundle)
            cache = executableFolder;
        else if (found)
        {
            FSRef parent{};
            found = FSGetCatalogInfo(&executableFolder, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent) ==
                    noErr;
            if (found)
                cache = parent;
        }
    }
    *ref = cache;
    return found;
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
