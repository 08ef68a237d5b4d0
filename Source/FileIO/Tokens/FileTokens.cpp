#include "FileTokens.h"

#include "Source/Canvas/Canvas.h"
#include "Source/DocumentDialogs/FileType.h"
#include "Source/FileIO/OpenHub.h"
#include "Source/FileIO/SaveHub.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"

#include <sys/stat.h>

#include <climits>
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
        if (!ReadPath(channel, header->length - kHeaderBytes - (has_reply ? 2 : 0), path))
            return false;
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
        if (!ReadPath(channel, header->length - kHeaderBytes - 4, path) ||
            session_get_bytes(channel, &type, 2, kField16) != 0 ||
            session_get_bytes(channel, &flags, 2, kField16) != 0)
            return false;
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

void bind_file_script_handlers()
{
    bind_script_handler("proc_open", proc_open);
    bind_script_handler("proc_revert", proc_revert);
    bind_script_handler("proc_close", proc_close);
    bind_script_handler("proc_save", proc_save);
    bind_script_handler("proc_save_as", proc_save_as);
    save_hub_host.rec_save = [](canvas*) { rec_save(); };
    save_hub_host.rec_save_as = [](canvas*, const TZkStringUTF8& path, int16_t type, int16_t flags)
    { rec_save_as(path, type, flags); };
    open_hub_host.rec_open = [](const TZkStringUTF8& path, int16_t) { rec_open(path); };
}
