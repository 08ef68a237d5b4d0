// The brush expressions to the unit: each animator's base value, inversion,
// the velocity's limited steps, the angle treatments, the clone luminance,
// and the jitter and minimum steps by controller.
#include "CloneFixture.h"

#include "BrushEngine/BERandomData.h"
#include "BrushEngine/BrushExpressions.h"
#include "BrushEngine/CloneMapping.h"

#include "Source/Canvas/Canvas.h"

namespace
{
class BrushExpressionTest : public CloneTest
{
protected:
    void SetUp() override
    {
        CloneTest::SetUp();
        sample = BrushSavePnt{};
        state = BrushTrackingState{&sample, 0, 0, 0};
    }
    int32_t Fraction(int8_t animator, int8_t controller, bool invert = false,
                     BrushAngleTreatment treatment = 0, float direction = 0)
    {
        return get_animation_fraction(animator, invert, direction, treatment, &state, controller);
    }
    // The next value the calling thread's jitter cursor gives.
    void NextJitterValue(int32_t value) { *jitterRandomHelper.cursors[0] = value; }
    BrushSavePnt sample;
    BrushTrackingState state;
};

TEST_F(BrushExpressionTest, NoneAndPressureWithInversion)
{
    EXPECT_EQ(Fraction(kAnimatorNone, kControllerOpacity), 0x10000);
    EXPECT_EQ(Fraction(kAnimatorNone, kControllerOpacity, true), 0);
    sample.pressure = 0x8000;
    EXPECT_EQ(Fraction(kAnimatorPressure, kControllerOpacity, true), 0x8000);
    sample.pressure = 0x14000;
    EXPECT_EQ(Fraction(kAnimatorPressure, kControllerOpacity), 0x10000);
    sample.tilt = 0x3000, sample.wheel = 0x2000;
    EXPECT_EQ(Fraction(kAnimatorTilt, kControllerOpacity), 0x3000);
    EXPECT_EQ(Fraction(kAnimatorWheel, kControllerOpacity), 0x2000);
    EXPECT_EQ(Fraction(kAnimatorSequential, kControllerRank1), 0x10000);
}

TEST_F(BrushExpressionTest, VelocityMovesBy1Over64PerCall)
{
    animation_start();
    state.velocity = 0;
    EXPECT_EQ(Fraction(kAnimatorVelocity, kControllerSize), 0x10000);
    state.velocity = 1000 << 16; // far above the scale: t0 = 0
    EXPECT_EQ(Fraction(kAnimatorVelocity, kControllerSize), 0xFC00);
    EXPECT_EQ(Fraction(kAnimatorVelocity, kControllerSize), 0xF800);
    EXPECT_EQ(Fraction(kAnimatorVelocity, kControllerSize), 0xF400);
    animation_start();
    EXPECT_EQ(last_velocity_value(), 0x10000);
}

// A zero "velocity-bias" made the divisor 0: now any movement counts as
// fast and rest as slow.
TEST_F(BrushExpressionTest, ZeroVelocityDivisorTakesTheLimit)
{
    Variant().velocity_bias = 0;
    animation_start();
    state.velocity = 1;
    EXPECT_EQ(Fraction(kAnimatorVelocity, kControllerSize), 0xFC00);
    animation_start();
    state.velocity = 0;
    EXPECT_EQ(Fraction(kAnimatorVelocity, kControllerSize), 0x10000);
}

TEST_F(BrushExpressionTest, AngleTreatments)
{
    struct Case
    {
        int32_t dx, dy;
        int32_t full, squaredCosine;
    };
    const Case cases[] = {
        {0x10000, 0, 1, 0x10000},
        {0, -0x10000, 0x4001, 0},
        {-0x10000, 0, 0x8001, 0x10000},
        {0, 0x10000, 0xC001, 0},
    };
    for (const Case& c : cases)
    {
        state.dir_x = c.dx, state.dir_y = c.dy;
        EXPECT_EQ(Fraction(kAnimatorAngle, kControllerAngle, false, 2), c.full) << c.dx << "," << c.dy;
        EXPECT_NEAR(Fraction(kAnimatorAngle, kControllerAngle, false, 0), c.squaredCosine, 2);
    }
    // Over a half turn opposite directions agree.
    state.dir_x = 0, state.dir_y = -0x10000;
    int32_t up = Fraction(kAnimatorAngle, kControllerAngle, false, 1);
    state.dir_y = 0x10000;
    EXPECT_EQ(Fraction(kAnimatorAngle, kControllerAngle, false, 1), up);
}

TEST_F(BrushExpressionTest, BearingDoubledAndSizeAcrossTheAxis)
{
    sample.bearing = 0x4000;
    EXPECT_EQ(Fraction(kAnimatorBearing, kControllerOpacity, false, 1), 0x8000);
    EXPECT_EQ(Fraction(kAnimatorBearing, kControllerSize, false, 1), 0);
    sample.rotation = 0x14000; // wraps to a quarter turn
    EXPECT_EQ(Fraction(kAnimatorRotation, kControllerOpacity, false, 2), 0x4000);
}

TEST_F(BrushExpressionTest, CloneLuminance)
{
    picture* white = MakePicture(10, 10, [](int, int) { return 0x00FFFFFFu; });
    Host().clone_source = nullptr;
    EXPECT_EQ(Fraction(kAnimatorClone, kControllerOpacity), 0x10000);
    // The test host reads its own pixels: white, then black.
    Host().clone_source = white;
    Host().clone_max = 0;
    sample.x = 5 << 16, sample.y = 5 << 16;
    EXPECT_EQ(Fraction(kAnimatorClone, kControllerOpacity), 0xFFFF);
    uint32_t black = 0;
    Host().pixels->pb_put(5, 5, 1, &black);
    EXPECT_EQ(Fraction(kAnimatorClone, kControllerOpacity), 0);
}

TEST_F(BrushExpressionTest, JitterAndMinimumByController)
{
    Host().useJitter = true;
    // Opacity: no jitter, minimum 0.5 maps 0 .. 1 onto 0.5 .. 1.
    Variant().min_opacity_fraction = 0.5f;
    sample.pressure = 0;
    EXPECT_EQ(Fraction(kAnimatorPressure, kControllerOpacity), 0x8000);
    sample.pressure = 0x10000;
    EXPECT_EQ(Fraction(kAnimatorPressure, kControllerOpacity), 0x10000);
    // Size: shrinks by a random part of itself (r = 0x8000, jitter 1.0: half).
    Variant().radius_jitter = 1.0f;
    NextJitterValue(0x8000);
    EXPECT_EQ(Fraction(kAnimatorNone, kControllerSize), 0x8000);
    // Angle: 0xFF00 plus a positive offset wraps to a small value.
    Variant().angle_jitter = 1.0f;
    sample.pressure = 0xFF00;
    NextJitterValue(0x8200); // s = 0x400
    EXPECT_EQ(Fraction(kAnimatorPressure, kControllerAngle), 0x300);
    // Graduation: 0x0100 with an offset of -0x0300 reflects to 0x0200.
    Variant().graduation_jitter = 1.0f;
    sample.pressure = 0x0100;
    NextJitterValue(0x7E80); // s = -0x300
    EXPECT_EQ(Fraction(kAnimatorPressure, kControllerGraduation), 0x0200);
    // Without the host's jitter switch nothing is applied.
    Host().useJitter = false;
    sample.pressure = 0;
    EXPECT_EQ(Fraction(kAnimatorPressure, kControllerOpacity), 0);
}
} // namespace

