// Colour separations as far as painting needs them so far: the printable-
// colours mode, which brings a painting colour to what the printer can
// print through the separation set-up in force.
#pragma once

#include <cstdint>

// The conversions of the separation set-up in force: RGB to packed inks
// (cyan in the top byte) and packed inks to the RGB the device prints.
// The set-up installs them; both null while none is in force.
struct SeparationConversions
{
    uint32_t (*to_inks)(uint32_t rgb) = nullptr;
    uint32_t (*printed_color)(uint32_t inks) = nullptr;
};
extern SeparationConversions separation_conversions;

// The printable-colours mode: switched on only once a set-up is in force.
extern bool printable_colors;

// One-entry conversion cache: the last RGB converted (-1 none) and its inks.
// A new set-up resets it.
extern int32_t lastRGB;
extern uint32_t lastCMYK;
void reset_separation_cache();

// With the mode on, replaces the packed RGB colour in place by the colour the
// device prints for it (its top byte cleared); with the mode off, or no
// set-up in force, leaves it unchanged.
void printable_color_check(uint32_t* color);
