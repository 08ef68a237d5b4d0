#include "OpenHub.h"

#include "DataStream.h"
#include "FinderOpen.h"
#include "FileUtilities.h"
#include "NativeDocument.h"
#include "PngFile.h"

#include "Source/Canvas/Canvas.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/FileTypeMap.h"
#include "Source/DocumentDialogs/FileType.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Workspace/DisplayNames.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/SharedNames.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITileManager.h"
#include "ZkCore/TZkFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

OpenHubHost open_hub_host;
bool has_selection = false;
int16_t convert_paths_reply = 0;

namespace
{
// The event dispatcher reaches auto_open_file through FinderOpen.h.
const bool gFinderOpensInstalled = []
{
    auto_open_file_proc = [](const TZkStringUTF8& path, bool print, bool skip_content, bool* first_print)
    { auto_open_file(path, print, skip_content, first_print); };
    return true;
}();
} // namespace

namespace
{
constexpr int16_t kNativeType = 1;
constexpr int16_t kPngType = 3;
constexpr int16_t kEpsType = 10;

constexpr const char* kFeatureNames[] = {"ft_RIFF", "ft_TIFF", "ft_PNG",   "ft_PhotoShop",
                                         "ft_BMP",  "ft_PCX",  "ft_Targa", "ft_GIF",
                                         "ft_JPEG", "ft_EPS",  "ft_PICT",  "ft_SKTP"};

// Content files imported instead of opened; the first ten are refused
// while printing.
constexpr const char* kPrintRefusedContent[] = {"T4SD", "JNPB", "JNBL", "PICD", "JNGZ",
                                                "NOZL", "JNPP", "JNPF", "PATL", "JNWZ"};
constexpr const char* kAlwaysImportedContent[] = {"MSWT", "SCRT", "TWS ", "LBBL", "LBBC", "LBBR"};

bool CodeIn(OSType type, const char* const* codes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (type == FOUR_CHAR_CODE(*reinterpret_cast<const char(*)[5]>(codes[i])))
            return true;
    return false;
}

void ShowMessage(const char* key, const TZkStringUTF8& parameter)
{
    if (open_hub_host.show_message)
        open_hub_host.show_message(key, parameter);
    else
        LogAlertMessage(std::wstring(TZkStringUTF8(key)) + L": " + std::wstring(parameter));
}

bool SameFolder(const TZkStringUTF8& a, const TZkStringUTF8& b)
{
    const std::string x = a.GetUTF8();
    const std::string y = b.GetUTF8();
    return x.size() == y.size() && strncasecmp(x.c_str(), y.c_str(), x.size()) == 0;
}
} // namespace

uint32_t new_picture_paper_color()
{
    using namespace Halvane::Tavrin::DataBinding;
    const auto* current = dynamic_cast<const TypedDataSource<unsigned int>*>(
        DataSourceRegistry::instance()->find(DataSourceNames::kCurrentPaperColor, false));
    return current ? current->getValue() & 0x00FFFFFF : 0xFFFFFF;
}

const char* FormatFeatureName(int16_t type)
{
    if (type >= 1 && type <= 12)
        return kFeatureNames[type - 1];
    return type == 99 ? "ft_Movies" : "???";
}

bool FeatureEnabled(const char* name)
{
    if (!name || std::strcmp(name, "???") == 0)
        return false;
    if (open_hub_host.feature_enabled)
        return open_hub_host.feature_enabled(name);
    return std::strncmp(name, "ft_", 3) == 0 && std::strcmp(name, "ft_SKTP") != 0;
}

bool FormatEnabled(int16_t type)
{
    return FeatureEnabled(FormatFeatureName(type));
}

void GetFilePrivateData::AddType(OSType code)
{
    if (!closed && count < kMaxTypes)
        types[count++] = code;
}

void fill_open_type_list(GetFilePrivateData& list, bool nozzle_open, bool place)
{
    if (nozzle_open)
        list.AddType(FOUR_CHAR_CODE("RIFF"));
    else
    {
        struct Offered
        {
            const char* feature;
            const char* code;
        };
        static constexpr Offered kOffered[] = {
            {"ft_RIFF", "RIFF"}, {"ft_TIFF", "TIFF"},  {"ft_PhotoShop", "8BPS"}, {"ft_BMP", "BMP "},
            {"ft_PCX", "PCX "},  {"ft_Targa", "TPIC"}, {"ft_GIF", "GIFf"},       {"ft_JPEG", "JPEG"},
            {"ft_PNG", "PNGf"},  {"ft_SKTP", "SKTP"},
        };
        for (const Offered& o : kOffered)
            if (FeatureEnabled(o.feature))
                list.AddType(FOUR_CHAR_CODE(*reinterpret_cast<const char(*)[5]>(o.code)));
        if (!place && FeatureEnabled("ft_Movies"))
        {
            list.AddType(FOUR_CHAR_CODE("JNJN"));
            list.AddType(FOUR_CHAR_CODE("MooV"));
        }
    }
    list.closed = true;
}

void lock_unsupported_floaters(cruiser* layer)
{
    if (layer && layer->kind != kCruiserPixels)
        layer->flags |= kCruiserLocked;
}

