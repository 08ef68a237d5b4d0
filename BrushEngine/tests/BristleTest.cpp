// Rake strokes: which bristles touch, where they lie across the stroke,
// their grain and opacity, the touch-down and the dab train of a bristle,
// and the guards against counts, angles, strides and time stamps that the
// arithmetic cannot take.
#include "StrokeFixture.h"

#include "BrushEngine/Bristles.h"
#include "BrushEngine/DabSpacing.h"

#include <cmath>
#include <functional>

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

class RakeTest : public StrokeTest
{
protected:
    void SetUp() override
    {
        StrokeTest::SetUp();
        Rake();
    }
    void Rake()
    {
        BrushDefinition& v = Variant();
        v = BrushDefinition();
        v.pen_type = 1;
        v.stroke_type = kStrokeRake;
        v.njitter = 1;
        v.radius = 4;
        v.bristle_scale = 1;
        v.contact_angle = 0.5f;
        v.turn = 0;
        v.advance = 0.5f;
    }
    static BrushSavePnt At(double x, double y, int32_t time = 0, int32_t pressure = kOne)
    {
        BrushSavePnt s = Sample(x, y, pressure);
        s.time = time;
        return s;
    }
    std::vector<int32_t> TouchingBristles() const
    {
        std::vector<int32_t> out;
        for (int i = 0; i < bristle_count(); ++i)
            if (bristles[0][i].last.contact)
                out.push_back(i);
        return out;
    }
};

TEST_F(RakeTest, StrokesThatPaintNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(BrushDefinition&)> variant;
        int samples;
        int32_t pressure;
    } cases[] = {
        {"a single sample", [](BrushDefinition&) {}, 1, kOne},
        {"\"njitter\" 0: no bristle", [](BrushDefinition& v) { v.njitter = 0; }, 3, kOne},
        {"\"njitter\" below 0", [](BrushDefinition& v) { v.njitter = -5; }, 3, kOne},
        // The contact ratio used to divide by a zero angle.
        {"\"contact-angle\" 0", [](BrushDefinition& v) { v.contact_angle = 0; }, 3, kOne},
        {"zero pressure without \"pressure-radius\"", [](BrushDefinition&) {}, 3, 0},
        {"clone colour without a clone source", [](BrushDefinition& v) { v.clone_sample = true; }, 3, kOne},
    };
    for (const Case& c : cases)
    {
        Rake();
        c.variant(Variant());
        stored().clear();
        First(At(100, 100, 0, c.pressure));
        for (int i = 1; i < c.samples; ++i)
            Next(At(100 + 10 * i, 100, i, c.pressure));
        BrushEngine_brush_draw_end(0);
        EXPECT_TRUE(stored().empty()) << c.name << ": " << stored().size() << " dabs";
    }
}

TEST_F(RakeTest, OneBristleTouchesDownAtThePreviousSampleThenLaysItsTrain)
{
    // Rake width d = "bristle-scale" x "radius" = 4 pixels; the first
    // segment's stride is d x "advance" = 2 pixels; the touch-down dab is at
    // the first sample, the train follows from the next sample's side.
    struct Case
    {
        float advance, minAdvance;
        std::vector<int32_t> xs;
    } cases[] = {
        {0.5f, 0, {10 * kOne, 12 * kOne, 14 * kOne, 16 * kOne, 18 * kOne, 20 * kOne}},
        {0.5f, 5.0f, {10 * kOne, 15 * kOne, 20 * kOne}},
    };
    for (const Case& c : cases)
    {
        stored().clear();
        Variant().advance = c.advance;
        Variant().min_advance = c.minAdvance;
        First(At(10, 20));
        EXPECT_TRUE(stored().empty());
        Next(At(20, 20));
        EXPECT_EQ(Xs(), c.xs) << "advance " << c.advance << ", min-advance " << c.minAdvance;
        for (const StoredDab& d : stored())
            EXPECT_EQ(d.y, 20 * kOne);
    }
}

TEST_F(RakeTest, TheTouchDownHasNoDirectionOfTravel)
{
    // With the dab's angle following the direction of travel, a dab at
    // rest has no pen: the touch-down (direction (0, 0)) places none, the
    // train along +x does.
    struct Case
    {
        bool angleByDirection;
        int32_t firstX;
    } cases[] = {{false, 10 * kOne}, {true, 12 * kOne}};
    for (const Case& c : cases)
    {
        stored().clear();
        UsePens(1, c.angleByDirection ? 2 : 1);
        Variant().angle_animator = c.angleByDirection ? kAnimatorAngle : kAnimatorNone;
        First(At(10, 20));
        Next(At(20, 20));
        ASSERT_FALSE(stored().empty());
        EXPECT_EQ(stored().front().x, c.firstX) << "angle by direction " << c.angleByDirection;
    }
}

TEST_F(RakeTest, AZeroStrideHasTheDriversFloorAndEnds)
{
    // No "advance", no "min-advance": the segment never ended. A pixel's
    // segment now has the touch-down and one dab every 1/16 pixel.
    Variant().advance = 0;
    Variant().min_advance = 0;
    First(At(10, 20));
    Next(At(11, 20));
    EXPECT_EQ(stored().size(), size_t(1 + kOne / kMinimumDabSpacing));
}

