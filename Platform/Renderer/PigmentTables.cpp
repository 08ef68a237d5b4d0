#include "PigmentTables.h"

#include <algorithm>
#include <cmath>

namespace Renderer
{
namespace
{
struct PigmentTables
{
    short absorption[kAbsorptionTableSize];
    unsigned char density[kDensityTableSize];

    PigmentTables()
    {
        const double ln256 = std::log(256.0);
        absorption[255] = 0;
        for (int c = 254; c >= 0; --c)
        {
            long model = std::lround(kMaxAbsorption * std::log(256.0 / (c + 1)) / ln256);
            absorption[c] = short(std::max(model, long(absorption[c + 1]) + 1));
        }
        // density[i]: the lightest channel whose absorption is at least i.
        int c = 255;
        for (int i = 0; i < kDensityTableSize; ++i)
        {
            while (c >= 0 && absorption[c] < i)
                --c;
            density[i] = static_cast<unsigned char>(c >= 0 ? c : 0);
        }
    }
};

// Built on first use; a function-local static is initialised once even when
// several threads ask at the same time.
PigmentTables& Tables()
{
    static PigmentTables tables;
    return tables;
}
} // namespace

short* getAbsorptionTable()
{
    return Tables().absorption;
}
unsigned char* getDensityTable()
{
    return Tables().density;
}
} // namespace Renderer
