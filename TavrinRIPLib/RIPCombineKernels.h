// The raster core's compositing kernels: one per composite method family and
// per way of treating the two pixels' top bytes. Each blends count source
// pixels into the destination run in place, reading the calling thread's
// opacity (IRIP::GetFloatCombineOpacity) once at its start.
#pragma once

#include "IRIP.h"

#include <atomic>
#include <cstdint>

// The families, in the order of RIPCombineFamily.
#define RIP_FC_SIMPLE_FAMILIES(X)                                                                            \
    X(opacity)                                                                                               \
    X(max) X(mul) X(screen) X(overlay) X(hard_light) X(soft_light) X(darken) X(lighten) X(difference) X(rev)
#define RIP_FC_COLOR_FAMILIES(X)                                                                             \
    X(hue) X(saturation) X(color) X(luminosity) X(colorize) X(psc) X(dye) X(gelcover) X(zb) X(dissolve)
#define RIP_FC_FAMILIES(X) RIP_FC_SIMPLE_FAMILIES(X) RIP_FC_COLOR_FAMILIES(X)
// Every family but max also has a premultiplied mask_flat_alpha member.
#define RIP_FC_ALPHA_FAMILIES(X)                                                                             \
    X(opacity)                                                                                               \
    X(mul)                                                                                                   \
    X(screen)                                                                                                \
    X(overlay) X(hard_light) X(soft_light) X(darken) X(lighten) X(difference) X(rev) RIP_FC_COLOR_FAMILIES(X)

// The nine integer variants: source part (unmask, mask, invmask) by
// destination part (flat, norm, inv), in the order of RIPCombineVariant.
#define RIP_FC_INTEGER_VARIANTS(X, family)                                                                   \
    X(family, unmask_flat)                                                                                   \
    X(family, unmask_norm)                                                                                   \
    X(family, unmask_inv)                                                                                    \
    X(family, mask_flat)                                                                                     \
    X(family, mask_norm)                                                                                     \
    X(family, mask_inv)                                                                                      \
    X(family, invmask_flat)                                                                                  \
    X(family, invmask_norm)                                                                                  \
    X(family, invmask_inv)

enum RIPCombineFamily : int
{
#define RIP_FC_ENUM(family) kRIPCombine_##family,
    RIP_FC_FAMILIES(RIP_FC_ENUM)
#undef RIP_FC_ENUM
        kRIPCombineFamilyCount
};

enum RIPCombineVariant : int
{
    kRIPCombine_unmask_flat,
    kRIPCombine_unmask_norm,
    kRIPCombine_unmask_inv,
    kRIPCombine_mask_flat,
    kRIPCombine_mask_norm,
    kRIPCombine_mask_inv,
    kRIPCombine_invmask_flat,
    kRIPCombine_invmask_norm,
    kRIPCombine_invmask_inv,
    kRIPCombine_mask_flat_alpha, // premultiplied floating point; none in the max family
    kRIPCombineVariantCount
};

#define RIP_FC_DECLARE(family, variant)                                                                      \
    void RIP_fc_##family##_##variant(uint32_t* d, uint32_t* s, int16_t count);
#define RIP_FC_DECLARE_FAMILY(family) RIP_FC_INTEGER_VARIANTS(RIP_FC_DECLARE, family)
#define RIP_FC_DECLARE_ALPHA(family) RIP_FC_DECLARE(family, mask_flat_alpha)
RIP_FC_FAMILIES(RIP_FC_DECLARE_FAMILY)
RIP_FC_ALPHA_FAMILIES(RIP_FC_DECLARE_ALPHA)
#undef RIP_FC_DECLARE_ALPHA
#undef RIP_FC_DECLARE_FAMILY
#undef RIP_FC_DECLARE

// Leaves the destination unchanged (opacity 0, and methods without kernels).
void RIP_fc_zero_opacity(uint32_t* d, uint32_t* s, int16_t count);
// Mask display: the destination colour moved towards the grey of the source's
// top byte by the opacity; the max form sets it outright.
void RIP_fc_viewmask_flat(uint32_t* d, uint32_t* s, int16_t count);
void RIP_fc_max_viewmask_flat(uint32_t* d, uint32_t* s, int16_t count);

// The kernel of a family and variant (null for max's mask_flat_alpha and out
// of range numbers), and its plain scalar form kept as the reference the fast
// forms are tested and measured against.
RIPCombineProc RIP_fc_kernel(int family, int variant);
RIPCombineProc RIP_fc_reference_kernel(int family, int variant);
// The fast kernels use AVX-512 where the CPU has it (avx512f, bw, dq, vl), else
// AVX2. RIP_fc_use_avx512(false) pins AVX2 (so tests can compare both forms);
// true asks for AVX-512 again. Returns whether AVX-512 is now in use. Not to
// be switched while kernels run on other threads.
bool RIP_fc_cpu_has_avx512();
bool RIP_fc_use_avx512(bool use);
// "RIP_fc_<family>_<variant>", for messages.
const char* RIP_fc_kernel_name(int family, int variant);

// The dissolve position, one pair per thread: callers set it per run
// (IRIP::SetCombineCoordinates) on the thread that composites the run, so
// threads never share a position, wait on each other or race, and a pixel's
// pattern does not depend on which thread composited it. Each dissolve call
// advances the calling thread's DissolveSeedX by its count, so runs split
// anywhere give the pattern of the joined run.
extern thread_local int32_t DissolveSeedX;
extern thread_local int32_t DissolveSeedY;
// The coordinate hook of the dissolve kernels: sets the calling thread's
// position.
void SetDissolvePosition(int x, int y);
