// The layer controls' script tokens. Values read from a script are bounded
// before they reach a layer: a script is input from outside.
#include "LayerPanel.h"
#include "Source/Layers/Create/LayerControls.h"
#include "LayerPanel_p.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/Operations/LayerOperations.h"
#include "Source/Layers/Operations/LayerPanelDataSources.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/Scripts/SessionMetaTokens.h"
#include "Source/Scripts/StrokeDrawing.h"
#include "Source/UIUpdate/ScrollBarObject.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/Layers/Operations/Stacking.h"
#include "Source/Undo/LayerRestore.h"
#include "Source/Undo/UndoOperations.h"

#include <algorithm>
#include <cstdio>

using namespace layer_panel_detail;

namespace
{
constexpr int32_t kOneFixed = 0x10000;
// Older scripts counted composite methods from 1.
constexpr short kMethodsFromZeroVersion = 5;

void PutFixedToken(session_channel* channel, short token, int32_t value)
{
    token_header h{token, 0, kTokenHeaderBytes + 4};
    if (channel)
    {
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        token_put_inner(channel, &value, 4, kField32Fixed);
    }
    else
    {
        token_put(&h, sizeof h, kFieldHeader);
        token_put(&value, 4, kField32Fixed);
    }
}

void PutMaskingToken(session_channel* channel, bool item, short mode)
{
    token_header h{kMaskingToken, int16_t(item ? 1 : 0), kTokenHeaderBytes + 2};
    if (channel)
    {
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        token_put_inner(channel, &mode, 2, kField16);
    }
    else
    {
        token_put(&h, sizeof h, kFieldHeader);
        token_put(&mode, 2, kField16);
    }
}

bool ReadShort(session_channel* channel, short* value)
{
    return session_get_bytes(channel, value, 2, kField16) == 0;
}

bool ReadFixed(session_channel* channel, int32_t* value)
{
    return session_get_bytes(channel, value, 4, kField32Fixed) == 0;
}

short PlaybackVersion(char** text)
{
    if (auto* pbs = reinterpret_cast<playback_state*>(text))
        return pbs->script_version;
    return global_pbs ? global_pbs->script_version : GetScriptVersionNumber();
}

// A 16.16 value of a fixed-value token: one number on the line, clamped to
// 0..maximum.
bool ParseFixed(session_channel* channel, char** text, short token, double maximum)
{
    int value = 0;
    if (!text || !kw_fixed(text, nullptr, &value, 0.0, maximum) || !assure_eol(text))
        return false;
    PutFixedToken(channel, token, value);
    return true;
}

bool PrintFixed(session_channel* channel, const char* keyword)
{
    int32_t value = 0;
    if (!ReadFixed(channel, &value))
        return false;
    return script_printf("%s %10.5f\n", keyword, double(value) / 65536.0) != EOF;
}
} // namespace

void record_fixed_token(short token, int32_t value)
{
    PutFixedToken(nullptr, token, value);
}

void record_masking_token(bool item, short mode)
{
    PutMaskingToken(nullptr, item, mode);
}

void play_compositing_method(short method, short script_version)
{
    if (script_version < kMethodsFromZeroVersion)
        method = short(method - 1);
    canvas* document = canvas_main_buffer;
    // A method the token does not carry is never applied in its place.
    if (!document || method < 0 || method > 25)
        return;
    set_composite_method(method);
    ApplyMethod(document, document->selected_cruiser, GetAlgorithm(), kCompositeMethodParameter);
}

void play_depth_compositing_method(short method)
{
    canvas* document = canvas_main_buffer;
    if (!document || method < 0 || method > 3)
        return;
    set_composite_depth_method(method);
    ApplyDepthMethod(document, document->selected_cruiser, GetDepthAlgorithm());
}

bool proc_compositing_method(short mode, session_channel* channel, token_header*, char** text, bool)
{
    short method = 0;
    switch (mode)
    {
    case 0:
        return register_parameter_row(kCompositeMethodParameter, proc_compositing_method);
    case 1:
        // Up to 26: older scripts count from 1.
        if (!text || !kw_short(text, nullptr, &method, 0, 26) || !assure_eol(text))
            return false;
        rec_short_parameter_change_direct(channel, kCompositeMethodParameter, method);
        return true;
    case 2:
        return ReadShort(channel, &method) && script_printf("compositing_method %d\n", method) != EOF;
    case 3:
        if (!ReadShort(channel, &method))
            return false;
        play_compositing_method(method, PlaybackVersion(text));
        return true;
    case 4:
        add_sl_popup(132, kTokenHeaderBytes, 1);
        return true;
    default:
        return true;
    }
}

