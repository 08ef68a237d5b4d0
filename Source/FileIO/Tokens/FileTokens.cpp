#include "FileTokens.h"

#include "Source/FileIO/EpsOptions.h"
#include "Source/FileIO/FileCommands.h"

#include "Source/Canvas/Canvas.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DocumentDialogs/FileType.h"
#include "Source/FileIO/NewDocumentSettings.h"
#include "Source/FileIO/OpenHub.h"
#include "Source/FileIO/SaveHub.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/Scripts/TokenStream.h"
#include "Source/Workspace/DisplayNames.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/SharedNames.h"
#include "UXUtility/Debug.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

FileTokensHost file_tokens_host;

namespace
{
constexpr short kOpenToken = 55;
constexpr short kCloseToken = 57;
constexpr short kChangeFileToken = 59;
constexpr short kSaveToken = 140;
constexpr short kSaveAsToken = 141;
constexpr short kRevertToken = 230;
constexpr short kNewToken = 19;
constexpr short kNew3Token = 139;
constexpr short kSaveAsEpsToken = 171;
constexpr int32_t kSaveAsEpsFixedBytes = 16;
constexpr int16_t kEpsFileType = 10;
constexpr int32_t kNewRecordBytes = 34;
constexpr int32_t kNew3FixedBytes = 38;
// Sides a new document may have.
constexpr int16_t kMaxNewSide = 16382;
constexpr int32_t kHeaderBytes = 8;

TZkStringUTF8 gOutputFolder;

// A Pascal string with its pad: length byte, characters, a zero when the
// length is even. The buffer holds 258 bytes.
struct PaddedPascal
{
    unsigned char bytes[258] = {};
    int32_t size() const { return 1 + bytes[0] + ((1 + bytes[0]) & 1); }
    std::string text() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
};

// Script paths are the paths themselves here; longer ones are cut to 255
// bytes (a Pascal string's room).
PaddedPascal EncodePath(const TZkStringUTF8& path)
{
    PaddedPascal p;
    const std::string utf8 = path.GetUTF8();
    const size_t n = utf8.size() < 255 ? utf8.size() : 255;
    p.bytes[0] = uint8_t(n);
    std::memcpy(p.bytes + 1, utf8.data(), n);
    return p;
}

void WriteOpen(session_channel* channel, int16_t reply, const PaddedPascal& path)
{
    token_header h{kOpenToken, 1, kHeaderBytes + 2 + path.size()};
    PaddedPascal copy = path;
    if (channel)
    {
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        token_put_inner(channel, &reply, 2, kField16);
        token_put_inner(channel, copy.bytes, short(copy.size()), kFieldBytes);
    }
    else
    {
        token_put(&h, sizeof h, kFieldHeader);
        token_put(&reply, 2, kField16);
        token_put(copy.bytes, short(copy.size()), kFieldBytes);
    }
}

void WriteSaveAs(session_channel* channel, const PaddedPascal& path, int16_t type, int16_t flags)
{
    token_header h{kSaveAsToken, 0, kHeaderBytes + 4 + path.size()};
    PaddedPascal copy = path;
    if (channel)
    {
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        token_put_inner(channel, copy.bytes, short(copy.size()), kFieldBytes);
        token_put_inner(channel, &type, 2, kField16);
        token_put_inner(channel, &flags, 2, kField16);
    }
    else
    {
        token_put(&h, sizeof h, kFieldHeader);
        token_put(copy.bytes, short(copy.size()), kFieldBytes);
        token_put(&type, 2, kField16);
        token_put(&flags, 2, kField16);
    }
}

// The padded path of a record: exactly room bytes, bounded by the buffer.
bool ReadPath(session_channel* channel, int32_t room, PaddedPascal& path)
{
    if (room < 2 || room > 256 || (room & 1))
        return false;
    if (session_get_bytes(channel, path.bytes, short(room), kFieldBytes) != 0)
        return false;
    return path.size() == room;
}

std::string RealFolder(const std::string& folder)
{
    char resolved[PATH_MAX];
    if (folder.empty() || !realpath(folder.c_str(), resolved))
        return std::string();
    std::string out = resolved;
    if (out.empty() || out.back() != '/')
        out += '/';
    return out;
}

canvas* Current()
{
    return file_tokens_host.current_document ? file_tokens_host.current_document() : canvas::main_buffer;
}
} // namespace

