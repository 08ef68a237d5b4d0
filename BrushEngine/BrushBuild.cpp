#include "BrushBuild.h"

#include "BrushBuffers.h"
#include "BrushEngineHost.h"
#include "BrushEngineInit.h"
#include "DabShapes.h"
#include "Pens.h"

#include "Platform/FixMath/FixMath.h"
#include "Platform/Memory/Memory.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITileManager.h"
#include "Utility/Allocators.h"
#include "Utility/FixedMath.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
// The shared state of one build's fill pass.
struct FillPass
{
    const BrushSteps* steps;
    aa_pen** vector;
    Handle captured;
    const uint8_t* water;
    const wchar_t* title;
    double increment = 0;
    std::atomic<double> progress{0};
    std::atomic<bool> cancel{false};
};

// After each angle step: the progress, and on the master thread the meter,
// which may answer that the user cancelled. The workers of a dynamic loop
// can take every iteration before the master takes one, so the calling
// thread also reports once after each parallel loop (advance false).
void ReportProgress(FillPass& pass, bool advance = true)
{
    if (!pass.title)
        return;
    double before = pass.progress.load(std::memory_order_relaxed);
    while (advance &&
           !pass.progress.compare_exchange_weak(before, before + pass.increment, std::memory_order_relaxed))
    {
    }
    if (omp_get_thread_num() != 0)
        return;
    if (glbFunc.wk_fraction(float(pass.progress.load(std::memory_order_relaxed)), true))
        pass.cancel.store(true, std::memory_order_relaxed);
}

void SqueezeOf(const BrushSteps& st, int q, Fixed& sx, Fixed& sy)
{
    do_squeeze_step(int16_t(q), st.rmin, st.maxXSqueeze, st.maxYSqueeze, st.small, st.xIncrement,
                    st.yIncrement, st.squeezed, &sx, &sy);
}

struct AngleStep
{
    Fixed angle = 0;
    Fixed forwards[4] = {};
    Fixed backwards[4] = {};
};

AngleStep AngleOf(const BrushSteps& st, int j, Fixed sx, Fixed sy)
{
    AngleStep a;
    do_angular_step(int16_t(j), st.thin, st.angleIncrement, st.squeezed, sx, sy, &a.angle, a.forwards,
                    a.backwards);
    return a;
}

void RadialStep(FillPass& pass, int q, int j, int k, Fixed sx, Fixed sy, const AngleStep& a)
{
    const BrushSteps& st = *pass.steps;
    const BrushDefinition& v = *glbTavrin.bdef;
    Fixed s = RadialStepRadius(st, k), relative = 0;
    int16_t n = StepGrid(st, v.dab_type, s, sx, sy, &relative);
    aa_pen* entry = pass.vector[k + st.n_rad * (j + st.n_ang * q)];
    make_aa_pen(entry, pass.captured, s, a.angle, sx, sy, n, pass.water, relative, a.forwards, a.backwards,
                st.squeezed);
}

void FreeBuild(aa_pen** vector, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        dispose_aa_pen(vector[i]);
    DisposePtr(reinterpret_cast<Ptr>(vector));
    *glbTavrin.pen_vector = nullptr;
}

void MarkNotBuilt()
{
    glbTavrin.built_bdef->radius = 0;
    glbTavrin.built_bdef->min_radius_fraction = 0;
}

void RecordBuilt()
{
    if (glbTavrin.built_bdef != glbTavrin.bdef)
        *glbTavrin.built_bdef = *glbTavrin.bdef;
}

void EndMeter(const wchar_t* title)
{
    if (!title)
        return;
    glbFunc.wk_done();
    glbFunc.set_arrow_cursor();
}

