// The progress meter of long operations. The panel that shows it belongs to
// the user interface; here is its state, which the panel reads, and the
// user's request to cancel, which the panel's button makes.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <string>

// Starts the meter under a title.
void wk_start(const std::string& title);
// Advances the meter to fraction (16.16, 0x10000 = done). True when the
// user asked to cancel and allow_cancel is set and block_abort is not.
bool wk_fraction(Fixed fraction, bool allow_cancel);
// Ends the meter.
void wk_done();
// True when the user asked to abort the running operation (the request is
// taken by this call).
bool test_abort();

// While set, the running operation cannot be cancelled.
extern bool block_abort;
// Set when the user cancelled a script playback or one of its tokens failed
// for want of what it needs; the player reads and clears it.
extern bool aborted;

namespace ProgressMeter
{
struct State
{
    bool shown = false;
    std::string title;
    Fixed fraction = 0;
    // Calls since the meter was started.
    int advances = 0;
    // Meters started and ended since start-up.
    int started = 0;
    int ended = 0;
};
const State& Current();
// The user's cancel (the meter's button, or Command-period).
void RequestCancel();
// For tests: the user cancels just before the advance-th wk_fraction (from
// 1) of the meter-th meter started from now (1: the next), so an operation
// can be stopped midway. An advance of 0 takes the request back; a request
// not reached ends with its meter.
void RequestCancelAtAdvance(int advance, int meter = 1);
} // namespace ProgressMeter