void SetScriptOutputFolder(const TZkStringUTF8& folder)
{
    gOutputFolder = folder;
}

bool ScriptMayWrite(const canvas* doc, const TZkStringUTF8& path)
{
    const std::string full = path.GetUTF8();
    const size_t slash = full.rfind('/');
    if (full.empty() || full[0] != '/' || slash == std::string::npos || slash + 1 == full.size())
        return false;
    // No ".." anywhere: the folder is named, not climbed to.
    if (full.find("/../") != std::string::npos || full.find("/./") != std::string::npos)
        return false;
    const std::string name = full.substr(slash + 1);
    if (name == "." || name == "..")
        return false;
    // The folder as written must be the real folder: no link on the way.
    const std::string folder = full.substr(0, slash + 1);
    const std::string real = RealFolder(folder);
    if (real.empty() || real != folder)
        return false;
    const std::string own = doc ? RealFolder(doc->folder_path.GetUTF8()) : std::string();
    const std::string output = RealFolder(gOutputFolder.GetUTF8());
    if (real != own && real != output)
        return false;
    struct stat st;
    if (lstat(full.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    return true;
}

void rec_open(const TZkStringUTF8& path)
{
    WriteOpen(nullptr, convert_paths_reply, EncodePath(path));
}

void rec_revert()
{
    rec_token(kRevertToken);
}

void rec_close(bool not_current, const unsigned char* name)
{
    if (not_current && name)
    {
        unsigned char copy[258] = {};
        std::memcpy(copy, name, size_t(name[0]) + 1);
        rec_pascal_string(kChangeFileToken, copy);
    }
    rec_token(kCloseToken);
}

void rec_save()
{
    rec_token(kSaveToken);
}

void rec_save_as(const TZkStringUTF8& path, int16_t type, int16_t flags)
{
    WriteSaveAs(nullptr, EncodePath(path), type, flags);
}

bool proc_open(short mode, session_channel* channel, token_header* header, char** text, bool flag)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kOpenToken, proc_open);
    case 1:
    {
        short reply = 0;
        PaddedPascal path;
        // The reply must be 0 to 2 (kw_short would clamp it into range).
        if (!text ||
            (flag && (!kw_short(text, "convert_paths", &reply, -32767, 32767) || reply < 0 || reply > 2)) ||
            !input_qstring(text, path.bytes) || !assure_eol(text))
            return false;
        WriteOpen(channel, reply, path);
        return true;
    }
    case 2:
    case 3:
    case 4:
    {
        if (!header)
            return false;
        int16_t reply = 0;
        const bool has_reply = (header->parameter & 1) != 0;
        if (has_reply && session_get_bytes(channel, &reply, 2, kField16) != 0)
            return false;
        PaddedPascal path;
        const int32_t path_at = get_session_offset(channel);
        if (!ReadPath(channel, header->length - kHeaderBytes - (has_reply ? 2 : 0), path))
            return false;
        if (mode == 4)
        {
            if (has_reply)
                add_sl_radio_buttons(435, path_at - 2, 3);
            add_sl_pascal_string(93, path_at, path.size());
            return true;
        }
        if (mode == 2)
            script_printf("tavrin5_open convert_paths %d \"%s\"\n", int(reply), path.text().c_str());
        if (mode != 3)
            return true;
        convert_paths_reply = reply;
        TZkStringUTF8 name(path.text().c_str());
        if (!open_file(name, true, true, true))
            return false;
        rec_open(name);
        return true;
    }
    default:
        return true;
    }
}

