#include "TZkTablet.h"

#include "TMAC_ZkTablet.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr int kCenter = 15;
constexpr double kPi = 3.14159265358979323846;

uint8_t ClampByte(double v)
{
    return uint8_t(std::clamp(int(v), 0, 255));
}
} // namespace

TMAC_ZkTablet* TZkTablet::Create(int, int)
{
    auto* tablet = new (std::nothrow) TMAC_ZkTablet;
    if (tablet)
        TMAC_ZkTablet::mTabletInstalled = true;
    return tablet;
}

TZkTablet::TZkTablet()
{
    // One table step is 5 degrees of tilt. The byte values are those of this
    // exact double expression (17 one step out, 254 fifteen steps out).
    for (int i = 0; i < kTableSize; ++i)
        for (int j = 0; j < kTableSize; ++j)
        {
            double y = (i - kCenter) * kPi / 36;
            double x = (j - kCenter) * kPi / 36;
            double altitude = std::sqrt(x * x + y * y) * 12 * 255 / (5 * kPi);
            double angle = std::atan2(y, x);
            if (angle < 0)
                angle += 2 * kPi;
            double azimuth = angle * 255 / (2 * kPi);
            mAngleTable[i * kTableSize + j] = uint16_t(ClampByte(altitude) << 8 | ClampByte(azimuth));
        }
    // Tilt t lies between cells q and q + 1, t = 7q + r.
    for (int t = -kTiltRange; t <= kTiltRange; ++t)
    {
        int r = ((t % 7) + 7) % 7;
        int q = (t - r) / 7;
        int weight = r * 65536 / 7;
        if (q < -kCenter || q > kCenter)
        {
            q = std::clamp(q, -kCenter, kCenter);
            weight = 0;
        }
        mColumnTable[t + kTiltRange] = uint16_t(q + kCenter);
        mRowTable[t + kTiltRange] = uint16_t((q + kCenter) * kTableSize);
        mFractionTable[t + kTiltRange] = uint16_t(weight);
    }
}

void TZkTablet::ConvertTiltBearing(TZkScaledTabletPacket& scaled)
{
    int ix = std::clamp(scaled.packet.tiltX, -kTiltRange, kTiltRange) + kTiltRange;
    int iy = std::clamp(scaled.packet.tiltY, -kTiltRange, kTiltRange) + kTiltRange;
    int cell = mColumnTable[ix] + mRowTable[iy];
    int64_t fx = mFractionTable[ix], fy = mFractionTable[iy];
    // The last row and column have no neighbour to interpolate towards.
    if (mColumnTable[ix] == kTableSize - 1)
        fx = 0;
    if (mRowTable[iy] == (kTableSize - 1) * kTableSize)
        fy = 0;

    auto azimuthOf = [this](int c) { return int64_t(mAngleTable[c] & 0xFF); };
    auto altitudeOf = [this](int c) { return int64_t(mAngleTable[c] >> 8); };
    int64_t a = azimuthOf(cell), h = altitudeOf(cell);
    int64_t A = a << 16, H = h << 16; // 16.16 bytes

    if (fx && fy)
    {
        // The azimuth wraps between rows: a neighbour at 0 beside a value
        // past half a turn is a full turn.
        int64_t below = azimuthOf(cell + kTableSize);
        if (below == 0 && a > 128)
            below = 256;
        int64_t ar = azimuthOf(cell + 1), hr = altitudeOf(cell + 1);
        int64_t diagonal = azimuthOf(cell + kTableSize + 1);
        if (diagonal == 0 && ar > 128)
            diagonal = 256;
        A += (below - a) * fy;
        H += (altitudeOf(cell + kTableSize) - h) * fy;
        A += (ar * 65536 + (diagonal - ar) * fy - A) * fx / 65536;
        H += (hr * 65536 + (altitudeOf(cell + kTableSize + 1) - hr) * fy - H) * fx / 65536;
    }
    else if (fx)
    {
        A += (azimuthOf(cell + 1) - a) * fx;
        H += (altitudeOf(cell + 1) - h) * fx;
    }
    else if (fy)
    {
        int64_t below = azimuthOf(cell + kTableSize);
        if (below == 0 && a > 128)
            below = 256;
        A += (below - a) * fy;
        H += (altitudeOf(cell + kTableSize) - h) * fy;
    }

    scaled.altitude = std::clamp(double(H) / 16777216.0, 0.0, 1.0);
    double azimuth = double(A) / 16777216.0;
    if (azimuth < 0)
        azimuth += 1;
    else if (azimuth >= 1)
        azimuth -= 1;
    scaled.azimuth = azimuth;
}

bool TZkTablet::ReadScaledPacket(TZkScaledTabletPacket& scaled)
{
    if (!ReadPacket(scaled.packet))
        return false;
    ScalePacket(scaled);
    return true;
}

bool TZkTablet::ReadScaledHoverPacket(TZkScaledTabletPacket& scaled)
{
    if (!ReadHoverPacket(scaled.packet))
        return false;
    ScalePacket(scaled);
    return true;
}

void TZkTablet::ScalePacket(TZkScaledTabletPacket& scaled)
{
    const TZkTabletPacket& p = scaled.packet;
    scaled.z = scaled.tangentialPressure = scaled.altitude = scaled.azimuth = scaled.rotation = 0;
    if (p.kind != TZkTabletPacket::kTablet)
    {
        scaled.x = p.x;
        scaled.y = p.y;
        scaled.pressure = 1;
        return;
    }
    scaled.x = p.hasFloatPosition ? double(p.fx) : double(p.x);
    scaled.y = p.hasFloatPosition ? double(p.fy) : double(p.y);
    scaled.z = p.hasZ ? p.z : 0;
    scaled.pressure = p.hasPressure ? std::min(p.pressure / 4095.0, 1.0) : 1;
    scaled.tangentialPressure = p.hasTangentialPressure ? std::min(p.tangentialPressure / 4095.0, 1.0) : 1;
    if (p.hasTilt)
        ConvertTiltBearing(scaled);
    // Rotation is in degrees of 10.6 fixed point: 23,040 is a full turn.
    scaled.rotation = p.hasRotation ? std::min(p.rotation / 23040.0, 1.0) : 0;
}
