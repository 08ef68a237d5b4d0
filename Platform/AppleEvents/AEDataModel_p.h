// The storage behind a descriptor: its bytes, and for events and lists the
// descriptors they hold.
#pragma once

#include "AEDataModel.h"

#include <vector>

struct AEKeyedDesc
{
    AEKeyword keyword;
    AEDesc desc;
    // Whether a handler has read the parameter: those never read are what
    // the missed-keyword attribute reports.
    bool read = false;
};

struct AEDescData
{
    std::vector<UInt8> bytes;
    std::vector<AEKeyedDesc> parameters; // events
    std::vector<AEKeyedDesc> attributes; // events
    std::vector<AEDesc> items;           // lists
};
