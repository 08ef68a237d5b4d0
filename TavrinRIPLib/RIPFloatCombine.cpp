// The compositing method table: which kernel a layer's composite method,
// opacity and mask settings select, and the per-thread state (kernel,
// opacity, coordinate hook) the kernels run under.
#include "IRIP.h"
#include "RIPCombineKernels.h"

#include <omp.h>

#include <algorithm>

RIPCombineProc* IRIP::float_combine_proc = nullptr;
uint16_t* IRIP::float_combine_opacity = nullptr;
RIPCombineCoordsProc* IRIP::set_combine_coords = nullptr;

namespace
{
// Entries allocated. Sized for the largest team OpenMP may start, not only
// the current maximum, so that a later larger team finds its entries.
int gEntries = 0;
constexpr int kEntryCap = 1024;

// Threads numbered beyond the arrays (or running before they exist) keep
// their state here instead of writing past the end.
struct OverflowEntry
{
    RIPCombineProc proc = RIP_fc_zero_opacity;
    uint16_t opacity = 0;
    RIPCombineCoordsProc coords = nullptr;
};
thread_local OverflowEntry tOverflow;

RIPCombineProc& ProcAt(int i)
{
    return i < gEntries ? IRIP::float_combine_proc[i] : tOverflow.proc;
}
uint16_t& OpacityAt(int i)
{
    return i < gEntries ? IRIP::float_combine_opacity[i] : tOverflow.opacity;
}
RIPCombineCoordsProc& CoordsAt(int i)
{
    return i < gEntries ? IRIP::set_combine_coords[i] : tOverflow.coords;
}

// Inside a parallel region the calling thread's entry; outside, every entry,
// so that a parallel loop that follows finds its kernel in each thread.
template <class Store> void ForSelected(Store store)
{
    if (omp_in_parallel())
    {
        store(omp_get_thread_num());
        return;
    }
    if (!IRIP::float_combine_proc)
        IRIP::InitializeFloatCombine();
    for (int i = 0; i < gEntries; ++i)
        store(i);
}

// Composite method number -> family; -1 for numbers without kernels.
int FamilyOfMethod(int16_t method)
{
    static const int families[26] = {
        kRIPCombine_opacity,
        kRIPCombine_dye,
        kRIPCombine_colorize,
        kRIPCombine_rev,
        kRIPCombine_mul,
        kRIPCombine_zb,
        kRIPCombine_psc,
        -1,
        kRIPCombine_opacity,
        kRIPCombine_dissolve,
        -1,
        kRIPCombine_mul,
        kRIPCombine_screen,
        kRIPCombine_overlay,
        kRIPCombine_soft_light,
        kRIPCombine_hard_light,
        -1,
        kRIPCombine_darken,
        kRIPCombine_lighten,
        kRIPCombine_difference,
        -1,
        kRIPCombine_hue,
        kRIPCombine_saturation,
        kRIPCombine_color,
        kRIPCombine_luminosity,
        kRIPCombine_gelcover,
    };
    return method >= 0 && method < 26 ? families[method] : -1;
}

constexpr int16_t kDissolveMethod = 9;
constexpr int16_t kGelCoverMethod = 25;

const RIPCombineProc (&IntegerTable())[kRIPCombineFamilyCount][kRIPCombine_mask_flat_alpha]
{
    static const RIPCombineProc table[kRIPCombineFamilyCount][kRIPCombine_mask_flat_alpha] = {
#define RIP_FC_ENTRY(family, variant) RIP_fc_##family##_##variant,
#define RIP_FC_ROW(family) {RIP_FC_INTEGER_VARIANTS(RIP_FC_ENTRY, family)},
        RIP_FC_FAMILIES(RIP_FC_ROW)
#undef RIP_FC_ROW
#undef RIP_FC_ENTRY
    };
    return table;
}

struct AlphaTable
{
    RIPCombineProc entries[kRIPCombineFamilyCount] = {};
    const char* names[kRIPCombineFamilyCount] = {};
};
const AlphaTable& Alphas()
{
    static const AlphaTable table = []
    {
        AlphaTable t;
#define RIP_FC_SET(family)                                                                                   \
    t.entries[kRIPCombine_##family] = RIP_fc_##family##_mask_flat_alpha;                                     \
    t.names[kRIPCombine_##family] = "RIP_fc_" #family "_mask_flat_alpha";
        RIP_FC_ALPHA_FAMILIES(RIP_FC_SET)
#undef RIP_FC_SET
        return t;
    }();
    return table;
}
} // namespace

RIPCombineProc RIP_fc_kernel(int family, int variant)
{
    if (family < 0 || family >= kRIPCombineFamilyCount || variant < 0 || variant >= kRIPCombineVariantCount)
        return nullptr;
    if (variant == kRIPCombine_mask_flat_alpha)
        return Alphas().entries[family];
    return IntegerTable()[family][variant];
}

const char* RIP_fc_kernel_name(int family, int variant)
{
    static const char* const names[kRIPCombineFamilyCount][kRIPCombine_mask_flat_alpha] = {
#define RIP_FC_ENTRY(family, variant) "RIP_fc_" #family "_" #variant,
#define RIP_FC_ROW(family) {RIP_FC_INTEGER_VARIANTS(RIP_FC_ENTRY, family)},
        RIP_FC_FAMILIES(RIP_FC_ROW)
#undef RIP_FC_ROW
#undef RIP_FC_ENTRY
    };
    if (family < 0 || family >= kRIPCombineFamilyCount || variant < 0 || variant >= kRIPCombineVariantCount)
        return "";
    if (variant == kRIPCombine_mask_flat_alpha)
        return Alphas().names[family] ? Alphas().names[family] : "";
    return names[family][variant];
}

void IRIP::InitializeFloatCombine()
{
    FinalizeFloatCombine();
    int n = std::max(omp_get_max_threads(), std::min(omp_get_thread_limit(), kEntryCap));
    n = std::max(n, 1);
    float_combine_proc = new RIPCombineProc[size_t(n)];
    float_combine_opacity = new uint16_t[size_t(n)]();
    set_combine_coords = new RIPCombineCoordsProc[size_t(n)]();
    // Never null: a thread that composites before any setup changes nothing.
    std::fill_n(float_combine_proc, n, RIP_fc_zero_opacity);
    gEntries = n;
}

void IRIP::FinalizeFloatCombine()
{
    gEntries = 0;
    delete[] float_combine_proc;
    float_combine_proc = nullptr;
    delete[] float_combine_opacity;
    float_combine_opacity = nullptr;
    delete[] set_combine_coords;
    set_combine_coords = nullptr;
}

void IRIP::SetFloatCombineOpacity(uint16_t opacity)
{
    ForSelected([&](int i) { OpacityAt(i) = opacity; });
}

uint16_t IRIP::GetFloatCombineOpacity()
{
    return OpacityAt(omp_get_thread_num());
}

void IRIP::SetFloatCombineProc(RIPCombineProc proc)
{
    if (!proc)
        proc = RIP_fc_zero_opacity;
    ForSelected([&](int i) { ProcAt(i) = proc; });
}

RIPCombineProc IRIP::GetFloatCombineProc()
{
    return ProcAt(omp_get_thread_num());
}

bool IRIP::CombineTakesCoordinates()
{
    return CoordsAt(omp_get_thread_num()) != nullptr;
}

void IRIP::SetCombineCoordinates(int x, int y)
{
    if (omp_in_parallel())
    {
        if (RIPCombineCoordsProc hook = CoordsAt(omp_get_thread_num()))
            hook(x, y);
        return;
    }
    // The threads a following parallel loop may use, in ascending order.
    int n = std::min(omp_get_max_threads(), gEntries);
    for (int i = 0; i < n; ++i)
        if (RIPCombineCoordsProc hook = CoordsAt(i))
            hook(x, y);
}

void IRIP::ResetDissolveSeed()
{
    SetDissolvePosition(1, 1);
}

void IRIP::float_combine_setup(uint16_t opacity, bool viewMask, int16_t method, bool sourceMask,
                               bool invertSourceMask, bool destinationMask, bool invertDestinationMask,
                               bool alphaComposite, bool suppressViewMask)
{
    RIPCombineProc proc = RIP_fc_zero_opacity;
    RIPCombineCoordsProc hook = nullptr;
    if (opacity == 0)
        proc = RIP_fc_zero_opacity;
    else if (viewMask && !alphaComposite && !suppressViewMask)
        proc = opacity == 0xFFFF ? RIP_fc_max_viewmask_flat : RIP_fc_viewmask_flat;
    else if (int family = FamilyOfMethod(method); family >= 0)
    {
        if (family == kRIPCombine_opacity && opacity == 0xFFFF)
            family = kRIPCombine_max;
        int variant;
        if (!sourceMask)
            variant = destinationMask
                          ? (invertDestinationMask ? kRIPCombine_unmask_inv : kRIPCombine_unmask_norm)
                          : kRIPCombine_unmask_flat;
        else if (invertSourceMask)
            variant = destinationMask
                          ? (invertDestinationMask ? kRIPCombine_invmask_inv : kRIPCombine_invmask_norm)
                          : kRIPCombine_invmask_flat;
        else
            variant = destinationMask
                          ? (invertDestinationMask ? kRIPCombine_mask_inv : kRIPCombine_mask_norm)
                          : (alphaComposite ? kRIPCombine_mask_flat_alpha : kRIPCombine_mask_flat);
        // max has no premultiplied member: the opacity family's serves.
        if (variant == kRIPCombine_mask_flat_alpha && family == kRIPCombine_max)
            family = kRIPCombine_opacity;
        proc = RIP_fc_kernel(family, variant);
        if (method == kDissolveMethod)
            hook = SetDissolvePosition;
    }
    // A method without kernels keeps the destination as it is.
    ForSelected(
        [&](int i)
        {
            OpacityAt(i) = opacity;
            CoordsAt(i) = hook;
            ProcAt(i) = proc;
        });
}

void IRIP::float_combine_setup_shapes(uint16_t opacity, int16_t method)
{
    RIPCombineProc proc = RIP_fc_zero_opacity;
    int family = FamilyOfMethod(method);
    if (opacity != 0 && family >= 0 && method != kGelCoverMethod)
    {
        if (family == kRIPCombine_opacity && opacity == 0xFFFF)
            family = kRIPCombine_max;
        // Dissolve gets no hook here: its position runs on from where it was.
        proc = RIP_fc_kernel(family, kRIPCombine_mask_flat);
    }
    ForSelected(
        [&](int i)
        {
            CoordsAt(i) = nullptr;
            OpacityAt(i) = opacity;
            ProcAt(i) = proc;
        });
}
