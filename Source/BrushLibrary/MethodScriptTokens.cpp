#include "MethodScriptTokens.h"

#include "CurrentBrush.h"
#include "CurrentVariant.h"
#include "MethodMenus.h"

#include "Source/Picture/PluginBrush.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr short kMethodParameter = 3;
constexpr short kPluginMethodToken = 287;
constexpr short kMethodLabel = 250;
constexpr short kPluginMethodLabel = 425;
// What a plug-in method without a current plug-in brush falls back to.
constexpr short kFallbackMethod = 2;

// The identifier of a "plugin_method" token: one padded Pascal string that
// fills the payload. False for a payload it does not fit.
bool ReadIdentifier(session_channel* channel, const token_header* header, unsigned char name[258])
{
    if (!header)
        return false;
    const int32_t size = header->length - kTokenHeaderBytes;
    if (size < 1 || size > 256 || session_get_pstring(channel, header, name, 256) != 0)
        return false;
    if (name[0] + 1 > size)
        return false;
    name[name[0] + 1] = 0;
    return true;
}

// The played method made current, from its category and sub-category on.
void PlayMethod(short method)
{
    short category = 0, subcategory = 0;
    type_to_method_indexes(method, category, subcategory);
    set_brush_method(category);
    set_brush_submethod(subcategory);
    if (brush_library_host.set_pen_type)
        brush_library_host.set_pen_type();
    method_popups_enable();
    methods_respond_proc();
    if (!IsDoingStrokePreview())
        rec_method_change(bdef.pen_type);
}
} // namespace

void rec_method_change(short method)
{
    if (method < 100)
        return rec_short_parameter_change(kMethodParameter, method);
    update_plugin_brushes();
    if (!plugin_brush_pcp)
        return rec_short_parameter_change(kMethodParameter, kFallbackMethod);
    unsigned char name[34] = {};
    std::memcpy(name, plugin_brush_pcp->name, sizeof plugin_brush_pcp->name);
    name[0] = uint8_t(name[0] > 31 ? 31 : name[0]);
    rec_pascal_string(kPluginMethodToken, name);
}

bool proc_method_popup(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    short method = 0;
    switch (mode)
    {
    case 0:
        return register_parameter_row(kMethodParameter, proc_method_popup);
    case 1:
        if (!text || !*text)
            return false;
        input_short_parameter(channel, *text, kMethodParameter);
        return err_abort == 0;
    case 2:
        if (session_get_bytes(channel, &method, sizeof method, kField16) != 0)
            return false;
        output_popup("method", method);
        return true;
    case 3:
        if (!header || session_get_bytes(channel, &method, sizeof method, kField16) != 0)
            return false;
        bdef.pen_type = method;
        PlayMethod(method);
        return true;
    case 4:
        add_sl_short(kMethodLabel, get_session_offset(channel), 0, 0x7FFF);
        return session_get_bytes(channel, &method, sizeof method, kField16) == 0;
    default:
        return true;
    }
}

bool proc_plugin_method(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    unsigned char name[258] = {};
    switch (mode)
    {
    case 0:
        return register_token_row(kPluginMethodToken, proc_plugin_method);
    case 1:
        if (!input_qstring(text, name) || !assure_eol(text))
            return false;
        rec_pascal_string_direct(channel, kPluginMethodToken, name);
        return true;
    case 2:
        if (!ReadIdentifier(channel, header, name))
            return false;
        return script_printf("plugin_method \"%s\"\n", reinterpret_cast<const char*>(name + 1)) != EOF;
    case 3:
    {
        if (!ReadIdentifier(channel, header, name))
            return false;
        // Older scripts kept the quotes of the text line.
        std::string id(reinterpret_cast<const char*>(name + 1), name[0]);
        if (id.size() >= 2 && id.front() == '"')
            id.erase(0, 1);
        if (!id.empty() && id.back() == '"')
            id.pop_back();
        unsigned char pascal[258] = {};
        pascal[0] = uint8_t(id.size());
        std::memcpy(pascal + 1, id.data(), id.size());
        PlayMethod(set_plugin_brush_by_identifier(pascal) ? bdef.pen_type : kFallbackMethod);
        return true;
    }
    case 4:
        if (!header)
            return false;
        add_sl_pascal_string(kPluginMethodLabel, get_session_offset(channel),
                             header->length - kTokenHeaderBytes);
        return skip_token(channel, header) != 0;
    default:
        return true;
    }
}

void bind_method_token_handlers()
{
    bind_script_handler("proc_method_popup", proc_method_popup);
    bind_script_handler("proc_plugin_method", proc_plugin_method);
    record_method_change = rec_method_change;
}
