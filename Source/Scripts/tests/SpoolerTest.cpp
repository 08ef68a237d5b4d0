// The tablet spooler: the pressure curve over a tablet's levels and the
// conversion of packets into stylus values.
#include "Source/Scripts/Spooler.h"

#include "Platform/QuickDraw/QuickDraw.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "ZkCore/TZkTablet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace
{
class FakeTablet : public TZkTablet
{
public:
    explicit FakeTablet(uint16_t levels) { mPressureLevels = levels; }
    void SetLevels(uint16_t levels) { mPressureLevels = levels; }
    bool SyncOSMouseDown(int when, int h, int v) override
    {
        synced = {when, h, v};
        return true;
    }
    std::vector<int> synced;
    bool ReadPacket(TZkTabletPacket& packet) override
    {
        ++reads;
        if (packets.empty())
            return false;
        packet = packets.front();
        packets.pop_front();
        return true;
    }
    bool ReadHoverPacket(TZkTabletPacket&) override { return false; }
    std::deque<TZkTabletPacket> packets;
    int reads = 0;
};

class Spooler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = bdef;
        tablet = &fake;
        CSpooler::dispose();
    }
    void TearDown() override
    {
        CSpooler::dispose();
        tablet = nullptr;
        pscale = 18350, ppower = 146145;
        bdef = saved;
    }
    FakeTablet fake{1024};
    BrushDefinition saved;
};

