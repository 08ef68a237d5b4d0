#include "ScriptEnding.h"

#include "Playback.h"
#include "Recorder.h"
#include "ScriptPanel.h"
#include "Session.h"

#include "Source/Contents/Recording/SimpleParams.h"

bool full_recording = false;
session_channel* rec_chan = nullptr;
session_channel* always_chan = nullptr;
bool always_recording_enabled = false;
ScriptEndingHost script_ending_host;

session_channel* start_recording_session(bool)
{
    session_channel* channel = token_start(kLibraryChannel, 0);
    if (channel)
        channel->flags |= kChannelBroadcast;
    return channel;
}

void end_recording_session(session_channel* channel, bool store)
{
    if (!channel)
        return;
    rec_token_direct(channel, 0);
    token_end(channel);
    if (!store)
        delete_last_recording(channel);
    session_free(channel);
}

void start_always_recording()
{
    if (always_recording_enabled && !always_chan)
        always_chan = start_recording_session(true);
}

namespace
{
void EndPlayedStroke()
{
    if (global_pbs && global_pbs->stroke_open && script_ending_host.stroke_end_playback)
        script_ending_host.stroke_end_playback();
}
} // namespace

void terminate_scripts()
{
    if (full_recording)
    {
        EndPlayedStroke();
        end_recording_session(rec_chan, true);
        rec_chan = nullptr;
        full_recording = false;
    }
    else if (play_paused || isFullPlayback())
    {
        EndPlayedStroke();
        playback_stop(true);
        session_finished();
    }
    end_recording_session(always_chan, true);
    always_chan = nullptr;
    TerminateSimpleParams();
}
