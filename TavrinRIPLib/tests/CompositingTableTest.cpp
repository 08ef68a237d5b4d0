// The compositing method table: the kernel each method, opacity and flag
// combination selects, and the per-thread state inside and outside OpenMP
// parallel regions.
#include "IRIP.h"
#include "RIPCombineKernels.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <map>
#include <string>
#include <vector>

namespace
{
class CompositingTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedThreads = omp_get_max_threads();
        IRIP::InitializeFloatCombine();
    }
    void TearDown() override
    {
        IRIP::FinalizeFloatCombine();
        omp_set_num_threads(savedThreads);
        IRIP::ResetDissolveSeed();
    }
    int savedThreads = 1;
};

RIPCombineProc KernelNamed(const std::string& name)
{
    for (int f = 0; f < kRIPCombineFamilyCount; ++f)
        for (int v = 0; v < kRIPCombineVariantCount; ++v)
            if (name == RIP_fc_kernel_name(f, v))
                return RIP_fc_kernel(f, v);
    if (name == "RIP_fc_zero_opacity")
        return RIP_fc_zero_opacity;
    if (name == "RIP_fc_viewmask_flat")
        return RIP_fc_viewmask_flat;
    if (name == "RIP_fc_max_viewmask_flat")
        return RIP_fc_max_viewmask_flat;
    return nullptr;
}

// The method list written out as the composite-method lists name them.
const std::map<int, std::string> kFamilyOfMethod = {
    {0, "opacity"},     {1, "dye"},         {2, "colorize"},    {3, "rev"},         {4, "mul"},
    {5, "zb"},          {6, "psc"},         {8, "opacity"},     {9, "dissolve"},    {11, "mul"},
    {12, "screen"},     {13, "overlay"},    {14, "soft_light"}, {15, "hard_light"}, {17, "darken"},
    {18, "lighten"},    {19, "difference"}, {21, "hue"},        {22, "saturation"}, {23, "color"},
    {24, "luminosity"}, {25, "gelcover"},
};

struct Flags
{
    bool viewMask, sourceMask, invertSource, destinationMask, invertDestination, alpha, suppress;
};

// The kernel name the table should pick, worked out by name.
std::string ExpectedName(uint16_t opacity, int method, const Flags& f)
{
    if (opacity == 0)
        return "RIP_fc_zero_opacity";
    if (f.viewMask && !f.alpha && !f.suppress)
        return opacity == 65535 ? "RIP_fc_max_viewmask_flat" : "RIP_fc_viewmask_flat";
    auto found = kFamilyOfMethod.find(method);
    if (found == kFamilyOfMethod.end())
        return "RIP_fc_zero_opacity";
    std::string family = found->second;
    if (family == "opacity" && opacity == 65535)
        family = "max";
    std::string source = !f.sourceMask ? "unmask" : (f.invertSource ? "invmask" : "mask");
    std::string destination = !f.destinationMask ? "flat" : (f.invertDestination ? "inv" : "norm");
    if (source == "mask" && destination == "flat" && f.alpha)
    {
        if (family == "max")
            family = "opacity";
        destination = "flat_alpha";
    }
    return "RIP_fc_" + family + "_" + source + "_" + destination;
}
} // namespace

TEST_F(CompositingTableTest, EveryMethodOpacityAndFlagCombination)
{
    std::vector<int> methods;
    for (int m = -3; m <= 30; ++m)
        methods.push_back(m);
    methods.push_back(-32768);
    methods.push_back(32767);
    for (int method : methods)
        for (uint16_t opacity : {uint16_t(0), uint16_t(32768), uint16_t(65535)})
            for (int bits = 0; bits < 128; ++bits)
            {
                Flags f{bool(bits & 1),  bool(bits & 2),  bool(bits & 4), bool(bits & 8),
                        bool(bits & 16), bool(bits & 32), bool(bits & 64)};
                IRIP::SetFloatCombineProc(RIP_fc_mul_unmask_flat); // a stale kernel must not survive
                IRIP::float_combine_setup(opacity, f.viewMask, int16_t(method), f.sourceMask, f.invertSource,
                                          f.destinationMask, f.invertDestination, f.alpha, f.suppress);
                std::string name = ExpectedName(opacity, method, f);
                RIPCombineProc expected = KernelNamed(name);
                ASSERT_NE(expected, nullptr) << name;
                ASSERT_EQ(IRIP::GetFloatCombineProc(), expected)
                    << "method " << method << " opacity " << opacity << " flags " << bits << " want " << name;
                ASSERT_EQ(IRIP::GetFloatCombineOpacity(), opacity);
                bool hook = method == 9 && opacity != 0 && !(f.viewMask && !f.alpha && !f.suppress);
                SetDissolvePosition(1, 1);
                IRIP::SetCombineCoordinates(77, 88);
                ASSERT_EQ(DissolveSeedX, hook ? 77 : 1) << "method " << method << " flags " << bits;
            }
}

