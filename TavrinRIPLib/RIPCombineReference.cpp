// The plain scalar form of every kernel: the same code as the fast kernels,
// compiled here without vectorisation (this file's options in CMakeLists.txt),
// kept as the reference they are tested and measured against. Everything it
// runs but the opacity read is its own copy (the kernel templates, the
// premultiplied float helpers and the packed colour-space conversions have
// internal linkage), built with this file's options in every build type, so
// its speed depends neither on the build's optimisation level nor on which
// copy the linker keeps.

#include "RIPCombineKernels_p.h"

namespace
{
#define RIP_FC_NAME(family, variant) Reference_##family##_##variant
RIP_FC_FAMILIES(RIP_FC_DEFINE_INTEGER)
RIP_FC_ALPHA_FAMILIES(RIP_FC_DEFINE_ALPHA)
} // namespace

RIPCombineProc RIP_fc_reference_kernel(int family, int variant)
{
    static const RIPCombineProc integer[kRIPCombineFamilyCount][kRIPCombine_mask_flat_alpha] = {
#define RIP_FC_ENTRY(family, variant) Reference_##family##_##variant,
#define RIP_FC_ROW(family) {RIP_FC_INTEGER_VARIANTS(RIP_FC_ENTRY, family)},
        RIP_FC_FAMILIES(RIP_FC_ROW)
#undef RIP_FC_ROW
#undef RIP_FC_ENTRY
    };
    static const auto alpha = []
    {
        struct Table
        {
            RIPCombineProc entries[kRIPCombineFamilyCount] = {};
        } table;
#define RIP_FC_SET(family) table.entries[kRIPCombine_##family] = Reference_##family##_mask_flat_alpha;
        RIP_FC_ALPHA_FAMILIES(RIP_FC_SET)
#undef RIP_FC_SET
        return table;
    }();
    if (family < 0 || family >= kRIPCombineFamilyCount || variant < 0 || variant >= kRIPCombineVariantCount)
        return nullptr;
    return variant == kRIPCombine_mask_flat_alpha ? alpha.entries[family] : integer[family][variant];
}