bool get_cfs_type(const TZkStringUTF8& path, OSType& type, bool report)
{
    if (!FileExists(path))
    {
        if (report)
            ShowMessage("Error Messages|File could not be opened", path);
        return false;
    }
    TZkFile* file = nullptr;
    TZkFile::Create(&file, 0, 0);
    if (!file)
        return false;
    unsigned code = 0;
    const bool ok =
        file->SetWithFullPathName(path, false) == kZkNoErr && file->GetPlatformFileType(code) == kZkNoErr;
    file->Release();
    if (!ok)
        return false;
    // A code the extension map does not know gives way to the extension's.
    OSType mapped = code;
    if (!path.IsEmpty())
        GetFileTypeFromExt(path.GetUTF8(), mapped);
    type = mapped;
    return true;
}

bool open_and_read_buffer(const TZkStringUTF8& path, bool revert, bool with_resources, canvas** out_canvas,
                          int16_t* out_type, bool convert_paths, bool use_saved_reply, bool drop_mask,
                          bool place, bool interactive, bool reader_option)
{
    *out_canvas = nullptr;
    if (path.IsEmpty())
        return false;
    unsigned code = 0;
    {
        TZkFile* file = nullptr;
        TZkFile::Create(&file, 0, 0);
        if (file)
        {
            if (file->SetWithFullPathName(path, false) != kZkNoErr ||
                file->GetPlatformFileType(code) != kZkNoErr)
                code = 0;
            file->Release();
        }
    }
    // The extension speaks only for a file without a code of its own.
    OSType type = code;
    if (code == 0 && !GetFileTypeFromExt(path.GetUTF8(), type))
        type = 0;
    const int16_t format = TvrnFileType::type2sot(type);
    if (format == -1 || !FormatEnabled(format))
    {
        stop_alert(kCannotOpenAlert);
        return false;
    }
    if (out_type)
        *out_type = format;
    const int fd = ::open(path.GetUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        if (interactive)
            ShowMessage("Error Messages|File could not be opened", path);
        return false;
    }
    CFileDataStream in(fd);
    canvas* doc = nullptr;
    switch (format)
    {
    case kNativeType:
    {
        OpenRiffOptions options;
        options.revert = revert;
        options.read_resources = with_resources;
        options.ask_convert_paths = convert_paths;
        options.reuse_answer = use_saved_reply;
        options.strip_selection = drop_mask;
        options.color_option_a = place;
        options.color_option_b = interactive;
        options.color_managed = true;
        options.quiet_selection = reader_option;
        doc = open_RIFF(&in, path, options);
        break;
    }
    case kPngType:
        doc = open_PNG(&in, path, revert, drop_mask, place, interactive);
        break;
    case kEpsType:
    default:
        // EPS is only written; other foreign formats have no reader in this
        // build.
        break;
    }
    if (!doc)
        return false;
    doc->setFullPathPOSIX(path);
    if (doc->file_type)
        doc->file_type->SetFileType(format);
    if (doc->resolution < 0.2f)
        doc->resolution = 72.0f;
    *out_canvas = doc;
    return true;
}

bool RIP_GetTempFileOverflow()
{
    IRIP* rip = RIP_instance();
    ITileManager* manager = rip ? rip->GetTileManager() : nullptr;
    return manager && manager->GetTempFileOverflow();
}

void clean_up(canvas* doc)
{
    if (doc)
        dispose_picture(doc);
}

canvas* read_file(TZkStringUTF8& path, bool revert, bool nozzle_open, bool place, bool convert_paths,
                  bool use_saved_reply, bool drop_mask, bool interactive, bool add_to_recent,
                  TZkStringUTF8* name, TZkStringUTF8* title)
{
    (void)title;
    TZkStringUTF8 shown_name =
        name ? *name : (path.IsEmpty() ? TZkStringUTF8() : path.GetFileNameFromPathName());
    if (path.IsEmpty())
    {
        OpenDialogRequest request;
        if (title)
            request.title = *title;
        else
            GetIndexString(request.title, 1, 8);
        fill_open_type_list(request.types, nozzle_open, place);
        request.multiple = !nozzle_open && !place;
        request.nozzle_folder = nozzle_open;
        if (!open_hub_host.choose_file || !open_hub_host.choose_file(request, path) || path.IsEmpty())
            return nullptr;
        shown_name = path.GetFileNameFromPathName();
        if (place)
        {
            if (name)
                *name = shown_name;
            return reinterpret_cast<canvas*>(~uintptr_t(0));
        }
    }
    if (!revert && !nozzle_open && open_hub_host.next_document)
    {
        const TZkStringUTF8 folder = path.GetPathFromPathName();
        for (canvas* open = open_hub_host.next_document(nullptr); open;
             open = open_hub_host.next_document(open))
        {
            TZkStringUTF8 own_folder = open->getPathPOSIX();
            if (SameFolder(own_folder, folder) && open->file_name == shown_name)
            {
                if (open_hub_host.make_current &&
                    (!open_hub_host.current_document || open_hub_host.current_document() != open))
                    open_hub_host.make_current(open);
                return nullptr;
            }
        }
    }
    canvas* doc = nullptr;
    int16_t type = 0;
    // An overflow left over from before is not this read's.
    const bool overflowed_before = RIP_GetTempFileOverflow();
    if (!open_and_read_buffer(path, revert, true, &doc, &type, convert_paths, use_saved_reply, drop_mask,
                              place, interactive, false))
    {
        clean_up(doc);
        return nullptr;
    }
    if (!overflowed_before && RIP_GetTempFileOverflow())
    {
        stop_alert(kCannotOpenAlert);
        clean_up(doc);
        return nullptr;
    }
    if (type != kNativeType)
        doc->paper_color = 0xFFFFFF;
    if (!revert)
        doc->has_file = true;
    else
        doc->changed = false;
    // Image hoses are no documents of the list.
    if (!nozzle_open && add_to_recent && open_hub_host.add_to_recent)
        open_hub_host.add_to_recent(doc->getFullPathPOSIX(), doc->file_name, doc->getFrame());
    return doc;
}