TEST_F(RakeTest, MoreThanThirtyBristlesAreHeldToThirty)
{
    // The per-copy arrays hold 30: a larger count ran past them.
    Variant().contact_angle = 3;
    Variant().njitter = 30;
    First(At(100, 100));
    Next(At(130, 104));
    Next(At(160, 100));
    const std::vector<StoredDab> thirty = stored();
    ASSERT_FALSE(thirty.empty());
    Variant().njitter = 400;
    EXPECT_EQ(bristle_count(), kMaxBristles);
    stored().clear();
    First(At(100, 100));
    Next(At(130, 104));
    Next(At(160, 100));
    ASSERT_EQ(stored().size(), thirty.size());
    for (size_t i = 0; i < thirty.size(); ++i)
        EXPECT_TRUE(stored()[i].x == thirty[i].x && stored()[i].y == thirty[i].y) << "dab " << i;
}

TEST_F(RakeTest, QuarterTurnContactWithPressureRadiusPlacesBristlesAcross)
{
    // k = 1: a bristle touches within a quarter turn of the rake, and lies
    // d x (its direction relative to the rake, in radians) across the stroke
    // (d = 4 pixels; along +x "across" is +y).
    BrushDefinition& v = Variant();
    v.njitter = 8;
    v.pressure_radius = true;
    v.contact_angle = float(M_PI / 2);
    First(At(100, 100));
    Next(At(120, 100));
    struct Case
    {
        int bristle;
        bool touches;
        int32_t across; // 16.16 pixels
    } cases[] = {{0, true, 0},           {1, true, 4 * 51472},    {2, true, 4 * 102944},
                 {3, false, 4 * 154416}, {5, false, -4 * 154416}, {6, true, -4 * 102944},
                 {7, true, -4 * 51472}};
    for (const Case& c : cases)
    {
        const bristle& b = bristles[0][c.bristle];
        EXPECT_EQ(bool(b.last.contact), c.touches) << "bristle " << c.bristle;
        EXPECT_EQ(b.last.sample.x, 120 * kOne) << "bristle " << c.bristle;
        EXPECT_EQ(b.last.sample.y - 100 * kOne, c.across) << "bristle " << c.bristle;
    }
}

TEST_F(RakeTest, FullEdgeFadesGrainAndOpacityToTheArcsEdge)
{
    BrushDefinition& v = Variant();
    v.njitter = 8;
    v.pressure_radius = true;
    v.contact_angle = float(M_PI / 2);
    v.grain = 0.5f;
    struct Case
    {
        bool fullEdge;
        int bristle;
        int32_t grain, opacity;
    } cases[] = {
        {false, 0, kOne / 2, kOne},
        {false, 2, kOne / 2, kOne},
        {true, 0, kOne / 2, kOne},
        // cos(pi / 4) of the values.
        {true, 1, int32_t(kOne / 2 * 0.70710678), int32_t(kOne * 0.70710678)},
        {true, 2, 0, 0},
        {true, 6, 0, 0},
    };
    for (const Case& c : cases)
    {
        v.behavior_flags = c.fullEdge ? 1 << 5 : 0;
        First(At(100, 100));
        Next(At(120, 100));
        const bristle& b = bristles[0][c.bristle];
        EXPECT_NEAR(b.last.grain, c.grain, 1) << "FullEdge " << c.fullEdge << ", bristle " << c.bristle;
        EXPECT_NEAR(b.last.opacity, c.opacity, 1) << "FullEdge " << c.fullEdge << ", bristle " << c.bristle;
    }
}

TEST_F(RakeTest, ABristleThatWouldJumpMoreThanTwiceTheStepIsLifted)
{
    BrushDefinition& v = Variant();
    v.njitter = 8;
    v.pressure_radius = true;
    v.contact_angle = float(M_PI / 2);
    // A one-pixel step: bristle 1 would move 3.3 pixels (its offset of
    // 3.14 and the step), bristle 0 one.
    First(At(100, 100));
    Next(At(101, 100));
    EXPECT_TRUE(bristles[0][0].last.contact);
    EXPECT_FALSE(bristles[0][1].last.contact);
    EXPECT_EQ(bristles[0][1].last.opacity, 0);
    // A long step: both touch.
    First(At(100, 100));
    Next(At(140, 100));
    EXPECT_TRUE(bristles[0][0].last.contact);
    EXPECT_TRUE(bristles[0][1].last.contact);
}

