#include "ZkCore/TMAC_ZkTablet.h"
#include "ZkCore/TZkTablet.h"

#include "Platform/AppleEvents/AEDataModel.h"
#include "Platform/Events/Events.h"
#include "Platform/Events/Ticks.h"
#include "Platform/Tablet/Tablet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr uint32_t kPenCapabilities = kTransducerPressureBitMask | kTransducerOrientInfoBitMask;

void ResetTabletState()
{
    Platform::Tablet::Reset();
    TMAC_ZkTablet::mWacom = false;
    TMAC_ZkTablet::mFloatingPointMouse = false;
    TMAC_ZkTablet::mNewProximity = false;
    TMAC_ZkTablet::mProximityRec = TabletProximityRec{};
    TMAC_ZkTablet::mProximityQueue.clear();
}

TabletProximityRec Pen(UInt16 deviceID, bool entering = true)
{
    TabletProximityRec r{};
    r.vendorID = kWacomVendorID;
    r.deviceID = deviceID;
    r.vendorPointerType = 0x0802;
    r.pointerSerialNumber = 1234;
    r.capabilityMask = kPenCapabilities;
    r.pointerType = kTabletPointerPen;
    r.enterProximity = entering;
    return r;
}

TabletEvent Proximity(const TabletProximityRec& record)
{
    TabletEvent e;
    e.kind = TabletEventKind::TabletProximity;
    e.data = TabletEventData::Proximity;
    e.proximity = record;
    return e;
}

TabletEvent PenEvent(TabletEventKind kind, int32_t x, int32_t y, double seconds, UInt16 pressure,
                     UInt16 device = 5)
{
    TabletEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.timeSeconds = seconds;
    e.data = TabletEventData::Point;
    e.point.deviceID = device;
    e.point.pressure = pressure;
    e.point.tiltX = 7 << 9;
    e.point.tiltY = 0;
    e.point.rotation = 11520;
    return e;
}

class Tablet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetTabletState();
        Platform::UseVirtualTicks(1000);
        tablet.reset(TZkTablet::Create(250, 10000));
        ASSERT_TRUE(tablet);
    }
    void TearDown() override
    {
        tablet.reset();
        ResetTabletState();
        Platform::UseRealTicks();
    }

    std::unique_ptr<TMAC_ZkTablet> tablet;
};

TZkScaledTabletPacket TabletPacket()
{
    TZkScaledTabletPacket s{};
    s.packet.kind = TZkTabletPacket::kTablet;
    return s;
}
} // namespace

TEST_F(Tablet, CreationInstallsTheTablet)
{
    EXPECT_TRUE(TMAC_ZkTablet::mTabletInstalled);
    EXPECT_TRUE(tablet->IsEventHandlerInstalled());
    EXPECT_EQ(tablet->GetPressureLevels(), 4096);
}

