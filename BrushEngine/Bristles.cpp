#include "Bristles.h"

#include "Platform/Memory/Memory.h"

bristle* bristles[kBrushCopies] = {};

bool init_bristles()
{
    for (bristle*& row : bristles)
    {
        // A second start-up keeps the arrays of the first.
        if (row)
            continue;
        row = reinterpret_cast<bristle*>(NewPtr(Size(kMaxBristles * sizeof(bristle))));
        if (!row)
            return false;
    }
    return true;
}
