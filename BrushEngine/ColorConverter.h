// Absorbance and density tables of the pigment-mixing colour conversion:
// absorbance by 8-bit value and value by absorbance. Built once, kept for
// the run.
#pragma once

#include <cstdint>

class ColorConverter
{
public:
    // Builds both tables if they do not exist; when memory runs out both
    // stay absent.
    static void Initialize();

    static constexpr int kDensityEntries = 10000;
    static int16_t* m_atab; // 256 entries
    static uint8_t* m_dtab; // 10,000 entries
};
