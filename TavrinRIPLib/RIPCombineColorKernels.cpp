// The kernels of the colour-space, pigment, depth and dissolve methods; the
// colour-space methods' integer members are in RIPCombineColorSpaceAVX2.cpp.
#include "RIPCombineKernels_p.h"

#define RIP_FC_NAME(family, variant) RIP_fc_##family##_##variant

RIP_FC_DEFINE_INTEGER(dye)
RIP_FC_DEFINE_INTEGER(gelcover)
RIP_FC_DEFINE_INTEGER(zb)
RIP_FC_DEFINE_INTEGER(dissolve)
RIP_FC_COLOR_FAMILIES(RIP_FC_DEFINE_ALPHA)

thread_local int32_t DissolveSeedX = 1;
thread_local int32_t DissolveSeedY = 1;

void SetDissolvePosition(int x, int y)
{
    DissolveSeedX = x;
    DissolveSeedY = y;
}
