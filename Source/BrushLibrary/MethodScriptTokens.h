// The script tokens of brush method changes: "method" (a short parameter
// change carrying the method number) and "plugin_method" (the identifier
// of a plug-in brush method). Main thread only.
#pragma once

#include "Source/Scripts/ScriptTypes.h"

// Records a method to every recording channel: a built-in method as a
// "method" parameter change, a plug-in method as "plugin_method" with the
// current plug-in brush (method 2 when there is none).
void rec_method_change(short method);

bool proc_method_popup(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_plugin_method(short mode, session_channel* channel, token_header* header, char** text, bool flag);

// Binds both handlers and installs the method recorder of the method
// menus.
void bind_method_token_handlers();
