// The stroke driver, the point output and the placement: where dabs fall,
// what each dab's state holds, and the wrap-around aliases.
#include "StrokeFixture.h"

#include "BrushEngine/ColorVariability.h"
#include "BrushEngine/DabPlacement.h"
#include "BrushEngine/DabShapes.h"
#include "BrushEngine/DabSpacing.h"
#include "BrushEngine/DeformableMedia/DeformableBitmapBrush.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PixelWells.h"

#include "Platform/Events/Ticks.h"
#include "Platform/Memory/Memory.h"
#include "Source/Canvas/Canvas.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace
{
constexpr int32_t kOne = 0x10000;

std::vector<int32_t> Xs()
{
    std::vector<int32_t> xs;
    for (const StoredDab& d : StrokeTest::stored())
        xs.push_back(d.x);
    return xs;
}

TEST_F(StrokeTest, TenPixelsWithASpacingOfFourLaysDabsAtFourAndEight)
{
    // Radius 2 pixels x "advance" 2.0: a spacing of 4 pixels.
    UsePens(2, 1);
    Variant().advance = 2.0f;
    Variant().radius_animator = kAnimatorPressure;
    First(Sample(10, 20));
    Next(Sample(20, 20));
    EXPECT_EQ(Xs(), (std::vector<int32_t>{10 * kOne, 14 * kOne, 18 * kOne}));
    EXPECT_EQ(phase[0], 2 * kOne);
    EXPECT_EQ(lastpoint[0].x, 20 * kOne);
    EXPECT_EQ(last_v[0], 10 * kOne);
    // Travel along +x: the direction is 0, and the rest value before it.
    EXPECT_EQ(Host().stroke_direc, 0);
    EXPECT_FLOAT_EQ(stroke_direction, 0.0f);
}

TEST_F(StrokeTest, ZeroSpacingHasAFloorAndEnds)
{
    // No "advance", no "min-advance": each dab used to leave the distance
    // unchanged and the loop never ended. The floor is 1/16 pixel.
    Variant().advance = 0;
    Variant().min_advance = 0;
    First(Sample(10, 20));
    Next(Sample(11, 20));
    EXPECT_EQ(stored().size(), size_t(1 + kOne / kMinimumDabSpacing));
}

TEST_F(StrokeTest, SymmetryCopiesPerCountAndMoreThanTwelveAnglesAreLimited)
{
    const double angles[20] = {0,   0.5, 1.0, 1.5, 2.0, 2.5, 0.1, 0.2, 0.3, 0.4,
                               0.6, 0.7, 0.8, 0.9, 1.1, 1.2, 1.3, 1.4, 1.6, 1.7};
    const double centre[2] = {240, 240};
    struct Case
    {
        int count;
        size_t copies;
    } cases[] = {{0, 1}, {1, 2}, {3, 6}, {12, 24}, {20, 24}};
    for (const Case& c : cases)
    {
        stored().clear();
        First(Sample(200, 220), c.count, angles, centre);
        EXPECT_EQ(stored().size(), c.copies) << "count " << c.count;
    }
    // Mirror angle 0 maps (x, y) to (2 cx - x, y).
    stored().clear();
    First(Sample(200, 220), 1, angles, centre);
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored()[1].x, 280 * kOne);
    EXPECT_EQ(stored()[1].y, 220 * kOne);
    BrushEngine_brush_draw_end(20);
}

// Records each dab's bearing through the colour procedure's state.
std::vector<int32_t> bearings;
bool RecordBearing(int16_t message, BrushTrackingState* state, uint32_t*)
{
    if (message == kCMPModify)
        bearings.push_back(state->point->bearing);
    return false;
}

// A step from one end of the 16.16 range to the other (a hostile script)
// is held to the largest step a 16.16 value can say: its dabs lie between
// the two samples, in order, and the velocity carried from dab to dab stops
// at the end of its range instead of wrapping.
TEST_F(StrokeTest, AStepAcrossTheWholeRangeLaysItsDabsBetweenTheSamples)
{
    Variant().advance = 0.5f; // some 65,000 dabs: the velocity would pass its range
    Variant().min_advance = 0;
    BrushSavePnt from = Sample(0, 10), to = Sample(0, 10);
    from.x = INT32_MAX;
    to.x = INT32_MIN + 1;
    First(from);
    stored().clear();
    Next(to);
    // Only the dabs over the 480-pixel picture are stored.
    ASSERT_GT(stored().size(), 400u);
    int32_t last = INT32_MAX;
    for (const StoredDab& d : stored())
    {
        ASSERT_LE(d.x, last);
        last = d.x;
    }
    EXPECT_LT(last, 1 << 16) << "the dabs cross the whole picture";
}

TEST_F(StrokeTest, BearingStepOfF000IsInterpolatedAsMinus1000)
{
    Variant().advance = 1.0f;
    UsePens(4, 1); // radius 4 x advance 1: a dab every 4 pixels
    Variant().radius_animator = kAnimatorNone;
    Host().colormodifyproc = &RecordBearing;
    bearings.clear();
    BrushSavePnt a = Sample(10, 10), b = Sample(26, 10);
    a.bearing = 0x0800;
    b.bearing = 0xF800;
    First(a);
    bearings.clear();
    Next(b);
    // The previous bearing is taken a turn up, then falls 0x100 a pixel.
    EXPECT_EQ(bearings, (std::vector<int32_t>{0x10400, 0x10000, 0xFC00, 0xF800}));
    Host().colormodifyproc = nullptr;
}

