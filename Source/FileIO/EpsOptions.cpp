#include "EpsOptions.h"

bool eps_hex_data = false;
bool eps_no_dotgain = false;
bool eps_no_angles = false;
bool eps_clip_path_frisket = false;
bool eps_main_file_data = false;
bool eps_main_file_color = false;
bool eps_use_page_setup = false;
int16_t eps_spot_type = 0;
bool eps_do_dialog = true;
