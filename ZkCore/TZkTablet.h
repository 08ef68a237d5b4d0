// Pressure-sensitive tablet input: raw samples as they arrive, packets, and
// packets scaled to 0..1 with azimuth and altitude from the pen's tilt.
// TZkTablet holds the scaling and the tilt tables; TMAC_ZkTablet reads the
// platform's event stream.
#pragma once

#include <cstdint>

class TMAC_ZkTablet;

// One raw sample, as the event handlers record it.
struct TSpoolerPoint
{
    enum : uint16_t
    {
        kTablet = 0x1,     // a tablet sample (else the mouse)
        kButtonDown = 0x2, // mouse-down and drag events
        kHasPressure = 0x4,
        kHasTangentialPressure = 0x8,
        kHasTilt = 0x10,
        kHasZ = 0x20,
        kHasRotation = 0x40,
        kHover = 0x80 // a mouse-moved event
    };
    enum : uint8_t
    {
        kMouseKindOther = 0,
        kMouseKindDown = 1,
        kMouseKindUp = 2
    };

    uint16_t flags;
    uint8_t pointerType; // 1 pen, 2 cursor, 3 eraser
    uint8_t reserved;
    uint16_t buttons;
    uint16_t pressure;          // platform pressure >> 4: 0 to 4095
    int16_t tangentialPressure; // platform value >> 3
    int16_t tiltX;              // platform tilt >> 9: -64 to 63
    int16_t tiltY;
    uint16_t rotation; // degrees in 10.6 fixed point
    int32_t x;         // global position in whole pixels
    int32_t y;
    int32_t z;
    float fx; // the event's floating-point position
    float fy;
    uint32_t vendorPointerType;
    uint32_t serial;
    uint32_t eventTime; // ticks
    uint32_t tickCount; // the tick count when the sample was taken
    bool hasFloatPosition;
    uint8_t mouseKind;
};

struct TZkTabletPacket
{
    enum : uint8_t
    {
        kMouse = 1,
        kTablet = 2
    };

    uint8_t kind;
    bool buttonDown;
    bool eraser;
    bool hasPressure;
    bool hasTangentialPressure;
    bool hasTilt;
    bool hasZ;
    bool hasRotation;
    bool hasFloatPosition;
    uint16_t buttons;
    uint16_t reserved; // always 0
    uint8_t cursorType;
    uint32_t serial;
    uint32_t vendorPointerType;
    int32_t x;
    int32_t y;
    int32_t z;
    float fx;
    float fy;
    uint32_t tickCount;
    uint32_t eventTime;
    uint16_t pressure;
    uint16_t tangentialPressure;
    uint16_t rotation;
    int32_t tiltX;
    int32_t tiltY;
};

// A packet and its scaled values.
struct TZkScaledTabletPacket
{
    TZkTabletPacket packet;
    double x;
    double y;
    double z;
    double pressure;           // 0 to 1
    double tangentialPressure; // at most 1
    double altitude;           // 0 to 1
    double azimuth;            // 0 to below 1: a fraction of a turn
    double rotation;           // 0 to 1: a fraction of a turn
};

// A proximity change for the event dispatcher.
struct TZkTabletEventData
{
    enum : uint8_t
    {
        kNoProximity = 0,
        kEntering = 1,
        kLeaving = 2
    };
    static constexpr uint8_t kNoCursorType = 7;

    uint16_t reserved;
    uint8_t proximity;
    uint8_t cursorType;
    uint32_t serial;
    uint32_t vendorPointerType;
};

class TZkTablet
{
public:
    static constexpr int kTableSize = 31;
    static constexpr int kTiltRange = 100; // the tables cover tilts -100 to 100

    // The platform's tablet object (the arguments are not used); null when
    // it can't be made.
    static TMAC_ZkTablet* Create(int, int);

    TZkTablet(const TZkTablet&) = delete;
    TZkTablet& operator=(const TZkTablet&) = delete;
    virtual ~TZkTablet() = default;

    // Altitude and azimuth of the packet's tilt, interpolated in the tables.
    virtual void ConvertTiltBearing(TZkScaledTabletPacket& scaled);
    // True when the packets of this mouse-down are at hand, so that the
    // stroke reads them from its very first sample.
    virtual bool SyncOSMouseDown(int eventTime, int x, int y) = 0;
    virtual bool ReadPacket(TZkTabletPacket& packet) = 0;
    virtual bool ReadHoverPacket(TZkTabletPacket& packet) = 0;

    bool ReadScaledPacket(TZkScaledTabletPacket& scaled);
    bool ReadScaledHoverPacket(TZkScaledTabletPacket& scaled);
    void ScalePacket(TZkScaledTabletPacket& scaled);

    // The stroke code sizes its pressure curve by this.
    uint16_t GetPressureLevels() const { return mPressureLevels; }
    bool IsEventHandlerInstalled() const { return mEventHandlerInstalled; }

    // The tables, for tests and diagnostics: entry = altitude byte << 8 | azimuth byte.
    uint16_t AngleEntry(int row, int column) const { return mAngleTable[row * kTableSize + column]; }

protected:
    TZkTablet();

    uint16_t mPressureLevels = 0;
    bool mEventHandlerInstalled = false;

private:
    uint16_t mAngleTable[kTableSize * kTableSize];
    uint16_t mColumnTable[2 * kTiltRange + 1];
    uint16_t mRowTable[2 * kTiltRange + 1];
    uint16_t mFractionTable[2 * kTiltRange + 1];
};
