// Variants come from files, scripts and legacy records, so any float field
// may hold NaN, an infinity or a huge value. Each such value, one field at a
// time, goes through the brush build, the expressions, the wells and a
// stroke: the sanitized build aborts on any undefined conversion or
// overflow, and the stroke must leave the layer outside the dabs' reach
// alone.
#include "DrawingPictureTest.h"

#include "BrushEngine/BrushBuild.h"
#include "BrushEngine/BrushExpressions.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/CloneMapping.h"
#include "BrushEngine/ColorConverter.h"
#include "BrushEngine/ColorVariability.h"
#include "BrushEngine/DabPlacement.h"
#include "BrushEngine/ImageHose.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PaintWell.h"
#include "BrushEngine/Pens.h"
#include "BrushEngine/PixelWells.h"
#include "BrushEngine/PointOutput.h"
#include "BrushEngine/StrokeDriver.h"

#include "Platform/Events/Ticks.h"
#include "TavrinRIPLib/IRIP.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
struct FloatField
{
    const char* name;
    float BrushDefinition::*field;
};

// clang-format off
#define FIELD(f) {#f, &BrushDefinition::f}
const FloatField kFields[] = {
    FIELD(radius), FIELD(min_radius_fraction), FIELD(radius_log),
    FIELD(base_angle), FIELD(delta_angle), FIELD(min_angle),
    FIELD(thinness), FIELD(min_x_squeeze), FIELD(max_x_squeeze),
    FIELD(min_y_squeeze), FIELD(max_y_squeeze), FIELD(squeeze_log), FIELD(hardness),
    FIELD(dab_opacity), FIELD(resat), FIELD(bleed),
    FIELD(resat_taper_dist), FIELD(direction_size), FIELD(direction_angle),
    FIELD(direction_opacity), FIELD(direction_color), FIELD(radius_jitter),
    FIELD(angle_jitter), FIELD(opacity_jitter), FIELD(grain_jitter),
    FIELD(graduation_jitter), FIELD(min_opacity_fraction), FIELD(min_grain_fraction),
    FIELD(min_resat_fraction), FIELD(min_bleed_fraction), FIELD(advance),
    FIELD(min_advance), FIELD(jitter), FIELD(h_jitter),
    FIELD(s_jitter), FIELD(v_jitter), FIELD(brush_tracking_vscale),
    FIELD(brush_tracking_vpower), FIELD(velocity_bias), FIELD(min_grain),
    FIELD(max_grain), FIELD(opacity), FIELD(grain),
    FIELD(clone_jitter_amount), FIELD(spread),
};
#undef FIELD
// clang-format on
constexpr ptrdiff_t kPenFields = 14; // "radius" to "dab-opacity"

const float kValues[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         3e38f,
                         -3e38f,
                         1e-30f};

class HostileVariantTest : public DrawingPictureTest
{
protected:
    void SetUp() override
    {
        DrawingPictureTest::SetUp();
        target->height = target->width = 480;
    }
    void TearDown() override
    {
        dispose_brush();
        DrawingPictureTest::TearDown();
    }

    static void Base(BrushDefinition& v, int32_t dabType)
    {
        v = BrushDefinition();
        v.dab_type = dabType;
        v.radius = 4;
        v.min_radius_fraction = 0.5f;
        v.radius_log = 1.5f; // few size steps: a quick build
        v.delta_angle = 1.0f;
        v.min_angle = 0.5f;
        v.thinness = 0.5f;
        v.pen_type = 2;
        v.advance = 0.3f;
        v.resat = 0.5f;
        v.bleed = 0.5f;
        v.tapering_resat = true;
        v.resat_taper_dist = 20;
        v.radius_animator = kAnimatorPressure;
        v.angle_animator = kAnimatorBearing;
        v.opacity_animator = kAnimatorVelocity;
        v.grain_animator = kAnimatorAngle;
        v.graduation_animator = kAnimatorTilt;
        v.radius_jitter = v.angle_jitter = v.opacity_jitter = v.grain_jitter = 0.5f;
        v.graduation_jitter = 0.5f;
        v.min_opacity_fraction = v.min_grain_fraction = 0.25f;
        v.jitter = 0.5f;
        v.h_jitter = v.s_jitter = v.v_jitter = 0.2f;
    }

