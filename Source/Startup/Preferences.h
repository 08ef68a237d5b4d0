// The preferences record: the settings the program keeps between runs in
// the order they are stored. So far the fields that new documents read.
#pragma once

#include <cstdint>

struct preferences_record
{
    // The unit in which new documents give their width and height (0
    // pixels, 1 inches, 2 centimetres, ...).
    int16_t units = 0;
    // The commit dialog's "don't show again" and commit-without-asking.
    uint8_t commit_dont_show = 0;
    uint8_t commit_without_asking = 0;
    // Clicking a layer's pixels makes it the current layer.
    uint8_t auto_select_layer = 0;
};

// The one preferences record of the program.
extern preferences_record prefs;
