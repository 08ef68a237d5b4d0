// One running playback and the re-mapping of recorded positions onto the
// rectangle a script is played into.
#pragma once

#include "ScriptTypes.h"

class canvas;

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
