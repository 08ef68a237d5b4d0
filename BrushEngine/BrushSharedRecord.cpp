#include "BrushSharedRecord.h"

#include "Utility/ColorOps.h"

BrushSharedRecord* pBSR = nullptr;

void InstallBrushSharedRecord(BrushSharedRecord* record)
{
    pBSR = record;
    if (record)
        SetColorMixTableFields(&record->absorptionTable, &record->densityTable);
    else
        SetColorMixTableFields(nullptr, nullptr);
}