TEST_F(Tablet, ScalingPressureRotationAndPosition)
{
    struct Case
    {
        const char* what;
        void (*set)(TZkScaledTabletPacket&);
        double pressure, rotation, x, z;
    } cases[] = {
        {"full pressure",
         [](TZkScaledTabletPacket& s) { s.packet.hasPressure = true, s.packet.pressure = 4095; }, 1.0, 0, 0,
         0},
        {"part pressure",
         [](TZkScaledTabletPacket& s) { s.packet.hasPressure = true, s.packet.pressure = 2000; },
         2000 / 4095.0, 0, 0, 0},
        {"pressure above the scale",
         [](TZkScaledTabletPacket& s) { s.packet.hasPressure = true, s.packet.pressure = 5000; }, 1.0, 0, 0,
         0},
        {"no pressure", [](TZkScaledTabletPacket& s) { s.packet.pressure = 100; }, 1.0, 0, 0, 0},
        {"half a turn",
         [](TZkScaledTabletPacket& s) { s.packet.hasRotation = true, s.packet.rotation = 11520; }, 1.0, 0.5,
         0, 0},
        {"beyond a turn",
         [](TZkScaledTabletPacket& s) { s.packet.hasRotation = true, s.packet.rotation = 30000; }, 1.0, 1.0,
         0, 0},
        {"rotation without the flag", [](TZkScaledTabletPacket& s) { s.packet.rotation = 11520; }, 1.0, 0, 0,
         0},
        {"float position",
         [](TZkScaledTabletPacket& s)
         { s.packet.hasFloatPosition = true, s.packet.fx = 10.25f, s.packet.x = 10; },
         1.0, 0, 10.25, 0},
        {"integer position", [](TZkScaledTabletPacket& s) { s.packet.fx = 10.25f, s.packet.x = 10; }, 1.0, 0,
         10, 0},
        {"z", [](TZkScaledTabletPacket& s) { s.packet.hasZ = true, s.packet.z = -40; }, 1.0, 0, 0, -40},
        {"z without the flag", [](TZkScaledTabletPacket& s) { s.packet.z = -40; }, 1.0, 0, 0, 0},
        {"mouse",
         [](TZkScaledTabletPacket& s)
         {
             s.packet.kind = TZkTabletPacket::kMouse, s.packet.hasPressure = true, s.packet.pressure = 10,
             s.packet.x = 3;
         },
         1.0, 0, 3, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TZkScaledTabletPacket s = TabletPacket();
        c.set(s);
        tablet->ScalePacket(s);
        EXPECT_DOUBLE_EQ(s.pressure, c.pressure);
        EXPECT_DOUBLE_EQ(s.rotation, c.rotation);
        EXPECT_DOUBLE_EQ(s.x, c.x);
        EXPECT_DOUBLE_EQ(s.z, c.z);
    }
    TZkScaledTabletPacket wheel = TabletPacket();
    wheel.packet.hasTangentialPressure = true;
    wheel.packet.tangentialPressure = 1000;
    tablet->ScalePacket(wheel);
    EXPECT_DOUBLE_EQ(wheel.tangentialPressure, 1000 / 4095.0);
}

TEST_F(Tablet, TiltTables)
{
    EXPECT_EQ(tablet->AngleEntry(15, 15), 0);
    EXPECT_EQ(tablet->AngleEntry(15, 16), 17 << 8);
    EXPECT_EQ(tablet->AngleEntry(15, 30), 254 << 8);
    EXPECT_EQ(tablet->AngleEntry(15, 14) & 0xFF, 127); // half a turn
    EXPECT_EQ(tablet->AngleEntry(16, 15) & 0xFF, 63);  // a quarter turn
}

TEST_F(Tablet, TiltGivesAltitudeAndAzimuth)
{
    struct Case
    {
        int tiltX, tiltY;
        double altitude, azimuth;
    } cases[] = {
        {0, 0, 0, 0},
        {7, 0, 17 / 256.0, 0}, // exactly the next column
        {-7, 0, 17 / 256.0, 127 / 256.0},
        {0, 7, 17 / 256.0, 63 / 256.0},
        {3, 0, 17 * double(3 * 65536 / 7) / 16777216, 0}, // between two columns
        // Beyond the tables' range: read as 100, 2/7 of the way from 14 to 15 steps out.
        {105, 0, (238 * 65536 + (254 - 238) * (2 * 65536 / 7)) / 16777216.0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tiltX << ", " << c.tiltY);
        TZkScaledTabletPacket s = TabletPacket();
        s.packet.tiltX = c.tiltX;
        s.packet.tiltY = c.tiltY;
        tablet->ConvertTiltBearing(s);
        EXPECT_NEAR(s.altitude, c.altitude, 1e-9);
        EXPECT_NEAR(s.azimuth, c.azimuth, 1e-9);
    }
}

TEST_F(Tablet, TiltBetweenFourCellsIsBilinear)
{
    // Tilt (10, 11): columns 16-17, rows 16-17, weights 3/7 and 4/7.
    TZkScaledTabletPacket s = TabletPacket();
    s.packet.tiltX = 10;
    s.packet.tiltY = 11;
    tablet->ConvertTiltBearing(s);
    double fx = (3 * 65536 / 7) / 65536.0, fy = (4 * 65536 / 7) / 65536.0;
    auto bilinear = [&](int shift)
    {
        auto v = [&](int row, int column)
        { return double((tablet->AngleEntry(row, column) >> shift) & 0xFF); };
        return ((1 - fy) * ((1 - fx) * v(16, 16) + fx * v(16, 17)) +
                fy * ((1 - fx) * v(17, 16) + fx * v(17, 17))) /
               256;
    };
    EXPECT_NEAR(s.altitude, bilinear(8), 1e-6);
    EXPECT_NEAR(s.azimuth, bilinear(0), 1e-6);
}

TEST_F(Tablet, AzimuthWrapsNearAFullTurn)
{
    // Between row 14 (just below a full turn) and row 15 (azimuth 0).
    TZkScaledTabletPacket s = TabletPacket();
    s.packet.tiltX = 21;
    s.packet.tiltY = -3;
    tablet->ConvertTiltBearing(s);
    EXPECT_GT(s.azimuth, 0.9);
    EXPECT_LT(s.azimuth, 1.0);
    // Both weights at once, across the same wrap.
    s.packet.tiltX = 23;
    tablet->ConvertTiltBearing(s);
    EXPECT_GT(s.azimuth, 0.9);
    EXPECT_LT(s.azimuth, 1.0);
}

TEST(TabletRingBuffer, KeepsTheNewestWhenFull)
{
    TMAC_ZkTablet::CRingBuffer ring(4);
    TSpoolerPoint p{};
    EXPECT_EQ(ring.GetNextPoint(), nullptr);
    for (int i = 1; i <= 5; ++i)
    {
        p.x = i;
        EXPECT_TRUE(ring.Push(&p));
    }
    // Four slots hold three unread samples: the oldest two were overwritten.
    for (int expected : {3, 4, 5})
    {
        TSpoolerPoint* read = ring.GetNextPoint();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->x, expected);
    }
    EXPECT_EQ(ring.GetNextPoint(), nullptr);

    // SetReadPtr finds a mouse-down by time and position, but not in an empty ring.
    TSpoolerPoint down{};
    down.mouseKind = TSpoolerPoint::kMouseKindDown;
    down.eventTime = 77;
    down.x = 8;
    down.y = 9;
    ring.Push(&down);
    ring.GetNextPoint();
    EXPECT_FALSE(ring.SetReadPtr(77, 8, 9));
    p.x = 6;
    ring.Push(&p);
    EXPECT_FALSE(ring.SetReadPtr(77, 8, 10));
    EXPECT_TRUE(ring.SetReadPtr(77, 8, 9));
    EXPECT_EQ(ring.GetNextPoint()->eventTime, 77u);
    EXPECT_EQ(ring.GetNextPoint()->x, 6);
    ring.Flush();
    EXPECT_TRUE(ring.IsEmpty());
}

