#include "ToolSubtools.h"

int16_t pen_subtool_index = 0;
int16_t pointer_subtool_index = 0;