TEST_F(Spooler, TheDefaultCurveReachesFullPressureFromAboutTwentyEightPercent)
{
    CSpooler* s = CSpooler::getInstance();
    s->init();
    ASSERT_EQ(s->max_level, 1023);
    struct Case
    {
        uint16_t level;
        int32_t pressure; // -1: strictly between 0 and full
    };
    // min(1, FixRatio(level, 1023) / scale) ^ power in 16.16.
    const Case cases[] = {{0, 0},       {1, 0},         {100, 6270},    {200, 29418},   {280, -1},
                          {286, 65311}, {287, 0x10000}, {290, 0x10000}, {512, 0x10000}, {1023, 0x10000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        const int32_t p = s->pressureAt(c.level);
        if (c.pressure < 0)
        {
            EXPECT_GT(p, 0);
            EXPECT_LT(p, 0x10000);
        }
        else
            EXPECT_EQ(p, c.pressure);
    }
    // The curve rises with the level.
    for (int i = 1; i < 1024; ++i)
        ASSERT_GE(s->pressureAt(uint16_t(i)), s->pressureAt(uint16_t(i - 1))) << i;
}

TEST_F(Spooler, ALevelPastTheTableReadsItsTopEntry)
{
    CSpooler* s = CSpooler::getInstance();
    s->init();
    for (uint16_t level : {uint16_t(1024), uint16_t(4000), uint16_t(65535)})
        EXPECT_EQ(s->pressureAt(level), s->pressureAt(1023)) << level;

    TZkScaledTabletPacket p{};
    p.packet.hasPressure = true;
    p.packet.pressure = 60000;
    int x, y, pressure, time, tilt, bearing, wheel, rotation;
    s->convertPacket(p, &x, &y, &pressure, &time, &tilt, &bearing, &wheel, &rotation);
    EXPECT_EQ(pressure, 0x10000);
}

TEST_F(Spooler, TheTableIsRebuiltWhenForcedOrWhenTheLevelsChange)
{
    CSpooler* s = CSpooler::getInstance();
    s->init();
    const int32_t before = s->pressureAt(100);
    s->tableCalc(false, 0x10000, 0x10000); // unchanged count, not forced
    EXPECT_EQ(s->pressureAt(100), before);
    s->tableCalc(true, 0x10000, 0x10000); // linear
    EXPECT_NEAR(s->pressureAt(512), 0x8000, 64);
    fake.SetLevels(1);
    s->tableCalc(false, pscale, ppower);
    EXPECT_EQ(s->max_level, 0);
    EXPECT_EQ(s->pressureAt(0), 0x10000) << "a tablet of one level is always full";
}

TEST_F(Spooler, APacketWithoutTiltTakesTheVariantsMouseValues)
{
    CSpooler* s = CSpooler::getInstance();
    s->init();
    bdef.mouse_tilt = 0.25f, bdef.mouse_bearing = 0.5f, bdef.mouse_rotation = 0.75f;
    global_mouse_pressure = 0x6000, global_mouse_wheel = 0x7000;
    TZkScaledTabletPacket p{};
    p.x = 10.25, p.y = -3.5;
    p.packet.tickCount = 77;
    int x, y, pressure, time, tilt, bearing, wheel, rotation = 12345;
    s->convertPacket(p, &x, &y, &pressure, &time, &tilt, &bearing, &wheel, &rotation);
    EXPECT_EQ(x, 0xA4000);
    EXPECT_EQ(y, -0x38000);
    EXPECT_EQ(time, 77);
    EXPECT_EQ(pressure, 0x6000);
    EXPECT_EQ(tilt, 0x4000);
    EXPECT_EQ(bearing, 0x8000);
    EXPECT_EQ(wheel, 0x7000);
    EXPECT_EQ(rotation, 0xC000);

    p.packet.hasTilt = p.packet.hasTangentialPressure = true;
    p.altitude = 0.5, p.azimuth = 0.125, p.tangentialPressure = 1.0;
    rotation = 12345;
    s->convertPacket(p, &x, &y, &pressure, &time, &tilt, &bearing, &wheel, nullptr);
    EXPECT_EQ(tilt, 0x8000);
    EXPECT_EQ(bearing, 0x2000);
    EXPECT_EQ(wheel, 0x10000);
    EXPECT_EQ(rotation, 12345) << "a null rotation is left alone";
    global_mouse_pressure = global_mouse_wheel = 0x10000;
}

// Variant values and positions beyond the 16.16 range saturate instead of
// going through an undefined conversion.
// A variant's own calibration reaches the table as it is stored: a zero
// scale is full pressure at once, a negative one no pressure at any level.
TEST_F(Spooler, ZeroAndNegativeScalesFollowTheCurve)
{
    CSpooler* s = CSpooler::getInstance();
    struct Case
    {
        int scale;
        int32_t at0, at512, at1023;
    };
    const Case cases[] = {
        {0, 0x10000, 0x10000, 0x10000},
        {-18350, 0, 0, 0},
        {-1, 0, 0, 0},
        {INT32_MIN, 0, 0, 0},
        {1, 0, 0x10000, 0x10000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        s->tableCalc(true, c.scale, ppower);
        EXPECT_EQ(s->pressureAt(0), c.at0);
        EXPECT_EQ(s->pressureAt(512), c.at512);
        EXPECT_EQ(s->pressureAt(1023), c.at1023);
    }
}

TEST_F(Spooler, ValuesBeyondTheFixedRangeSaturate)
{
    CSpooler* s = CSpooler::getInstance();
    s->init();
    bdef.mouse_tilt = 1e20f, bdef.mouse_bearing = -1e20f, bdef.mouse_rotation = 40000.0f;
    TZkScaledTabletPacket p{};
    p.x = 1e12, p.y = -1e12;
    int x, y, pressure, time, tilt, bearing, wheel, rotation;
    s->convertPacket(p, &x, &y, &pressure, &time, &tilt, &bearing, &wheel, &rotation);
    EXPECT_EQ(x, INT32_MAX);
    EXPECT_EQ(y, INT32_MIN);
    EXPECT_EQ(tilt, INT32_MAX);
    EXPECT_EQ(bearing, INT32_MIN);
    EXPECT_EQ(rotation, INT32_MAX);
}

TEST_F(Spooler, AfterPenUpDragEventsReadNothing)
{
    CSpooler* s = CSpooler::getInstance();
    s->mouseDown(Point{0, 0}, 0);
    EXPECT_TRUE(s->notDoneStroke());
    TZkTabletPacket down{}, up{};
    down.buttonDown = true;
    fake.packets = {down, up, down};
    int v[8];
    EXPECT_TRUE(s->dragEvent(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]));
    EXPECT_FALSE(s->dragEvent(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]));
    const int reads = fake.reads;
    EXPECT_FALSE(s->dragEvent(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]));
    EXPECT_EQ(fake.reads, reads);
    EXPECT_FALSE(s->notDoneStroke());
}
} // namespace

namespace
{
// The tablet is handed the mouse-down in screen coordinates, not the
// window's.
TEST_F(Spooler, TheMouseDownReachesTheTabletInScreenCoordinates)
{
    Platform::SetPortGlobalOrigin(Point{40, 100}); // v, h
    CSpooler* s = CSpooler::getInstance();
    s->mouseDown(Point{5, 7}, 1234);
    Platform::SetPortGlobalOrigin(Point{0, 0});
    EXPECT_EQ(fake.synced, (std::vector<int>{1234, 107, 45}));
    EXPECT_TRUE(s->notDoneStroke());
}
} // namespace
