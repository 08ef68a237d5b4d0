#include "ProgressMeter.h"

bool block_abort = false;
bool aborted = false;

namespace
{
struct Meter
{
    ProgressMeter::State state;
    bool cancelRequested = false;
};

Meter& TheMeter()
{
    static Meter meter;
    return meter;
}
} // namespace

void wk_start(const std::string& title)
{
    Meter& meter = TheMeter();
    meter.state.shown = true;
    meter.state.title = title;
    meter.state.fraction = 0;
    meter.state.advances = 0;
    ++meter.state.started;
    // A cancel asked for before this operation is not for it.
    meter.cancelRequested = false;
}

bool wk_fraction(Fixed fraction, bool allow_cancel)
{
    Meter& meter = TheMeter();
    if (meter.state.shown)
    {
        meter.state.fraction = fraction < 0 ? 0 : fraction > 0x10000 ? 0x10000 : fraction;
        ++meter.state.advances;
    }
    if (!allow_cancel || block_abort)
        return false;
    return test_abort();
}

void wk_done()
{
    Meter& meter = TheMeter();
    if (!meter.state.shown)
        return;
    meter.state.shown = false;
    ++meter.state.ended;
}

bool test_abort()
{
    Meter& meter = TheMeter();
    const bool asked = meter.cancelRequested;
    meter.cancelRequested = false;
    return asked;
}

namespace ProgressMeter
{
const State& Current()
{
    return TheMeter().state;
}

void RequestCancel()
{
    TheMeter().cancelRequested = true;
}
} // namespace ProgressMeter
