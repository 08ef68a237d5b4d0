// A movie's frame stack as the display reads it: how many frames the onion
// skin blends and the sheets holding the earlier frames.
#pragma once

#include <cstdint>

class picture;

struct multiframe_file
{
    // Frames blended by the onion skin, the current one included (2 to 5
    // while onion skinning is on).
    int16_t onion_layers = 2;
    // The earlier frames, most recent first, each a picture the size of the
    // document; the first onion_layers - 1 are used.
    picture* sheets[4] = {nullptr, nullptr, nullptr, nullptr};
};

// The "multiframe-onionskin-visible" setting (off until set).
bool is_movie_onion_skinning_enabled();
void set_movie_onion_skinning_enabled(bool on);