bool proc_save_as(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kSaveAsToken, proc_save_as);
    case 1:
    {
        PaddedPascal path;
        short type = 0, flags = 0;
        if (!text || !input_qstring(text, path.bytes) || !kw_short(text, "type", &type, -32767, 32767) ||
            !kw_short(text, "flags", &flags, -32767, 32767) || !assure_eol(text))
            return false;
        WriteSaveAs(channel, path, type, flags);
        return true;
    }
    case 2:
    case 3:
    case 4:
    {
        if (!header)
            return false;
        PaddedPascal path;
        int16_t type = 0, flags = 0;
        const int32_t path_at = get_session_offset(channel);
        if (!ReadPath(channel, header->length - kHeaderBytes - 4, path) ||
            session_get_bytes(channel, &type, 2, kField16) != 0 ||
            session_get_bytes(channel, &flags, 2, kField16) != 0)
            return false;
        if (mode == 4)
        {
            add_sl_pascal_string(93, path_at, path.size());
            add_sl_popup(6, path_at + path.size(), 0);
            add_sl_short(95, path_at + path.size() + 2, 1, 0);
            return true;
        }
        if (mode == 2)
            script_printf("save_as \"%s\" type %d flags %d\n", path.text().c_str(), int(type), int(flags));
        if (mode != 3)
            return true;
        canvas* doc = Current();
        if (!doc)
            return true;
        const TZkStringUTF8 target(path.text().c_str());
        bool written = false;
        // A path the script may not write to counts as a failed write.
        if (ScriptMayWrite(doc, target))
        {
            doc->setFullPathPOSIX(target);
            if (doc->file_type)
                doc->file_type->SetFileType(type);
            doc->save_uncompressed = (flags & 2) != 0;
            doc->has_file = true;
            const bool keep = save_hub_host.keep_backup && save_hub_host.keep_backup();
            written = write_out_file(doc, int16_t(flags & 1), true, keep, false) == 0;
        }
        if (written)
            rec_save();
        else
            save_as(doc);
        doc->has_file = true;
        doc->changed = false;
        return true;
    }
    default:
        return true;
    }
}

namespace
{
// The tokens without payload: revert, close and save.
bool HeaderOnly(short mode, session_channel* channel, char** text, const char* keyword, short token,
                script_handler handler, void (*play)(), bool check_eol)
{
    switch (mode)
    {
    case 0:
        return register_token_row(token, handler);
    case 1:
        if (check_eol && (!text || !assure_eol(text)))
            return false;
        rec_token_direct(channel, token);
        return true;
    case 2:
        script_printf("%s\n", keyword);
        return true;
    case 3:
        if (play)
            play();
        return true;
    default:
        return true;
    }
}
} // namespace

bool proc_revert(short mode, session_channel* channel, token_header*, char** text, bool)
{
    return HeaderOnly(mode, channel, text, "revert", kRevertToken, proc_revert,
                      file_tokens_host.do_file_revert, true);
}

bool proc_close(short mode, session_channel* channel, token_header*, char** text, bool)
{
    return HeaderOnly(mode, channel, text, "close", kCloseToken, proc_close, file_tokens_host.close_file,
                      true);
}

bool proc_save(short mode, session_channel* channel, token_header*, char** text, bool)
{
    return HeaderOnly(mode, channel, text, "save", kSaveToken, proc_save, file_tokens_host.do_file_save,
                      false);
}