    uint32_t Pixel(int r, int c)
    {
        uint32_t p = 0;
        Host().pixels->pb_get(int16_t(r), int16_t(c), 1, &p);
        return p;
    }

    // A short stroke around (240, 240), or through the given samples; a
    // variant the build refuses paints nothing.
    // Symmetry of the strokes: mirror angles, their base and the centre.
    int count = 0;
    double angles[16] = {};
    double base = 0;
    double centre[2] = {240, 240};

    void Stroke(std::vector<BrushSavePnt> samples = {})
    {
        if (samples.empty())
            for (int i = 0; i < 6; ++i)
            {
                BrushSavePnt s{};
                s.x = (232 + 3 * i) << 16, s.y = (236 + i) << 16;
                s.time = i;
                s.pressure = 0x4000 + 0x2000 * i, s.tilt = 0x3000, s.bearing = 0x1800 * i;
                samples.push_back(s);
            }
        std::vector<uint32_t> row(480, 0x00FFFFFFu);
        for (int r = 0; r < 480; ++r)
            Host().pixels->pb_put(int16_t(r), 0, 480, row.data());
        if (build_brush(nullptr, nullptr) != kBuildDone)
            return;
        set_pen_type();
        set_standard_store_level_procs();
        update_transform();
        pBSR->layer_alpha = 1;
        Host().useJitter = true;
        Host().fore_rgb = 0x00204080;
        set_brush_state_cur_color(Host().fore_rgb);
        PlayStroke(samples, count, angles, base, centre);
    }
};

TEST_F(HostileVariantTest, OutOfRangeFloatsBuildAndPaintWithoutUndefinedBehaviour)
{
    for (int32_t dabType : {int32_t(kDabCircular), int32_t(kDabStaticBristle), int32_t(kDabComputedElliptic)})
        for (const FloatField& f : kFields)
            for (float value : kValues)
            {
                // The other dab types differ from the circular one only in
                // their pens: the fields that shape them come first.
                if (dabType != kDabCircular &&
                    (&f - kFields >= kPenFields || value == 3e38f || value == 1e-30f))
                    continue;
                SCOPED_TRACE(std::string(f.name) + " = " + std::to_string(value) + ", dab type " +
                             std::to_string(dabType));
                BrushDefinition& v = Variant();
                Base(v, dabType);
                v.*f.field = value;
                Stroke();
                // Corners far from the stroke stay unpainted unless the
                // hostile value is the radius itself, which may cover all.
                if (f.field != &BrushDefinition::radius)
                {
                    EXPECT_EQ(Pixel(0, 0), 0x00FFFFFFu);
                    EXPECT_EQ(Pixel(479, 479), 0x00FFFFFFu);
                }
                dispose_brush();
            }
}

// The pixel colour well (resaturation and bleed per cell) under well
// settings out of range: a mix past 0 .. 1 stays within the bytes.
TEST_F(HostileVariantTest, PixelWellHoldsOutOfRangeResaturationAndBleed)
{
    for (float BrushDefinition::*f :
         {&BrushDefinition::resat, &BrushDefinition::bleed, &BrushDefinition::min_resat_fraction,
          &BrushDefinition::min_bleed_fraction})
        for (float value : kValues)
        {
            SCOPED_TRACE(std::to_string(value));
            BrushDefinition& v = Variant();
            Base(v, kDabCircular);
            v.behavior_flags |= kTwoDimensionalWell;
            v.resat_animator = v.bleed_animator = kAnimatorPressure;
            v.*f = value;
            Stroke();
            EXPECT_EQ(Pixel(0, 0), 0x00FFFFFFu);
            EXPECT_EQ(Pixel(479, 479), 0x00FFFFFFu);
            dispose_brush();
        }
}

