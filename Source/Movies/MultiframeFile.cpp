#include "MultiframeFile.h"

namespace
{
bool onion_skinning = false;
}

bool is_movie_onion_skinning_enabled()
{
    return onion_skinning;
}

void set_movie_onion_skinning_enabled(bool on)
{
    onion_skinning = on;
}