TEST_F(CompositingTableTest, NamedCasesOfTheTable)
{
    // view mask with a method without kernels at full opacity
    IRIP::float_combine_setup(65535, true, 7, false, false, false, false, false, false);
    EXPECT_EQ(IRIP::GetFloatCombineProc(), &RIP_fc_max_viewmask_flat);
    IRIP::float_combine_setup(65535, true, 7, false, false, false, false, true, false);
    EXPECT_EQ(IRIP::GetFloatCombineProc(), &RIP_fc_zero_opacity);
    // normal, full opacity, mask + flat: alpha picks the opacity family's member
    IRIP::float_combine_setup(65535, false, 0, true, false, false, false, true, false);
    EXPECT_EQ(IRIP::GetFloatCombineProc(), &RIP_fc_opacity_mask_flat_alpha);
    IRIP::float_combine_setup(65535, false, 0, true, false, false, false, false, false);
    EXPECT_EQ(IRIP::GetFloatCombineProc(), &RIP_fc_max_mask_flat);
    // alpha is ignored with an inverted source mask or a destination mask
    IRIP::float_combine_setup(1000, false, 12, true, true, false, false, true, false);
    EXPECT_EQ(IRIP::GetFloatCombineProc(), &RIP_fc_screen_invmask_flat);
    IRIP::float_combine_setup(1000, false, 12, true, false, true, true, true, false);
    EXPECT_EQ(IRIP::GetFloatCombineProc(), &RIP_fc_screen_mask_inv);
    // a stale kernel never survives a method without kernels
    for (int16_t method : {int16_t(7), int16_t(10), int16_t(16), int16_t(20), int16_t(-1), int16_t(26)})
    {
        IRIP::SetFloatCombineProc(RIP_fc_mul_unmask_flat);
        IRIP::float_combine_setup(32768, false, method, false, false, false, false, false, false);
        EXPECT_EQ(IRIP::GetFloatCombineProc(), &RIP_fc_zero_opacity) << method;
        EXPECT_EQ(IRIP::GetFloatCombineOpacity(), 32768);
    }
}

TEST_F(CompositingTableTest, ShapesSelection)
{
    struct
    {
        int16_t method;
        uint16_t opacity;
        RIPCombineProc expected;
    } cases[] = {
        {0, 65535, RIP_fc_max_mask_flat},     {8, 65535, RIP_fc_max_mask_flat},
        {8, 65534, RIP_fc_opacity_mask_flat}, {11, 5, RIP_fc_mul_mask_flat},
        {9, 100, RIP_fc_dissolve_mask_flat},  {21, 65535, RIP_fc_hue_mask_flat},
        {25, 65535, RIP_fc_zero_opacity},     {7, 65535, RIP_fc_zero_opacity},
        {-5, 65535, RIP_fc_zero_opacity},     {12, 0, RIP_fc_zero_opacity},
    };
    for (auto& c : cases)
    {
        IRIP::SetFloatCombineProc(RIP_fc_rev_unmask_flat);
        IRIP::float_combine_setup_shapes(c.opacity, c.method);
        EXPECT_EQ(IRIP::GetFloatCombineProc(), c.expected) << c.method;
        EXPECT_EQ(IRIP::GetFloatCombineOpacity(), c.opacity);
    }
    // dissolve for shapes has no hook: the position runs on
    IRIP::float_combine_setup_shapes(100, 9);
    SetDissolvePosition(4, 4);
    IRIP::SetCombineCoordinates(50, 50);
    EXPECT_EQ(DissolveSeedX, 4);
}