TEST_F(RakeTest, TheRakeTurnsByTurnOfEachChangeOfDirection)
{
    // Four bristles a quarter turn apart, a narrow contact arc: along +x
    // bristle 0 touches; after a turn to +y the rake turns by "turn" of it.
    BrushDefinition& v = Variant();
    v.njitter = 4;
    struct Case
    {
        float turn;
        int32_t direction;
        std::vector<int32_t> touching;
    } cases[] = {{0.0f, 0, {0}}, {0.5f, 51472, {}}, {1.0f, 102944, {1}}};
    for (const Case& c : cases)
    {
        v.turn = c.turn;
        First(At(100, 100));
        Next(At(140, 100));
        EXPECT_EQ(TouchingBristles(), std::vector<int32_t>{0}) << "turn " << c.turn << " along +x";
        Next(At(140, 140));
        EXPECT_EQ(GetCurrentDirection(), c.direction) << "turn " << c.turn;
        EXPECT_EQ(TouchingBristles(), c.touching) << "turn " << c.turn;
    }
}

TEST_F(RakeTest, BristleVelocityOverASegment)
{
    // 10 pixels between samples: 10 / ticks pixels per tick; two ends with
    // one time stamp divided by zero and now keep the previous speed.
    struct Case
    {
        std::vector<int32_t> times;
        int32_t velocity;
    } cases[] = {{{0, 2}, 5 * kOne}, {{0, 4}, int32_t(2.5 * kOne)}, {{0, 2, 2}, 5 * kOne}, {{0, 0}, 0}};
    for (const Case& c : cases)
    {
        First(At(100, 100, c.times[0]));
        for (size_t i = 1; i < c.times.size(); ++i)
            Next(At(100 + 10.0 * double(i), 100, c.times[i]));
        EXPECT_EQ(bristles[0][0].last.velocity, c.velocity) << "samples " << c.times.size();
    }
}

TEST_F(RakeTest, FirstPointResetsTheRakeAndGivesTheBristlesTheirColour)
{
    BrushDefinition& v = Variant();
    v.njitter = 6;
    set_brush_state_cur_color(0x00336699);
    First(At(50, 60));
    for (int i = 0; i < 6; ++i)
    {
        const bristle& b = bristles[0][i];
        EXPECT_EQ(b.angle, float(i * 411776 / 6)) << "bristle " << i;
        EXPECT_EQ(b.base_color, 0x00336699u) << "bristle " << i;
        EXPECT_EQ(b.cur.radius, 4 * kOne) << "bristle " << i;
        EXPECT_FALSE(b.drawing);
        EXPECT_EQ(b.last.sample.x, 50 * kOne);
    }
    EXPECT_EQ(br_last[0].y, 60 * kOne);
    EXPECT_EQ(GetBristles(), bristles[0]);
}
} // namespace

TEST_F(RakeTest, ExtremeRakesKeepTheirBristlesWithinTheCoordinateRange)
{
    // A wide rake with a hair of a contact angle and "pressure-radius": the
    // bristles outside the arc lie so far across that the offset saturates;
    // moving the sample by it must stay within 32 bits in every direction
    // of travel (the sanitized build stops on an overflow).
    struct Case
    {
        const char* name;
        float radius, contactAngle;
        double toX, toY;
    } cases[] = {
        {"wide rake, tiny contact, along +x", 30000, 1e-4f, 130, 100},
        {"wide rake, tiny contact, along -x", 30000, 1e-4f, 70, 100},
        {"wide rake, tiny contact, along +y", 30000, 1e-4f, 100, 130},
        {"wide rake, tiny contact, along -y", 30000, 1e-4f, 100, 70},
        {"huge rake, quarter-turn contact", 3e9f, float(M_PI / 2), 130, 100},
    };
    for (const Case& c : cases)
    {
        Rake();
        BrushDefinition& v = Variant();
        v.njitter = 8;
        v.pressure_radius = true;
        v.radius = c.radius;
        v.contact_angle = c.contactAngle;
        First(At(100, 100));
        Next(At(c.toX, c.toY, 1));
        Next(At(2 * c.toX - 100, 2 * c.toY - 100, 2));
        BrushEngine_brush_draw_end(0);
        // Bristle 0 points along the rake: it lies on the stroke itself.
        EXPECT_EQ(bristles[0][0].last.sample.x, int32_t(std::lround((2 * c.toX - 100) * kOne))) << c.name;
        EXPECT_EQ(bristles[0][0].last.sample.y, int32_t(std::lround((2 * c.toY - 100) * kOne))) << c.name;
    }
}
TEST_F(RakeTest, TheLastDabOfATrainEndingAtTheEdgeOfTheCoordinateRangeStaysInIt)
{
    // A segment of 2^25 - 1 units reads as 2^25 in single precision, so the
    // train takes one unit more than the segment: ending at the largest
    // coordinate, its last step went one past the 32-bit range.
    Variant().advance = 0;
    Variant().min_advance = 0;
    First(At(100, 100));
    bristle b{};
    b.last.sample.x = b.cur.sample.x = 100 * kOne;
    b.cur.sample.y = INT32_MAX;
    b.last.sample.y = INT32_MAX - 33554431;
    b.cur.contact = b.last.contact = 1;
    b.cur.sample.time = 1;
    bristle_next_point(0, &b, params);
    // The train ends at the segment's end, held to the range.
    EXPECT_EQ(b.last.sample.y, INT32_MAX);
    EXPECT_EQ(b.last.sample.x, 100 * kOne);
}