bool proc_depth_compositing_method(short mode, session_channel* channel, token_header*, char** text, bool)
{
    short method = 0;
    switch (mode)
    {
    case 0:
        return register_parameter_row(kDepthMethodParameter, proc_depth_compositing_method);
    case 1:
        if (!text || !kw_short(text, nullptr, &method, 0, 3) || !assure_eol(text))
            return false;
        rec_short_parameter_change_direct(channel, kDepthMethodParameter, method);
        return true;
    case 2:
        return ReadShort(channel, &method) && script_printf("depth_compositing_method %d\n", method) != EOF;
    case 3:
        if (!ReadShort(channel, &method))
            return false;
        play_depth_compositing_method(method);
        return true;
    case 4:
        add_sl_popup(212, kTokenHeaderBytes, 0);
        return true;
    default:
        return true;
    }
}

bool proc_floatwin_opacity(short mode, session_channel* channel, token_header*, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kOpacityToken, proc_floatwin_opacity);
    case 1:
        return ParseFixed(channel, text, kOpacityToken, 1.0);
    case 2:
        return PrintFixed(channel, "floating_opacity");
    case 3:
    {
        int32_t value = 0;
        if (!ReadFixed(channel, &value))
            return false;
        value = std::clamp(value, 0, kOneFixed);
        canvas* document = canvas_main_buffer;
        if (!document || std::min(value, 65535) == int(floater_opacity()))
            return true;
        floater_opacity() = value;
        update_fixed_dispatcher(kUpdateFloaterOpacity, int(floater_opacity()), false);
        init_other_undo(document, undo_shape_attributes, 212, false);
        ApplyOpacityToSelection(document);
        record_fixed_token(kOpacityToken, value);
        return true;
    }
    case 4:
        add_sl_slider_fixed(119, kTokenHeaderBytes, 0, 0x10000, 0x100, 0);
        return true;
    default:
        return true;
    }
}

bool proc_floatwin_feather(short mode, session_channel* channel, token_header*, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kFeatherToken, proc_floatwin_feather);
    case 1:
        return ParseFixed(channel, text, kFeatherToken, 50.0);
    case 2:
        return PrintFixed(channel, "floating_feather");
    case 3:
    {
        int32_t value = 0;
        if (!ReadFixed(channel, &value))
            return false;
        value = std::clamp(value, 0, 50 * kOneFixed);
        canvas* document = canvas_main_buffer;
        cruiser* current = document ? document->selected_cruiser : nullptr;
        if (current && current->kind != kCruiserGroup && current->kind != kCruiserShape &&
            current->kind != kCruiserText)
            new_feather_value(static_cast<picture*>(current), value, true);
        record_fixed_token(kFeatherToken, value);
        return true;
    }
    case 4:
        add_sl_slider_fixed(120, kTokenHeaderBytes, 0, 50 * 0x10000, 6554, 2);
        return true;
    default:
        return true;
    }
}

bool proc_floatwin_linewidth(short mode, session_channel* channel, token_header*, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kLineWidthToken, proc_floatwin_linewidth);
    case 1:
        return ParseFixed(channel, text, kLineWidthToken, 100.0);
    case 2:
        return PrintFixed(channel, "shape_linewidth");
    case 3:
    {
        int32_t value = 0;
        if (!ReadFixed(channel, &value))
            return false;
        value = std::clamp(value, 0, 100 * kOneFixed);
        canvas* document = canvas_main_buffer;
        if (!document)
            return true;
        local_lineWidth = value;
        update_fixed_dispatcher(kUpdateShapeStrokeWidth, value, false);
        ApplyLineWidthToSelection(document);
        record_fixed_token(kLineWidthToken, value);
        return true;
    }
    case 4:
        // The editor offers what the text form accepts.
        add_sl_slider_fixed(120, kTokenHeaderBytes, 0, 100 * 0x10000, 6554, 2);
        return true;
    default:
        return true;
    }
}

