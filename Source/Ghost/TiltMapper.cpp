#include "TiltMapper.h"

#include "Source/Variants/BrushModule.h"

#include <cmath>
#include <new>

CTiltMapper g_TiltMapper;

// The table is filled at the first lookup: at static initialisation bdef
// may not be made yet, and the cached angles (-1) differ from any it holds.
CTiltMapper::CTiltMapper() : mTable(new (std::nothrow) double[91]) {}

CTiltMapper::~CTiltMapper() = default;

double CTiltMapper::MapTiltToTransitionPoints(double x)
{
    const double S = bdef.transition_start, F = bdef.transition_finish;
    mCachedStart = S, mCachedFinish = F;
    double s = S * 0.636537237, f = F * 0.636537237, w = f - s;
    if (w <= 0)
    {
        if (f > 0.01)
            s = f - 0.01, w = f - s;
        else if (s < 0.99)
            f = s + 0.01, w = f - s;
    }
    // r = 1 / (e^t + 1): a smooth step from a to b.
    const double m = 0.2 * w, a = s - m, b = f + m;
    const double t = 10 / (b - a) * (a - x) + 5;
    double r = 1 / (std::pow(2.718281828459045, t) + 1);
    // Near an end of the range the step leans on a straight line.
    if (s < 0.2 && f > 0.8)
    {
        const double g = x < s + 0.5 * w ? 5 * s : 5 * (1 - f);
        r = g * r + (1 - g) * x;
    }
    else if (s < 0.2)
    {
        if (x < f)
        {
            const double g = 5 * s;
            r = g * r + (1 - g) * (0.97 / f * x);
        }
    }
    else if (f > 0.8)
    {
        if (x > s)
        {
            const double g = 5 * (1 - f), q = 0.97 / (1 - s);
            r = g * r + (1 - g) * (q * x + 1 - q);
        }
    }
    return r;
}

void CTiltMapper::UpdateTiltLUT()
{
    if (!mTable || mTableSize <= 0)
        return;
    double x = 0;
    for (int i = 0; i < mTableSize; ++i)
    {
        mTable[size_t(i)] = MapTiltToTransitionPoints(x);
        x += 1.0 / (mTableSize - 1);
    }
}

double CTiltMapper::GetMappedTilt(double x)
{
    double scaled = 90 * x + 0.5;
    int i = !(scaled == scaled) ? 0 : scaled >= 90 ? 90 : scaled < 0 ? 0 : int(scaled);
    std::lock_guard<std::mutex> hold(mLock);
    if (std::fabs(mCachedStart - double(bdef.transition_start)) > 1e-5 ||
        std::fabs(mCachedFinish - double(bdef.transition_finish)) > 1e-5)
    {
        if (!mTable)
            return x;
        UpdateTiltLUT();
    }
    if (!mTable)
        return x;
    i = i < mTableSize ? i : mTableSize - 1;
    return mTable[size_t(i)];
}

double GetMappedTiltHelper(double x)
{
    return g_TiltMapper.GetMappedTilt(x);
}