namespace
{
// The fields of "new" and "new_3" after the header.
struct NewRecord
{
    int16_t width = 0, height = 0;
    double resolution = 72.0;
    int16_t width_unit = 1, height_unit = 1, resolution_unit = 1;
    uint32_t paper = 0xFFFFFF;
    int16_t movie = 0, frames = 0;
    PaddedPascal name;
};

template <class Put> void PutNewFields(Put put, const NewRecord& r, bool long_form)
{
    int16_t width = r.width, height = r.height, width_unit = r.width_unit, height_unit = r.height_unit,
            resolution_unit = r.resolution_unit, movie = r.movie, frames = r.frames;
    uint32_t paper = r.paper;
    SANE_double resolution;
    double_2_SANE(&r.resolution, &resolution);
    put(&width, 2, kField16);
    put(&height, 2, kField16);
    put(&resolution, 12, kField16);
    put(&width_unit, 2, kField16);
    put(&height_unit, 2, kField16);
    put(&resolution_unit, 2, kField16);
    put(&paper, 4, kField32);
    if (long_form)
    {
        PaddedPascal name = r.name;
        put(&movie, 2, kField16);
        put(&frames, 2, kField16);
        put(name.bytes, short(name.size()), kFieldBytes);
    }
}

void WriteNew(session_channel* channel, const NewRecord& r, bool long_form)
{
    token_header h{long_form ? kNew3Token : kNewToken, 0,
                   long_form ? kNew3FixedBytes + r.name.size() : kNewRecordBytes};
    const auto put = [channel](void* bytes, short length, short type)
    {
        if (channel)
            token_put_inner(channel, bytes, length, type);
        else
            token_put(bytes, length, type);
    };
    put(&h, sizeof h, kFieldHeader);
    PutNewFields(put, r, long_form);
}

bool ReadNew(session_channel* channel, const token_header* header, NewRecord& r, bool long_form)
{
    if (!header)
        return false;
    SANE_double resolution;
    if (session_get_bytes(channel, &r.width, 2, kField16) != 0 ||
        session_get_bytes(channel, &r.height, 2, kField16) != 0 ||
        session_get_bytes(channel, &resolution, 12, kField16) != 0 ||
        session_get_bytes(channel, &r.width_unit, 2, kField16) != 0 ||
        session_get_bytes(channel, &r.height_unit, 2, kField16) != 0 ||
        session_get_bytes(channel, &r.resolution_unit, 2, kField16) != 0 ||
        session_get_bytes(channel, &r.paper, 4, kField32) != 0)
        return false;
    SANE_2_double(&resolution, &r.resolution);
    // A stored record is not text that was checked: no resolution at all
    // is a broken record.
    if (!std::isfinite(r.resolution))
        return false;
    if (!long_form)
        return header->length == kNewRecordBytes;
    return session_get_bytes(channel, &r.movie, 2, kField16) == 0 &&
           session_get_bytes(channel, &r.frames, 2, kField16) == 0 &&
           ReadPath(channel, header->length - kNew3FixedBytes, r.name);
}

void PrintNew(const NewRecord& r, bool long_form)
{
    const int red = int((r.paper >> 16) & 0xFF), green = int((r.paper >> 8) & 0xFF),
              blue = int(r.paper & 0xFF);
    if (long_form)
        script_printf("new_3 \"%s\" width %d height %d resolution %10.5f width_unit %d height_unit %d "
                      "resolution_unit %d paper_color red %d green %d blue %d movie %d frames %d\n",
                      r.name.text().c_str(), r.width, r.height, r.resolution, r.width_unit, r.height_unit,
                      r.resolution_unit, red, green, blue, r.movie, r.frames);
    else
        script_printf(
            "new width %d height %d resolution %10.5f width_unit %d height_unit %d resolution_unit %d "
            "paper_color red %d green %d blue %d\n",
            r.width, r.height, r.resolution, r.width_unit, r.height_unit, r.resolution_unit, red, green,
            blue);
}

// The script-list entries of "new" (and, with long_form, "new_3") whose
// fields start at at.
void DescribeNew(int32_t at, const token_header* header, bool long_form)
{
    add_sl_short(87, at, 1, 32767);
    add_sl_short(88, at + 2, 1, 32767);
    add_sl_double(89, at + 4, 1.0, 10000.0);
    add_sl_popup(105, at + 16, 0);
    add_sl_popup(106, at + 18, 0);
    add_sl_popup(107, at + 20, 0);
    add_sl_Pixel(90, at + 22);
    if (!long_form)
        return;
    add_sl_check_box(91, at + 26);
    add_sl_short(92, at + 28, 1, 0);
    add_sl_pascal_string(93, at + 30, header->length - kNew3FixedBytes);
}

// A named number that must lie in [min, max]; kw_short would clamp it.
bool InRange(char** text, const char* name, short* value, short min, short max)
{
    short v = 0;
    if (!kw_short(text, name, &v, -32767, 32767) || v < min || v > max)
        return false;
    *value = v;
    return true;
}

uint32_t ColourByte(short component)
{
    return uint32_t(std::clamp<short>(component, 0, 255));
}

// False when "current-paper-color" is not registered.
bool SetPaperColour(uint32_t paper)
{
    using namespace Halvane::Tavrin::DataBinding;
    auto* source = dynamic_cast<TypedDataSource<unsigned int>*>(
        DataSourceRegistry::instance()->find(DataSourceNames::kCurrentPaperColor, false));
    if (source)
        source->setValue(paper & 0x00FFFFFF, nullptr);
    return source != nullptr;
}

// Plays a new-document record: sizes the picture code cannot take show the
// new-document alert instead of reaching it.
void PlayNew(const NewRecord& r, bool long_form)
{
    new_picture_width = r.width;
    new_picture_height = r.height;
    // The range a typed line is held to.
    new_picture_dpu = std::clamp(r.resolution, 1.0, 10000.0);
    new_picture_width_height_unit = r.width_unit;
    new_picture_resol_unit = r.resolution_unit;
    if (long_form)
    {
        new_is_movie = r.movie != 0;
        new_movie_frames = r.frames;
    }
    canvas* made = nullptr;
    if (r.width < 1 || r.width > kMaxNewSide || r.height < 1 || r.height > kMaxNewSide)
        stop_alert(kNewDocumentAlert);
    else if (file_tokens_host.new_file)
        made = file_tokens_host.new_file(r.width, r.height, new_picture_dpu, r.width_unit, r.resolution_unit,
                                         r.paper & 0x00FFFFFF); // a stored top byte is no colour
    if (made && long_form)
    {
        if (r.name.bytes[0])
            made->file_name = TZkStringUTF8(r.name.text().c_str());
        made->UpdateWindowTitle();
        rec_new_file_tavrin3();
    }
    else if (made)
    {
        // Recorded first, then named as a new untitled document.
        rec_new_file_tavrin3();
        TZkStringUTF8 untitled;
        GetIndexString(untitled, 1, 6);
        if (!untitled.IsEmpty())
            made->file_name = untitled;
        made->UpdateWindowTitle();
    }
    SetPaperColour(r.paper);
}
// Modes 2 to 4 of both "new" tokens: the stored record printed, played or
// described.
bool ReadNewAnd(short mode, session_channel* channel, token_header* header, bool three)
{
    NewRecord r;
    const int32_t at = get_session_offset(channel);
    if (!ReadNew(channel, header, r, three))
        return false;
    if (mode == 2)
        PrintNew(r, three);
    else if (mode == 3)
        PlayNew(r, three);
    else
        DescribeNew(at, header, three);
    return true;
}

} // namespace

