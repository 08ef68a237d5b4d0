// Three drawing options the Layers panel shows as check boxes: auto-select
// layer, preserve transparency and pick up underlying colour; their change
// procedures and their parameter-change tokens (126, 127, 129).
//
// Main thread only.
#pragma once

#include <cstdint>

struct session_channel;
struct token_header;

constexpr short kAutoSelectParameter = 126;
constexpr short kPreserveTransparencyParameter = 127;
constexpr short kPickUpUnderlyingParameter = 129;
// Update identifiers of the three check boxes.
constexpr short kUpdateAutoSelectLayer = 3;
constexpr short kUpdatePreserveTransparency = 279;
constexpr short kUpdatePickUpUnderlying = 274;

// What a change asks of the brush code above; missing: nothing to rebuild.
struct DrawingOptionsHost
{
    // Rebuilds the drawing buffer and the pen for the current pixel layer.
    void (*rebuild_pen)() = nullptr;
};
extern DrawingOptionsHost drawing_options_host;

void auto_select_layer_changeproc(short ignored, bool on);
void preserve_transparency_changeproc(short ignored, bool on);
void pick_up_underlying_color_changeproc(short ignored, bool on);

bool proc_auto_select_layer(short mode, session_channel* channel, token_header* header, char** text,
                            bool flag);
bool proc_preserve_transparency(short mode, session_channel* channel, token_header* header, char** text,
                                bool flag);
bool proc_pick_up_underlying_color(short mode, session_channel* channel, token_header* header, char** text,
                                   bool flag);
void bind_drawing_option_script_handlers();