namespace
{
// Jitter, minimum and velocity attributes far outside their ranges (a
// variant file can hold any float) and samples at the ends of theirs: every
// step stays a defined 32-bit value, the products stopping at the ends of
// the range.
TEST_F(BrushExpressionTest, OutsizedAttributesAndSamplesStayDefined)
{
    Host().useJitter = true;
    // Opacity shrunk by a jitter of 1e9 to 0x10000 - 2147450879, then a floor
    // of 1e9 adds at most the largest 16.16 value.
    Variant().opacity_jitter = 1e9f;
    Variant().min_opacity_fraction = 1e9f;
    sample.pressure = 0x10000;
    NextJitterValue(0xFFFF);
    EXPECT_EQ(Fraction(kAnimatorPressure, kControllerOpacity), 0x10000 - 2147450879 + INT32_MAX);
    Host().useJitter = false;
    // A velocity scale and bias of 1e9: the fraction still moves by at most
    // 1/64 a call.
    Variant().use_brush_tracking = 1;
    Variant().brush_tracking_vscale = 1e9f;
    Variant().velocity_bias = 1e9f;
    animation_start();
    state.velocity = 1000 << 16;
    const int32_t fast = Fraction(kAnimatorVelocity, kControllerSize);
    EXPECT_GE(fast, 0xFC00);
    EXPECT_LE(fast, 0x10000);
    // A bearing at the bottom of its range with the view rotation taken
    // out: only the fraction of a turn counts, wrapped.
    canvas document(false);
    document.view_rotation = 0x10000; // one radian
    Host().main_drawing_buffer = &document;
    sample.bearing = INT32_MIN;
    const uint32_t turn = uint32_t(int32_t(1 / 6.283185307179586 * 65536 + 0.5));
    EXPECT_EQ(Fraction(kAnimatorBearing, kControllerOpacity, false, 3),
              int32_t((0x80000000u - turn) & 0xFFFFu));
    Host().main_drawing_buffer = nullptr;
}
} // namespace
