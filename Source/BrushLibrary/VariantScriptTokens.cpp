#include "VariantScriptTokens.h"

#include "BrushPaths.h"
#include "CurrentBrush.h"
#include "CurrentVariant.h"
#include "MethodScriptTokens.h"

#include "Source/Cloning/CloneSetup.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/FileIO/FileCreatorType.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PluginBrush.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/Variants/BrushLegacyRecord.h"
#include "Source/Variants/BrushRadiusGrid.h"

#include "Utility/FixedMath.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

bool (*variant_lost_item)(short kind, const TZkStringUTF8& text) = nullptr;

namespace
{
enum : short
{
    kVariantToken = 4,
    kVariantBodyToken = 164,
    kRestoreVariantToken = 319
};

constexpr int32_t kLargestBody = 1000000;
// Editor labels of the library, category and variant names.
constexpr int16_t kNameLabels[3] = {36, 37, 38};

// The three padded names from start in the stream (already bounded by the
// payload) as the editor's Pascal-string entries.
void DescribeNames(int32_t start, const uint8_t* names)
{
    int32_t at = 0;
    for (int16_t label : kNameLabels)
    {
        const int32_t padded = (int32_t(names[at]) + 2) & ~1;
        add_sl_pascal_string(label, start + at, padded);
        at += padded;
    }
}

// A Pascal string padded to an even size.
void PutPadded(std::vector<uint8_t>& b, const unsigned char* p)
{
    const size_t n = p[0];
    b.insert(b.end(), p, p + n + 1);
    if ((n + 1) % 2)
        b.push_back(0);
}

void PutPadded(std::vector<uint8_t>& b, const TZkStringUTF8& text)
{
    unsigned char p[256] = {};
    if (!text.ToPPtr(p))
        p[0] = 0;
    PutPadded(b, p);
}

std::string Text(const unsigned char* p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

template <class Put> void PutVariantToken(Put put)
{
    std::vector<uint8_t> b;
    PutPadded(b, brush_library_name);
    PutPadded(b, current_brush_category);
    PutPadded(b, TZkStringUTF8(variantKey));
    token_header h{kVariantToken, 0, int32_t(8 + b.size())};
    put(&h, short(sizeof h), kFieldHeader);
    put(b.data(), short(b.size()), kFieldBytes);
}

bool ReadPayload(session_channel* channel, const token_header* header, std::vector<uint8_t>& out)
{
    if (!header || header->length < kTokenHeaderBytes || header->length >= kTokenLengthLimit)
        return false;
    out.resize(size_t(header->length - kTokenHeaderBytes));
    size_t done = 0;
    while (done < out.size())
    {
        const short piece = short(std::min<size_t>(out.size() - done, 32000));
        if (session_get_bytes(channel, out.data() + done, piece, kFieldBytes) != 0)
            return false;
        done += size_t(piece);
    }
    return true;
}

// "/" becomes "-" in recorded category and variant names.
void Dashes(unsigned char* p)
{
    for (int i = 1; i <= p[0]; ++i)
        if (p[i] == '/')
            p[i] = '-';
}

bool ClonesWithoutSource()
{
    return (get_methods_category() == kCloningMethodsCategory || bdef.clone_sample) && !clone_source;
}

// A script played onto another rectangle paints with the brush scaled as
// the strokes are: ln(scale) is added to the size logarithm (16.16) and the
// radius follows it, kept to what two decimals show, and the dab is built
// again.
void ScaleBrushSize(Fixed scale)
{
    pdw_max_radius_log += FixLog(scale);
    const float exact = float(FixExp(pdw_max_radius_log) / 65536.0);
    char text[64];
    std::snprintf(text, sizeof text, "%5.2f", double(exact));
    const double shown = std::strtod(text, nullptr);
    bdef.radius = shown > 0 ? float(FixExp(Fixed(std::log(shown) * 65536.0 + 0.5)) / 65536.0) : exact;
    build_brush(true);
}

bool PlayVariant(playback_state* pbs, unsigned char names[3][256])
{
    TZkStringUTF8 library(names[0]), converted;
    convert_library_file_name_to_directory_name(library, converted);
    library = converted;
    Dashes(names[1]);
    Dashes(names[2]);
    TZkStringUTF8 category(names[1]), variant(names[2]);

    bool found = false, keep = false;
    if (!pbs || pbs->script_version < 7)
        for (const char* legacy : {"Ver 6", "Ver 5", "Ver 4", "Old"})
            if (test_variant_exists(legacy, names[1], names[2]))
            {
                library = legacy;
                found = true;
                break;
            }
    if (!found && !test_variant_exists(library, names[1], names[2]))
    {
        const bool current = library == brush_library_name;
        TZkStringUTF8 text = current ? category + TZkStringUTF8("/") + variant : TZkStringUTF8(names[0]);
        if (variant_lost_item && !variant_lost_item(current ? 11 : 10, text))
        {
            aborted = true;
            return false;
        }
        keep = true;
    }
    if (!keep)
    {
        if (!address_variant(library, category, variant, true))
        {
            aborted = true;
            return false;
        }
        if (pbs && pbs->remap)
            ScaleBrushSize(pbs->scale_x);
    }
    set_clone_type(bdef.clone_type, true, true);
    if (ClonesWithoutSource())
    {
        stop_alert(111, 114, TZkStringUTF8(), 0);
        aborted = true;
        return false;
    }
    return true;
}

bool WriteVariantFile(const TZkStringUTF8& path, BrushDefinition& d)
{
    std::ofstream out(path.GetFileSystemUTF8(), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    d.save_to_XML(out, false, true);
    out.close();
    return bool(out);
}
} // namespace

bool split_padded_names(const uint8_t* payload, size_t size, int count, unsigned char names[][256],
                        size_t* used)
{
    size_t at = 0;
    for (int i = 0; i < count; ++i)
    {
        if (at >= size)
            return false;
        const size_t n = payload[at];
        const size_t padded = (n + 2) & ~size_t(1);
        if (at + padded > size)
            return false;
        names[i][0] = uint8_t(n);
        std::memcpy(names[i] + 1, payload + at + 1, n);
        at += padded;
    }
    if (used)
        *used = at;
    return true;
}

void rec_current_variant_complete()
{
    PutVariantToken([](void* b, short n, short t) { token_put(b, n, t); });
    BrushDefinition saved = bdef;
    if (!variantKey.empty() && open_variant_file(current_brush_category, TZkStringUTF8(variantKey), saved))
        bdef.encode_modified_fields(saved, nullptr);
}

void rec_current_variant_complete_direct(session_channel* channel)
{
    PutVariantToken([channel](void* b, short n, short t) { token_put_inner(channel, b, n, t); });
    BrushDefinition saved = bdef;
    if (!variantKey.empty() && open_variant_file(current_brush_category, TZkStringUTF8(variantKey), saved))
        bdef.encode_modified_fields(saved, channel);
}

void rec_restore_current_variant()
{
    rec_token(kRestoreVariantToken);
}

bool assure_variant(const TZkStringUTF8& library, const unsigned char* category, const unsigned char* variant,
                    const uint8_t* record, size_t size)
{
    if (test_variant_exists(library, category, variant))
        return true;
    const TZkStringUTF8 c(category), v(variant);
    TZkStringUTF8 folder;
    if (!compute_library_category_path(library, c, folder, kUserContent) || !is_safe_brush_path_part(v))
        return false;
    BrushDefinition d = bdef;
    if (!open_resource(d, record, size, variant, set_brush_type))
        return false;
    std::error_code e;
    std::filesystem::create_directories(std::filesystem::path(folder.GetFileSystemUTF8()), e);
    if (d.pen_control_flags & kPenControlSaveColors)
    {
        // The record's own colours give way to the current ones, as when
        // the variant is saved.
        uint32_t main = d.foreground_color, additional = d.background_color;
        if (brush_library_host.current_colors)
            brush_library_host.current_colors(&main, &additional);
        d.foreground_color = main, d.background_color = additional;
    }
    TZkStringUTF8 path = folder;
    path += v;
    path += ".xml";
    if (!WriteVariantFile(path, d))
        return false;
    // Where the file system keeps no codes the file is whole without them.
    SetCreatorAndFiletype(path, FOUR_CHAR_CODE("JNPC"), FOUR_CHAR_CODE("XML "));
    return true;
}

bool proc_variant_change(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kVariantToken, proc_variant_change);
    case 1:
    {
        unsigned char names[3][258] = {};
        for (auto& name : names)
            if (!input_qstring(text, name))
                return false;
        if (!assure_eol(text))
            return false;
        std::vector<uint8_t> b;
        for (auto& name : names)
            PutPadded(b, name);
        token_header h{kVariantToken, 0, int32_t(8 + b.size())};
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        token_put_inner(channel, b.data(), short(b.size()), kFieldBytes);
        return true;
    }
    case 2:
    case 3:
    case 4:
    {
        const int32_t start = get_session_offset(channel);
        std::vector<uint8_t> payload;
        if (!ReadPayload(channel, header, payload))
            return false;
        unsigned char names[3][256];
        if (!split_padded_names(payload.data(), payload.size(), 3, names, nullptr))
            return false;
        if (mode == 4)
            DescribeNames(start, payload.data());
        if (mode == 2)
            return script_printf("variant \"%s\" \"%s\" \"%s\"\n", Text(names[0]).c_str(),
                                 Text(names[1]).c_str(), Text(names[2]).c_str()) != EOF;
        if (mode == 3)
            return PlayVariant(reinterpret_cast<playback_state*>(text), names);
        return true;
    }
    default:
        return true;
    }
}

