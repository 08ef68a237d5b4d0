// The Scripts panel's playback state: paused, single stepping, and the
// buttons that show it.
#pragma once

// Panel state of a playback.
extern bool play_paused;
extern bool single_stepping;
// The token played last lets single stepping run on past it.
extern bool single_stepping_continue;

// Update identifiers of the panel's buttons.
enum : short
{
    kPauseButtonUpdate = 288,
    kPlayButtonUpdate = 289,
    kRecordButtonUpdate = 290,
    kSingleStepButtonUpdate = 291
};

// A playback begins: play pressed, pause and single step released.
void session_begin();
// Nothing plays any more: every playback button released.
void session_finished();
// Single stepping pauses after a step.
void session_exit_playback_single_step();