// Every method, with the settings that reach the stores' weights (opacity,
// grain and its range, the wells) all out of range at once.
TEST_F(HostileVariantTest, EveryMethodHoldsOutOfRangeWeights)
{
    for (int16_t method = 1; method <= 45; ++method)
        for (float value : kValues)
        {
            SCOPED_TRACE(std::to_string(method) + " with " + std::to_string(value));
            BrushDefinition& v = Variant();
            Base(v, kDabCircular);
            v.pen_type = method;
            for (float BrushDefinition::*f :
                 {&BrushDefinition::opacity, &BrushDefinition::grain, &BrushDefinition::min_grain,
                  &BrushDefinition::max_grain, &BrushDefinition::opacity_jitter,
                  &BrushDefinition::min_opacity_fraction, &BrushDefinition::grain_jitter,
                  &BrushDefinition::min_grain_fraction, &BrushDefinition::resat, &BrushDefinition::bleed,
                  &BrushDefinition::depth, &BrushDefinition::dab_opacity})
                v.*f = value;
            Stroke();
            // Row 238 crosses the stroke's dabs.
            int painted = 0;
            for (int c = 228; c < 252; ++c)
                painted += Pixel(238, c) != 0x00FFFFFFu;
            // "FlatOverwrite" and "Opacity" hold an opacity past 1 to full
            // and one below 0 (or not a number) to none.
            if (method <= 2 && std::isinf(value))
            {
                if (value > 0)
                    EXPECT_GT(painted, 0);
                else
                    EXPECT_EQ(painted, 0);
            }
            EXPECT_EQ(Pixel(0, 0), 0x00FFFFFFu);
            EXPECT_EQ(Pixel(479, 479), 0x00FFFFFFu);
            dispose_brush();
        }
}

// Impasto: each depth procedure, with and without the depth well, under
// depth, plow and smoothing settings out of range. Depths stay 16-bit
// values and the layer's colour outside the dabs stays alone.
TEST_F(HostileVariantTest, ImpastoHoldsOutOfRangeDepthSettings)
{
    IPictureDatabase* depth = RIP_instance()->CreatePictureDatabase(480, 480, 0, tile_data_type(0), 0, 0);
    ASSERT_TRUE(target->dd.adopt(depth, target));
    depth->valid = 1;
    for (int16_t type = 0; type <= 5; ++type)
        for (float plow : {0.0f, 0.5f})
            for (float value : kValues)
            {
                SCOPED_TRACE("z-drawing-type " + std::to_string(type) + ", plow " + std::to_string(plow) +
                             ", " + std::to_string(value));
                std::vector<uint32_t> row(480, 0x8000);
                for (int r = 0; r < 480; ++r)
                    depth->pb_put(int16_t(r), 0, 480, row.data());
                BrushDefinition& v = Variant();
                Base(v, kDabCircular);
                v.z_drawing_type = type;
                v.z_drawing_mask = 3; // colour and depth
                v.depth_animator = kAnimatorPressure;
                v.plow = plow;
                for (float BrushDefinition::*f :
                     {&BrushDefinition::depth, &BrushDefinition::smoothing, &BrushDefinition::depth_jitter,
                      &BrushDefinition::min_depth_fraction})
                    v.*f = value;
                if (plow != 0)
                    v.plow = value;
                Stroke();
                for (int r : {0, 238, 479})
                {
                    depth->pb_get(int16_t(r), 0, 480, row.data());
                    for (int c = 0; c < 480; ++c)
                        ASSERT_EQ(row[size_t(c)] >> 16, 0u) << "row " << r << ", column " << c;
                }
                EXPECT_EQ(Pixel(0, 0), 0x00FFFFFFu);
                dispose_brush();
            }
}

