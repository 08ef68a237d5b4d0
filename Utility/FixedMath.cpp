#include "FixedMath.h"

#include "Platform/FixMath/FixMath.h"
#include "Platform/Memory/Memory.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

Fixed NearestFixed16_16(double plain)
{
    double scaled = std::nearbyint(plain * 65536.0); // ties to even in the default mode
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        return 0;
    return Fixed(uint32_t(uint64_t(int64_t(scaled))));
}

int32_t TruncateToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

int32_t ProcessorTruncate32(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

namespace
{
int32_t Saturate64(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// Results of power, exponential and logarithm in plain units to 16.16.
Fixed SaturateToFixed(double r)
{
    if (std::isnan(r))
        return 0;
    if (r > 32767.9999847)
        return 0x7FFFFFFF;
    if (r < -32768.0)
        return std::numeric_limits<int32_t>::min();
    return TruncateToInt32(r * 65536.0 + 0.5);
}

// The processor's nearest conversion (ties to even); outside 32 bits the
// result saturates instead of giving the indefinite value.
int64_t Nearest64(float f)
{
    if (std::isnan(f))
        return std::numeric_limits<int32_t>::min();
    double n = std::nearbyint(double(f));
    if (n > 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (n < -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int64_t(n);
}
} // namespace

Fixed ZFixRatio(int16_t a, int16_t b)
{
    if (b == 0)
        return 0;
    return NearestFixed16_16(double(a) / double(b));
}

Fixed ZFixDiv(int32_t a, int32_t b)
{
    if (b == 0)
        return 0;
    return NearestFixed16_16(double(a) / double(b));
}

int32_t ZFracMul(int32_t a, int32_t b)
{
    return Saturate64(int64_t(a) * int64_t(b) / (int64_t(1) << 30));
}

Fract ZFracDiv(int32_t a, int32_t b)
{
    if (b == 0)
        return std::numeric_limits<int32_t>::min();
    return Saturate64(int64_t(uint64_t(int64_t(a)) << 30) / int64_t(b));
}

Fract ZFracSqrt(Fract a)
{
    float f = float(uint32_t(a));
    return TruncateToInt32(std::sqrt(double(f)) * 32768.0);
}

// ---------------------------------------------------------------------------
// quick_length tables: angles in 1/65536 turn, and 1/cos in 16.16 without
// its integer 1.

namespace
{
constexpr int kArcTangentEntries = 4097;
constexpr int kInverseCosineEntries = 8193;

std::mutex gTableLock;
std::atomic<uint16_t*> gArcTangent{nullptr};
std::atomic<uint16_t*> gInverseCosine{nullptr};

bool BuildTables()
{
    std::lock_guard<std::mutex> guard(gTableLock);
    if (gArcTangent.load(std::memory_order_relaxed) && gInverseCosine.load(std::memory_order_relaxed))
        return true;
    auto* arcTangent = reinterpret_cast<uint16_t*>(NewPtr(kArcTangentEntries * 2));
    auto* inverseCosine = reinterpret_cast<uint16_t*>(NewPtr(kInverseCosineEntries * 2));
    if (!arcTangent || !inverseCosine)
    {
        DisposePtr(reinterpret_cast<Ptr>(arcTangent));
        DisposePtr(reinterpret_cast<Ptr>(inverseCosine));
        return false;
    }
    for (int i = 0; i < kArcTangentEntries; ++i)
    {
        Fixed angle = FixATan2(0x10000, i * 16);
        arcTangent[i] = uint16_t(TruncateToInt32(double(angle) / 411776.0 * 65536.0));
    }
    for (int i = 0; i < kInverseCosineEntries; ++i)
    {
        Fract c = FracCos(Fixed((i * 51472) >> 13));
        inverseCosine[i] = uint16_t(uint32_t(TruncateToInt32(1073741824.0 / double(c) * 65536.0)));
    }
    gArcTangent.store(arcTangent, std::memory_order_release);
    gInverseCosine.store(inverseCosine, std::memory_order_release);
    return true;
}
} // namespace

Fixed quick_length(int16_t dx, int16_t dy)
{
    const uint16_t* arcTangent = gArcTangent.load(std::memory_order_acquire);
    const uint16_t* inverseCosine = gInverseCosine.load(std::memory_order_acquire);
    if (!arcTangent || !inverseCosine)
    {
        if (!BuildTables())
            return 0;
        arcTangent = gArcTangent.load(std::memory_order_acquire);
        inverseCosine = gInverseCosine.load(std::memory_order_acquire);
    }
    int32_t a = std::abs(int32_t(dx));
    int32_t b = std::abs(int32_t(dy));
    int32_t big = a > b ? a : b;
    int32_t small = a > b ? b : a;
    if (big == 0)
        return 0;
    uint16_t angle = arcTangent[small * 4096 / big];
    // A diagonal of 32768 pixels is longer than 16.16 holds: saturate.
    return Saturate64(int64_t(big) * (int64_t(inverseCosine[angle]) + 0x10000));
}

Fixed FixedPower(Fixed base, Fixed exponent)
{
    if (base <= 20)
        return 0;
    return SaturateToFixed(std::pow(base / 65536.0, exponent / 65536.0));
}

Fixed FixExp(Fixed x)
{
    return SaturateToFixed(std::exp(x / 65536.0));
}

Fixed FixLog(Fixed x)
{
    if (x <= 0)
        return std::numeric_limits<int32_t>::min();
    return SaturateToFixed(std::log(x / 65536.0));
}

int32_t FixedVectorLength(int32_t x, int32_t y)
{
    int64_t a = x < 0 ? -int64_t(x) : int64_t(x);
    int64_t b = y < 0 ? -int64_t(y) : int64_t(y);
    int64_t big = a > b ? a : b;
    int64_t small = a > b ? b : a;
    if (small < 8)
        return Saturate64(big);
    int64_t r = (small << 30) / big;
    uint32_t s = uint32_t(((r * r) >> 30) + (int64_t(1) << 30));
    int64_t q = int64_t(std::sqrt(double(s)) * 32768.0);
    return Saturate64(big * q / (int64_t(1) << 30));
}

float fsqrtrecip(double x, float half, float three)
{
    uint64_t bits = std::bit_cast<uint64_t>(x);
    uint32_t high = uint32_t(bits >> 32);
    uint32_t low = uint32_t(bits);
    high = (high >> 1) + 0x1FF80000u;
    float e = float(std::bit_cast<double>((uint64_t(high) << 32) | low));
    float xf = float(x);
    float g = (three * e * e + xf) / (e * (three * xf + e * e));
    double result = double(half) * double(g) * (double(three) - x * double(g) * double(g));
    return float(result);
}

// ---------------------------------------------------------------------------
// Conversions. The 16-bit step wraps on purpose: callers rely on it.

namespace
{
int32_t Floor16(double f)
{
    int32_t i = Wrap16(ProcessorTruncate32(f));
    return double(i) > f ? i - 1 : i;
}

int32_t Ceiling16(double f)
{
    int32_t i = Wrap16(ProcessorTruncate32(f));
    return double(i) < f ? i + 1 : i;
}

int32_t Round16(double f)
{
    return Wrap16(ProcessorTruncate32(f >= 0 ? f + 0.5 : f - 0.5));
}
} // namespace

int32_t truefloor(float f)
{
    return Floor16(f);
}
int32_t truefloor(double f)
{
    return Floor16(f);
}
int32_t trueceiling(float f)
{
    return Ceiling16(f);
}
int32_t trueceiling(double f)
{
    return Ceiling16(f);
}
int32_t trueround(float f)
{
    return Round16(f);
}
int32_t trueround(double f)
{
    return Round16(f);
}
int32_t myround(float f)
{
    return Round16(f);
}

int32_t truefloor32(float f)
{
    int64_t n = Nearest64(f);
    return Saturate64(double(n) > double(f) ? n - 1 : n);
}

int32_t trueceiling32(float f)
{
    int64_t n = Nearest64(f);
    return Saturate64(double(n) < double(f) ? n + 1 : n);
}

int32_t trueround32(float f)
{
    float g = f >= 0 ? f + 0.5f : f - 0.5f;
    return TruncateToInt32(g);
}
