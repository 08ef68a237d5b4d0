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
        // The log curve, kept strictly decreasing: near white its steps are
        // below one, and there each channel takes one more than the next
        // lighter one, so that no two channels share an absorption.
        absorption[kAbsorptionTableSize - 1] = 0;
        for (int c = kAbsorptionTableSize - 2; c >= 0; --c)
        {
            const long curve = std::lround(kMaxAbsorption * std::log(256.0 / (c + 1)) / ln256);
            absorption[c] = short(std::max<long>(curve, absorption[c + 1] + 1));
        }
        // Each index to the channel of the nearest absorption (the darker of
        // two at equal distance); past black's, black.
        int c = 0;
        for (int i = 0; i < kDensityTableSize; ++i)
        {
            if (i >= absorption[0])
            {
                density[i] = 0;
                continue;
            }
            // The lightest channel whose absorption is at least i.
            c = kAbsorptionTableSize - 1;
            while (absorption[c] < i)
                --c;
            const bool lighter = c < kAbsorptionTableSize - 1 && absorption[c] - i > i - absorption[c + 1];
            density[i] = static_cast<unsigned char>(lighter ? c + 1 : c);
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