// A watercolour layer whose water cells (read from a file) may be anything,
// under watercolour settings out of range: the methods 22 to 30 keep every
// pigment density within 10 bits.
TEST_F(HostileVariantTest, WatercolourHoldsOutOfRangeSettingsAndWater)
{
    ColorConverter::Initialize();
    pBSR->absorbance_table = ColorConverter::m_atab;
    pBSR->density_table = ColorConverter::m_dtab;
    target->kind = 4;
    auto plane = [&](picture_database& handle, tile_data_type type)
    {
        IPictureDatabase* d = RIP_instance()->CreatePictureDatabase(480, 480, 0, type, 0, 0);
        EXPECT_TRUE(handle.adopt(d, target));
        d->valid = 1;
        return d;
    };
    IPictureDatabase* wet = plane(target->fd, tile_data_dye);
    plane(target->dd, tile_data_dye);
    IPictureDatabase* water = plane(target->wd, tile_data_floats);
    for (int16_t method = 22; method <= 30; ++method)
        for (float value : kValues)
            for (bool weights : {false, true})
            {
                SCOPED_TRACE(std::to_string(method) + " with " + std::to_string(value) +
                             (weights ? ", opacity and grain too" : ""));
                std::vector<uint32_t> row(480);
                uint32_t bits;
                std::memcpy(&bits, &value, 4);
                for (int r = 0; r < 480; ++r)
                {
                    std::fill(row.begin(), row.end(), bits);
                    water->pb_put(int16_t(r), 0, 480, row.data());
                    std::fill(row.begin(), row.end(), 0u);
                    wet->pb_put(int16_t(r), 0, 480, row.data());
                }
                BrushDefinition& v = Variant();
                Base(v, kDabCircular);
                v.pen_type = method;
                for (float BrushDefinition::*f : {&BrushDefinition::concentration,
                                                  &BrushDefinition::lbm_wetness, &BrushDefinition::wetness})
                    v.*f = value;
                if (weights)
                    v.opacity = v.grain = value;
                Stroke();
                wet->pb_get(238, 0, 480, row.data());
                if (method <= 29) // pigment cells: three 10-bit densities
                {
                    for (int c = 0; c < 480; ++c)
                        ASSERT_EQ(row[size_t(c)] >> 30, 0u) << "column " << c;
                }
                EXPECT_EQ(Pixel(0, 0), 0x00FFFFFFu);
                dispose_brush();
            }
}

