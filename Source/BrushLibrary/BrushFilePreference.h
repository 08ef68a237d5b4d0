// The brush library the user preferences name, and the one that is open.
#pragma once

#include <string>

// The preferred brush library (the preference) and the open one.
void set_preferred_brush_file(const std::string& name);
const std::string& preferred_brush_file();
void set_open_brush_file(const std::string& name);
const std::string& open_brush_file();
// Times the preferred library was opened again.
int brush_file_reopen_count();

// Re-opens the brush library named in the user preferences when it is not
// the open one.
void assure_tavrin6_brush_file();
