// The mixer pad's brush wells: for each stroke copy the colour a brush
// picked up from the mixer, and whether it is still good. A colour change
// makes every well stale; the next charge refills it from the mixer's
// sampled colour.
#pragma once

#include <cstdint>

inline constexpr int kMixerWellSlots = 24;

struct MixerBrushWells
{
    uint32_t color = 0;   // 0x00RRGGBB
    uint32_t color2D = 0; // the colour of the two-dimensional well
    bool stale = true;
};

// The colour the mixer pad's sampler holds (0x00RRGGBB).
extern uint32_t mixer_sample_color;

// Marks every brush well stale.
void InvalidateMixerWells();
// The wells of stroke copy slot; null outside 0 .. 23.
void* GetMixerBrushWells(int32_t slot);
// Loads the mixer's sampled colour into the wells (a null wells: nothing);
// with flag, only when they are stale.
void CopyToMixerBrushWells(void* wells, bool flag);
// The same for the two-dimensional well.
void CopyTo2DMixerBrushWells(void* wells, bool flag);
// Charges the wells from the mixer when they are stale (flag: always).
void ChargeWellFromMixer(void* wells, bool flag);
// The wells' colour (flag: the two-dimensional well's); 0 for null wells.
uint32_t MixerWellColor(void* wells, bool flag);
