#include "ProgressMeter.h"

bool block_abort = false;
bool aborted = false;

namespace
{
struct Meter
{
    ProgressMeter::State state;
    bool cancelRequested = false;
    // The advance to cancel at (0: none), the meters to start until it is
    // armed for the one running.
    int cancelAtNext = 0;
    int metersUntilArmed = 0;
    int cancelAt = 0;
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
    meter.cancelAt = 0;
    if (meter.cancelAtNext != 0 && --meter.metersUntilArmed == 0)
    {
        meter.cancelAt = meter.cancelAtNext;
        meter.cancelAtNext = 0;
    }
}

bool wk_fraction(Fixed fraction, bool allow_cancel)
{
    Meter& meter = TheMeter();
    if (meter.state.shown)
    {
        meter.state.fraction = fraction < 0 ? 0 : fraction > 0x10000 ? 0x10000 : fraction;
        ++meter.state.advances;
        if (meter.cancelAt != 0 && meter.state.advances == meter.cancelAt)
        {
            meter.cancelRequested = true;
            meter.cancelAt = 0;
        }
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
    meter.cancelAt = 0;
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

void RequestCancelAtAdvance(int advance, int meter)
{
    Meter& m = TheMeter();
    const bool valid = advance > 0 && meter > 0;
    m.cancelAtNext = valid ? advance : 0;
    m.metersUntilArmed = valid ? meter : 0;
}
} // namespace ProgressMeter
