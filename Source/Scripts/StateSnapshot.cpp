#include "StateSnapshot.h"

#include "Recorder.h"

StateSnapshotHost state_snapshot_host;

namespace
{
short Value(short (*read)())
{
    return read ? read() : 0;
}

void Record(void (*recorder)(session_channel*), session_channel* channel)
{
    if (recorder)
        recorder(channel);
}
} // namespace

void record_state_stuff()
{
    record_state_stuff_direct(nullptr);
}

void record_state_stuff_direct(session_channel* channel)
{
    const StateSnapshotHost& host = state_snapshot_host;
    Record(host.record_content, channel);
    rec_short_parameter_change_direct(channel, kUseBrushGridParameter, Value(host.use_brush_grid));
    Record(host.record_tool_and_options, channel);
    rec_short_parameter_change_direct(channel, kPreserveTransparencyParameter,
                                      Value(host.preserve_transparency));
    if (short pickUp = Value(host.pick_up_underlying_colour))
        rec_short_parameter_change_direct(channel, kPickUpUnderlyingColourParameter, pickUp);
    Record(host.record_wind_direction, channel);
}