TEST_F(CompositingTableTest, KernelIsNeverNull)
{
    EXPECT_EQ(IRIP::GetFloatCombineProc(), &RIP_fc_zero_opacity); // before any setup
    IRIP::SetFloatCombineProc(nullptr);
    EXPECT_EQ(IRIP::GetFloatCombineProc(), &RIP_fc_zero_opacity);
    IRIP::FinalizeFloatCombine();
    EXPECT_EQ(IRIP::GetFloatCombineProc(), &RIP_fc_zero_opacity); // arrays gone
    // a setup outside a parallel region brings the arrays back
    IRIP::float_combine_setup(100, false, 4, false, false, false, false, false, false);
    EXPECT_NE(IRIP::float_combine_proc, nullptr);
    EXPECT_EQ(IRIP::GetFloatCombineProc(), &RIP_fc_mul_unmask_flat);
}

TEST_F(CompositingTableTest, OutsideAParallelRegionEveryThreadIsPrepared)
{
    omp_set_num_threads(4);
    IRIP::float_combine_setup(20000, false, 9, false, false, false, false, false, false);
    std::vector<RIPCombineProc> procs(4);
    std::vector<uint16_t> opacities(4);
#pragma omp parallel num_threads(4)
    {
        int t = omp_get_thread_num();
        procs[size_t(t)] = IRIP::GetFloatCombineProc();
        opacities[size_t(t)] = IRIP::GetFloatCombineOpacity();
    }
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ(procs[size_t(t)], &RIP_fc_dissolve_unmask_flat);
        EXPECT_EQ(opacities[size_t(t)], 20000);
        EXPECT_EQ(IRIP::set_combine_coords[t], &SetDissolvePosition);
    }
    // the zero-opacity and mask display choices reach every thread too
    IRIP::float_combine_setup(0, false, 9, false, false, false, false, false, false);
    IRIP::float_combine_setup(65535, true, 3, false, false, false, false, false, false);
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ(IRIP::float_combine_proc[t], &RIP_fc_max_viewmask_flat);
        EXPECT_EQ(IRIP::set_combine_coords[t], nullptr);
    }
}

TEST_F(CompositingTableTest, InsideAParallelRegionEachThreadKeepsItsOwn)
{
    // Each thread of a team sets up a different method and opacity at the
    // same time; none disturbs another.
    const int16_t methods[] = {4, 12, 13, 17, 18, 19, 21, 3};
    std::vector<int> wrong(8, -1);
#pragma omp parallel num_threads(8)
    {
        int t = omp_get_thread_num();
        uint16_t opacity = uint16_t(1000 + t);
        for (int round = 0; round < 200; ++round)
        {
            IRIP::float_combine_setup(opacity, false, methods[t], false, false, false, false, false, false);
#pragma omp barrier
            if (IRIP::GetFloatCombineOpacity() != opacity ||
                IRIP::GetFloatCombineProc() == &RIP_fc_zero_opacity)
                wrong[size_t(t)] = round;
#pragma omp barrier
        }
        if (wrong[size_t(t)] == -1)
            wrong[size_t(t)] = IRIP::GetFloatCombineProc() == RIP_fc_kernel(
                                                                  [&]
                                                                  {
                                                                      switch (methods[t])
                                                                      {
                                                                      case 4:
                                                                          return int(kRIPCombine_mul);
                                                                      case 12:
                                                                          return int(kRIPCombine_screen);
                                                                      case 13:
                                                                          return int(kRIPCombine_overlay);
                                                                      case 17:
                                                                          return int(kRIPCombine_darken);
                                                                      case 18:
                                                                          return int(kRIPCombine_lighten);
                                                                      case 19:
                                                                          return int(kRIPCombine_difference);
                                                                      case 21:
                                                                          return int(kRIPCombine_hue);
                                                                      default:
                                                                          return int(kRIPCombine_rev);
                                                                      }
                                                                  }(),
                                                                  kRIPCombine_unmask_flat)
                                   ? -1
                                   : -2;
    }
    int team = 0;
#pragma omp parallel num_threads(8)
#pragma omp single
    team = omp_get_num_threads();
    for (int t = 0; t < team; ++t)
        EXPECT_EQ(wrong[size_t(t)], -1) << "thread " << t;
}

