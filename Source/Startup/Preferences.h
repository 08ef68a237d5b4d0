// The preferences record: the settings the program keeps between runs in
// the order they are stored. The typed fields are the ones other parts
// read and write; the stored record is 714 bytes, built from them and from
// the bytes of a loaded record that no field here names.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kPrefsRecordSize = 714;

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
    // Show the welcome window at start-up.
    uint8_t show_welcome = 1;
    // The stored image; the typed fields above are laid over it when the
    // record is written.
    uint8_t raw[kPrefsRecordSize] = {};
};

// The one preferences record of the program.
extern preferences_record prefs;

// The record's defaults: every byte zero but the documented defaults.
void prefs_set_defaults(preferences_record& record);
// The 714 bytes stored for the record (machine byte order).
void prefs_to_bytes(const preferences_record& record, uint8_t out[kPrefsRecordSize]);
// The share of physical memory the raster core may use, in percent (1 to
// 100; a stored value outside is taken as the default 80).
int prefs_memory_share(const preferences_record& record);
// Takes a stored record: false, leaving the record alone, when it is not
// 714 bytes or its version byte is below 9.
bool prefs_from_bytes(preferences_record& record, const uint8_t* bytes, size_t size);