int batchDraws = 0;
void CountBatchDraw()
{
    ++batchDraws;
}

TEST_F(StrokeTest, RepeatedSampleWithAndWithoutContinuousDeposition)
{
    glbFunc.finish_batch_draw = &CountBatchDraw;
    batchDraws = 0;
    Host().draw_extents_timestamp = TickCount();
    First(Sample(30, 30));
    Next(Sample(30, 30));
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(batchDraws, 0);
    Platform::AdvanceVirtualTicks(6);
    Next(Sample(30, 30));
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(batchDraws, 1);
    Variant().continuous_time_deposition = 1;
    Next(Sample(30, 30));
    Next(Sample(30, 30));
    EXPECT_EQ(stored().size(), 3u);
    EXPECT_EQ(stored()[2].x, 30 * kOne);
}

TEST_F(StrokeTest, AngleByDirectionPaintsNoDabAtTheFirstPoint)
{
    UsePens(1, 8);
    Variant().angle_animator = kAnimatorAngle;
    Variant().advance = 2.0f;
    First(Sample(10, 10));
    EXPECT_TRUE(stored().empty());
    Next(Sample(20, 10));
    EXPECT_EQ(Xs(), (std::vector<int32_t>{12 * kOne, 14 * kOne, 16 * kOne, 18 * kOne, 20 * kOne}));
}

TEST_F(StrokeTest, RadiusStepsAndSubPixelAnchors)
{
    struct Case
    {
        int32_t fraction, step;
    } cases[] = {{0x8000, 2}, {0x10000, 4}, {0x1FFF, 0}, {0x2000, 1}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(nearest_pen_step(c.fraction, 5), c.step) << std::hex << c.fraction;
    // Through the pen evaluation, by pressure.
    UsePens(5, 1);
    Variant().radius_animator = kAnimatorPressure;
    Variant().min_radius_fraction = 0;
    BrushSavePnt s = Sample(1, 1, 0x8000);
    BrushTrackingState state{&s, 0, 0, 0};
    EXPECT_EQ(evaluate_pen(0, &state), vector[2]);
    // x = 10.3 on a grid of 4: X = 41, anchor 10, column 1.
    aa_pen step{};
    step.grid = 4;
    Ptr masks[16];
    for (int i = 0; i < 16; ++i)
    {
        masks[i] = reinterpret_cast<Ptr>(intptr_t(0x1000 + 16 * i));
        step.pens[i] = &masks[i];
    }
    const int32_t xy[2] = {int32_t(10.3 * 65536), int32_t(7.0 * 65536)};
    Point pt;
    pen_header* sub = nullptr;
    aa_brush_coerce(xy, &step, &pt, &sub);
    EXPECT_EQ(pt.h, 10);
    EXPECT_EQ(pt.v, 7);
    EXPECT_EQ(sub, reinterpret_cast<pen_header*>(masks[1]));
}

// A colour procedure that changes every dab's colour.
bool Redden(int16_t message, BrushTrackingState*, uint32_t* colour)
{
    if (message == kCMPModify)
        *colour = (*colour & 0xFF00FFFF) | 0x00FF0000;
    return message != kCMPWorksOnHSV;
}

TEST_F(StrokeTest, EveryDabStartsFromTheHostColour)
{
    Host().fore_rgb = 0x00000010;
    set_brush_state_cur_color(0x00000010);
    Host().colormodifyproc = &Redden;
    Variant().advance = 2.0f;
    First(Sample(10, 10));
    Next(Sample(20, 10));
    ASSERT_FALSE(stored().empty());
    for (const StoredDab& d : stored())
        EXPECT_EQ(d.colour & 0xFFFFFF, 0x00FF0010u);
    EXPECT_EQ(pBSR->cur_color & 0xFFFFFF, 0x00000010u);
    EXPECT_EQ(Host().fore_rgb, 0x00000010u);
    Host().colormodifyproc = nullptr;
}

// A replayed stroke takes the recorded colour and the recorded offset in
// dab radii when it is not played back with offsets, or when it is a
// "Multi" stroke; a played-back stroke of another type computes its colour
// live. The recorded colour is used only while the colour procedure is
// active (or for a clone-colour variant).
TEST_F(StrokeTest, ReplayedStrokesTakeTheRecordedColour)
{
    struct Case
    {
        const char* what;
        uint8_t replaying, playback;
        int16_t strokeType;
        bool recorded;
    } cases[] = {
        {"live", 0, 0, 0, false},
        {"replayed", 1, 0, 0, true},
        {"played back", 1, 1, 0, false},
        {"a played-back Multi stroke (stroke type 1)", 1, 1, 1, true},
    };
    Host().fore_rgb = 0x00000010;
    Host().colormodifyproc = &Redden;
    params.color = 0x00123456;
    params.px = kOne / 2; // half a dab radius to the right
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Variant().stroke_type = c.strokeType;
        params.replaying = c.replaying;
        params.playback = c.playback;
        set_brush_state_cur_color(0x00000010);
        stored().clear();
        First(Sample(10, 10));
        ASSERT_EQ(stored().size(), 1u);
        EXPECT_EQ(stored()[0].colour & 0xFFFFFF, c.recorded ? 0x00123456u : 0x00FF0010u);
        const int32_t radius = Host().cur_radius;
        EXPECT_EQ(stored()[0].x, 10 * kOne + (c.recorded ? radius / 2 : 0));
        EXPECT_EQ(pBSR->cur_color & 0xFFFFFF, 0x00000010u) << "the host's colour again after the dab";
    }
    // An inactive colour procedure keeps the host's colour on a replay.
    Host().colormodifyproc = nullptr;
    params.playback = 0;
    Variant().stroke_type = 0;
    stored().clear();
    First(Sample(10, 10));
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].colour & 0xFFFFFF, 0x00000010u);
    params.replaying = 0;
    params.px = 0;
}

