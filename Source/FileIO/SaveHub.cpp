#include "SaveHub.h"

#include "FileCreatorType.h"
#include "FileIOSettings.h"
#include "FileUtilities.h"
#include "OpenHub.h"
#include "NativeDocument.h"
#include "PngFile.h"

#include "Source/Canvas/Canvas.h"
#include "Source/ColorManagement/ColorManagement.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DocumentDialogs/FileType.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Tools/ToolSelector.h"
#include "Source/Workspace/DisplayNames.h"

#include "Platform/Files/FileManager.h"
#include "Platform/Files/PosixFile.h"

#include "UXUtility/StringTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

SaveHubHost save_hub_host;
bool save_finder_info = false;

namespace
{
constexpr int16_t kNativeType = 1;
constexpr int16_t kPngType = 3;
constexpr int16_t kPhotoshopType = 4;
constexpr int16_t kEpsType = 10;
constexpr int kTemporaryNames = 999;

// The temporary file set_tmp_filename made and no writer has replaced yet:
// validate_file may empty it instead of making it anew.
std::string gReservedTemporary;

unsigned char Ask(const char* key)
{
    return save_hub_host.ask ? save_hub_host.ask(key, 2) : 1;
}

int16_t TypeOf(const canvas* doc)
{
    return doc->file_type ? doc->file_type->GetFileType() : kNativeType;
}

TZkStringUTF8 ListText(int16_t list, int16_t item, const char* fallback)
{
    TZkStringUTF8 text;
    GetIndexString(text, list, item);
    return text.IsEmpty() ? TZkStringUTF8(fallback) : text;
}

void SplitName(const std::string& name, std::string& base, std::string& extension, bool& has_dot)
{
    const size_t dot = name.rfind('.');
    has_dot = dot != std::string::npos;
    base = has_dot ? name.substr(0, dot) : name;
    extension = has_dot ? name.substr(dot + 1) : std::string();
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Makes the file data reach the disk, and the folder's entry for it.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

bool SyncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

int64_t FreeSpace(const TZkStringUTF8& folder)
{
    if (save_hub_host.free_space)
        return save_hub_host.free_space(folder);
    struct statvfs st;
    const std::string path = folder.IsEmpty() ? std::string(".") : std::string(folder.GetUTF8());
    if (::statvfs(path.c_str(), &st) != 0)
        return -1;
    return int64_t(st.f_bavail) * int64_t(st.f_frsize);
}

} // namespace

int64_t VolumeCapacity(const TZkStringUTF8& folder)
{
    if (save_hub_host.capacity)
        return save_hub_host.capacity(folder);
    struct statvfs st;
    const std::string path = folder.IsEmpty() ? std::string(".") : std::string(folder.GetUTF8());
    if (::statvfs(path.c_str(), &st) != 0)
        return -1;
    return int64_t(st.f_blocks) * int64_t(st.f_frsize);
}

namespace
{
void ReportNotCreated(const canvas* doc)
{
    _ParamText(doc->file_name, TZkStringUTF8(kParamTextNotSet), TZkStringUTF8(kParamTextNotSet),
               TZkStringUTF8(kParamTextNotSet));
    if (save_hub_host.ask)
        save_hub_host.ask("Error Messages|File could not be created", 1);
    else
        LogAlertMessage(L"File could not be created: " + std::wstring(doc->file_name));
}

// The profile's display name when the manager knows one, else its key.
std::string ProfileName(const TZkStringUTF8& key)
{
    auto& known = CMSManager::instance().profiles();
    const auto it = known.find(key.GetUTF8());
    return it != known.end() && !it->second.empty() ? it->second : std::string(key.GetUTF8());
}

// The Save dialog's profile check box: off for a document that is not
// colour-managed (it is saved in the default RGB profile), else the
// document's embed flag; its label names the profile.
void SetProfileChoice(const canvas* doc)
{
    const bool managed = doc->cm_document && doc->cm_document->enabled();
    TZkStringUTF8 key = CMSManager::instance().getDefaultRGBProfile();
    if (managed)
    {
        FileIOSettings::save_SaveColorProfile = doc->cm_document->embedProfile();
        if (ICMProfile* profile = doc->cm_document->getCurrentProfile())
            key = profile->path();
    }
    else
        FileIOSettings::save_SaveColorProfile = false;
    std::string label = "{1}";
    if (const auto* strings = Halvane::Tavrin::Utility::String::Table::instance())
    {
        bool found = false;
        const std::wstring text = strings->getString(L"SaveOpen Dialog", L"Embed Profile", found);
        if (found)
            label = w_to_utf8(text);
    }
    const size_t at = label.find("{1}");
    if (at != std::string::npos)
        label.replace(at, 3, ProfileName(key));
    FileIOSettings::save_ColorProfileLabel = TZkStringUTF8(label.c_str());
}

// Runs the writer of the document's type on its current full path.
int16_t RunWriter(canvas* doc, int16_t saveAlpha, bool interactive)
{
    switch (TypeOf(doc))
    {
    case kNativeType:
        // The writer opens the file itself, flushes it and deletes what a
        // failed write left.
        return write_RIFF(nullptr, doc, true, true);
    case kPngType:
        return create_PNG(doc, saveAlpha != 0, interactive);
    default:
        // Foreign formats have no writer in this build.
        return kSaveFailed;
    }
}
} // namespace

TZkStringUTF8 TemporaryNameMarker()
{
    return ListText(4000, 1, "~tmp");
}

TZkStringUTF8 BackupNameMarker()
{
    return ListText(4000, 2, "~backup");
}

int16_t set_tmp_filename(canvas* doc)
{
    const std::string marker = TemporaryNameMarker().GetUTF8();
    const std::string own = doc->file_name.GetUTF8();
    doc->temp_file_name = doc->file_name;
    std::string base, extension;
    bool has_dot = false;
    SplitName(own, base, extension, has_dot);
    const size_t limit = extension.size() + 101;
    const std::string folder = doc->folder_path.GetUTF8();
    for (int n = 1; n <= kTemporaryNames; ++n)
    {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", n);
        std::string candidate = base + marker + digits;
        const TZkStringUTF8 wide(candidate.c_str());
        if (size_t(wide.Length()) > limit)
        {
            // Characters, not bytes: keep the head and the counter at the end.
            const int32_t L = int32_t(extension.size()) + 98;
            const int32_t tail = L / 2;
            TZkStringUTF8 shortened = wide.SubString(0, static_cast<unsigned long>(L - tail));
            shortened += "...";
            shortened += wide.SubString(wide.Length() - static_cast<unsigned long>(tail),
                                        static_cast<unsigned long>(tail));
            candidate = shortened.GetUTF8();
        }
        // Made here, exclusively: a name taken by a file or a link between
        // the test and the write can never be followed or replaced.
        Platform::PosixFile file;
        const OSErr err = file.CreateExclusive(folder + candidate);
        if (err == dupFNErr)
            continue;
        if (err != noErr)
            break;
        file.Close();
        gReservedTemporary = folder + candidate;
        doc->file_name = TZkStringUTF8(candidate.c_str());
        return 0;
    }
    doc->file_name = doc->temp_file_name;
    return kNoTemporaryName;
}

bool validate_file(canvas* doc, int32_t sizeEstimate, OSType macType, OSType creator)
{
    const std::string path = doc->getFullPathPOSIX().GetUTF8();
    save_finder_info = false;
    int64_t needed = sizeEstimate < 0 ? -int64_t(sizeEstimate) : int64_t(sizeEstimate);
    struct stat existing;
    const bool exists = ::lstat(path.c_str(), &existing) == 0;
    FileInfo kept{};
    if (exists && S_ISREG(existing.st_mode))
    {
        needed = std::max<int64_t>(0, needed - int64_t(existing.st_blocks) * 512);
        // Replacing a file that already is what is asked for: a writer that
        // fails afterwards says so as well (alert 22).
        save_finder_info = GetFinderInfo(doc->getFullPathPOSIX(), kept) && kept.fileType == macType &&
                           kept.fileCreator == creator;
    }
    const int64_t free_bytes = FreeSpace(doc->folder_path);
    if (free_bytes >= 0 && needed > free_bytes)
    {
        stop_alert(kDiskFullAlert);
        return false;
    }
    bool made = false;
    if (path == gReservedTemporary && exists && S_ISREG(existing.st_mode) && existing.st_nlink == 1)
    {
        // Our own empty temporary file: emptied again, never through a link.
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        made = fd >= 0;
        if (fd >= 0)
            ::close(fd);
    }
    else
    {
        if (exists && !S_ISDIR(existing.st_mode))
            ::unlink(path.c_str());
        Platform::PosixFile file;
        made = file.CreateExclusive(path) == noErr;
    }
    if (!made)
    {
        ReportNotCreated(doc);
        return false;
    }
    // Only the codes carry over: the file system keeps no other Finder
    // information but the lock, which the new file must not take.
    SetCreatorAndFiletype(doc->getFullPathPOSIX(), creator, macType);
    return true;
}

IDataStream* hsave_open(canvas* doc, int32_t sizeEstimate, OSType macType, OSType creator)
{
    if (!doc || !validate_file(doc, sizeEstimate, macType, creator))
        return nullptr;
    const std::string path = doc->getFullPathPOSIX().GetUTF8();
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
    {
        ::close(fd);
        return nullptr;
    }
    return new CFileDataStream(fd);
}

int backup_oldfile_rename_tmpfile(canvas* doc, const TZkStringUTF8& finalName, bool keepBackup)
{
    const std::string temporary = doc->getFullPathPOSIX().GetUTF8();
    doc->file_name = finalName;
    doc->temp_file_name.Empty();
    const std::string folder = doc->folder_path.GetUTF8();
    const std::string old_path = doc->getFullPathPOSIX().GetUTF8();
    int result = 0;
    struct stat old_stat;
    const bool old_exists = ::lstat(old_path.c_str(), &old_stat) == 0;
    if (old_exists)
    {
        // The new file takes the old one's permissions.
        if (S_ISREG(old_stat.st_mode))
            ::chmod(temporary.c_str(), old_stat.st_mode & 07777);
        // An EPS document (with the format in the build) replaces its old
        // file without a backup.
        const bool eps = TypeOf(doc) == kEpsType && FormatEnabled(kEpsType);
        if (keepBackup && !eps)
        {
            std::string base, extension;
            bool has_dot = false;
            SplitName(finalName.GetUTF8(), base, extension, has_dot);
            const std::string marker = BackupNameMarker().GetUTF8();
            const std::string dot_extension = has_dot ? "." + extension : std::string();
            std::string backup = folder + base + marker + dot_extension;
            for (int n = 1; Exists(backup) && ::unlink(backup.c_str()) != 0 && n <= kTemporaryNames; ++n)
            {
                char digits[8];
                std::snprintf(digits, sizeof digits, "_%03d", n);
                backup = folder + base + marker + digits + dot_extension;
            }
            // A second name for the old file: it keeps the document's name
            // until the rename below replaces it in one step.
            if (::link(old_path.c_str(), backup.c_str()) != 0)
                result = CopyFile(TZkStringUTF8(old_path.c_str()), TZkStringUTF8(backup.c_str())) ? 0 : -1;
        }
    }
    else
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(temporary.c_str(), 0666 & ~mask);
    }
    if (result == 0 && Exists(temporary))
    {
        result = ::rename(temporary.c_str(), old_path.c_str()) == 0 ? 0 : -errno;
        if (result == 0)
        {
            if (gReservedTemporary == temporary)
                gReservedTemporary.clear();
            SyncFolder(folder);
        }
    }
    return result;
}

