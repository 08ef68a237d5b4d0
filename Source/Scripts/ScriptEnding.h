// Recording sessions, the always-on background recording, and ending all
// scripting in one call before the program quits or the workspace changes.
//
// Main thread only.
#pragma once

#include "ScriptTypes.h"

// The user's recording runs (on rec_chan).
extern bool full_recording;
extern session_channel* rec_chan;
// The background recording's channel; null while it does not run.
extern session_channel* always_chan;
// The switch of the background recording (a user preference, off unless
// the user turned it on).
extern bool always_recording_enabled;

// A recording session into a new script of the current library, given
// every recorded token; null when no library is current. With full, the
// current state is not snapshot first (the background recording).
session_channel* start_recording_session(bool full);
// Ends the session: its end token, its storage closed, the record freed.
// Without store the recorded script is deleted again.
void end_recording_session(session_channel* channel, bool store);
// Starts the background recording when its switch is on and none runs.
void start_always_recording();

// What ending scripting needs from the stroke life cycle above: ends the
// stroke a playback is in the middle of. Null: no stroke can be open.
struct ScriptEndingHost
{
    void (*stroke_end_playback)() = nullptr;
};
extern ScriptEndingHost script_ending_host;

// Ends the user's recording (or else every playback), then the background
// recording, then clears the simple parameters.
void terminate_scripts();