TEST_F(Tablet, AStrokeFromMouseDownToMouseUp)
{
    Platform::Tablet::DispatchEvent(Proximity(Pen(5)));
    Platform::Tablet::SetMouseButtonDown(true);
    Platform::Tablet::DispatchEvent(PenEvent(TabletEventKind::MouseDown, 100, 200, 2.0, 65535));
    // The drag waits in the queue: the stroke loop pulls it in itself.
    Platform::Tablet::PostEvent(PenEvent(TabletEventKind::MouseDragged, 101, 202, 2.1, 32768));

    ASSERT_TRUE(tablet->SyncOSMouseDown(120, 100, 200));
    EXPECT_FALSE(Platform::Tablet::IsMouseCoalescingEnabled());
    EXPECT_FALSE(tablet->SyncOSMouseDown(121, 100, 200));

    TZkScaledTabletPacket s{};
    ASSERT_TRUE(tablet->ReadScaledPacket(s));
    EXPECT_EQ(s.packet.kind, TZkTabletPacket::kTablet);
    EXPECT_TRUE(s.packet.buttonDown);
    EXPECT_EQ(s.packet.x, 100);
    EXPECT_EQ(s.packet.eventTime, 120u);
    EXPECT_EQ(s.packet.tickCount, 1000u);
    EXPECT_EQ(s.packet.pressure, 4095);
    EXPECT_EQ(s.packet.cursorType, 1);
    EXPECT_EQ(s.packet.serial, 1234u);
    EXPECT_TRUE(s.packet.hasTilt);
    EXPECT_TRUE(s.packet.hasRotation);
    EXPECT_FALSE(s.packet.hasZ);
    EXPECT_DOUBLE_EQ(s.pressure, 1.0);
    EXPECT_NEAR(s.altitude, 17 / 256.0, 1e-9);
    EXPECT_DOUBLE_EQ(s.rotation, 0.5);
    EXPECT_EQ(Platform::Tablet::PendingEventCount(), 0u);

    ASSERT_TRUE(tablet->ReadScaledPacket(s));
    EXPECT_TRUE(s.packet.buttonDown);
    EXPECT_EQ(s.packet.y, 202);
    EXPECT_EQ(s.packet.pressure, 2048);

    // Nothing new: the last packet again, with the button's state.
    ASSERT_TRUE(tablet->ReadScaledPacket(s));
    EXPECT_TRUE(s.packet.buttonDown);
    EXPECT_EQ(s.packet.y, 202);

    Platform::Tablet::SetMouseButtonDown(false);
    TabletEvent up;
    up.kind = TabletEventKind::MouseUp;
    up.x = 101;
    up.y = 203;
    up.timeSeconds = 2.2;
    Platform::Tablet::PostEvent(up);
    ASSERT_TRUE(tablet->ReadScaledPacket(s));
    EXPECT_FALSE(s.packet.buttonDown);
    EXPECT_EQ(s.packet.kind, TZkTabletPacket::kMouse);
    EXPECT_EQ(s.packet.y, 203);
    EXPECT_TRUE(Platform::Tablet::IsMouseCoalescingEnabled());
    EXPECT_EQ(Platform::Tablet::PendingEventCount(), 1u); // the mouse-up stays for the application
}

