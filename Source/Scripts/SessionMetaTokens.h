// The tokens that describe a script rather than an operation: when and by
// whom it was recorded, its version, its reference rectangle, the script it
// plays, an instruction text and a view rotation.
#pragma once

#include "ScriptTypes.h"

// Binds the handlers by their names before initialize_scripts.
void bind_session_meta_handlers();

// The version of scripts this program records.
short GetScriptVersionNumber();

// Where playback finds the target of re-mapping: the current document's
// selection rectangle when the selection is a plain rectangle. Installed by
// the selection code; none: the rectangle the selection library keeps.
extern bool (*playback_marquee_rect)(Rect* area);
