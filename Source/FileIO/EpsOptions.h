// The EPS writer's options, which the "save_as_eps" script token sets and
// records. The writer itself belongs to the foreign formats.
#pragma once

#include <cstdint>

extern bool eps_hex_data;
extern bool eps_no_dotgain;
extern bool eps_no_angles;
extern bool eps_clip_path_frisket;
extern bool eps_main_file_data;
extern bool eps_main_file_color;
extern bool eps_use_page_setup;
extern int16_t eps_spot_type;
// False while a played script saves: the writer asks nothing.
extern bool eps_do_dialog;
