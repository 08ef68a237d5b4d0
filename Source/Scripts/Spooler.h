// The tablet input spooler: turns the packets of a pressure tablet into the
// stylus values of stroke samples, through a pressure curve built for the
// tablet's pressure levels. Main thread only.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
// What a packet without pressure or wheel carries: the variant's mouse values.
#include "Source/BrushParameters/BrushPanelGlobals.h"

#include <cstdint>

class TZkTablet;
struct TZkScaledTabletPacket;

// The installed tablet; null when there is none.
extern TZkTablet* tablet;
// Brush tracking (16.16): the fraction of the pressure range that already
// gives full pressure, and the curve's exponent.
extern int32_t pscale, ppower;

class CSpooler
{
public:
    static CSpooler* getInstance();
    static void dispose();

    void init();
    // Rebuilds the pressure table when the tablet's level count changed or
    // when forced.
    void tableCalc(bool force, int scale, int power);
    void mouseDown(Point where, long when);
    bool dragEvent(int* x, int* y, int* pressure, int* time, int* tilt, int* bearing, int* wheel,
                   int* rotation);
    bool moveEvent(int* x, int* y, int* pressure, int* time, int* tilt, int* bearing, int* wheel,
                   int* rotation);
    void convertPacket(const TZkScaledTabletPacket& packet, int* x, int* y, int* pressure, int* time,
                       int* tilt, int* bearing, int* wheel, int* rotation);
    bool notDoneStroke() const { return !stroke_done; }
    void mouseUp();
    void activate() {}

    // The curve's entry for a raw level; a level past the table reads its
    // last entry.
    int32_t pressureAt(uint16_t level) const;

    bool stroke_done = true;
    int32_t max_level = -10; // levels - 1; -10: no table yet
    int32_t* pressure_table = nullptr;

    static CSpooler* mpInstance;

private:
    CSpooler() = default;
    ~CSpooler();
    void Build(int scale, int power);
};