// Clone reference points from a played script or the clone tools may be
// anything: not numbers, far out, coinciding or in a line. Every clone type
// and clone method maps and paints with them, the mapped positions held
// to what the readers can take.
TEST_F(HostileVariantTest, CloneTypesHoldHostileReferencePoints)
{
    picture source;
    source.height = source.width = 64;
    IPictureDatabase* d = RIP_instance()->CreatePictureDatabase(64, 64, 0, tile_data_type(0), 0, 0);
    ASSERT_TRUE(source.pd.adopt(d, &source));
    d->valid = 1;
    std::vector<uint32_t> row(64, 0x00336699u);
    for (int r = 0; r < 64; ++r)
        d->pb_put(int16_t(r), 0, 64, row.data());
    Host().clone_source = &source;
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* name;
        double dest[8], src[8];
    } sets[] = {
        {"not numbers", {nan, nan, nan, nan, nan, nan, nan, nan}, {nan, nan, nan, nan, nan, nan, nan, nan}},
        {"infinities", {inf, -inf, 0, 0, -inf, inf, 1, 1}, {-inf, inf, inf, 0, 0, -inf, 2, 2}},
        {"far out", {1e300, 0, 0, 1e300, -1e300, 0, 0, -1e300}, {0, 0, 1e-300, 0, 0, 1e-300, 1, 1}},
        {"coinciding", {240, 240, 240, 240, 240, 240, 240, 240}, {10, 10, 10, 10, 10, 10, 10, 10}},
        {"in a line", {0, 0, 100, 100, 200, 200, 300, 300}, {0, 0, 10, 0, 20, 0, 30, 0}},
        {"16-bit ends",
         {-32768, -32768, 32767, -32768, 32767, 32767, -32768, 32767},
         {0, 0, 1, 0, 1, 1, 0, 1}},
    };
    const int16_t maxOfType[] = {0, 1, 2, 2, 2, 2, 3, 4, 4};
    for (const auto& set : sets)
        for (uint8_t type = 1; type <= 8; ++type)
            for (int16_t method : {11, 12, 13, 14, 18})
                for (uint8_t flags : {0, 4})
                {
                    SCOPED_TRACE(std::string(set.name) + ", clone type " + std::to_string(type) +
                                 ", method " + std::to_string(method) + (flags ? ", tiled" : ""));
                    BrushDefinition& v = Variant();
                    Base(v, kDabCircular);
                    v.pen_type = method;
                    v.clone_type = type;
                    v.clone_flags = flags;
                    v.resat = 1.0f; // the stores read the source themselves
                    TestBrushHost& h = Host();
                    h.clone_max = maxOfType[type];
                    h.clone_cnt = h.clone_max;
                    h.clone_awaiting = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        h.clone_dest[2 * i] = set.dest[2 * i], h.clone_dest[2 * i + 1] = set.dest[2 * i + 1];
                        h.clone_src[2 * i] = set.src[2 * i], h.clone_src[2 * i + 1] = set.src[2 * i + 1];
                        auto held = [](double x)
                        { return x == x ? int16_t(std::clamp(x, -32768.0, 32767.0)) : int16_t(0); };
                        h.clone_dest_h[i] = held(set.dest[2 * i]),
                        h.clone_dest_v[i] = held(set.dest[2 * i + 1]);
                        h.clone_org_h[i] = held(set.src[2 * i]), h.clone_org_v[i] = held(set.src[2 * i + 1]);
                    }
                    refigure_clone_mapping();
                    Stroke();
                    EXPECT_EQ(Pixel(479, 479), 0x00FFFFFFu);
                    // Offset cloning from coinciding points is a plain
                    // offset into the source: the overwrite copies it.
                    if (set.dest[0] == 240 && type == 1 && method == 13)
                    {
                        int copied = 0;
                        for (int c = 228; c < 252; ++c)
                            copied += (Pixel(238, c) & 0xFFFFFF) == 0x336699u;
                        EXPECT_GT(copied, 0);
                    }
                    dispose_brush();
                }
    Host().clone_source = nullptr;
}

// Symmetry settings come from a document or a script: mirror angles and a
// centre that are not numbers, infinite or far out, and more angles than
// the copies have room for. The reflected samples stay 16.16 values.
TEST_F(HostileVariantTest, SymmetryHoldsHostileAnglesAndCentres)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* name;
        int count;
        double angle, base, cx, cy;
    } cases[] = {
        {"angle not a number", 2, nan, 0, 240, 240}, {"infinite angle", 2, inf, 0, 240, 240},
        {"infinite base", 3, 0.5, -inf, 240, 240},   {"centre not a number", 2, 0.5, 0, nan, nan},
        {"infinite centre", 1, 0, 0, inf, -inf},     {"far centre", 2, 1.0, 0, 1e300, -1e300},
        {"sixteen angles", 16, 0.3, 0, 240, 240},    {"negative count", -3, 0.3, 0, 240, 240},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Base(Variant(), kDabCircular);
        count = c.count;
        for (double& a : angles)
            a = c.angle;
        base = c.base;
        centre[0] = c.cx, centre[1] = c.cy;
        Stroke();
        // Copy 0 is the stroke itself, whatever the mirrors do.
        int painted = 0;
        for (int col = 228; col < 252; ++col)
            painted += Pixel(238, col) != 0x00FFFFFFu;
        EXPECT_GT(painted, 0);
        count = 0;
        dispose_brush();
    }
    base = 0;
    centre[0] = centre[1] = 240;
}

