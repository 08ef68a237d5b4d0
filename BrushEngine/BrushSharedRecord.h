// The brush engine's shared state record: set up once when the engine
// starts and reached through pBSR from then on.
#pragma once

#include <cstdint>

struct BrushSharedRecord
{
    // The rendering framework's pigment tables, loaded by load_colormix_tables.
    const int16_t* absorptionTable = nullptr; // 256 signed absorptions, by channel value
    const uint8_t* densityTable = nullptr;    // bytes, by sums of absorptions
};

extern BrushSharedRecord* pBSR;

// Makes record the engine's shared record and tells the colour operations
// where its table fields are. Called once when the engine starts.
void InstallBrushSharedRecord(BrushSharedRecord* record);
