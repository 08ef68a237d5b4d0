// Layer commands that make layers plainer or change a layer's extent:
// collapse (the selected layers, or one selected group, into one pixel
// layer), trim (to the bounds of the content), expand (the canvas-size
// dialog on the selected layer) and commit (a layer of a special kind into
// a plain one); the tokens of collapse (136) and trim (134).
//
// Main thread only.
#pragma once

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class canvas;
class cruiser;
struct session_channel;
struct token_header;

constexpr short kCollapseToken = 136;
constexpr short kTrimToken = 134;
constexpr int16_t kCommitWetLayerOperation = 284;
constexpr short kTrimFailedAlert = 249;
constexpr short kCommitWetFailedAlert = 568;

// What the commands ask of the parts above them; a missing entry is a part
// that is not there.
struct LayerCommandsHost
{
    // The current edit area's document, or null without one.
    canvas* (*edit_area_document)() = nullptr;
    // Trims the layer to its content (the canvas code).
    void (*trim_proc)(canvas* document, cruiser* layer) = nullptr;
    // The interactive canvas-size command on the selected layer.
    void (*canvas_size)() = nullptr;
    void (*update_layer_corner_info)(bool) = nullptr;
    // A reference layer becomes a pixel layer.
    void (*reference_to_floater)(canvas* document, cruiser* layer) = nullptr;
};
extern LayerCommandsHost layer_commands_host;

void collapse_btn_proc(short method, short depth, bool keep_defaults, unsigned short opacity,
                       bool full_opacity, const TZkStringUTF8& group_name, bool record);
void trim_btn_proc();
void expand_btn_proc();
void general_commit();

bool proc_collapse(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_trim(short mode, session_channel* channel, token_header* header, char** text, bool flag);
void bind_layer_command_script_handlers();
