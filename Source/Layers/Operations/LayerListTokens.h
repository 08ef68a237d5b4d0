// The Layers panel's own script tokens: renaming and offsetting a layer
// (91, "floating_name_and_options"), opening and closing a group (92),
// moving a layer named by its selection path above another (150,
// "floater_move"), and a layer's open and visible attributes (256,
// "floater_list_attributes"); and the layer move they play back.
//
// Tokens 150 and 256 carry layer references as raw bytes with their sizes;
// a stored script is outside input, so each size is checked against the
// token's length before anything is read or allocated.
//
// Main thread only.
#pragma once

#include <cstdint>

class cruiser;
struct session_channel;
struct token_header;

constexpr short kFloatSelectToken = 90;
constexpr short kFloatNameToken = 91;
constexpr short kFloatOpenCloseToken = 92;
constexpr short kFloaterMoveToken = 150;
constexpr short kFloaterListAttributesToken = 256;
// Composite methods a layer can carry.
constexpr short kLastCompositeMethod = 25;
// The largest reference a text line may declare.
constexpr int32_t kMaxReferenceSize = 100000000;

// What the handlers ask of the parts above them; a missing entry is a part
// that is not there.
struct LayerListTokenHost
{
    // The layer a selection-path text (NUL-terminated) names, or null.
    cruiser* (*interpret_path)(const char* path) = nullptr;
    // Renames the layer, moves it by the offsets and sets its composite
    // method.
    void (*change_float_item)(cruiser* layer, const unsigned char* pascal_name, short top, short left,
                              short method) = nullptr;
    // Selects the layers a selection path names (none for an empty one)
    // after dropping the current selection; true when it succeeded.
    bool (*set_float_path)(const char* path) = nullptr;
    // Shows or hides the layer through the Layers panel's operation.
    void (*set_visibility)(cruiser* layer, bool visible) = nullptr;
};
extern LayerListTokenHost layer_list_token_host;

// Records token 91 on every recording channel; afterwards name holds the
// text zero-terminated (the length byte removed). name: a Pascal string in a
// buffer of at least 257 bytes.
void rec_float_name(unsigned char* name, short top, short left, short method);

// Moves item directly above target, in target's list, with undo (kind 5,
// operation 150); recomputes the groups it left and entered.
void do_floater_move(cruiser* item, cruiser* target);

bool proc_float_select(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_float_name(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_float_open_close_group(short mode, session_channel* channel, token_header* header, char** text,
                                 bool flag);
bool proc_floater_move(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_floater_list_attributes(short mode, session_channel* channel, token_header* header, char** text,
                                  bool flag);
void bind_layer_list_script_handlers();
