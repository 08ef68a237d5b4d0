// Keeps tiles going to the swap file while other threads work: writes (and,
// when asked, reads back) every `step`th row of a band of a small-budget
// database, pass after pass. Shared by the race tests of the libraries that
// read tiles.
#pragma once

#include "TavrinRIPLib/IPictureDatabase.h"

#include <cstdint>
#include <vector>

namespace RipTesting
{
// Returns how many writes or reads failed.
inline int ChurnBand(IPictureDatabase* churn, int firstRow, int rows, int step, uint32_t passes,
                     bool readBack = true, short width = 480)
{
    std::vector<uint32_t> line(static_cast<size_t>(width));
    int failures = 0;
    for (uint32_t pass = 0; pass < passes; ++pass)
        for (int y = firstRow; y < firstRow + rows; y += step)
        {
            for (int x = 0; x < width; ++x)
                line[size_t(x)] = pass * 7919u + uint32_t(y * width + x);
            if (!churn->pb_put(short(y), 0, width, line.data()) ||
                (readBack && !churn->pb_get(short(y), 0, width, line.data())))
                ++failures;
        }
    return failures;
}
} // namespace RipTesting
