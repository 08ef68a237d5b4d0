// One running playback and the re-mapping of recorded positions onto the
// rectangle a script is played into.
#pragma once

#include "ScriptTypes.h"

#include "Source/CompositionGuides/SymmetryData.h"

#include <cstdint>

class canvas;
class cruiser;
class cruiser_group;
struct frisket;
class TZkStringUTF8;

struct playback_state
{
    playback_state* next;
    int32_t from_x, from_y;   // 16.16: origin of the recorded rectangle
    int32_t scale_x, scale_y; // 16.16
    int32_t to_x, to_y;       // 16.16: origin of the target rectangle
    uint32_t frame_tick;
    canvas* document;
    session_channel* channel;
    short kind; // 1 ordinary, 3 onto the frames of a movie
    uint8_t version_3_script;
    uint8_t remap;
    uint8_t first_point_pending;
    uint8_t skip_points;
    uint8_t saved_suspend;
    short script_version;
    uint8_t stroke_open;
};

// The innermost running playback.
extern playback_state* global_pbs;

// A stop is in progress (re-entrancy guard).
extern bool in_playback_stop;
// Each step may advance a movie document by one frame and store the frames.
extern bool save_frames_on_playback;
// Ticks between two movie frames while frames are saved.
extern int32_t frame_time_delta;
// The current document's symmetry settings when the playback began.
extern CSymmetryData symmetryData;

// How many playbacks may run nested inside each other.
constexpr int kMostNestedPlaybacks = 12;

// Begins an asynchronous playback of a script of the current library.
bool playback_init(short scriptNo, short kind);
// Plays the next token; false when the playback cannot go on.
bool playback_step(playback_state* pbs, bool check_events);
// Ends the innermost playback, or every one with all; false when the user
// aborted.
bool playback_stop(bool all);
// Plays a library script, or a script held in memory, to its end.
bool playback_session(short scriptNo, short kind, bool check_events);
bool playback_session(const uint8_t* bytes, int32_t length, const TZkStringUTF8& name, bool check_events);
// One asynchronous step on a null event; false when nothing runs.
bool handleScriptStepEvent();
// The user's cancel key: stops all playback.
void handleScriptStopEvent();
bool isFullPlayback();
void setFullPlayback(bool running);
// Running playbacks on the stack.
int playback_depth();
// Requirement bit 0x0100 of the token played last.
bool last_token_continues_single_step();

// Selecting layers by the path the layer-selection token records
// ("/2,3", "/1/2"): numbered from the end of each layer list.
bool set_float_path(const char* path);
bool float_select_path(cruiser_group* group, cruiser* layer, const char* path);

// What playback asks of the parts of the program above it. Each installs
// its entry at start-up; a missing entry is a part that is not there.
struct PlaybackHost
{
    // The tile manager makes its desired free memory plus extra bytes free.
    void (*memory_prep)(uint32_t extra) = nullptr;
    // Redraws the windows named by pending update events.
    void (*serve_update_events)() = nullptr;
    // The current tool erases its brush ghost.
    void (*erase_ghost)() = nullptr;
    // Stroke previews held back (false) or allowed again (true).
    void (*allow_stroke_previews)(bool allowed) = nullptr;
    // The menus enter (true) or leave (false) their modal state.
    void (*modal_menus)(bool modal) = nullptr;
    // Redraws the whole document, or one rectangle of it.
    void (*redraw_document)(canvas* document) = nullptr;
    void (*redraw_rect)(canvas* document, const Rect& area) = nullptr;
    // Opens undo for painting before a painting token on a new movie frame.
    void (*start_undo_for_painting)(short kind) = nullptr;
    // The channel list and the layer list controls start again.
    void (*reset_layer_lists)() = nullptr;
    // The brush variant preview is drawn again.
    void (*refresh_variant_preview)() = nullptr;
    // The current document's selection is a path selection, not a marquee.
    bool (*has_path_selection)(canvas* document) = nullptr;
    // Something is on the clipboard.
    bool (*clipboard_filled)() = nullptr;
};
extern PlaybackHost playback_host;

// Re-mapping from the recorded rectangle onto the target one (top, left,
// bottom, right). A recorded rectangle without width or height cannot be
// scaled from: re-mapping stays off then (false).
bool set_playback_remapping(playback_state* pbs, const Rect& recorded, const Rect& target);

void xform_fixed_pnt(playback_state* pbs, int32_t* x, int32_t* y);
void xform_pnt(playback_state* pbs, Point* point);
void xform_Rect(playback_state* pbs, Rect* rect);
void xform_delta_x(playback_state* pbs, short* dx);
void xform_delta_y(playback_state* pbs, short* dy);
void xform_double_pnt(playback_state* pbs, double* x, double* y);
// Every point of the path, points 0 to its last-point index, and of its
// sub-paths, as 16.16 coordinates.
void xform_frisket(playback_state* pbs, frisket* path);
// The paths of the list that take part in the selection (flag 0x2000).
void xform_frisket_queue(playback_state* pbs, queue* paths);