bool proc_variant_body(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kVariantBodyToken, proc_variant_body);
    case 1:
    {
        unsigned char names[3][258] = {};
        for (auto& name : names)
            if (!input_qstring(text, name))
                return false;
        int32_t size = 0;
        if (!kw_long(text, "size", &size, 0, kLargestBody) || !assure_eol(text))
            return false;
        std::vector<uint8_t> body;
        try
        {
            body.resize(size_t(size));
        }
        catch (const std::bad_alloc&)
        {
            stop_alert(11);
            return false;
        }
        if (!input_hex_block(body.data(), size))
            return false;
        std::vector<uint8_t> b;
        for (auto& name : names)
            PutPadded(b, name);
        const int16_t n = int16_t(b.size());
        // Token lengths are even in the stream: an odd body takes a zero
        // byte behind it, which the reader then sees as part of the body.
        if (size % 2)
            body.push_back(0), ++size;
        token_header h{kVariantBodyToken, 0, int32_t(10 + n + size)};
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        int16_t count = n;
        token_put_inner(channel, &count, sizeof count, kField16);
        token_put_inner(channel, b.data(), short(b.size()), kFieldBytes);
        for (int32_t at = 0; at < size; at += 32000)
            token_put_inner(channel, body.data() + at, short(std::min<int32_t>(size - at, 32000)),
                            kFieldBytes);
        return true;
    }
    case 2:
    case 3:
    case 4:
    {
        const int32_t start = get_session_offset(channel);
        std::vector<uint8_t> payload;
        if (!ReadPayload(channel, header, payload) || payload.size() < 2)
            return false;
        const size_t n = size_t(uint16_t(payload[0] << 8 | payload[1]));
        if (n > payload.size() - 2)
            return false;
        unsigned char names[3][256];
        if (!split_padded_names(payload.data() + 2, n, 3, names, nullptr))
            return false;
        if (mode == 4)
        {
            // The names follow N; the body is read and skipped.
            DescribeNames(start + 2, payload.data() + 2);
            return true;
        }
        uint8_t* body = payload.data() + 2 + n;
        const size_t size = payload.size() - 2 - n;
        if (mode == 2)
        {
            if (script_printf("variant_body \"%s\" \"%s\" \"%s\" size %zu\n", Text(names[0]).c_str(),
                              Text(names[1]).c_str(), Text(names[2]).c_str(), size) == EOF)
                return false;
            return output_hex_block(body, int32_t(size));
        }
        if (mode == 3)
        {
            flip_legacy_brush_record(body, size);
            assure_variant(TZkStringUTF8(names[0]), names[1], names[2], body, size);
        }
        return true;
    }
    default:
        return true;
    }
}

bool proc_restore_current_variant(short mode, session_channel* channel, token_header*, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kRestoreVariantToken, proc_restore_current_variant);
    case 1:
        if (!assure_eol(text))
            return false;
        rec_token_direct(channel, kRestoreVariantToken);
        return true;
    case 2:
        return script_output("restore_current_variant\n") != EOF;
    case 3:
        restore_current_variant(false, false);
        return true;
    default:
        return true;
    }
}

void bind_variant_token_handlers()
{
    bind_script_handler("proc_variant_change", proc_variant_change);
    bind_script_handler("proc_variant_body", proc_variant_body);
    bind_script_handler("proc_restore_current_variant", proc_restore_current_variant);
    bind_method_token_handlers();
}