TEST_F(StrokeTest, OpacityFollowsPressure)
{
    Variant().opacity_animator = kAnimatorPressure;
    Variant().opacity = 1.0f;
    First(Sample(10, 10, 0x4000));
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].opacity, 0x4000);
}

// A variant's opacity past the 16.16 range acts as the largest opacity,
// not as a negative one (it used to be converted out of range).
TEST_F(StrokeTest, OpacityPastTheRangeIsTheLargest)
{
    Variant().opacity = 1e30f;
    First(Sample(10, 10));
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_GE(stored()[0].opacity, 0x10000);
    EXPECT_EQ(pBSR->opacity_u16, 0xFFFF);
}

TEST_F(StrokeTest, ResaturationTapersOverItsDistance)
{
    Variant().tapering_resat = 1;
    Variant().resat_taper_dist = 100;
    Variant().resat = 1.0f;
    Variant().advance = 10.0f;
    First(Sample(0, 10));
    EXPECT_FLOAT_EQ(stroke_resat[0], 1.0f);
    Next(Sample(50, 10));
    EXPECT_FLOAT_EQ(stroke_resat[0], 0.5f);
    Next(Sample(100, 10));
    EXPECT_FLOAT_EQ(stroke_resat[0], 0.0f);
}

// Object brushes get the raw samples, thinned by a quarter radius x boost.
std::vector<std::pair<int32_t, bool>> objectCalls;
int endedCopies = 0;
void RecordVector(int, BrushTrackingState*, BrushTrackingState* now, bool first, bool)
{
    objectCalls.push_back({now->point->x, first});
}
void RecordEnd(int, Rect*)
{
    ++endedCopies;
}

TEST_F(StrokeTest, ObjectBrushSamplesAreThinnedByAQuarterRadius)
{
    Variant().dab_type = kDabCamelHair;
    Variant().radius = 4.0f; // a quarter: 1 pixel
    gStrokeDriverHooks.paint_vector = &RecordVector;
    gStrokeDriverHooks.end_stroke = &RecordEnd;
    objectCalls.clear();
    endedCopies = 0;
    First(Sample(10, 10));
    for (double x = 10.4; x < 12.5; x += 0.4)
        Next(Sample(x, 10));
    BrushEngine_brush_draw_end(1);
    EXPECT_TRUE(stored().empty());
    ASSERT_EQ(objectCalls.size(), 3u);
    EXPECT_TRUE(objectCalls[0].second);
    // 11.2 is the first sample more than a pixel from 10, 12.4 from 11.2.
    EXPECT_EQ(objectCalls[1].first, int32_t(11.2 * 65536));
    EXPECT_EQ(objectCalls[2].first, int32_t(12.4 * 65536));
    EXPECT_EQ(endedCopies, 2);
}

struct Visit
{
    int h, v;
};
std::vector<Visit> visits;
void RecordVisit(picture*, Point pt, int32_t* xy, void*)
{
    EXPECT_EQ(xy[0] >> 16, pt.h);
    visits.push_back({pt.h, pt.v});
}

TEST_F(StrokeTest, WrapAroundAliasesInOrder)
{
    picture* p = MakePicture(80, 100, [](int, int) { return 0u; });
    int32_t xy[2] = {5 << 16, 10 << 16};
    visits.clear();
    enumerate_pattern_symmetries(p, Point{10, 5}, xy, nullptr, RecordVisit);
    EXPECT_EQ(visits.size(), 1u);
    p->pattern_on = 1;
    p->pattern_type = 1;
    visits.clear();
    xy[0] = 5 << 16, xy[1] = 10 << 16;
    enumerate_pattern_symmetries(p, Point{10, 5}, xy, nullptr, RecordVisit);
    const int expected[9][2] = {{5, 10},   {105, 10},  {105, 90}, {5, 90},   {-95, 90},
                                {-95, 10}, {-95, -70}, {5, -70},  {105, -70}};
    ASSERT_EQ(visits.size(), 9u);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(visits[size_t(i)].h, expected[i][0]) << i;
        EXPECT_EQ(visits[size_t(i)].v, expected[i][1]) << i;
    }
    // Rows shifted by 30: above and to the right is (W + 30, H).
    p->pattern_type = 2;
    p->pattern_offset = 30;
    visits.clear();
    xy[0] = 5 << 16, xy[1] = 10 << 16;
    enumerate_pattern_symmetries(p, Point{10, 5}, xy, nullptr, RecordVisit);
    ASSERT_EQ(visits.size(), 9u);
    EXPECT_EQ(visits[2].h - visits[0].h, 130);
    EXPECT_EQ(visits[2].v - visits[0].v, 80);
    // An unknown mode has no aliases.
    p->pattern_type = 7;
    visits.clear();
    xy[0] = 5 << 16, xy[1] = 10 << 16;
    enumerate_pattern_symmetries(p, Point{10, 5}, xy, nullptr, RecordVisit);
    EXPECT_EQ(visits.size(), 1u);
}

