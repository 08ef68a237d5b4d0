#include "MixerWells.h"

uint32_t mixer_sample_color = 0;

namespace
{
MixerBrushWells wells_by_slot[kMixerWellSlots];
}

void InvalidateMixerWells()
{
    for (MixerBrushWells& w : wells_by_slot)
        w.stale = true;
}

void* GetMixerBrushWells(int32_t slot)
{
    if (slot < 0 || slot >= kMixerWellSlots)
        return nullptr;
    return &wells_by_slot[slot];
}

void CopyToMixerBrushWells(void* wells, bool flag)
{
    auto* w = static_cast<MixerBrushWells*>(wells);
    if (!w || (flag && !w->stale))
        return;
    w->color = mixer_sample_color;
    w->stale = false;
}

void CopyTo2DMixerBrushWells(void* wells, bool flag)
{
    auto* w = static_cast<MixerBrushWells*>(wells);
    if (!w || (flag && !w->stale))
        return;
    w->color2D = mixer_sample_color;
    w->stale = false;
}

void ChargeWellFromMixer(void* wells, bool flag)
{
    auto* w = static_cast<MixerBrushWells*>(wells);
    if (!w || (!flag && !w->stale))
        return;
    w->color = w->color2D = mixer_sample_color;
    w->stale = false;
}

uint32_t MixerWellColor(void* wells, bool flag)
{
    auto* w = static_cast<const MixerBrushWells*>(wells);
    if (!w)
        return 0;
    return flag ? w->color2D : w->color;
}
