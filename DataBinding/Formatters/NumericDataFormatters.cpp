#include "NumericDataFormatters.h"

#include "DataBinding/DataSource.h"
#include "UXUtility/Math.h"
#include "UXUtility/StringTable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace Halvane::Tavrin::Framework
{
namespace
{
using DataBinding::IDataSource;
using DataBinding::TypedDataSource;
namespace Math = Utility::Math;

template <class T> TypedDataSource<T>* As(IDataSource* source)
{
    return source ? dynamic_cast<TypedDataSource<T>*>(source) : nullptr;
}

template <class T> const TypedDataSource<T>* As(const IDataSource* source)
{
    return source ? dynamic_cast<const TypedDataSource<T>*>(source) : nullptr;
}

std::wstring Fixed(double value, short precision, const std::locale& locale)
{
    std::wostringstream out;
    out.imbue(locale);
    out << std::fixed << std::setprecision(std::max<short>(precision, 0)) << value;
    return out.str();
}

// The number at the start of the text; 0 when there is none.
float ReadNumber(const std::wstring& text, const std::locale& locale)
{
    std::wistringstream in(text);
    in.imbue(locale);
    float value = 0;
    if (!(in >> value))
        return 0;
    return value;
}

bool Accepts(const std::wstring& characters, wchar_t c)
{
    return characters.find(c) != std::wstring::npos;
}

std::wstring Without(std::wstring text, wchar_t c)
{
    std::erase(text, c);
    return text;
}
} // namespace

UnitCharInterface::UnitCharInterface(const std::wstring& key)
    : mUnit(Utility::String::Table::instance()->getString(L"General", key))
{
}

INumericalMaskDataFormatter* MaskedEditDataFormatter::setMax(float max)
{
    mMax = max;
    return this;
}

INumericalMaskDataFormatter* MaskedEditDataFormatter::setMin(float min)
{
    mMin = min;
    return this;
}

INumericalMaskDataFormatter* MaskedEditDataFormatter::setStep(float step)
{
    mStep = step;
    return this;
}

short MaskedEditDataFormatter::setPrecision(short precision)
{
    mPrecision = precision;
    return mPrecision;
}

float MaskedEditDataFormatter::clamp(float value) const
{
    return std::max(std::min(value, mMax), mMin);
}

void MaskedEditDataFormatter::increment(IDataSource* source)
{
    setDataSourceValue(source, std::min(mMax, getDataSourceValue(source) + mStep));
}

void MaskedEditDataFormatter::decrement(IDataSource* source)
{
    setDataSourceValue(source, std::max(mMin, getDataSourceValue(source) - mStep));
}

void MaskedEditDataFormatter::setDataSourceValue(IDataSource* source, float value)
{
    if (auto* typed = As<float>(source))
        *typed = value;
    else if (auto* fixed = As<int>(source))
        *fixed = Math::Float2Fixed(value);
    else if (auto* whole = As<unsigned int>(source))
        // NaN and negative values give 0; the top of the range stays there.
        *whole = !(value > 0) ? 0u : value >= 4294967295.0f ? 4294967295u : unsigned(std::lround(value));
}

void MaskedEditDataFormatter::setDataSourceValue(IDataSource* source, int fixedValue)
{
    if (auto* fixed = As<int>(source))
        *fixed = fixedValue;
    else if (auto* typed = As<float>(source))
        *typed = Math::Fixed2Float(fixedValue);
}

float MaskedEditDataFormatter::getDataSourceValue(const IDataSource* source)
{
    if (auto* typed = As<float>(source))
        return typed->getValue();
    if (auto* fixed = As<int>(source))
        return Math::Fixed2Float(fixed->getValue());
    if (auto* whole = As<unsigned int>(source))
        return float(whole->getValue());
    return FLT_MIN;
}

bool FloatDataFormatter::inputFilter(wchar_t c)
{
    return Accepts(L"-1234567890.,", c);
}

std::locale FloatDataFormatter::getLocale()
{
    return CLocaleHelper<wchar_t>::getNoThousandsSepLocaleW();
}

FloatDataFormatter* FloatDataFormatter::setDataScaleFactor(float factor)
{
    mScale = factor;
    return this;
}

std::wstring FloatDataFormatter::represent(const IDataSource* source, IFormatHost*)
{
    return Fixed(getDataSourceValue(source) / mScale, mPrecision, getLocale());
}

void FloatDataFormatter::parse(const std::wstring& text, IDataSource* source)
{
    setDataSourceValue(source, clamp(ReadNumber(text, getLocale())) * mScale);
}

void FloatDataFormatter::increment(IDataSource* source)
{
    setDataSourceValue(source, std::min(mMax, getDataSourceValue(source) / mScale + mStep) * mScale);
}

void FloatDataFormatter::decrement(IDataSource* source)
{
    setDataSourceValue(source, std::max(mMin, getDataSourceValue(source) / mScale - mStep) * mScale);
}

bool UnsignedIntegerDataFormatter::inputFilter(wchar_t c)
{
    return Accepts(L"1234567890", c);
}

PixelDataFormatter::PixelDataFormatter(bool shortForm)
    : UnitCharInterface(shortForm ? L"Short Form of Pixels" : L"Pixels")
{
}

std::wstring PixelDataFormatter::represent(const IDataSource* source, IFormatHost*)
{
    return represent(getDataSourceValue(source));
}

std::wstring PixelDataFormatter::represent(float value)
{
    return Fixed(value / mScale, mPrecision, CLocaleHelper<wchar_t>::getUserLocale()) + L" " + mUnit;
}

DPIDataFormatter::DPIDataFormatter() : UnitCharInterface(L"DPI") {}

std::wstring DPIDataFormatter::represent(const IDataSource* source, IFormatHost*)
{
    return Fixed(getDataSourceValue(source) / mScale, mPrecision, CLocaleHelper<wchar_t>::getUserLocale()) +
           L" " + mUnit;
}

bool PercentDataFormatter::inputFilter(wchar_t c)
{
    return Accepts(mPrecision > 0 ? L"-1234567890%." : L"-1234567890%", c);
}

std::wstring PercentDataFormatter::represent(const IDataSource* source, IFormatHost*)
{
    return Fixed(double(getDataSourceValue(source)) * 100, mPrecision, std::locale()) + mUnit;
}

void PercentDataFormatter::parse(const std::wstring& text, IDataSource* source)
{
    setDataSourceValue(source, clamp((ReadNumber(text, std::locale()) + 0.005f) / 100.0f));
}

bool PercentLogDataFormatter::inputFilter(wchar_t c)
{
    return Accepts(L"-1234567890%", c);
}

std::wstring PercentLogDataFormatter::represent(const IDataSource* source, IFormatHost*)
{
    // Truncated toward zero after adding one half: 0.5 shows -49.
    double shown = std::trunc((double(getDataSourceValue(source)) - 1) * 100 + 0.5);
    if (!std::isfinite(shown))
        shown = 0;
    std::wostringstream out;
    out << std::fixed << std::setprecision(0) << shown;
    return out.str() + mUnit;
}

void PercentLogDataFormatter::parse(const std::wstring& text, IDataSource* source)
{
    setDataSourceValue(source, clamp((ReadNumber(text, std::locale()) + 0.005f) / 100.0f + 1.0f));
}

bool DegreeDataFormatter::inputFilter(wchar_t c)
{
    return Accepts((mPrecision > 0 ? std::wstring(L"-1234567890.") : std::wstring(L"-1234567890")) + mUnit,
                   c);
}

std::wstring DegreeDataFormatter::represent(const IDataSource* source, IFormatHost*)
{
    return Fixed(Math::rad2deg(getDataSourceValue(source)), mPrecision, std::locale()) + mUnit;
}

void DegreeDataFormatter::parse(const std::wstring& text, IDataSource* source)
{
    setDataSourceValue(source, clamp(Math::deg2rad(ReadNumber(text, std::locale()))));
}

bool MonotonicDataFormatter::inputFilter(wchar_t c)
{
    return Accepts(getMask(), c);
}

std::wstring MonotonicDataFormatter::represent(const IDataSource* source, IFormatHost*)
{
    return Fixed(inverse_mapping(getDataSourceValue(source)), mPrecision,
                 CLocaleHelper<wchar_t>::getUserLocale());
}

void MonotonicDataFormatter::parse(const std::wstring& text, IDataSource* source)
{
    std::wstring pointCopy = text.find(L'.') != std::wstring::npos ? Without(text, L',') : text;
    float a = ReadNumber(pointCopy, CLocaleHelper<wchar_t>::getLocale(L'.'));
    std::wstring commaCopy = text.find(L',') != std::wstring::npos ? Without(text, L'.') : text;
    float b = ReadNumber(commaCopy, CLocaleHelper<wchar_t>::getLocale(L','));
    float shown = std::fabs(b) > std::fabs(a) ? b : a;
    setDataSourceValue(source, clamp(mapping(shown)));
}

float LogDataFormatter::mapping(float shown) const
{
    return shown > 0 ? std::log(shown) : 0;
}

float LogDataFormatter::inverse_mapping(float stored) const
{
    return std::exp(stored);
}

float ZeroLogDataFormatter::ky() const
{
    return mapping(mThreshold);
}

float ZeroLogDataFormatter::mapping(float shown) const
{
    if (shown < mThreshold)
    {
        float top = mThreshold > 0 ? std::log(mThreshold) : 0;
        return mThreshold != 0 ? shown / mThreshold * top : 0;
    }
    return shown > 0 ? std::log(shown) : 0;
}

float ZeroLogDataFormatter::inverse_mapping(float stored) const
{
    float top = ky();
    if (stored < top)
        return top != 0 ? stored / top * mThreshold : 0;
    return std::exp(stored);
}

std::wstring PercentScaleDataFormatter::represent(const IDataSource* source, IFormatHost* host)
{
    return MonotonicDataFormatter::represent(source, host) + mUnit;
}

float PercentScaleDataFormatter::mapping(float shown) const
{
    return shown > 0 ? std::log(shown) : 0;
}

float PercentScaleDataFormatter::inverse_mapping(float stored) const
{
    return std::exp(stored);
}

} // namespace Halvane::Tavrin::Framework
