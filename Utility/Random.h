// The minimal-standard generator (16807 * s mod 2^31-1) in its three
// kinds of state: the shared sequence, the drawing engine's sequence and
// per-object generators. Script recording and brush set-up save, overwrite
// and restore these seeds directly, which makes a sequence repeatable.
#pragma once

#include <atomic>
#include <cstdint>

// One step of the recurrence, without overflow; states stay in 1..2^31-2.
int32_t rnd_step(int32_t s);

constexpr int32_t kRandomSubstituteSeed = 0x1234567;

// Shared application sequence. Relaxed atomics: the sequence is used by one
// thread at a time, but reads from another thread must not be data races.
extern std::atomic<int32_t> seed;
extern std::atomic<bool> random_going;

int32_t start_rnd();
int32_t rnd();
int32_t FixRand(); // 16-bit value: (next >> 15) & 0xFFFF

// Drawing-engine sequence, also advanced by the dissolve composite.
extern std::atomic<int32_t> eng_seed;
extern float randfactor;
int32_t eng_rnd();
float urand(); // (0, 1]
// Forgets the engine sequence's seeding, so the next call seeds again.
void eng_rnd_reset();

class CRandom
{
public:
    CRandom();
    virtual ~CRandom();

    int32_t Random();
    void SetSeed(int s);
    virtual void Reset(int s);

    int32_t state;
    int16_t index;
    float factor;
    float table[191];

private:
    void FillTable();
};