int16_t write_out_file(canvas* doc, int16_t saveAlpha, bool interactive, bool keepBackup, bool confirm)
{
    if (!doc)
        return kSaveFailed;
    const int16_t type = TypeOf(doc);
    if (interactive && confirm && type != kNativeType)
    {
        if (!doc->clone_source_images.empty() && Ask("Clone-Source-Panel|WarnCSOnSave") != 1)
            return kSaveDeclined;
        if (type != kPhotoshopType && !emptyqueue(&doc->members))
        {
            bool merge = true;
            bool several = false;
            if (type == kPngType)
            {
                merge = saveAlpha == 0;
                several = count_visible_floaters(doc) > 1;
            }
            const bool warn_merge =
                save_hub_host.should_warn_merge ? save_hub_host.should_warn_merge() : true;
            if (warn_merge && merge)
            {
                if (Ask("Str#|1_336") != 1)
                    return kSaveDeclined;
            }
            else if (several && Ask("Str#|400_245") != 1)
                return kSaveDeclined;
        }
        if (!emptyqueue(&doc->mosaic_tiles) && Ask("Str#|1_542") != 1)
            return kSaveDeclined;
    }
    const TZkStringUTF8 final_name = doc->file_name;
    if (set_tmp_filename(doc) != 0)
        return kSaveFailed;
    const std::string temporary = doc->getFullPathPOSIX().GetUTF8();
    int16_t result = RunWriter(doc, saveAlpha, interactive);
    // One flush of the whole file before it may take the document's name.
    if (result == 0 && !SyncFile(temporary))
        result = kSaveFailed;
    if (result != 0)
    {
        ::unlink(temporary.c_str());
        if (gReservedTemporary == temporary)
            gReservedTemporary.clear();
        doc->file_name = final_name;
        return result;
    }
    if (backup_oldfile_rename_tmpfile(doc, final_name, keepBackup) != 0)
        return kSaveFailed;
    doc->created_by_new = false;
    return 0;
}