TEST_F(Tablet, HoverSamplesAndFloatingPointPositions)
{
    TZkScaledTabletPacket s{};
    EXPECT_FALSE(tablet->ReadScaledHoverPacket(s));
    Platform::Tablet::DispatchEvent(Proximity(Pen(5)));
    TMAC_ZkTablet::mFloatingPointMouse = true;
    TabletEvent moved = PenEvent(TabletEventKind::MouseMoved, 10, 20, 1.0, 0);
    moved.hasFloatPosition = true;
    moved.fx = 10.6f;
    moved.fy = 19.2f;
    Platform::Tablet::DispatchEvent(moved);
    ASSERT_TRUE(tablet->ReadScaledHoverPacket(s));
    EXPECT_EQ(s.packet.x, 11);
    EXPECT_EQ(s.packet.y, 19);
    EXPECT_TRUE(s.packet.hasFloatPosition);
    EXPECT_FLOAT_EQ(float(s.x), 10.6f);
    EXPECT_FALSE(s.packet.buttonDown);
    // Hover samples do not enter the stroke's ring.
    EXPECT_FALSE(tablet->SyncOSMouseDown(60, 11, 19));
}

TEST_F(Tablet, ProximityChangesReachTheDispatcherInOrder)
{
    EventRecord event{};
    TZkTabletEventData data{};
    EXPECT_FALSE(TMAC_ZkTablet::ProximityChangeHook(event, data));
    EXPECT_EQ(data.cursorType, TZkTabletEventData::kNoCursorType);

    Platform::Tablet::DispatchEvent(Proximity(Pen(5)));
    TabletProximityRec eraser = Pen(6);
    eraser.pointerType = kTabletPointerEraser;
    eraser.vendorPointerType = 0x080A; // & 0x0F06 = 0x0802: an eraser end
    Platform::Tablet::DispatchEvent(Proximity(eraser));
    TabletProximityRec ignored = Pen(7);
    ignored.pointerID = 1;
    Platform::Tablet::DispatchEvent(Proximity(ignored));
    EXPECT_TRUE(TMAC_ZkTablet::mWacom);
    EXPECT_EQ(TMAC_ZkTablet::mProximityQueue.size(), 1u);

    event.what = osEvt;
    event.message = uint32_t(suspendResumeMessage) << 24;
    EXPECT_FALSE(TMAC_ZkTablet::ProximityChangeHook(event, data));
    event.message = uint32_t(mouseMovedMessage) << 24;
    ASSERT_TRUE(TMAC_ZkTablet::ProximityChangeHook(event, data));
    EXPECT_EQ(data.proximity, TZkTabletEventData::kEntering);
    EXPECT_EQ(data.cursorType, 1);
    EXPECT_EQ(data.serial, 1234u);
    EXPECT_TRUE(TMAC_ZkTablet::mNewProximity);

    event.what = nullEvent;
    ASSERT_TRUE(TMAC_ZkTablet::ProximityChangeHook(event, data));
    EXPECT_EQ(data.cursorType, 2);
    EXPECT_FALSE(TMAC_ZkTablet::mNewProximity);
    EXPECT_FALSE(TMAC_ZkTablet::ProximityChangeHook(event, data));

    Platform::Tablet::DispatchEvent(Proximity(Pen(5, false)));
    ASSERT_TRUE(TMAC_ZkTablet::ProximityChangeHook(event, data));
    EXPECT_EQ(data.proximity, TZkTabletEventData::kLeaving);
    EXPECT_EQ(data.cursorType, TZkTabletEventData::kNoCursorType);

    tablet.reset();
    Platform::Tablet::DispatchEvent(Proximity(Pen(5)));
    EXPECT_FALSE(TMAC_ZkTablet::ProximityChangeHook(event, data));
}

