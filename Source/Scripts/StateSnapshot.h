// What a playback needs restored before it repeats a recording: the brush,
// paper, content choices, tool and a few painting options, written as
// ordinary tokens at the start of a full recording and into a look.
#pragma once

#include "ScriptTypes.h"

// The settings of the parts that own them. Each part installs its entry;
// a missing recorder is a part that is not there (nothing is written for
// it), a missing value reads 0. A recorder given a null channel broadcasts.
struct StateSnapshotHost
{
    // Steps 1 to 9: variant, paper, flow map, the content libraries and
    // the nozzle, in that order.
    void (*record_content)(session_channel* channel) = nullptr;
    // The nozzle option "use_brush_grid".
    short (*use_brush_grid)() = nullptr;
    // The current tool (or -1), then the gradient and pattern options.
    void (*record_tool_and_options)(session_channel* channel) = nullptr;
    short (*preserve_transparency)() = nullptr;
    short (*pick_up_underlying_colour)() = nullptr;
    void (*record_wind_direction)(session_channel* channel) = nullptr;
};
extern StateSnapshotHost state_snapshot_host;

// Parameters the snapshot writes itself.
enum : short
{
    kUseBrushGridParameter = 55,
    kPreserveTransparencyParameter = 127,
    kPickUpUnderlyingColourParameter = 129
};

// Broadcasts the snapshot.
void record_state_stuff();
// Writes the snapshot into one channel (null: broadcasts).
void record_state_stuff_direct(session_channel* channel);
