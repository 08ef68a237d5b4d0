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
        for (int c = 0; c < kAbsorptionTableSize; ++c)
            absorption[c] = short(std::lround(kMaxAbsorption * std::log(256.0 / (c + 1)) / ln256));
        for (int i = 0; i < kDensityTableSize; ++i)
        {
            long c = std::lround(256.0 * std::exp(-i * ln256 / kMaxAbsorption) - 1.0);
            density[i] = static_cast<unsigned char>(std::clamp(c, 0L, 255L));
        }
        // An absorption that several channels share maps back to the
        // darkest of them (channels run from dark to light).
        for (int c = kAbsorptionTableSize - 1; c >= 0; --c)
            density[absorption[c]] = static_cast<unsigned char>(c);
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
