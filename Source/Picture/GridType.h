// The kinds of the grid paper: one byte, named in the preferences and in
// the grid type list's item file. Other values print as "gk_rectangular";
// other names read as 0.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"

#include <cstdint>

enum GridType : int8_t
{
    gk_rectangular = 1,
    gk_vert_lines = 2,
    gk_horiz_lines = 3,
    gk_dots = 4,
};

namespace HlvPref::Detail
{
template <> class ConversionPolicy<GridType>
{
public:
    static std::wstring ToString(const GridType& value);
    static GridType FromString(const std::wstring& text);
};
} // namespace HlvPref::Detail
