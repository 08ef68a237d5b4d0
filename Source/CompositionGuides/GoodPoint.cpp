#include "GoodPoint.h"

#include <locale>
#include <sstream>

namespace HlvPref::Detail
{

using Halvane::Tavrin::DataBinding::GoodPoint;

std::wstring ConversionPolicy<GoodPoint>::ToString(const GoodPoint& value)
{
    std::wostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value.x << L' ' << value.y;
    return stream.str();
}

GoodPoint ConversionPolicy<GoodPoint>::FromString(const std::wstring& text)
{
    std::wistringstream stream(text);
    stream.imbue(std::locale::classic());
    GoodPoint point;
    double x = 0.0;
    double y = 0.0;
    // A failed extraction stops the stream; the fields it did not read stay 0.
    if (stream >> x)
    {
        point.x = x;
        if (stream >> y)
            point.y = y;
    }
    return point;
}

} // namespace HlvPref::Detail
