#include "MaskRestore.h"

#include "Utility/ColorOps.h"

namespace
{
unsigned short Weight(uint32_t pixel)
{
    return static_cast<unsigned short>((pixel >> 24) * 257);
}
} // namespace

void mask_restore(uint32_t* fresh, const uint32_t* old, const uint32_t* mask, int count)
{
    for (int i = 0; i < count; ++i)
        fresh[i] = (mix_colors(fresh[i], old[i], Weight(mask[i])) & 0x00FFFFFF) | (old[i] & 0xFF000000);
}

void mask_restore(uint32_t* fresh, const uint32_t* old, int count)
{
    for (int i = 0; i < count; ++i)
        fresh[i] = (mix_colors(fresh[i], old[i], Weight(old[i])) & 0x00FFFFFF) | (old[i] & 0xFF000000);
}

void mask_restore_alpha(uint32_t* fresh, const uint32_t* old, const uint32_t* mask, int count)
{
    for (int i = 0; i < count; ++i)
        fresh[i] = mix_colors_mask(fresh[i], old[i], Weight(mask[i]));
}
