#include "ScriptPanel.h"

#include "Playback.h"

#include "Source/UIUpdate/UpdateTable.h"

bool play_paused = false;
bool single_stepping = false;
bool single_stepping_continue = false;

namespace
{
void Show(short id, bool pressed)
{
    update_bool_dispatcher(id, pressed, true);
}
} // namespace

void session_begin()
{
    single_stepping = false;
    play_paused = false;
    Show(kPlayButtonUpdate, true);
    Show(kPauseButtonUpdate, false);
    Show(kSingleStepButtonUpdate, false);
}

void session_finished()
{
    setFullPlayback(false);
    single_stepping = false;
    play_paused = false;
    Show(kPlayButtonUpdate, false);
    Show(kPauseButtonUpdate, false);
    Show(kSingleStepButtonUpdate, false);
    if (playback_host.modal_menus)
        playback_host.modal_menus(false);
}

void session_exit_playback_single_step()
{
    play_paused = true;
    setFullPlayback(false);
    single_stepping = false;
    Show(kPlayButtonUpdate, false);
    Show(kSingleStepButtonUpdate, false);
    Show(kPauseButtonUpdate, true);
    if (playback_host.modal_menus)
        playback_host.modal_menus(false);
}
