// Text read as numbers: the core strings' integer and real readers, the
// preference text forms (interface rectangles, sizes and points included)
// and the decimal-point locale. Oracle: a number read and written comes
// back the same when read again (and its text the same when written again,
// for the forms that round).
#include "FuzzSupport.h"

#include "DataBinding/PreferenceConversion.h"
#include "DataBinding/WString.h"
#include "Source/CompositionGuides/GoodPoint.h"
#include "UXUtility/DecimalLocale.h"
#include "UXUtility/Geometry.h"
#include "UXUtility/GeometryConversion.h"
#include "ZkCore/TZkString.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using Halvane::Tavrin::DataBinding::WString;

namespace
{
void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("text_numbers", what);
}

void CoreStrings(const std::string& text)
{
    TZkDynamicString read(text);
    int32_t integer = read.ToInt32();
    TZkDynamicString written;
    written.FromInt32(integer);
    Check(written.ToInt32() == integer, "ToInt32 of FromInt32(" + std::to_string(integer) + ") differs");

    double real = read.ToReal64();
    written.FromReal64(real);
    std::string once = written;
    TZkDynamicString again(once);
    written.FromReal64(again.ToReal64());
    Check(std::string(written) == once, "FromReal64 of ToReal64(\"" + once + "\") gives other text");

    float single = read.ToReal32();
    for (int32_t decimals : {0, 2, 9})
        written.FromReal32(single, decimals);
    read.IsNumericString();

    TZkStringUTF8 utf8;
    utf8.FromUTF8(text.c_str());
    integer = utf8.ToInt32();
    TZkStringUTF8 number;
    number.FromInt(integer);
    Check(number.ToInt32() == integer,
          "TZkStringUTF8 ToInt32 of FromInt(" + std::to_string(integer) + ") differs");
}

// Reads the text as T and checks what was written of the value: exactly the
// same value (Exact) or, for the forms that round to six significant digits,
// the same text once written (Rounded); reading what was written never throws.
enum class Agreement
{
    Exact,
    Rounded
};

template <class T> void ReadWriteRead(const std::wstring& text, const char* type, Agreement agreement)
{
    T value;
    try
    {
        value = HlvPref::FromString<T>(text);
    }
    catch (const HlvPref::Detail::BadConversion&)
    {
        return;
    }
    std::wstring written = HlvPref::ToString<T>(value);
    try
    {
        T again = HlvPref::FromString<T>(written);
        if (agreement == Agreement::Exact)
            Check(again == value,
                  std::string(type) + " \"" + w_to_utf8(written) + "\" reads back as another value");
        else
            Check(HlvPref::ToString<T>(again) == written,
                  std::string(type) + " \"" + w_to_utf8(written) + "\" is written otherwise when read back");
    }
    catch (const HlvPref::Detail::BadConversion&)
    {
        Fuzz::Fail("text_numbers",
                   std::string(type) + " \"" + w_to_utf8(written) + "\", as written, can't be read");
    }
}

template <class T> void Exact(const std::wstring& text, const char* type)
{
    ReadWriteRead<T>(text, type, Agreement::Exact);
}

template <class T> void Rounded(const std::wstring& text, const char* type)
{
    ReadWriteRead<T>(text, type, Agreement::Rounded);
}

void PreferenceForms(const std::wstring& text)
{
    Exact<bool>(text, "bool");
    Exact<short>(text, "short");
    Exact<int>(text, "int");
    Exact<long>(text, "long");
    Exact<unsigned int>(text, "unsigned int");
    Exact<unsigned long>(text, "unsigned long");
    Exact<std::vector<WString>>(text, "list");
    Exact<HlvPref::Detail::StringMap>(text, "map");
    Rounded<float>(text, "float");
    Rounded<double>(text, "double");
    Exact<Halvane::Tavrin::Utility::Rect>(text, "rectangle");
    Exact<Halvane::Tavrin::Utility::Size>(text, "size");
    Rounded<Halvane::Tavrin::DataBinding::GoodPoint>(text, "point");
}

// Written with every digit it needs and read back: the same double.
void DecimalLocale(const std::wstring& text)
{
    std::wistringstream in(text);
    in.imbue(CDecimalLocale::getLocale());
    double value = 0;
    if (!(in >> value) || !std::isfinite(value))
        return;
    std::wostringstream out;
    out.imbue(CDecimalLocale::getLocale());
    out << std::setprecision(std::numeric_limits<double>::max_digits10) << value;
    std::wistringstream back(out.str());
    back.imbue(CDecimalLocale::getLocale());
    double again = 0;
    Check(bool(back >> again) && again == value,
          "\"" + w_to_utf8(out.str()) + "\" in the decimal locale reads back as another value");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    CoreStrings(text);
    std::wstring wide = utf8_to_w(text);
    PreferenceForms(wide);
    DecimalLocale(wide);
    return 0;
}