canvas* import_page(TZkStringUTF8* path)
{
    if (!FeatureEnabled("TarnellNavigationUI"))
    {
        // The ordinary open dialog, whatever path was given.
        TZkStringUTF8 none;
        return read_file(none, false, false, false, false, false, false, true, false, nullptr, nullptr);
    }
    TZkStringUTF8 chosen = path ? *path : TZkStringUTF8();
    if (chosen.IsEmpty())
    {
        OpenDialogRequest request;
        fill_open_type_list(request.types, false, true);
        request.multiple = false;
        if (!open_hub_host.choose_file || !open_hub_host.choose_file(request, chosen) || chosen.IsEmpty())
            return nullptr;
    }
    canvas* doc = nullptr;
    int16_t type = 0;
    if (!open_and_read_buffer(chosen, false, true, &doc, &type, false, false, false, false, true, false))
        return nullptr;
    // A page takes the paper of the sketchbook's new pictures.
    if (type != kNativeType)
        doc->paper_color = new_picture_paper_color();
    if (FeatureEnabled("LockUnsupportedLayers"))
    {
        lock_unsupported_floaters(doc);
        for_all_floaters_including_group(doc, lock_unsupported_floaters);
    }
    return doc;
}

bool open_file(TZkStringUTF8& path, bool use_saved_reply, bool interactive, bool add_to_recent)
{
    if (open_hub_host.started_up && !open_hub_host.started_up())
        return false;
    has_selection = false;
    canvas* doc = read_file(path, false, false, false, true, use_saved_reply, false, interactive,
                            add_to_recent, nullptr, nullptr);
    if (!doc)
        return false;
    if (open_hub_host.make_edit_window && !open_hub_host.make_edit_window(doc))
    {
        clean_up(doc);
        return false;
    }
    if (has_selection)
        doc->selection_active = true;
    return true;
}

void auto_open_file(const TZkStringUTF8& path, bool print, bool skip_content, bool* first_print)
{
    if (!FileExists(path))
        return;
    OSType type = 0;
    if (!get_cfs_type(path, type, true))
        return;
    const bool refused_while_printing =
        CodeIn(type, kPrintRefusedContent, sizeof kPrintRefusedContent / sizeof kPrintRefusedContent[0]);
    const bool always_imported = CodeIn(type, kAlwaysImportedContent,
                                        sizeof kAlwaysImportedContent / sizeof kAlwaysImportedContent[0]);
    if (refused_while_printing || always_imported)
    {
        if (refused_while_printing && print)
        {
            stop_alert(kCannotPrintContentAlert);
            return;
        }
        if (refused_while_printing && skip_content)
            return;
        // Content libraries have no importer in this build yet: say so.
        if (!open_hub_host.import_content || !open_hub_host.import_content(type, path))
            ShowMessage("Error Messages|File could not be opened", path);
        return;
    }
    if (!open_hub_host.started_up || open_hub_host.started_up())
    {
        TZkStringUTF8 document_path = path;
        // The path-conversion question is answered from memory unless the
        // paper is black.
        const bool use_saved_reply = new_picture_paper_color() != 0;
        open_file(document_path, use_saved_reply, true, true);
    }
    if (print && open_hub_host.print_and_close)
    {
        const bool setup = first_print && *first_print;
        open_hub_host.print_and_close(setup);
        if (first_print)
            *first_print = false;
    }
}

void auto_open_file(const wchar_t* path, bool print, bool skip_content, bool* first_print)
{
    if (!path)
        return;
    auto_open_file(TZkStringUTF8(path), print, skip_content, first_print);
}

void shortenFileName(TZkStringUTF8& name, int max_length)
{
    if (max_length <= 3 || int(name.Length()) <= max_length)
        return;
    const int tail = (max_length - 3) / 2;
    const int head = max_length - 3 - tail;
    TZkStringUTF8 shortened = name.SubString(0, static_cast<unsigned long>(head));
    shortened += "...";
    shortened +=
        name.SubString(name.Length() - static_cast<unsigned long>(tail), static_cast<unsigned long>(tail));
    name = shortened;
}
