#include "StoreContexts.h"

#include "BrushState.h"

#include "Platform/FixMath/FixMath.h"
#include "Utility/ColorOps.h"

#include <new>

void build_mask_table()
{
    BrushStateRec& s = *pBSR;
    if (!s.mask_table)
    {
        s.mask_table = new (std::nothrow) uint32_t[256];
        if (!s.mask_table)
            return;
    }
    // Entry i weighs the current colour by i / 255 as a 16-bit weight
    // (0 .. 0xFEFF); the last entry by 0xFFFF, not 0x10000.
    for (int i = 0; i < 255; ++i)
        s.mask_table[i] =
            mix_colors(s.bkg_color, s.cur_color, uint16_t(FixRatio(int16_t(i), 255))) & 0xFFFFFF;
    s.mask_table[255] = mix_colors(s.bkg_color, s.cur_color, 0xFFFF) & 0xFFFFFF;
}
