// The engine's tables of pre-drawn random values: 191 values with one
// cursor per engine thread. jitterRandomHelper (0 to 65535) serves the brush
// expressions, beRandomHelper (5461 to 27306) the vector procedures.
//
// The two engine tables are built at engine start-up, after the shared
// generator's seed is set, never in static initialisers: a test that sets
// the seed (or the virtual clock) gets the same tables on every run.
#pragma once

#include "TavrinRIPLib/RandomCursorTable.h"

#include <cstdint>

class BERandomData : public RIP::RandomCursorTable
{
public:
    // Builds the table at once, with a cursor for each engine thread.
    explicit BERandomData(bool fullRange);
    // The same with threadCount cursors.
    BERandomData(bool fullRange, int threadCount);
    virtual ~BERandomData();

    // Sets the shared seed of FixRand to seed and builds the table again.
    void Reset(int seed);
    // Builds the table again, replacing the old one.
    void buildAirrand();

    // The value under the thread's cursor; the cursor moves on, wrapping.
    int32_t Next(int thread) { return NextValue(thread, fullRange ? 0x8000 : kLowest); }

    bool fullRange;

private:
    struct Unbuilt
    {
    };
    explicit BERandomData(bool fullRange, Unbuilt) : fullRange(fullRange) {}
    friend bool BuildEngineRandomTables();
    friend BERandomData& EngineRandomTable(bool fullRange);
    int threads = 0;
};

extern BERandomData& jitterRandomHelper;
extern BERandomData& beRandomHelper;

// Builds both engine tables (again) from the shared generator as it stands,
// with a cursor for each engine thread. Called by the engine's start-up.
// False when memory runs out: neither table is left built.
bool BuildEngineRandomTables();
