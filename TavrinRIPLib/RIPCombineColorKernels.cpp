// The kernels of the pigment, depth and dissolve methods; the colour-space
// methods' are in RIPCombineColorSpaceAVX2.cpp.
#include "RIPCombineKernels_p.h"

#define RIP_FC_NAME(family, variant) RIP_fc_##family##_##variant

RIP_FC_DEFINE_INTEGER(dye)
RIP_FC_DEFINE_INTEGER(gelcover)
RIP_FC_DEFINE_INTEGER(zb)
RIP_FC_DEFINE_INTEGER(dissolve)
RIP_FC_DEFINE_ALPHA(dye)
RIP_FC_DEFINE_ALPHA(gelcover)
RIP_FC_DEFINE_ALPHA(zb)
RIP_FC_DEFINE_ALPHA(dissolve)

thread_local int32_t DissolveSeedX = 1;
thread_local int32_t DissolveSeedY = 1;

void SetDissolvePosition(int x, int y)
{
    DissolveSeedX = x;
    DissolveSeedY = y;
}
