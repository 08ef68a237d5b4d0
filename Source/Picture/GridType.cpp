#include "GridType.h"

#include "DataBinding/Conversion/NamedValues.h"

namespace HlvPref::Detail
{
namespace
{
constexpr NamedValue<GridType> kGridTypes[] = {
    {gk_rectangular, L"gk_rectangular"},
    {gk_vert_lines, L"gk_vert_lines"},
    {gk_horiz_lines, L"gk_horiz_lines"},
    {gk_dots, L"gk_dots"},
};
} // namespace

std::wstring ConversionPolicy<GridType>::ToString(const GridType& value)
{
    return NameOf(kGridTypes, value, L"gk_rectangular");
}

GridType ConversionPolicy<GridType>::FromString(const std::wstring& text)
{
    return ValueOf(kGridTypes, text, GridType(0));
}
} // namespace HlvPref::Detail
