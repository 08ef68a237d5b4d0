#include "Random.h"

#include "ZkCore/TZkPlatformUtilities.h"

std::atomic<int32_t> seed{0};
std::atomic<bool> random_going{false};
std::atomic<int32_t> eng_seed{0};
float randfactor = 1.0f / 2147483648.0f;

namespace
{
// The engine module's own flag, distinct from the shared random_going.
std::atomic<bool> engine_random_going{false};
constexpr float kFactor = 1.0f / 2147483648.0f;
} // namespace

int32_t rnd_step(int32_t s)
{
    int64_t next = int64_t(16807) * (s % 127773) - int64_t(2836) * (s / 127773);
    if (next <= 0)
        next += 0x7FFFFFFF;
    return int32_t(next);
}

int32_t start_rnd()
{
    if (!random_going.load(std::memory_order_relaxed))
    {
        int32_t ticks = int32_t(TZkPlatformUtilities::TickCount());
        seed.store(ticks == 0 ? kRandomSubstituteSeed : ticks, std::memory_order_relaxed);
        random_going.store(true, std::memory_order_relaxed);
    }
    return seed.load(std::memory_order_relaxed);
}

int32_t rnd()
{
    start_rnd();
    int32_t next = rnd_step(seed.load(std::memory_order_relaxed));
    seed.store(next, std::memory_order_relaxed);
    return next;
}

int32_t FixRand()
{
    return (rnd() >> 15) & 0xFFFF;
}

int32_t eng_rnd()
{
    if (!engine_random_going.load(std::memory_order_relaxed))
    {
        int32_t ticks = int32_t(TZkPlatformUtilities::TickCount());
        eng_seed.store(ticks < 1 ? kRandomSubstituteSeed : ticks, std::memory_order_relaxed);
        engine_random_going.store(true, std::memory_order_relaxed);
        randfactor = kFactor;
    }
    int32_t next = rnd_step(eng_seed.load(std::memory_order_relaxed));
    eng_seed.store(next, std::memory_order_relaxed);
    return next;
}

float urand()
{
    return float(eng_rnd()) * randfactor;
}

void eng_rnd_reset()
{
    engine_random_going.store(false, std::memory_order_relaxed);
}

CRandom::CRandom() : index(0), factor(kFactor)
{
    int32_t ticks = int32_t(TZkPlatformUtilities::TickCount());
    state = ticks < 1 ? kRandomSubstituteSeed : ticks;
    FillTable();
}

CRandom::~CRandom() = default;

int32_t CRandom::Random()
{
    state = rnd_step(state);
    return state;
}

void CRandom::SetSeed(int s)
{
    state = s < 1 ? kRandomSubstituteSeed : s;
}

void CRandom::Reset(int s)
{
    state = s;
    FillTable();
    index = 0;
}

// The constants are the doubles 0.6666667 and 0.3333333, not 2/3 and 1/3.
void CRandom::FillTable()
{
    for (float& entry : table)
    {
        state = rnd_step(state);
        entry = float(double(float(state) * factor) * 0.6666667 - 0.3333333);
    }
}
