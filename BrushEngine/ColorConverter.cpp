#include "ColorConverter.h"

#include <algorithm>
#include <cmath>
#include <new>

int16_t* ColorConverter::m_atab = nullptr;
uint8_t* ColorConverter::m_dtab = nullptr;

void ColorConverter::Initialize()
{
    if (m_atab && m_dtab)
        return;
    int16_t* atab = new (std::nothrow) int16_t[256];
    uint8_t* dtab = new (std::nothrow) uint8_t[kDensityEntries];
    if (!atab || !dtab)
    {
        delete[] atab;
        delete[] dtab;
        return;
    }
    // Absorbance of value i: trunc(0.5 - log10(i / 255) x 1024 / 3); 0 has
    // no logarithm and gets the largest, 1023.
    atab[0] = 1023;
    for (int i = 1; i < 256; ++i)
        atab[i] = int16_t(0.5 - std::log10(double(i) / 255.0) * (1024.0 / 3.0));
    // Value of absorbance i: 255 x 10^(-3i / 1024), clamped, rounded.
    for (int i = 0; i < kDensityEntries; ++i)
    {
        double v = 255.0 * std::pow(10.0, -0.0029296875 * double(i));
        dtab[i] = uint8_t(std::min(255.0, std::max(0.0, v)) + 0.5);
    }
    m_atab = atab;
    m_dtab = dtab;
}