void rec_new_file_tavrin3()
{
    canvas* doc = Current();
    NewRecord r;
    r.width = new_picture_width;
    r.height = new_picture_height;
    r.resolution = new_picture_dpu;
    r.width_unit = r.height_unit = new_picture_width_height_unit;
    r.resolution_unit = new_picture_resol_unit;
    r.paper = new_picture_paper_color();
    r.movie = new_is_movie ? 1 : 0;
    r.frames = new_movie_frames;
    if (doc)
        r.name = EncodePath(doc->file_name);
    WriteNew(nullptr, r, true);
    if (!SetPaperColour(r.paper))
        dbg_printf("Could not find '%s' datasource\n",
                   Halvane::Tavrin::DataBinding::DataSourceNames::kCurrentPaperColor.c_str());
}

bool proc_new_file(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    NewRecord r;
    switch (mode)
    {
    case 0:
        return register_token_row(kNewToken, proc_new_file);
    case 1:
    {
        short red = 0, green = 0, blue = 0;
        if (!text || !InRange(text, "width", &r.width, 1, 32767) ||
            !InRange(text, "height", &r.height, 1, 32767) ||
            !kw_double(text, "resolution", &r.resolution, 1.0, 10000.0) ||
            !InRange(text, "width_unit", &r.width_unit, 1, 7) ||
            !InRange(text, "height_unit", &r.height_unit, 1, 7) ||
            !InRange(text, "resolution_unit", &r.resolution_unit, 1, 2) || !kw_next(text, "paper_color") ||
            !InRange(text, "red", &red, 0, 255) || !InRange(text, "green", &green, 0, 255) ||
            !InRange(text, "blue", &blue, 0, 255) || !assure_eol(text))
            return false;
        r.paper = uint32_t(red) * 65536 + uint32_t(green) * 256 + uint32_t(blue);
        WriteNew(channel, r, false);
        return true;
    }
    case 2:
    case 3:
    case 4:
        return ReadNewAnd(mode, channel, header, false);
    default:
        return true;
    }
}