void Fill(FillPass& pass)
{
    const BrushSteps& st = *pass.steps;
    int team = BrushEngineTeamSize();
    auto angleStep = [&](int q, int j, Fixed sx, Fixed sy)
    {
        AngleStep a = AngleOf(st, j, sx, sy);
        for (int k = 0; k < st.n_rad; ++k)
            RadialStep(pass, q, j, k, sx, sy, a);
    };
    auto cancelled = [&] { return pass.cancel.load(std::memory_order_relaxed); };

    if (st.n_sq > st.n_ang && st.n_sq > st.n_rad)
    {
#pragma omp parallel for schedule(dynamic, 1) num_threads(team)
        for (int q = 0; q < st.n_sq; ++q)
        {
            if (cancelled())
                continue;
            Fixed sx, sy;
            SqueezeOf(st, q, sx, sy);
            for (int j = 0; j < st.n_ang; ++j)
            {
                if (cancelled())
                    break;
                angleStep(q, j, sx, sy);
                ReportProgress(pass);
            }
        }
        ReportProgress(pass, false);
    }
    else if (st.n_ang > st.n_sq && st.n_ang > st.n_rad)
    {
        for (int q = 0; q < st.n_sq && !cancelled(); ++q)
        {
            Fixed sx, sy;
            SqueezeOf(st, q, sx, sy);
#pragma omp parallel for schedule(dynamic, 1) num_threads(team)
            for (int j = 0; j < st.n_ang; ++j)
            {
                if (cancelled())
                    continue;
                angleStep(q, j, sx, sy);
                ReportProgress(pass);
            }
            ReportProgress(pass, false);
        }
    }
    else if (st.n_rad > st.n_sq && st.n_rad > st.n_ang)
    {
        for (int q = 0; q < st.n_sq && !cancelled(); ++q)
        {
            Fixed sx, sy;
            SqueezeOf(st, q, sx, sy);
            for (int j = 0; j < st.n_ang && !cancelled(); ++j)
            {
                AngleStep a = AngleOf(st, j, sx, sy);
                // Largest pens first: the dynamic schedule then ends on small ones.
#pragma omp parallel for schedule(dynamic, 1) num_threads(team)
                for (int i = 0; i < st.n_rad; ++i)
                    RadialStep(pass, q, j, st.n_rad - 1 - i, sx, sy, a);
                ReportProgress(pass);
            }
        }
    }
    else
    {
        // A tie for the largest: everything on the calling thread.
        for (int q = 0; q < st.n_sq && !cancelled(); ++q)
        {
            Fixed sx, sy;
            SqueezeOf(st, q, sx, sy);
            for (int j = 0; j < st.n_ang && !cancelled(); ++j)
            {
                angleStep(q, j, sx, sy);
                ReportProgress(pass);
            }
        }
    }
}
} // namespace

void do_squeeze_step(int16_t q, Fixed rmin, Fixed X, Fixed Y, bool small, Fixed xIncrement, Fixed yIncrement,
                     bool squeezed, Fixed* sx, Fixed* sy)
{
    BrushSteps st;
    st.rmin = rmin;
    st.maxXSqueeze = X;
    st.maxYSqueeze = Y;
    st.small = small;
    st.xIncrement = xIncrement;
    st.yIncrement = yIncrement;
    st.squeezed = squeezed;
    SqueezeStepSqueezes(st, q, *sx, *sy);
}

void do_angular_step(int16_t j, Fixed thin, Fixed angleIncrement, bool squeezed, Fixed sx, Fixed sy,
                     Fixed* angle, Fixed forwards[4], Fixed backwards[4])
{
    const BrushDefinition& v = *glbTavrin.bdef;
    // Added in 64 bits and wrapped: a base angle out of range saturates, and
    // the sum of two saturated terms does not fit 32.
    Fixed a = Fixed(int64_t(TruncateToInt32(double(j) * double(angleIncrement))) +
                    TruncateToInt32(double(v.base_angle) * 65536.0 + 0.5));
    *angle = a;
    double c = FracCos(a) >> 14, s = FracSin(a) >> 14; // 16.16
    auto quotient = [](double x, double y) { return y != 0 ? TruncateToInt32(x / y * 65536.0) : 0; };
    auto product = [](double x, double y) { return TruncateToInt32(x * y / 65536.0); };
    if (squeezed)
    {
        forwards[0] = quotient(c, sx);
        forwards[1] = quotient(-s, sx);
        forwards[2] = quotient(s, sy);
        forwards[3] = quotient(c, sy);
        backwards[0] = product(c, sx);
        backwards[1] = product(s, sx);
        backwards[2] = product(-s, sy);
        backwards[3] = product(c, sy);
    }
    else
    {
        forwards[0] = Fixed(c);
        forwards[1] = Fixed(-s);
        forwards[2] = quotient(s, thin);
        forwards[3] = quotient(c, thin);
        backwards[0] = Fixed(c);
        backwards[1] = product(s, thin);
        backwards[2] = Fixed(-s);
        backwards[3] = product(c, thin);
    }
}

