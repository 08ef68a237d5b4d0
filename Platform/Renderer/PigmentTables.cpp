#include "PigmentTables.h"

#include <cmath>
#include <cstdlib>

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
        // Optical density, 1024 / 3 per decade of reflectance c / 255.
        absorption[0] = kMaxAbsorption;
        for (int c = 1; c < kAbsorptionTableSize; ++c)
            absorption[c] = short(std::lround(-std::log10(c / 255.0) * (1024.0 / 3.0)));
        // The channel of the nearest absorption, the darker on a tie. The
        // distance to i falls and then rises as c goes from light to dark
        // (equal neighbours share one step), and the nearest channel only
        // darkens as i grows, so one walk serves every index.
        int c = kAbsorptionTableSize - 1;
        for (int i = 0; i < kDensityTableSize; ++i)
        {
            while (c > 0 && std::abs(absorption[c - 1] - i) <= std::abs(absorption[c] - i))
                --c;
            density[i] = static_cast<unsigned char>(c);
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
