// A point of two doubles: the value of the property bars' location and
// vanishing-point sources. Its text form, in the preferences and in typed
// XML element texts, is x, one space, y, each as a stream prints a double
// in the classic locale (six significant digits). Reading never fails:
// what does not read as a number gives 0 for it and every later field.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"

#include <string>
#include <utility>

namespace Halvane::Tavrin::DataBinding
{

struct GoodPoint
{
    double x = 0.0;
    double y = 0.0;

    GoodPoint() = default;
    GoodPoint(double px, double py) : x(px), y(py) {}
    explicit GoodPoint(const std::pair<double, double>& pair) : x(pair.first), y(pair.second) {}
    operator std::pair<double, double>() const { return {x, y}; }

    // IEEE comparison per field: a NaN point equals nothing, 0 equals -0;
    // so setting a NaN point always notifies.
    bool operator==(const GoodPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const GoodPoint& other) const { return !(*this == other); }
};

} // namespace Halvane::Tavrin::DataBinding

namespace HlvPref::Detail
{

template <> class ConversionPolicy<Halvane::Tavrin::DataBinding::GoodPoint>
{
public:
    static std::wstring ToString(const Halvane::Tavrin::DataBinding::GoodPoint& value);
    static Halvane::Tavrin::DataBinding::GoodPoint FromString(const std::wstring& text);
};

} // namespace HlvPref::Detail