int depthStores = 0;
void CountDepth(pen_header*, Point, int32_t*, void*, BrushStateRec*)
{
    ++depthStores;
}

TEST_F(StrokeTest, PlacementClipsAndChoosesColourOrDepth)
{
    pen_header* p = pen.get();
    sww_data d{1, p};
    int32_t xy[2] = {0, 0};
    // A pen that ends exactly at row 0 misses; one across the left edge is clipped.
    Host().redraws.clear();
    sww_proc(target, Point{-2, 10}, xy, &d);
    EXPECT_TRUE(stored().empty());
    sww_proc(target, Point{10, 0}, xy, &d);
    ASSERT_EQ(stored().size(), 1u);
    ASSERT_EQ(Host().redraws.size(), 1u);
    EXPECT_EQ(Host().redraws[0].left, 0);
    EXPECT_EQ(Host().redraws[0].right, 2);
    EXPECT_EQ(Host().redraws[0].top, 9);
    // "z-drawing-mask" on a picture with a depth layer and an impasto procedure.
    IPictureDatabase* depth = RIP_instance()->CreatePictureDatabase(480, 480, 0, tile_data_type(0), 0, 0);
    ASSERT_TRUE(target->dd.adopt(depth, target));
    depth->valid = 1;
    impastovectorproc = &vector_nop;
    impastostoreproc = &CountDepth;
    struct Case
    {
        int16_t mask;
        size_t colours;
        int depths;
    } cases[] = {{1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
    for (const Case& c : cases)
    {
        Variant().z_drawing_mask = c.mask;
        stored().clear();
        depthStores = 0;
        sww_proc(target, Point{10, 10}, xy, &d);
        EXPECT_EQ(stored().size(), c.colours) << c.mask;
        EXPECT_EQ(depthStores, c.depths) << c.mask;
    }
    impastovectorproc = nullptr;
    impastostoreproc = nullptr;
}

TEST_F(StrokeTest, TransformsAndTheLargestPenRectangle)
{
    Variant().base_angle = 0;
    Variant().thinness = 1;
    update_transform();
    for (const Fixed* m : {pdef_forwards, pdef_backwards})
        EXPECT_EQ(std::vector<Fixed>(m, m + 4), (std::vector<Fixed>{kOne, 0, 0, kOne}));
    PenPtr one = MakeTestPen(1, 1, false);
    one->hot_v = one->hot_h = 0;
    Ptr onePtr = reinterpret_cast<Ptr>(one.get());
    steps[0].pens[0] = &onePtr;
    Rect r;
    dab_max_rect(&r, 0, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 1);
    EXPECT_EQ(r.right, 1);
}

TEST_F(StrokeTest, GrainRepeatsBothWays)
{
    Host().sGrainRows = 3, Host().sGrainCols = 4, Host().sGrainTiledCols = 5;
    Handle body = NewHandle(15);
    for (int i = 0; i < 15; ++i)
        (*body)[i] = char(i);
    Host().sGrainBody = body;
    EXPECT_EQ(grain_load_pixel(-1, -1), 2 * 5 + 3);
    EXPECT_EQ(grain_load_pixel(4, 0), 0);
    EXPECT_EQ(grain_load_pixel(-9, 7), 1 * 5 + 3);
    Host().sGrainBody = nullptr;
    DisposeHandle(body);
}
} // namespace

namespace
{
TEST_F(StrokeTest, ImageHoseRanksAndSize)
{
    Variant().stroke_type = kStrokeImageHose;
    Variant().rank1_animator = Variant().rank2_animator = Variant().rank3_animator = kAnimatorSequential;
    BrushSavePnt s = Sample(5, 5);
    BrushTrackingState state{&s, 0, 0, 0};
    StructuredCloneParams none;
    ih_data e{0, 0, 0, 0, 0, nullptr, &none};
    ASSERT_TRUE(compute_image_hose_animators(&state, &e));
    EXPECT_EQ(e.rank_1, int32_t(0x80000000u));
    EXPECT_EQ(e.rank_2, int32_t(0x80000000u));
    EXPECT_EQ(e.rank_3, int32_t(0x80000000u));
    EXPECT_EQ(e.size, kOne) << "no nozzle items: scale 1";
    // A rank by pressure at full pressure is 0xFFFF, not 0x10000.
    Variant().rank1_animator = kAnimatorPressure;
    ASSERT_TRUE(compute_image_hose_animators(&state, &e));
    EXPECT_EQ(e.rank_1, 0xFFFF);
    // Exactly 10 pixels of travel while a rank follows the direction: no element.
    Variant().rank2_animator = kAnimatorAngle;
    state.velocity = 0xA0000;
    EXPECT_FALSE(compute_image_hose_animators(&state, &e));
}

// A "min-angle" of 0.5 radians lets an element's angle take only whole
// multiples of 0.5 / 2 pi of a turn (base angle 0, no view rotation).
TEST_F(StrokeTest, ImageHoseAnglesComeInStepsOfTheMinimumAngle)
{
    Variant().stroke_type = kStrokeImageHose;
    Variant().angle_animator = kAnimatorPressure;
    Variant().delta_angle = 6.2831855f;
    Variant().min_angle = 0.5f;
    Variant().base_angle = 0;
    StructuredCloneParams none;
    const double step = 0.5 / (2 * 3.14159265358979) * 65536; // 5215.2 of a 65536 turn
    std::set<uint32_t> angles;
    for (int32_t pressure = 0; pressure <= 0x10000; pressure += 0x400)
    {
        BrushSavePnt s = Sample(5, 5, pressure);
        BrushTrackingState state{&s, 0, 0, 0};
        ih_data e{0, 0, 0, 0, 0, nullptr, &none};
        ASSERT_TRUE(compute_image_hose_animators(&state, &e));
        const double k = std::round(e.angle / step);
        EXPECT_NEAR(e.angle, k * step, 1.0) << pressure;
        angles.insert(e.angle);
    }
    EXPECT_GE(angles.size(), 12u);
    EXPECT_LE(angles.size(), 13u);
}

TEST_F(StrokeTest, CapturedPictureUnderTwoByTwoIsReadInside)
{
    // One row of three: no 2 x 2 neighbourhood exists; reads stay inside.
    Handle picture = NewHandle(3);
    (*picture)[0] = char(10), (*picture)[1] = char(20), (*picture)[2] = char(30);
    Host().penpic_ncols = 3;
    Host().penpic_nrows = 1;
    EXPECT_EQ(penpic_get_tmap(picture, 0, 0), 10);
    EXPECT_EQ(penpic_get_tmap(picture, 100 * kOne, 100 * kOne), 30);
    EXPECT_EQ(penpic_get_tmap(picture, -100 * kOne, -5 * kOne), 10);
    Host().penpic_ncols = Host().penpic_nrows = 0;
    DisposeHandle(picture);
}
} // namespace

namespace
{
TEST_F(StrokeTest, DabOfPaintPicksTheStepAndReportsItsRectangle)
{
    UsePens(5, 1);
    Variant().opacity = 1.0f;
    const int32_t xy[2] = {int32_t(50.25 * 65536), 60 << 16};
    Rect r;
    dab_of_paint(xy, &r, kOne, 0, kOne, 0x8000, 0, 0, 0, false, &clone);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(Host().cur_radius, 5 * kOne) << "size 0x10000 of five steps: step 4";
    EXPECT_EQ(stored()[0].opacity, 0x8000);
    EXPECT_EQ(stored()[0].x, xy[0]) << "the caller's position, not moved";
    EXPECT_EQ(r.top, 59);
    EXPECT_EQ(r.left, 49);
    EXPECT_EQ(r.bottom, 62);
    EXPECT_EQ(r.right, 52);
    EXPECT_TRUE(Host().redraws.empty()) << "the caller redraws the rectangle itself";
}

TEST_F(StrokeTest, DabOfPaintWithoutPensPaintsNothing)
{
    // A pen-based variant whose pens are missing has no pen to paint with.
    Host().pen_vector = nullptr;
    Host().nvector = 0;
    const int32_t xy[2] = {50 << 16, 60 << 16};
    Rect r = {1, 2, 3, 4};
    dab_of_paint(xy, &r, kOne, 0, kOne, kOne, 0, 0, 0, false, &clone);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(r.bottom - r.top, 0);
    EXPECT_EQ(r.right - r.left, 0);
    // A clone-colour variant with no clone source paints nothing either.
    UsePens(1, 1);
    Variant().clone_sample = 1;
    Host().clone_source = nullptr;
    dab_of_paint(xy, &r, kOne, 0, kOne, kOne, 0, 0, 0, false, &clone);
    EXPECT_TRUE(stored().empty());
}
} // namespace

namespace
{
TEST_F(StrokeTest, DeformableHeadPerCopyFromFirstPointToEnd)
{
    Variant().behavior_flags |= kDeformableBrush;
    Variant().oil_profile = 3;
    Variant().dm_rigidity = 0.25f;
    const double angles[1] = {0};
    const double centre[2] = {240, 240};
    First(Sample(200, 220), 1, angles, centre);
    for (int k = 0; k < 2; ++k)
    {
        ASSERT_NE(pDeformableBitmapBrush[k], nullptr) << k;
        EXPECT_EQ(pDeformableBitmapBrush[k]->Values().oilProfile, 3);
        EXPECT_EQ(pDeformableBitmapBrush[k]->Values().rigidity, 0.25f);
        EXPECT_EQ(pDeformableBitmapBrush[k]->Updates(), 1);
    }
    EXPECT_EQ(pDeformableBitmapBrush[2], nullptr);
    Next(Sample(204, 220), 1, angles, centre);
    EXPECT_EQ(pDeformableBitmapBrush[1]->Updates(), 2);
    BrushEngine_brush_draw_end(1);
    EXPECT_EQ(pDeformableBitmapBrush[0], nullptr);
    EXPECT_EQ(pDeformableBitmapBrush[1], nullptr);
}
} // namespace

namespace
{
// A layer wraps as its document does: the drawing picture takes the
// canvas's wrap settings, any other picture its own.
TEST_F(StrokeTest, TheDrawingLayerWrapsAsItsDocument)
{
    canvas document(false);
    document.height = 80;
    document.width = 100;
    document.pattern_on = 1;
    document.pattern_type = 1;
    Host().main_drawing_buffer = &document;
    picture* layerPicture = MakePicture(80, 100, [](int, int) { return 0u; });
    Host().main_drawing_picture = layerPicture;
    int32_t xy[2] = {5 << 16, 10 << 16};
    visits.clear();
    enumerate_pattern_symmetries(layerPicture, Point{10, 5}, xy, nullptr, RecordVisit);
    EXPECT_EQ(visits.size(), 9u) << "the drawing layer follows the document";
    Host().main_drawing_picture = target;
    visits.clear();
    xy[0] = 5 << 16, xy[1] = 10 << 16;
    enumerate_pattern_symmetries(layerPicture, Point{10, 5}, xy, nullptr, RecordVisit);
    EXPECT_EQ(visits.size(), 1u) << "another picture keeps its own settings";
    Host().main_drawing_buffer = nullptr;
}

struct HoseCall
{
    int32_t r1, r2, r3;
    uint32_t angle;
    int32_t size, x, y;
};
std::vector<HoseCall> hoseCalls;
bool RecordHose(picture*, int32_t* xy, int32_t r1, int32_t r2, int32_t r3, uint32_t angle, int32_t size,
                Rect* painted, bool, StructuredCloneParams*)
{
    hoseCalls.push_back({r1, r2, r3, angle, size, xy[0], xy[1]});
    const int16_t v = int16_t(xy[1] >> 16), h = int16_t(xy[0] >> 16);
    *painted = {int16_t(v - 2), int16_t(h - 2), int16_t(v + 3), int16_t(h + 3)};
    return true;
}

// A single image hose dab: a rank argument of 0x10000 goes on as 0xFFFF, a
// "Sequential" rank asks for the next element, others pass unchanged; the
// element sits at the caller's position and its rectangle comes back.
TEST_F(StrokeTest, DabOfPaintHandsTheImageHoseItsRanks)
{
    Variant().stroke_type = kStrokeImageHose;
    Variant().rank1_animator = kAnimatorPressure;
    Variant().rank2_animator = kAnimatorSequential;
    Variant().rank3_animator = kAnimatorNone;
    auto saved = structured_clone_store_hook;
    structured_clone_store_hook = RecordHose;
    hoseCalls.clear();
    const int32_t xy[2] = {int32_t(20.5 * 65536), int32_t(30.25 * 65536)};
    Rect r = {};
    dab_of_paint(xy, &r, kOne, 0x1234, kOne, kOne, kOne, kOne, 0x4000, false, &clone);
    structured_clone_store_hook = saved;
    ASSERT_EQ(hoseCalls.size(), 1u);
    const HoseCall& c = hoseCalls[0];
    EXPECT_EQ(c.r1, 0xFFFF);
    EXPECT_EQ(c.r2, int32_t(0x80000000u));
    EXPECT_EQ(c.r3, 0x4000);
    EXPECT_EQ(c.angle, 0x1234u);
    EXPECT_EQ(c.size, kOne);
    EXPECT_EQ(c.x, xy[0]);
    EXPECT_EQ(c.y, xy[1]);
    EXPECT_EQ(r.top, 28);
    EXPECT_EQ(r.left, 18);
    EXPECT_EQ(r.bottom, 33);
    EXPECT_EQ(r.right, 23);
    EXPECT_TRUE(stored().empty()) << "no pen store for the image hose";
}
} // namespace

namespace
{
// A captured dab picture of 3 x 3: pixel centres at half-integers, and
// beyond the far corner the last 2 x 2 cell with its largest fractions.
TEST_F(StrokeTest, CapturedPictureSamplesBetweenPixelCentres)
{
    const uint8_t pixels[9] = {10, 50, 0, 30, 100, 100, 0, 100, 200};
    Handle picture = NewHandle(9);
    std::memcpy(*picture, pixels, 9);
    Host().penpic_ncols = 3;
    Host().penpic_nrows = 3;
    EXPECT_EQ(penpic_get_tmap(picture, 0x8000, 0x8000), 10) << "the centre of pixel (0, 0)";
    EXPECT_EQ(penpic_get_tmap(picture, 0x10000, 0x8000), 30) << "half way to (0, 1)";
    EXPECT_EQ(penpic_get_tmap(picture, 0x8000, 0x10000), 20) << "half way to (1, 0)";
    EXPECT_EQ(penpic_get_tmap(picture, 0x18000, 0x18000), 100) << "the centre of pixel (1, 1)";
    // left 100, right 100 + (100 x 32767 x 2 >> 16) = 199; 100 + floor(99 x 65534 / 65536).
    EXPECT_EQ(penpic_get_tmap(picture, 3 * kOne, 3 * kOne), 198);
    EXPECT_EQ(penpic_get_tmap(picture, 1000 * kOne, 1000 * kOne), 198);
    EXPECT_EQ(penpic_get_tmap(picture, -1000 * kOne, -1000 * kOne), 10);
    Host().penpic_ncols = Host().penpic_nrows = 0;
    DisposeHandle(picture);
}
} // namespace

namespace
{
// Variant files can hold any float: a radius past the 16.16 range gives the
// largest radius (not a wrapped or undefined one), not a number gives 0.
TEST_F(StrokeTest, RadiiPastTheFixedRangeStopAtItsEnd)
{
    const struct
    {
        float radius;
        int32_t expected;
    } cases[] = {{3e38f, INT32_MAX}, {-3e38f, INT32_MIN}, {std::nanf(""), 0}, {2.5f, int32_t(2.5 * kOne)}};
    BrushSavePnt s = Sample(5, 5);
    BrushTrackingState state{&s, 0, 0, 0};
    Variant().min_radius_fraction = 1.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.radius);
        Variant().radius = c.radius;
        // No pen vector: the radius comes from the variant.
        Host().pen_vector = nullptr;
        Host().nvector = 0;
        Host().cur_radius = 7;
        EXPECT_EQ(evaluate_pen(0, &state), nullptr);
        EXPECT_EQ(Host().cur_radius, c.expected);
        // A single dab of the image hose.
        Variant().stroke_type = kStrokeImageHose;
        auto saved = structured_clone_store_hook;
        structured_clone_store_hook = RecordHose;
        const int32_t xy[2] = {20 << 16, 30 << 16};
        Rect r;
        Host().cur_radius = 7;
        dab_of_paint(xy, &r, kOne, 0, kOne, kOne, 0, 0, 0, false, &clone);
        structured_clone_store_hook = saved;
        EXPECT_EQ(Host().cur_radius, c.expected);
        Variant().stroke_type = 0;
    }
}

