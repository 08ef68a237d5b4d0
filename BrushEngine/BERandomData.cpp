#include "BERandomData.h"

#include "BrushEngineHost.h"

#include <initializer_list>

BERandomData::BERandomData(bool fullRange) : BERandomData(fullRange, BrushEngineThreadCount()) {}

BERandomData::BERandomData(bool fullRange, int threadCount) : fullRange(fullRange), threads(threadCount)
{
    BuildTable(fullRange, threads);
}

BERandomData::~BERandomData() = default;

void BERandomData::Reset(int newSeed)
{
    RebuildFromSeed(newSeed, fullRange, threads);
}

void BERandomData::buildAirrand()
{
    BuildTable(fullRange, threads);
}

// Constructed empty at static initialisation; the tables come at start-up.
BERandomData& EngineRandomTable(bool fullRange)
{
    static BERandomData jitter(true, BERandomData::Unbuilt{});
    static BERandomData airbrush(false, BERandomData::Unbuilt{});
    return fullRange ? jitter : airbrush;
}

BERandomData& jitterRandomHelper = EngineRandomTable(true);
BERandomData& beRandomHelper = EngineRandomTable(false);

bool BuildEngineRandomTables()
{
    for (BERandomData* table : {&jitterRandomHelper, &beRandomHelper})
    {
        table->threads = BrushEngineThreadCount();
        if (!table->BuildTable(table->fullRange, table->threads))
        {
            jitterRandomHelper.FreeTable();
            beRandomHelper.FreeTable();
            return false;
        }
    }
    return true;
}
