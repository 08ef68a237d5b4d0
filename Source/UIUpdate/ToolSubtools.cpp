#include "ToolSubtools.h"

int16_t pen_subtool_index = 0;