// The element's size and angle from such a variant: the size stops at the
// end of the range; an endless "min-angle" leaves only the base angle.
TEST_F(StrokeTest, ImageHoseElementOfAnOutsizedVariant)
{
    Variant().stroke_type = kStrokeImageHose;
    Variant().radius = 3e38f;
    Variant().min_radius_fraction = 1.0f;
    Variant().angle_animator = kAnimatorPressure;
    Variant().delta_angle = 6.2831855f;
    Variant().min_angle = std::numeric_limits<float>::infinity();
    Variant().base_angle = float(M_PI / 2); // a quarter turn
    StructuredCloneParams items;
    items.item_width = items.item_height = 10;
    BrushSavePnt s = Sample(5, 5, 0x8000);
    BrushTrackingState state{&s, 0, 0, 0};
    ih_data e{0, 0, 0, 0, 0, nullptr, &items};
    ASSERT_TRUE(compute_image_hose_animators(&state, &e));
    EXPECT_EQ(e.size, INT32_MAX);
    EXPECT_EQ(e.angle, 0x4000u);
}

// Sample positions at opposite ends of the 16.16 range: the object brush's
// thinning distance and the clone-following amount stay defined.
TEST_F(StrokeTest, ObjectBrushSamplesAtTheEndsOfTheRange)
{
    Variant().dab_type = kDabCamelHair;
    Variant().radius = 4.0f;
    gStrokeDriverHooks.paint_vector = &RecordVector;
    gStrokeDriverHooks.end_stroke = &RecordEnd;
    objectCalls.clear();
    Host().clone_following = 1;
    BrushSavePnt a{}, b{};
    a.x = INT32_MIN, a.y = INT32_MIN, a.pressure = 0x7FFFFFFF;
    b.x = INT32_MAX, b.y = INT32_MAX, b.pressure = 0x7FFFFFFF;
    First(a);
    Next(b);
    Host().clone_following = 0;
    BrushEngine_brush_draw_end(0);
    EXPECT_EQ(clone_following_amount, INT32_MAX);
    ASSERT_EQ(objectCalls.size(), 2u) << "far past a quarter radius: painted";
    EXPECT_EQ(objectCalls[1].first, INT32_MAX);
}
} // namespace