void make_aa_pen(aa_pen* entry, Handle captured, Fixed s, Fixed angle, Fixed sx, Fixed sy, int16_t n,
                 const uint8_t* water, Fixed relativeSize, const Fixed forwards[4], const Fixed backwards[4],
                 bool squeezed)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    Fixed least = std::min(sx, sy);
    entry->radius = least == 0x10000 ? s : TruncateToInt32(double(s) / 65536.0 * double(least));
    entry->profile = int16_t(v.profile);
    if (*glbTavrin.n_ang_steps >= 2)
        std::memcpy(entry->backwards, backwards, sizeof entry->backwards);
    entry->grid = n;
    // Small watercolour dabs get a fringe scaled to the dab (on the stack:
    // the fill pass allocates nothing).
    uint8_t ownWater[512];
    bool wetMethod = v.stroke_type != kStrokeImageHose &&
                     (v.pen_type == 41 || v.pen_type == 43 || v.pen_type == 44 || v.pen_type == 45);
    if (wetMethod || (v.profile == kProfileWaterColor && s < 334233))
    {
        FillWaterTable(ownWater, s / 65536.0);
        water = ownWater;
    }
    Fixed d = FixRatio(1, n);
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
        {
            pen_header* pen = PenOf(entry->pens[row * n + col]);
            if (!pen)
                continue;
            uint8_t* mask = PenMask(pen);
            Fixed x = col * d, y = row * d;
            switch (v.dab_type)
            {
            case kDabCircular:
            case kDabCaptured:
            case kDabEraser:
                compute_circular_pen_dab(mask, captured, s, angle, sx, sy, x, y, water, relativeSize,
                                         forwards, backwards, squeezed);
                break;
            case kDabStaticBristle:
            {
                double scale = double(v.speckle_scale) * s_scale *
                               std::pow(relativeSize / 65536.0, double(v.scale_size));
                render_bristle_array(mask, s / 65536.0, x / 65536.0, y / 65536.0, scale, v.factor, 0.5, 0.5,
                                     true, v.rand_rad, avgmindist, 0x1234567);
                break;
            }
            case kDabComputedElliptic:
                compute_psstyle_dab(mask, s, angle);
                break;
            default:
                break; // "SinglePixel" is complete when allocated
            }
        }
}

