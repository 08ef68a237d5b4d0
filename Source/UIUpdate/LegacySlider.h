// The old palettes' slider as its stuffing procedures see it: the 16.16
// variable it shows and edits, which the stuffer connects it to.
#pragma once

#include <cstdint>

struct slider
{
    int32_t* value = nullptr;
};
