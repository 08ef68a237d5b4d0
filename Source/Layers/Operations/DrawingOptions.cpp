#include "DrawingOptions.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/Startup/ApplicationGlobals.h"
#include "Source/Startup/Preferences.h"
#include "Source/UIUpdate/UpdateTable.h"

DrawingOptionsHost drawing_options_host;

namespace
{
void RebuildForPixelLayer()
{
    canvas* document = canvas_main_buffer;
    cruiser* current = document ? document->selected_cruiser : nullptr;
    if (current && current->kind == kCruiserPixels && drawing_options_host.rebuild_pen)
        drawing_options_host.rebuild_pen();
}

using change_procedure = void (*)(short, bool);

// The check-box handlers: mode 1 reads "checked" or "unchecked", mode 2
// prints it, mode 3 plays the value back.
bool CheckBoxHandler(short mode, session_channel* channel, token_header* header, char** text, short parameter,
                     short label, const char* keyword, script_handler self, void (*play)(bool))
{
    switch (mode)
    {
    case 0:
        return register_parameter_row(parameter, self);
    case 1:
        if (!text || !*text)
            return false;
        input_checkbox(channel, *text, parameter);
        return err_abort == 0;
    case 2:
    case 3:
    case 4:
    {
        if (mode == 4)
            add_sl_short(label, get_session_offset(channel), 0, 1);
        int16_t value = 0;
        if (!header || session_get_bytes(channel, &value, sizeof value, kField16) != 0)
            return false;
        if (mode == 2)
            output_check_box(keyword, value);
        else if (mode == 3)
            play(value != 0);
        return true;
    }
    default:
        return true;
    }
}
} // namespace

void auto_select_layer_changeproc(short, bool on)
{
    prefs.auto_select_layer = on ? 1 : 0;
    update_bool_dispatcher(kUpdateAutoSelectLayer, on, false);
    rec_short_parameter_change(kAutoSelectParameter, on ? 1 : 0);
}

void preserve_transparency_changeproc(short, bool on)
{
    preserve_transparency = on ? 1 : 0;
    RebuildForPixelLayer();
    update_bool_dispatcher(kUpdatePreserveTransparency, on, false);
    rec_short_parameter_change(kPreserveTransparencyParameter, on ? 1 : 0);
    if (pick_up_underlying_color)
        rec_short_parameter_change(kPickUpUnderlyingParameter, pick_up_underlying_color);
}

void pick_up_underlying_color_changeproc(short, bool on)
{
    pick_up_underlying_color = on ? 1 : 0;
    RebuildForPixelLayer();
    update_bool_dispatcher(kUpdatePickUpUnderlying, on, false);
    rec_short_parameter_change(kPickUpUnderlyingParameter, on ? 1 : 0);
}

bool proc_auto_select_layer(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    return CheckBoxHandler(mode, channel, header, text, kAutoSelectParameter, 438, "auto_select_layer",
                           proc_auto_select_layer, [](bool on) { auto_select_layer_changeproc(0, on); });
}

bool proc_preserve_transparency(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    return CheckBoxHandler(mode, channel, header, text, kPreserveTransparencyParameter, 439,
                           "preserve_transparency", proc_preserve_transparency,
                           [](bool on)
                           {
                               // Preserving transparency and picking up the
                               // colour below exclude each other.
                               pick_up_underlying_color_changeproc(0, false);
                               preserve_transparency_changeproc(0, on);
                           });
}

bool proc_pick_up_underlying_color(short mode, session_channel* channel, token_header* header, char** text,
                                   bool)
{
    return CheckBoxHandler(mode, channel, header, text, kPickUpUnderlyingParameter, 483,
                           "pick_up_underlying_color", proc_pick_up_underlying_color,
                           [](bool on) { pick_up_underlying_color_changeproc(0, on); });
}

void bind_drawing_option_script_handlers()
{
    bind_script_handler("proc_auto_select_layer", proc_auto_select_layer);
    bind_script_handler("proc_preserve_transparency", proc_preserve_transparency);
    bind_script_handler("proc_pick_up_underlying_color", proc_pick_up_underlying_color);
}