int16_t build_brush(Handle captured, const wchar_t* title)
{
    BrushDefinition& v = *glbTavrin.bdef;
    if (v.dab_type == kDabCaptured && !captured)
    {
        glbFunc.try_reuse_dab_from_current_variant();
        glbFunc.stop_alert(kAlertCapturedDabMissing);
        v.dab_type = kDabCircular;
    }
    if (!DabTypeHasPens(v.dab_type) || v.stroke_type == kStrokeImageHose)
    {
        RecordBuilt();
        return kBuildDone;
    }

    // The estimate. The buffer sizes are the host's only once the build is
    // accepted: the old pens stay in place after a refusal, and their
    // buffers must keep the sizes they were made for.
    int16_t savedHeight = *glbTavrin.clone_buf_height, savedWidth = *glbTavrin.clone_buf_width;
    Rect savedRect = *glbTavrin.wellbuf_rect;
    short n_rad = 0, n_ang = 0, n_sq = 0, widest = 0, tallest = 0;
    Rect unionRect = {0, 0, 0, 0};
    uint64_t total = compute_brush_size(&n_rad, &n_ang, &n_sq, &widest, &tallest, &unionRect);
    *glbTavrin.clone_buf_height = tallest;
    *glbTavrin.clone_buf_width = widest;
    *glbTavrin.wellbuf_rect = unionRect;
    uint64_t buffers = compute_brush_buffers_size();
    total = total > UINT64_MAX - buffers ? UINT64_MAX : total + buffers;
    IRIP* core = rip ? rip : RIP_instance();
    uint64_t budget = core->GetTotalMemForApp() * 8 / 10;
    int64_t count = int64_t(n_rad) * n_ang * n_sq;
    if (total > budget || count > kMaxStepsPerAxis || !core->GetTileManager()->memory_prep(total))
    {
        *glbTavrin.clone_buf_height = savedHeight;
        *glbTavrin.clone_buf_width = savedWidth;
        *glbTavrin.wellbuf_rect = savedRect;
        glbFunc.stop_alert(kAlertNoMemory);
        return kBuildNoMemory;
    }
    if (title)
        glbFunc.set_wait_cursor();

    dispose_brush();
    *glbTavrin.pen_vector = nullptr;
    BrushSteps st = ComputeBrushSteps(v);
    count = st.Count();
    aa_pen** vector = reinterpret_cast<aa_pen**>(FullNewPtr(int32_t(count * int64_t(sizeof(aa_pen*)))));
    if (!vector)
    {
        MarkNotBuilt();
        glbFunc.stop_alert(kAlertNoMemory);
        return kBuildNoMemory;
    }
    std::memset(vector, 0, size_t(count) * sizeof(aa_pen*));
    *glbTavrin.pen_vector = vector;
    *glbTavrin.nvector = int16_t(count);
    *glbTavrin.n_rad_steps = int16_t(st.n_rad);
    *glbTavrin.n_ang_steps = int16_t(st.n_ang);
    *glbTavrin.n_squeeze_steps = int16_t(st.n_sq);

    uint8_t water[512];
    FillWaterTable(water, 6.0);
    FillPass pass;
    pass.steps = &st;
    pass.vector = vector;
    pass.captured = captured;
    pass.water = water;
    pass.title = title;
    if (title)
    {
        glbFunc.set_wait_cursor();
        glbFunc.wk_start(title);
        pass.increment = 1.0 / double(int64_t(st.n_ang) * st.n_sq);
    }

    // Allocation pass, serial: all memory is taken before the fill.
    for (int q = 0; q < st.n_sq; ++q)
    {
        Fixed sx, sy;
        SqueezeOf(st, q, sx, sy);
        for (int j = 0; j < st.n_ang; ++j)
            for (int k = 0; k < st.n_rad; ++k)
            {
                Fixed s = RadialStepRadius(st, k);
                int16_t n = StepGrid(st, v.dab_type, s, sx, sy, nullptr);
                long bytes = 0;
                aa_pen* entry = allocate_aa_pen(s, sx, sy, n, &bytes);
                if (!entry)
                {
                    FreeBuild(vector, count);
                    MarkNotBuilt();
                    glbFunc.stop_alert(kAlertNoMemory);
                    EndMeter(title);
                    return kBuildNoMemory;
                }
                vector[k + st.n_rad * (j + st.n_ang * q)] = entry;
            }
    }

    Fill(pass);
    EndMeter(title);

    if (pass.cancel.load())
    {
        FreeBuild(vector, count);
        MarkNotBuilt();
        return kBuildCancelled;
    }
    if (!allocate_brush_buffers())
    {
        FreeBuild(vector, count);
        MarkNotBuilt();
        glbFunc.stop_alert(kAlertNoMemory);
        return kBuildNoMemory;
    }
    RecordBuilt();
    return kBuildDone;
}