TEST_F(CompositingTableTest, ALargerTeamThanAtAllocationStaysInBounds)
{
    // Arrays allocated while two threads were wanted; a team of 24 later.
    omp_set_num_threads(2);
    IRIP::InitializeFloatCombine();
    IRIP::float_combine_setup(4242, false, 11, false, false, false, false, false, false);
    std::vector<uint16_t> before(24, 0), after(24, 0);
    std::vector<RIPCombineProc> procs(24, nullptr);
#pragma omp parallel num_threads(24)
    {
        int t = omp_get_thread_num();
        before[size_t(t)] = IRIP::GetFloatCombineOpacity(); // prepared from outside
        IRIP::float_combine_setup(uint16_t(t + 1), false, 12, false, false, false, false, false, false);
        after[size_t(t)] = IRIP::GetFloatCombineOpacity();
        procs[size_t(t)] = IRIP::GetFloatCombineProc();
    }
    int team = 0;
#pragma omp parallel num_threads(24)
#pragma omp single
    team = omp_get_num_threads();
    for (int t = 0; t < team; ++t)
    {
        EXPECT_EQ(before[size_t(t)], 4242) << t;
        EXPECT_EQ(after[size_t(t)], t + 1) << t;
        EXPECT_EQ(procs[size_t(t)], &RIP_fc_screen_unmask_flat) << t;
    }
}

TEST_F(CompositingTableTest, ThreadsWithoutArraysKeepStateOfTheirOwn)
{
    // Without the arrays (before start-up or after shut-down) a parallel
    // region's setups still work, each thread on state of its own.
    IRIP::FinalizeFloatCombine();
    std::vector<uint16_t> seen(6, 0);
#pragma omp parallel num_threads(6)
    {
        int t = omp_get_thread_num();
        IRIP::float_combine_setup(uint16_t(100 + t), false, 4, false, false, false, false, false, false);
#pragma omp barrier
        seen[size_t(t)] =
            IRIP::GetFloatCombineProc() == &RIP_fc_mul_unmask_flat ? IRIP::GetFloatCombineOpacity() : 0;
    }
    int team = 0;
#pragma omp parallel num_threads(6)
#pragma omp single
    team = omp_get_num_threads();
    for (int t = 0; t < team; ++t)
        EXPECT_EQ(seen[size_t(t)], 100 + t);
}

TEST_F(CompositingTableTest, ArraysAreSizedForTheThreadLimit)
{
    omp_set_num_threads(3);
    IRIP::InitializeFloatCombine();
    // Every entry up to the sized count is prepared by an outside setup.
    int limit = std::min(omp_get_thread_limit(), 1024);
    IRIP::float_combine_setup(7, false, 4, false, false, false, false, false, false);
    for (int t = 0; t < std::max(3, limit); ++t)
    {
        ASSERT_EQ(IRIP::float_combine_opacity[t], 7) << t;
        ASSERT_EQ(IRIP::float_combine_proc[t], &RIP_fc_mul_unmask_flat) << t;
    }
}

TEST_F(CompositingTableTest, ThreadsCompositeDifferentLayersAtOnce)
{
    // Each thread composites its own rows with its own method; the results
    // equal the same kernels run one after another.
    const int rows = 16, width = 240;
    std::vector<uint32_t> src(size_t(rows * width)), dst(size_t(rows * width)), expected;
    for (size_t i = 0; i < src.size(); ++i)
    {
        src[i] = uint32_t(i * 2654435761u);
        dst[i] = uint32_t(i * 40503u + 12345u);
    }
    expected = dst;
    const int16_t methods[] = {4, 12, 13, 15};
    for (int r = 0; r < rows; ++r)
    {
        IRIP::float_combine_setup(30000, false, methods[r % 4], true, false, false, false, false, false);
        IRIP::GetFloatCombineProc()(&expected[size_t(r * width)], &src[size_t(r * width)], width);
    }
#pragma omp parallel for num_threads(4) schedule(static, 1)
    for (int r = 0; r < rows; ++r)
    {
        IRIP::float_combine_setup(30000, false, methods[r % 4], true, false, false, false, false, false);
        IRIP::GetFloatCombineProc()(&dst[size_t(r * width)], &src[size_t(r * width)], width);
    }
    EXPECT_EQ(dst, expected);
}
