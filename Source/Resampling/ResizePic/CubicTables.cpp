#include "CubicTables.h"

#include <new>

const int16_t (*cubic_weights_int)[4] = nullptr;
const float (*cubic_weights_float)[4] = nullptr;

namespace
{
// Lagrange weights at the taps -1, 0, +1, +2 for a in [0, 1):
//   w0 = -a(a-1)(a-2)/6, w1 = (1+a)(a-1)(a-2)/2,
//   w2 = -(1+a)a(a-2)/2, w3 = (1+a)a(a-1)/6.
float (*BuildFloatTable())[4]
{
    auto* table = new (std::nothrow) float[4096][4];
    if (!table)
        return nullptr;
    for (int i = 0; i < 4096; ++i)
    {
        const double a = i / 4096.0;
        table[i][0] = float(-0.16666666666666666 * a * (a - 1) * (a - 2));
        table[i][1] = float(0.5 * (1 + a) * (a - 1) * (a - 2));
        table[i][2] = float(-0.5 * (1 + a) * a * (a - 2));
        table[i][3] = float(0.16666666666666666 * (1 + a) * a * (a - 1));
    }
    return table;
}

// The same weights in 8192ths, truncated; the last takes what keeps the
// sum at exactly 8192.
int16_t (*BuildIntTable())[4]
{
    auto* table = new (std::nothrow) int16_t[256][4];
    if (!table)
        return nullptr;
    for (int i = 0; i < 256; ++i)
    {
        const double a = i / 256.0;
        const int w0 = int(-1365.3333333333333 * a * (a - 1) * (a - 2));
        const int w1 = int(4096 * (1 + a) * (a - 1) * (a - 2));
        const int w2 = int(-4096 * (1 + a) * a * (a - 2));
        table[i][0] = int16_t(w0);
        table[i][1] = int16_t(w1);
        table[i][2] = int16_t(w2);
        table[i][3] = int16_t(8192 - w0 - w1 - w2);
    }
    return table;
}
} // namespace

bool init_cubic_tables()
{
    if (!cubic_weights_float)
    {
        cubic_weights_float = BuildFloatTable();
        if (!cubic_weights_float)
            return false;
    }
    if (!cubic_weights_int)
        cubic_weights_int = BuildIntTable();
    return cubic_weights_int != nullptr;
}