// A lone dab for the scattering effects: fractions anywhere in 32 bits and
// a variant whose opacity, grain and depth are out of range. The dab stays
// within its pen's reach of the position.
TEST_F(HostileVariantTest, LoneDabsHoldOutOfRangeFractionsAndSettings)
{
    const int32_t fractions[] = {INT32_MIN, -1, 0, 0x10000, INT32_MAX};
    for (float value : kValues)
        for (int32_t f : fractions)
        {
            SCOPED_TRACE(std::to_string(value) + ", fraction " + std::to_string(f));
            std::vector<uint32_t> row(480, 0x00FFFFFFu);
            for (int r = 0; r < 480; ++r)
                Host().pixels->pb_put(int16_t(r), 0, 480, row.data());
            BrushDefinition& v = Variant();
            Base(v, kDabCircular);
            v.opacity = v.grain = v.depth = value;
            if (build_brush(nullptr, nullptr) != kBuildDone)
                continue;
            set_pen_type();
            set_standard_store_level_procs();
            update_transform();
            const int32_t xy[2] = {240 << 16, 240 << 16};
            Rect r{};
            StructuredCloneParams clone;
            dab_of_paint(xy, &r, f, f, f, f, f, f, f, false, &clone);
            EXPECT_EQ(Pixel(0, 0), 0x00FFFFFFu);
            EXPECT_EQ(Pixel(479, 479), 0x00FFFFFFu);
            EXPECT_LE(r.bottom - r.top, 20);
            // An infinite opacity is full opacity; none paints nothing.
            if (f == 0x10000 && std::isinf(value))
            {
                EXPECT_EQ(Pixel(240, 240) != 0x00FFFFFFu, value > 0);
            }
            dispose_brush();
        }
}

// Samples from a played script: far outside the picture, at the limits of
// 16.16, with pressures, tilts and bearings out of range and time going
// backwards. The engine clips what it places and paints nothing it cannot
// reach.
TEST_F(HostileVariantTest, OutOfRangeSamplesPaintOnlyWhatTheyReach)
{
    struct Case
    {
        const char* name;
        int32_t x0, y0, x1, y1, pressure, tilt, bearing, time;
    };
    const Case cases[] = {
        {"limits of 16.16", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0x10000, 0, 0, 1},
        {"far right to far left", INT32_MAX, 240 << 16, INT32_MIN, 240 << 16, 0x10000, 0, 0, 1},
        {"negative pressure", 0, 0, 30 << 16, 30 << 16, INT32_MIN, INT32_MIN, INT32_MIN, 1},
        {"huge pressure", 0, 0, 30 << 16, 30 << 16, INT32_MAX, INT32_MAX, INT32_MAX, 1},
        {"time backwards", 0, 0, 30 << 16, 30 << 16, 0x8000, 0x8000, 0x8000, -100000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Base(Variant(), kDabCircular);
        std::vector<BrushSavePnt> samples;
        for (int i = 0; i < 4; ++i)
        {
            BrushSavePnt s{};
            const double f = i / 3.0;
            s.x = int32_t(c.x0 + (double(c.x1) - c.x0) * f);
            s.y = int32_t(c.y0 + (double(c.y1) - c.y0) * f);
            s.pressure = c.pressure, s.tilt = c.tilt, s.bearing = c.bearing, s.rotation = c.bearing;
            s.wheel = c.pressure;
            s.time = c.time * i;
            samples.push_back(s);
        }
        Stroke(samples);
        // The strokes near the top-left corner never reach the far one.
        if (c.x0 == 0)
        {
            EXPECT_EQ(Pixel(479, 479), 0x00FFFFFFu);
        }
        dispose_brush();
    }
}
} // namespace
