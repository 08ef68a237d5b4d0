#include "Spooler.h"

#include "Platform/FixMath/FixMath.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Tools/BrushSubstitution.h"
#include "Utility/FixedMath.h"
#include "ZkCore/TZkTablet.h"

#include <cmath>
#include <new>

TZkTablet* tablet = nullptr;
int32_t pscale = 18350, ppower = 146145;
CSpooler* CSpooler::mpInstance = nullptr;

namespace
{
// value x 65536 + 0.5, truncated, saturating at the 32-bit ends
int ToFixed(double v)
{
    return FixedFromPlain(v);
}
} // namespace

CSpooler* CSpooler::getInstance()
{
    if (!mpInstance)
        mpInstance = new CSpooler();
    return mpInstance;
}

void CSpooler::dispose()
{
    delete mpInstance;
    mpInstance = nullptr;
}

CSpooler::~CSpooler()
{
    delete[] pressure_table;
}

void CSpooler::init()
{
    tableCalc(true, pscale, ppower);
}

void CSpooler::Build(int scale, int power)
{
    const int levels = tablet->GetPressureLevels();
    const int top = levels - 1;
    if (top != max_level)
    {
        delete[] pressure_table;
        pressure_table = new int32_t[size_t(levels > 2 ? levels : 2)];
    }
    max_level = top;
    if (top <= 1)
    {
        pressure_table[0] = pressure_table[1] = 0x10000;
        return;
    }
    for (int i = 0; i <= top; ++i)
    {
        // The platform ratio takes 16-bit operands; tablets of more levels
        // get the exact ratio.
        const Fixed r = top <= 32767 ? FixRatio(SInt16(i), SInt16(top)) : Fixed((int64_t(i) << 16) / top);
        // t = min(1, r / scale); a zero scale is full pressure at once, a
        // negative one gives a ratio at or below zero, which is no pressure.
        double t = scale != 0 ? double(r) / double(scale) * 65536.0 : 65536.0;
        int32_t ti = t >= 65536.0 ? 0x10000 : t <= 0.0 ? 0 : int32_t(t);
        pressure_table[i] = FixedPower(ti, power);
    }
}

void CSpooler::tableCalc(bool force, int scale, int power)
{
    if (!tablet)
        return;
    if (tablet->GetPressureLevels() - 1 == max_level && !force)
        return;
    Build(scale, power);
}

int32_t CSpooler::pressureAt(uint16_t level) const
{
    if (!pressure_table || max_level < 0)
        return global_mouse_pressure;
    // A level past the table (a tablet reporting more than it declared)
    // reads the top entry.
    const int top = max_level < 1 ? 1 : max_level;
    return pressure_table[level > top ? top : level];
}

void CSpooler::mouseDown(Point where, long when)
{
    tableCalc(false, pscale, ppower);
    // The tablet matches its packets to the mouse-down on the screen.
    LocalToGlobal(&where);
    if (tablet)
        stroke_done = !tablet->SyncOSMouseDown(int(when), where.h, where.v);
}

void CSpooler::convertPacket(const TZkScaledTabletPacket& p, int* x, int* y, int* pressure, int* time,
                             int* tilt, int* bearing, int* wheel, int* rotation)
{
    auto position = [](double v) { return TruncateToInt32(v < 0 ? v * 65536.0 - 0.5 : v * 65536.0 + 0.5); };
    *x = position(p.x);
    *y = position(p.y);
    *pressure = p.packet.hasPressure ? pressureAt(p.packet.pressure) : global_mouse_pressure;
    *time = int(p.packet.tickCount);
    if (p.packet.hasTilt)
    {
        *tilt = ToFixed(p.altitude);
        *bearing = ToFixed(p.azimuth);
    }
    else
    {
        *tilt = ToFixed(bdef.mouse_tilt);
        *bearing = ToFixed(bdef.mouse_bearing);
    }
    *wheel = p.packet.hasTangentialPressure ? ToFixed(p.tangentialPressure) : global_mouse_wheel;
    if (rotation)
        *rotation = p.packet.hasRotation ? ToFixed(p.rotation) : ToFixed(bdef.mouse_rotation);
}

bool CSpooler::dragEvent(int* x, int* y, int* pressure, int* time, int* tilt, int* bearing, int* wheel,
                         int* rotation)
{
    if (!tablet || stroke_done)
        return false;
    TZkScaledTabletPacket p{};
    if (!tablet->ReadScaledPacket(p))
        return false;
    convertPacket(p, x, y, pressure, time, tilt, bearing, wheel, rotation);
    stroke_done = !p.packet.buttonDown;
    return p.packet.buttonDown;
}

bool CSpooler::moveEvent(int* x, int* y, int* pressure, int* time, int* tilt, int* bearing, int* wheel,
                         int* rotation)
{
    if (!tablet)
        return false;
    TZkScaledTabletPacket p{};
    if (!tablet->ReadScaledHoverPacket(p))
        return false;
    convertPacket(p, x, y, pressure, time, tilt, bearing, wheel, rotation);
    return true;
}

void CSpooler::mouseUp()
{
    BrushSubstitution::instance()->switchToMain();
}
