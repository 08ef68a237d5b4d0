#include "GradientRamp.h"

#include "Source/CurrentColor/CurrentColor.h"
#include "Utility/ColorOps.h"

#include <algorithm>
#include <new>

void* sample_ramp = nullptr;
bool ramp_changed = true;
bool ramp_current_color = false;
uint32_t ramp_fg_color = 0, ramp_bg_color = 0;
int16_t ramp_grad_order = 0;
bool ramp_redone = false;
GradientInEdit gradient_in_edit;

namespace
{
// The order applied to a 16.16 position a in 0..0x10000; the reversed
// orders subtract from 0xFFFF, so position 1 evaluates at -1.
int32_t Ordered(int32_t a, int16_t order)
{
    const int32_t mirror = 2 * a >= 0x10000 ? 0x20000 - 2 * a : 2 * a;
    const int32_t twice = 2 * a >= 0x10000 ? 2 * a - 0x10000 : 2 * a;
    switch (order)
    {
    case 1:
        return mirror;
    case 2:
        return twice;
    case 3:
        return 0xFFFF - a;
    case 4:
        return 0xFFFF - mirror;
    case 5:
        return 0xFFFF - twice;
    default:
        return a;
    }
}

uint32_t Entry(int32_t f, uint32_t main, uint32_t additional)
{
    const GradientInEdit& g = gradient_in_edit;
    const int n = int(g.colors.size());
    if (g.samples < 0 || n == 0)
    {
        if (f >= 0x10000)
            return main;
        if (f < 1)
            return additional;
        return mix_colors(additional, main, uint16_t(f));
    }
    const int count = g.samples < n ? std::max<int>(g.samples, 1) : n;
    const int64_t p = f < 0 ? 0 : int64_t(f) * (count - 1);
    const int64_t k = std::min<int64_t>(p >> 16, count - 1);
    if (k == count - 1)
        return g.colors[size_t(k)] & 0xFFFFFF;
    return mix_colors(g.colors[size_t(k)] & 0xFFFFFF, g.colors[size_t(k + 1)] & 0xFFFFFF,
                      uint16_t(p & 0xFFFF));
}
} // namespace

void test_update_ramp()
{
    using Halvane::Tavrin::CurrentColor;
    const GradientInEdit& g = gradient_in_edit;
    const uint32_t main = CurrentColor::fore_rgb & 0xFFFFFF, additional = CurrentColor::back_rgb & 0xFFFFFF;
    const bool twoColours = g.samples < 0;
    if (twoColours)
        ramp_changed = !(ramp_current_color && ramp_fg_color == main && ramp_bg_color == additional &&
                         ramp_grad_order == g.order);
    if (!ramp_changed && sample_ramp)
        return;
    if (!sample_ramp)
        sample_ramp = new (std::nothrow) uint32_t[kRampEntries];
    if (!sample_ramp)
        return;
    auto* ramp = static_cast<uint32_t*>(sample_ramp);
    for (int i = 0; i <= 4096; ++i)
        ramp[i] = Entry(Ordered(16 * i, g.order), main, additional);
    const uint32_t last = Entry(Ordered(0x10000, g.order), main, additional);
    for (int i = 4097; i < kRampEntries; ++i)
        ramp[i] = last;
    ramp_changed = false;
    ramp_current_color = twoColours;
    if (twoColours)
        ramp_fg_color = main, ramp_bg_color = additional, ramp_grad_order = g.order;
    ramp_redone = true;
}