bool proc_floatwin_masking(short mode, session_channel* channel, token_header* header, char** text, bool flag)
{
    short value = 0;
    switch (mode)
    {
    case 0:
        return register_token_row(kMaskingToken, proc_floatwin_masking);
    case 1:
        if (!text || !kw_short(text, nullptr, &value, 1, 3) || !assure_eol(text))
            return false;
        PutMaskingToken(channel, flag, value);
        return true;
    case 2:
    {
        const bool item = header && (header->parameter & 1);
        return ReadShort(channel, &value) &&
               script_printf("%s %d\n", item ? "floating_item_masking" : "floating_background_masking",
                             value) != EOF;
    }
    case 3:
    {
        if (!ReadShort(channel, &value))
            return false;
        const bool item = header && (header->parameter & 1);
        canvas* document = canvas_main_buffer;
        cruiser* current = document ? document->selected_cruiser : nullptr;
        if (item && current)
        {
            switch (value)
            {
            case 1:
                local_item_protect = local_item_inverted = 0;
                break;
            case 2:
                local_item_protect = local_item_inverted = 1;
                break;
            case 3:
                local_item_protect = 1;
                local_item_inverted = 0;
                break;
            default:
                break;
            }
            short shown = 0;
            if (current->kind == kCruiserGroup || current->kind == kCruiserShape ||
                current->kind == kCruiserText)
                local_item_mode = value;
            else
            {
                auto* l = static_cast<layer*>(current);
                l->transparency_masked = local_item_protect;
                l->transparency_inverted = local_item_inverted;
                shown = get_item_mask_value();
            }
            update_short_dispatcher(kUpdateFloaterMaskViewMode, shown, false);
            Invalidate(current);
            MarkChanged(document);
        }
        PutMaskingToken(nullptr, item, value);
        return true;
    }
    default:
        return true;
    }
}

void install_layer_panel()
{
    shape_linewidth_changed = show_shape_linewidth;
    bind_script_handler("proc_compositing_method", proc_compositing_method);
    bind_script_handler("proc_depth_compositing_method", proc_depth_compositing_method);
    bind_script_handler("proc_floatwin_opacity", proc_floatwin_opacity);
    bind_script_handler("proc_floatwin_feather", proc_floatwin_feather);
    bind_script_handler("proc_floatwin_linewidth", proc_floatwin_linewidth);
    bind_script_handler("proc_floatwin_masking", proc_floatwin_masking);
    bind_script_handler("proc_shape_fill", proc_shape_fill);
    bind_script_handler("proc_show_selection_marquee", proc_show_selection_marquee);
    bind_script_handler("proc_drop_with_mask", proc_drop_with_mask);
    bind_script_handler("proc_floatwin_restore_frisket", proc_floatwin_restore_frisket);
    FloaterOpacity::respond = opacity_floating_respond_proc;
    undo_refresh_hooks::flo_reset = flo_reset;
    undo_refresh_hooks::item_mask_value = get_item_mask_value;
    // The restores of undo give the layer controls the restored values.
    undo_restore_hooks::redo_floating_picture = redo_floating_picture;
    undo_restore_hooks::push_update = [](int16_t id, int32_t value)
    { update_short_dispatcher(id, short(value), false); };
    InstallLayerMaskReport();
    layer_control_hooks::set_floater_opacity = set_floater_opacity;
    undo_restore_hooks::set_floater_opacity = [](uint16_t opacity) { set_floater_opacity(int(opacity)); };
    undo_restore_hooks::set_floater_feather = [](int32_t feather) { set_floater_feather(feather); };
    undo_restore_hooks::new_feather_value = new_feather_value;
    layer_operations_host.flo_reset = flo_reset;
    // A method or layer change may leave the brush unable to paint there.
    layer_panel_hooks::display_brush_caution_icon = display_brush_caution_icon;
    stacking_host.deselect_all_floating_selections = deselect_all_floating_selections;
    register_scroll_bar_procs(kFloaterListScrollBar, flo_scroll_metrics, flo_scroll_hit);
}
