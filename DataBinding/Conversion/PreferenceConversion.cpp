#include "PreferenceConversion.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <locale>
#include <sstream>

namespace HlvPref::Detail
{
namespace
{
using Halvane::Tavrin::DataBinding::WString;

// Digits with at most one sign, and that only in front.
bool ConvertibleToIntegral(const std::wstring& text)
{
    if (text.empty())
        return false;
    if (text.find_first_not_of(L"0123456789+-") != std::wstring::npos)
        return false;
    size_t sign = text.find_last_of(L"+-");
    if (sign != std::wstring::npos && sign != 0)
        return false;
    return text.find_first_of(L"0123456789") != std::wstring::npos;
}

// Values are 32-bit in the file format whatever the size of long here.
long long ParseSigned(const std::wstring& text, long long low, long long high)
{
    if (!ConvertibleToIntegral(text))
        throw BadConversion();
    errno = 0;
    long long value = std::wcstoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < low || value > high)
        throw BadConversion();
    return value;
}

// A leading '-' wraps as 32-bit unsigned arithmetic does: "-1" reads as the
// largest value, which is how a stored -1 index comes back.
uint32_t ParseUnsigned(const std::wstring& text)
{
    if (!ConvertibleToIntegral(text))
        throw BadConversion();
    bool negative = text[0] == L'-';
    errno = 0;
    unsigned long long magnitude =
        std::wcstoull(text.c_str() + (negative || text[0] == L'+' ? 1 : 0), nullptr, 10);
    if (errno == ERANGE || magnitude > UINT32_MAX)
        throw BadConversion();
    uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? static_cast<uint32_t>(0u - value) : value;
}

std::wstring PrintInt32(long long value)
{
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%d", static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(value))));
    return buffer;
}

// The C locale's punctuation: '.' as decimal point and no grouping, which is
// what the file format wants whatever the user's locale says.
template <class Float> std::wstring PrintFloat(Float value)
{
    std::wostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    std::wistringstream back(stream.str());
    std::wstring word;
    back >> word;
    return word;
}

template <class Float> Float ParseFloat(const std::wstring& text)
{
    if (text.empty() || text.find_first_not_of(L"0123456789+-dDeE.") != std::wstring::npos)
        throw BadConversion();
    std::wistringstream stream(text);
    stream.imbue(std::locale::classic());
    Float value = 0;
    // A text with no number in it ("e") reads as 0, as the stream leaves it.
    stream >> value;
    return value;
}

void AppendCounted(std::wstring& out, const std::wstring& text)
{
    out += L'<';
    out += PrintInt32(static_cast<long long>(text.size()));
    out += L'>';
    out += text;
}

// Reads "<" length ">" and the next that many characters (or all that
// remain) from pos on.
std::wstring ReadCounted(const std::wstring& text, size_t& pos)
{
    if (pos >= text.size() || text[pos] != L'<')
        throw BadConversion();
    size_t close = text.find(L'>', pos + 1);
    if (close == std::wstring::npos)
        throw BadConversion();
    long long length = ParseSigned(text.substr(pos + 1, close - pos - 1), 0, INT32_MAX);
    size_t start = close + 1;
    size_t count = std::min<size_t>(static_cast<size_t>(length), text.size() - start);
    pos = start + count;
    return text.substr(start, count);
}
} // namespace

std::wstring ConversionPolicy<bool>::ToString(const bool& value)
{
    return value ? L"1" : L"0";
}
bool ConversionPolicy<bool>::FromString(const std::wstring& text)
{
    if (text == L"1" || text == L"true")
        return true;
    if (text == L"0" || text == L"false")
        return false;
    throw BadConversion();
}

std::wstring ConversionPolicy<short>::ToString(const short& value)
{
    return PrintInt32(value);
}
short ConversionPolicy<short>::FromString(const std::wstring& text)
{
    return static_cast<short>(ParseSigned(text, SHRT_MIN, SHRT_MAX));
}

std::wstring ConversionPolicy<int>::ToString(const int& value)
{
    return PrintInt32(value);
}
int ConversionPolicy<int>::FromString(const std::wstring& text)
{
    return static_cast<int>(ParseSigned(text, INT32_MIN, INT32_MAX));
}

std::wstring ConversionPolicy<long>::ToString(const long& value)
{
    return PrintInt32(value);
}
long ConversionPolicy<long>::FromString(const std::wstring& text)
{
    return static_cast<long>(ParseSigned(text, INT32_MIN, INT32_MAX));
}

std::wstring ConversionPolicy<unsigned int>::ToString(const unsigned int& value)
{
    return PrintInt32(value);
}
unsigned int ConversionPolicy<unsigned int>::FromString(const std::wstring& text)
{
    return ParseUnsigned(text);
}

std::wstring ConversionPolicy<unsigned long>::ToString(const unsigned long& value)
{
    return PrintInt32(static_cast<long long>(value & 0xFFFFFFFFul));
}
unsigned long ConversionPolicy<unsigned long>::FromString(const std::wstring& text)
{
    return ParseUnsigned(text);
}

std::wstring ConversionPolicy<float>::ToString(const float& value)
{
    return PrintFloat(value);
}
float ConversionPolicy<float>::FromString(const std::wstring& text)
{
    return ParseFloat<float>(text);
}

std::wstring ConversionPolicy<double>::ToString(const double& value)
{
    return PrintFloat(value);
}
double ConversionPolicy<double>::FromString(const std::wstring& text)
{
    return ParseFloat<double>(text);
}

std::wstring ConversionPolicy<std::wstring>::ToString(const std::wstring& value)
{
    return value;
}
std::wstring ConversionPolicy<std::wstring>::FromString(const std::wstring& text)
{
    return text;
}

std::wstring ConversionPolicy<WString>::ToString(const WString& value)
{
    return value;
}
WString ConversionPolicy<WString>::FromString(const std::wstring& text)
{
    return WString(text);
}

std::wstring ConversionPolicy<std::string>::ToString(const std::string& value)
{
    return utf8_to_w(value);
}
std::string ConversionPolicy<std::string>::FromString(const std::wstring& text)
{
    return w_to_utf8(text);
}

std::wstring ConversionPolicy<TZkStringUTF8>::ToString(const TZkStringUTF8& value)
{
    return static_cast<std::wstring>(value);
}
TZkStringUTF8 ConversionPolicy<TZkStringUTF8>::FromString(const std::wstring& text)
{
    return TZkStringUTF8(text);
}

std::wstring ConversionPolicy<std::vector<WString>>::ToString(const std::vector<WString>& value)
{
    std::wstring out;
    for (const auto& element : value)
        AppendCounted(out, element);
    return out;
}
std::vector<WString> ConversionPolicy<std::vector<WString>>::FromString(const std::wstring& text)
{
    std::vector<WString> out;
    size_t pos = 0;
    while (pos < text.size())
        out.emplace_back(ReadCounted(text, pos));
    return out;
}

std::wstring ConversionPolicy<StringMap>::ToString(const StringMap& value)
{
    std::wstring out;
    for (const auto& [key, text] : value)
    {
        AppendCounted(out, static_cast<std::wstring>(key));
        AppendCounted(out, static_cast<std::wstring>(text));
    }
    return out;
}
StringMap ConversionPolicy<StringMap>::FromString(const std::wstring& text)
{
    StringMap out;
    size_t pos = 0;
    while (pos < text.size())
    {
        std::wstring key = ReadCounted(text, pos);
        std::wstring entry = ReadCounted(text, pos);
        out[TZkStringUTF8(key)] = TZkStringUTF8(entry);
    }
    return out;
}

} // namespace HlvPref::Detail