bool proc_new_file_tavrin3(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    NewRecord r;
    switch (mode)
    {
    case 0:
        return register_token_row(kNew3Token, proc_new_file_tavrin3);
    case 1:
    {
        short red = 0, green = 0, blue = 0;
        if (!text || !input_qstring(text, r.name.bytes) || !InRange(text, "width", &r.width, 0, 32767) ||
            !InRange(text, "height", &r.height, 0, 32767) ||
            !kw_double(text, "resolution", &r.resolution, 1.0, 10000.0) ||
            !InRange(text, "width_unit", &r.width_unit, 0, 32767) ||
            !InRange(text, "height_unit", &r.height_unit, 0, 32767) ||
            !InRange(text, "resolution_unit", &r.resolution_unit, 0, 32767) ||
            !kw_next(text, "paper_color") || !InRange(text, "red", &red, 0, 32767) ||
            !InRange(text, "green", &green, 0, 32767) || !InRange(text, "blue", &blue, 0, 32767) ||
            !InRange(text, "movie", &r.movie, 0, 1) || !InRange(text, "frames", &r.frames, 0, 32767) ||
            !assure_eol(text))
            return false;
        // The line takes components up to 32767; each is one byte of the
        // colour, so a larger one would spill into its neighbour.
        r.paper = ColourByte(red) << 16 | ColourByte(green) << 8 | ColourByte(blue);
        WriteNew(channel, r, true);
        return true;
    }
    case 2:
    case 3:
    case 4:
        return ReadNewAnd(mode, channel, header, true);
    default:
        return true;
    }
}

namespace
{
struct EpsRecord
{
    PaddedPascal path;
    int16_t type = kEpsFileType, flags = 0, flags2 = 0, spot_type = 0;
};

void WriteSaveAsEps(session_channel* channel, const EpsRecord& r)
{
    token_header h{kSaveAsEpsToken, 0, kSaveAsEpsFixedBytes + r.path.size()};
    EpsRecord copy = r;
    const auto put = [channel](void* bytes, short length, short type)
    {
        if (channel)
            token_put_inner(channel, bytes, length, type);
        else
            token_put(bytes, length, type);
    };
    put(&h, sizeof h, kFieldHeader);
    put(copy.path.bytes, short(copy.path.size()), kFieldBytes);
    put(&copy.type, 2, kField16);
    put(&copy.flags, 2, kField16);
    put(&copy.flags2, 2, kField16);
    put(&copy.spot_type, 2, kField16);
}

int16_t EpsFlags2()
{
    return int16_t((eps_hex_data ? 1 : 0) | (eps_no_dotgain ? 2 : 0) | (eps_no_angles ? 4 : 0) |
                   (eps_clip_path_frisket ? 8 : 0) | (eps_main_file_data ? 16 : 0) |
                   (eps_main_file_color ? 32 : 0) | (eps_use_page_setup ? 64 : 0));
}

void PlaySaveAsEps(const EpsRecord& r)
{
    canvas* doc = Current();
    if (!doc)
        return;
    eps_hex_data = r.flags2 & 1;
    eps_no_dotgain = r.flags2 & 2;
    eps_no_angles = r.flags2 & 4;
    eps_clip_path_frisket = r.flags2 & 8;
    eps_main_file_data = r.flags2 & 16;
    eps_main_file_color = r.flags2 & 32;
    eps_use_page_setup = r.flags2 & 64;
    eps_spot_type = r.spot_type;
    eps_do_dialog = false;
    const TZkStringUTF8 target(r.path.text().c_str());
    bool written = false;
    // A path the script may not write to counts as a failed write: the
    // Save As dialog follows and nothing is written there.
    if (ScriptMayWrite(doc, target))
    {
        doc->setFullPathPOSIX(target);
        if (doc->file_type)
            doc->file_type->SetFileType(r.type);
        doc->save_uncompressed = (r.flags & 2) != 0;
        written = write_file(doc, false, (r.flags & 1) != 0, true);
    }
    else
        written = save_as(doc);
    if (written)
    {
        doc->UpdateWindowTitle();
        doc->changed = false;
    }
    eps_do_dialog = true;
}
} // namespace