TEST_F(Tablet, WacomCursorTypes)
{
    struct Case
    {
        bool wacom;
        unsigned char pointerType;
        unsigned short vendorPointerType;
        uint8_t cursor;
    } cases[] = {
        {false, 3, 0, 2},      {false, 1, 0, 1},     {false, 2, 0, 3},     {false, 0, 0, 7},
        {false, 1, 0x0902, 1}, {true, 1, 0x0902, 5}, {true, 3, 0x0902, 6}, {true, 1, 0x0004, 4},
        {true, 2, 0x0006, 3},  {true, 1, 0x0802, 1}, {true, 3, 0x0802, 2}, {true, 3, 0, 2},
    };
    for (const auto& c : cases)
    {
        TMAC_ZkTablet::mWacom = c.wacom;
        EXPECT_EQ(TMAC_ZkTablet::GetWacomCursorType(c.pointerType, c.vendorPointerType), c.cursor)
            << c.wacom << " " << int(c.pointerType) << " " << c.vendorPointerType;
    }
}

TEST_F(Tablet, AnUnknownPenIsLookedUpThroughTheDriver)
{
    // The proximity came before the tablet object: the tablet knows no pen.
    tablet.reset();
    ResetTabletState();
    Platform::Tablet::DispatchEvent(Proximity(Pen(9)));
    tablet.reset(TZkTablet::Create(250, 10000));
    TMAC_ZkTablet::mWacom = true;

    // Without a driver the sample of an unknown pen is dropped.
    Platform::Tablet::DispatchEvent(PenEvent(TabletEventKind::MouseDown, 1, 2, 1.0, 100, 9));
    EXPECT_FALSE(tablet->SyncOSMouseDown(60, 1, 2));

    Platform::Tablet::SetDriverAvailable(true);
    Platform::Tablet::DispatchEvent(PenEvent(TabletEventKind::MouseDown, 3, 4, 1.0, 100, 9));
    EXPECT_EQ(TMAC_ZkTablet::mProximityRec.deviceID, 9);
    EXPECT_TRUE(tablet->SyncOSMouseDown(60, 3, 4));

    // Switching applications asks again for the pen in proximity.
    TMAC_ZkTablet::mNewProximity = false;
    TabletEvent activated;
    activated.kind = TabletEventKind::ApplicationActivated;
    Platform::Tablet::DispatchEvent(activated);
    EXPECT_TRUE(TMAC_ZkTablet::mNewProximity);
}

TEST_F(Tablet, DriverRequests)
{
    AEDesc target;
    ASSERT_EQ(GetTabletDriverTarget(&target), noErr);
    EXPECT_EQ(target.descriptorType, typeApplSignature);
    FourCharCode signature = 0;
    AEGetDescData(&target, &signature, sizeof signature);
    EXPECT_EQ(signature, FOUR_CHAR_CODE("WaCM"));
    AEDisposeDesc(&target);
    EXPECT_EQ(GetTabletDriverTarget(nullptr), paramErr);

    unsigned long count = 0;
    char buffer[8];
    EXPECT_EQ(CountTabletObjects(nullptr, nullptr), -1);
    EXPECT_EQ(GetData_ofSize_ofType_ofTabletObject_ForAttribute(nullptr, 8, 0, nullptr, 0), -1);
    EXPECT_EQ(GetData_ofSize_ofType_ofContext_ForAttribute(nullptr, 8, 0, 1, 0), -1);
    EXPECT_EQ(SetData_ofSize_ofType_ofContext_ForAttribute(nullptr, 8, 0, 1, 0), -1);
    EXPECT_EQ(CreateWacomContextForTablet(1, nullptr), -1);

    EXPECT_EQ(ResendLastTabletEventofType(kTabletResendProximity), procNotFound);
    EXPECT_EQ(GetNumberOfTabletsAttached(count), procNotFound);
    Platform::Tablet::SetDriverAvailable(true);
    EXPECT_EQ(ResendLastTabletEventofType(kTabletResendProximity), noErr);
    EXPECT_EQ(GetNumberOfTabletsAttached(count), errAEEventNotHandled);
    EXPECT_EQ(GetData_ofSize_ofType_ofContext_ForAttribute(buffer, 8, 0, 1, 0), errAEEventNotHandled);
    EXPECT_EQ(DestoryWacomContext(1), errAEEventNotHandled);
}