bool write_file(canvas* doc, bool forceSaveAs, bool saveAlpha, bool confirm)
{
    if (forceSaveAs || !doc->has_file)
        return save_as(doc);
    const bool keep = save_hub_host.keep_backup && save_hub_host.keep_backup();
    if (write_out_file(doc, saveAlpha ? 1 : 0, true, keep, confirm) == 0)
    {
        if (save_hub_host.rec_save)
            save_hub_host.rec_save(doc);
        doc->has_file = true;
        return true;
    }
    return save_as(doc);
}

bool save_as(canvas* doc)
{
    SetProfileChoice(doc);
    SaveDlgOptions options;
    for (;;)
    {
        options.initial.file_type = TypeOf(doc);
        options.initial.uncompressed = doc->save_uncompressed;
        options.initial.file_name = doc->file_name;
        options.initial.folder_path = doc->folder_path;
        options.initial.changed = doc->changed;
        options.reply = options.initial;
        options.reply.alpha = true;
        // A document never written proposes the format the last new
        // document was saved in.
        const int16_t proposed = FileIOSettings::gNewFilesFormatOverride.getValue();
        if (doc->created_by_new && proposed != 0)
            options.reply.file_type = proposed;
        // The dialog's Uncompressed box starts from the document's own flag.
        FileIOSettings::save_Uncompressed = doc->save_uncompressed;
        if (!save_hub_host.get_save_file_ex || !save_hub_host.get_save_file_ex(doc, options))
            break;
        if (doc->file_type)
            doc->file_type->SetFileType(options.reply.file_type);
        doc->save_uncompressed = options.reply.uncompressed;
        doc->file_name = options.reply.file_name;
        doc->setPathPOSIX(options.reply.folder_path);
        if (doc->cm_document)
            doc->cm_document->setEmbedProfile(FileIOSettings::save_SaveColorProfile.getValue());
        if (doc->created_by_new && options.reply.file_type != FileIOSettings::gNewFilesFormatOverride.getValue())
            FileIOSettings::gNewFilesFormatOverride = options.reply.file_type;
        {
            // The tool in use may refuse to end what it is doing.
            CToolSelector::StateManager guard;
            if (!guard.AcceptStateChange(849))
                break;
        }
        const bool keep = save_hub_host.keep_backup && save_hub_host.keep_backup();
        const int16_t result = write_out_file(doc, options.reply.alpha ? 1 : 0, true, keep, true);
        if (result == 0)
        {
            doc->temp_file_name.Empty();
            const int16_t flags =
                int16_t((options.reply.alpha ? 1 : 0) | (options.reply.uncompressed ? 2 : 0));
            if (save_hub_host.rec_save_as)
                save_hub_host.rec_save_as(doc, doc->getFullPathPOSIX(), options.reply.file_type, flags);
            doc->has_file = true;
            return true;
        }
        if (result == kSaveCancelledInWriter)
            break;
    }
    // Cancelled: the document as it was at the start of the last pass.
    if (doc->file_type)
        doc->file_type->SetFileType(options.initial.file_type);
    doc->save_uncompressed = options.initial.uncompressed;
    doc->file_name = options.initial.file_name;
    doc->folder_path = options.initial.folder_path;
    doc->changed = options.initial.changed;
    return false;
}
