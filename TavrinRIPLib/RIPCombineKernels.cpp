// The kernels of the per-channel composite methods (normal, multiply, screen,
// overlay, hard and soft light, darken, lighten, difference, reverse-out),
// the mask display kernels and the empty kernel. Built at the project's
// baseline so that the integer loops vectorise.
#include "RIPCombineKernels_p.h"

#define RIP_FC_NAME(family, variant) RIP_fc_##family##_##variant

RIP_FC_SIMPLE_FAMILIES(RIP_FC_DEFINE_INTEGER)
RIP_FC_DEFINE_ALPHA(opacity)
RIP_FC_DEFINE_ALPHA(mul)
RIP_FC_DEFINE_ALPHA(screen)
RIP_FC_DEFINE_ALPHA(overlay)
RIP_FC_DEFINE_ALPHA(hard_light)
RIP_FC_DEFINE_ALPHA(soft_light)
RIP_FC_DEFINE_ALPHA(darken)
RIP_FC_DEFINE_ALPHA(lighten)
RIP_FC_DEFINE_ALPHA(difference)
RIP_FC_DEFINE_ALPHA(rev)

void RIP_fc_zero_opacity(uint32_t*, uint32_t*, int16_t) {}

void RIP_fc_viewmask_flat(uint32_t* d, uint32_t* s, int16_t count)
{
    if (count > 0)
        ViewMaskLoop(d, s, count, IRIP::GetFloatCombineOpacity());
}

void RIP_fc_max_viewmask_flat(uint32_t* d, uint32_t* s, int16_t count)
{
    if (count > 0)
        MaxViewMaskLoop(d, s, count);
}
