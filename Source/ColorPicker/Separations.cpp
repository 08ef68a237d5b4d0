#include "Separations.h"

SeparationConversions separation_conversions;
bool printable_colors = false;
int32_t lastRGB = -1;
uint32_t lastCMYK = 0;

void reset_separation_cache()
{
    lastRGB = -1;
    lastCMYK = 0;
}

void printable_color_check(uint32_t* color)
{
    if (!color || !printable_colors)
        return;
    const SeparationConversions& s = separation_conversions;
    if (!s.to_inks || !s.printed_color)
        return;
    const uint32_t rgb = *color & 0xFFFFFF;
    // Flat colours repeat: the last conversion is reused.
    const uint32_t inks = int32_t(rgb) == lastRGB ? lastCMYK : s.to_inks(rgb);
    lastRGB = int32_t(rgb);
    lastCMYK = inks;
    *color = s.printed_color(inks) & 0xFFFFFF;
}