namespace
{
// The nearest radius or angle step of a fraction: half a step rounds up;
// fractions far outside 0 .. 1 (outsized jitter minimums) take an end step.
TEST(PenSteps, NearestStepOfAFraction)
{
    const struct
    {
        int32_t fraction, n, step;
    } cases[] = {{0x8000, 5, 2},         {0x10000, 5, 4},   {0x1FFF, 5, 0}, {0x2000, 5, 1},
                 {0x10000, 1, 0},        {INT32_MAX, 5, 4}, {INT32_MAX, 30000, 29999},
                 {INT32_MIN, 5, 0},      {-0x10000, 5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(nearest_pen_step(c.fraction, c.n), c.step) << c.fraction << " of " << c.n;
}

// An element's angle from a delta and base angle far past a turn: only the
// fraction of a turn is kept.
TEST_F(StrokeTest, ImageHoseAngleWrapsPastTheRange)
{
    Variant().stroke_type = kStrokeImageHose;
    Variant().angle_animator = kAnimatorNone;
    Variant().delta_angle = 1e10f;
    Variant().base_angle = 1e10f;
    Variant().min_angle = 0;
    StructuredCloneParams none;
    BrushSavePnt s = Sample(5, 5);
    BrushTrackingState state{&s, 0, 0, 0};
    ih_data e{0, 0, 0, 0, 0, nullptr, &none};
    ASSERT_TRUE(compute_image_hose_animators(&state, &e));
    EXPECT_EQ(e.angle, (uint32_t(INT32_MAX) + uint32_t(INT32_MAX)) & 0xFFFFu);
}
} // namespace

namespace
{
// An object-brush stroke with a tapering resaturation back and forth over
// 30,000 pixels: the travelled distance passes what a 16.16 value can
// hold; it stays at the range's end, and the resaturation stays used up.
TEST_F(StrokeTest, LongStrokesKeepTheirTravelledDistance)
{
    Variant().dab_type = kDabCamelHair;
    Variant().radius = 4.0f;
    Variant().tapering_resat = 1;
    Variant().resat_taper_dist = 100.0f;
    Variant().resat = 1.0f;
    gStrokeDriverHooks.paint_vector = &RecordVector;
    gStrokeDriverHooks.end_stroke = &RecordEnd;
    objectCalls.clear();
    First(Sample(0, 10));
    for (int i = 0; i < 4; ++i)
    {
        Next(Sample(i % 2 ? 0 : 30000, 10));
        EXPECT_EQ(stroke_resat[0], 0.0f) << i;
    }
    EXPECT_EQ(total_dist[0], INT32_MAX);
    EXPECT_EQ(objectCalls.size(), 5u);
    BrushEngine_brush_draw_end(0);
}
} // namespace

namespace
{
// Bearings at the top of the 32-bit range: the previous one taken a turn
// up wraps past the end, and the dabs between step down from there.
TEST_F(StrokeTest, BearingsAtTheEndOfTheRangeWrap)
{
    Variant().advance = 1.0f;
    UsePens(4, 1);
    Variant().radius_animator = kAnimatorNone;
    Host().colormodifyproc = &RecordBearing;
    BrushSavePnt a = Sample(10, 10), b = Sample(26, 10);
    a.bearing = a.rotation = INT32_MAX - 0x9000;
    b.bearing = b.rotation = INT32_MAX;
    First(a);
    bearings.clear();
    Next(b);
    // From INT32_MAX - 0x9000 + 0x10000 down 0x700 a pixel to INT32_MAX.
    const uint32_t from = uint32_t(INT32_MAX - 0x9000) + 0x10000u;
    EXPECT_EQ(bearings, (std::vector<int32_t>{int32_t(from - 0x1C00), int32_t(from - 0x3800),
                                              int32_t(from - 0x5400), INT32_MAX}));
    Host().colormodifyproc = nullptr;
}
} // namespace

namespace
{
// Replay offsets at the ends of their range (a played-back script can hold
// any value): the dab lands at the end of the position range, far outside
// the picture, and the sample comes back as it was.
TEST_F(StrokeTest, PlaybackOffsetsAtTheEndsOfTheRange)
{
    static const double origin[2] = {0, 0};
    const struct
    {
        const char* what;
        int16_t strokeType, dabType;
        int32_t ox, px;
    } cases[] = {
        {"offset of a played-back replay", 0, 0, INT32_MAX, 0},
        {"radius offset of a replayed Multi stroke", 1, 0, 0, INT32_MAX},
        {"offset of an object brush's sample", 0, kDabCamelHair, INT32_MAX, 0},
    };
    gStrokeDriverHooks.paint_vector = &RecordVector;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Variant().stroke_type = c.strokeType;
        Variant().dab_type = c.dabType;
        params.replaying = params.playback = 1;
        params.ox = params.oy = c.ox;
        params.px = params.py = c.px;
        stored().clear();
        objectCalls.clear();
        BrushSavePnt s = Sample(10, 10);
        BrushEngine_brush_first_point(&s, params, clone, false, 0, nullptr, 0, origin);
        EXPECT_EQ(s.x, 10 << 16);
        EXPECT_EQ(s.y, 10 << 16);
        EXPECT_TRUE(stored().empty());
        if (c.dabType)
        {
            ASSERT_EQ(objectCalls.size(), 1u);
            EXPECT_EQ(objectCalls[0].first, INT32_MAX);
        }
        BrushSavePnt t = Sample(12, 10);
        BrushEngine_brush_next_point(&t, params, clone, false, 0, nullptr, 0, origin);
        EXPECT_EQ(t.x, 12 << 16);
        EXPECT_TRUE(stored().empty());
        BrushEngine_brush_draw_end(0);
    }
    params = StrokeParams{};
}
} // namespace