void rec_save_as_eps(const TZkStringUTF8& path, int16_t type, int16_t flags)
{
    EpsRecord r;
    r.path = EncodePath(path);
    r.type = type;
    r.flags = flags;
    r.flags2 = EpsFlags2();
    r.spot_type = eps_spot_type;
    WriteSaveAsEps(nullptr, r);
}

bool proc_save_as_eps(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    EpsRecord r;
    switch (mode)
    {
    case 0:
        return register_token_row(kSaveAsEpsToken, proc_save_as_eps);
    case 1:
        if (!text || !input_qstring(text, r.path.bytes) || !kw_short(text, "type", &r.type, -32767, 32767) ||
            !kw_short(text, "flags", &r.flags, -32767, 32767) ||
            !kw_short(text, "flags2", &r.flags2, -32767, 32767) ||
            !kw_short(text, "spot_type", &r.spot_type, -32767, 32767) || !assure_eol(text))
            return false;
        WriteSaveAsEps(channel, r);
        return true;
    case 2:
    case 3:
    case 4:
    {
        if (!header)
            return false;
        const int32_t at = get_session_offset(channel);
        if (!ReadPath(channel, header->length - kSaveAsEpsFixedBytes, r.path) ||
            session_get_bytes(channel, &r.type, 2, kField16) != 0 ||
            session_get_bytes(channel, &r.flags, 2, kField16) != 0 ||
            session_get_bytes(channel, &r.flags2, 2, kField16) != 0 ||
            session_get_bytes(channel, &r.spot_type, 2, kField16) != 0)
            return false;
        if (mode == 2)
            script_printf("save_as_eps \"%s\" type %d flags %d flags2 %d spot_type %d\n",
                          r.path.text().c_str(), int(r.type), int(r.flags), int(r.flags2), int(r.spot_type));
        else if (mode == 3)
            PlaySaveAsEps(r);
        else
        {
            const int32_t p = r.path.size();
            add_sl_pascal_string(93, at, p);
            add_sl_short(94, at + p, 1, 0);
            add_sl_short(95, at + p + 2, 1, 0);
            add_sl_short(343, at + p + 4, 1, 0);
            add_sl_short(344, at + p + 6, 1, 0);
        }
        return true;
    }
    default:
        return true;
    }
}

void bind_file_script_handlers()
{
    bind_script_handler("proc_save_as_eps", proc_save_as_eps);
    bind_script_handler("proc_new_file", proc_new_file);
    bind_script_handler("proc_new_file_tavrin3", proc_new_file_tavrin3);
    bind_script_handler("proc_open", proc_open);
    bind_script_handler("proc_revert", proc_revert);
    bind_script_handler("proc_close", proc_close);
    bind_script_handler("proc_save", proc_save);
    bind_script_handler("proc_save_as", proc_save_as);
    save_hub_host.rec_save = [](canvas*) { rec_save(); };
    save_hub_host.rec_save_as = [](canvas*, const TZkStringUTF8& path, int16_t type, int16_t flags)
    {
        if (type == kEpsFileType)
            rec_save_as_eps(path, type, flags);
        else
            rec_save_as(path, type, flags);
    };
    open_hub_host.rec_open = [](const TZkStringUTF8& path, int16_t) { rec_open(path); };
    // Played tokens reach the File commands unless a host put others first.
    if (!file_tokens_host.do_file_save)
        file_tokens_host.do_file_save = [] { do_file_save(true, false, true); };
    if (!file_tokens_host.do_file_revert)
        file_tokens_host.do_file_revert = [] { do_file_revert(true); };
    if (!file_tokens_host.close_file)
        file_tokens_host.close_file = [] { close_file(true); };
    file_commands_host.rec_revert = rec_revert;
    file_commands_host.rec_close = rec_close;
}
