// Formatters of numeric fields: the text a field shows for a source's
// value, the value its typed text stands for, the characters it accepts and
// the steps of its arrow buttons. A source is read and written as a float,
// as 16.16 fixed point (a source of int) or, read only by the standard
// forms, as an unsigned integer.
//
//   class               shows                              reads
//   Float               v / scale, p digits, '.'           n, clamped, * scale
//   UnsignedInteger     as Float (digits only typed)       as Float
//   Pixel, DPI          as Float, user's point, " unit"    as Float
//   Percent             v * 100, p digits, unit            (n + 0.005) / 100
//   PercentLog          trunc((v - 1) * 100 + 0.5), unit   (n + 0.005) / 100 + 1
//   Degree              v in degrees, p digits, unit       n in radians
//   Monotonic family    inverse_mapping(v), user's point   mapping(n), '.' or ','
//
// "The user's point" is the decimal point of the global C++ locale, which
// the program sets from the user's environment. Text that does not start
// with a number reads as 0.
#pragma once

#include "DataBinding/IDataFormatter.h"
#include "UXUtility/DecimalLocale.h"

#include <locale>
#include <string>

namespace Halvane::Tavrin::Framework
{

// The locales of numeric fields, on the shared forced-point punctuation.
template <class CharT> struct CLocaleHelper
{
    // The global locale with the user's decimal point (that of the global
    // locale now) and no grouping.
    static std::locale getUserLocale()
    {
        return ForcedDecimalPointLocale(std::use_facet<std::numpunct<CharT>>(std::locale()).decimal_point());
    }
    // '.' and no grouping.
    static std::locale getNoThousandsSepLocaleW() { return ForcedDecimalPointLocale(CharT('.')); }
    static std::locale getLocale(CharT decimalPoint) { return ForcedDecimalPointLocale(decimalPoint); }
};

// A unit text from the string table, group "General".
class UnitCharInterface
{
public:
    explicit UnitCharInterface(const std::wstring& key);
    const std::wstring& unitText() const { return mUnit; }

protected:
    std::wstring mUnit;
};

class INumericalMaskDataFormatter : public IDataFormatter
{
public:
    virtual bool inputFilter(wchar_t c) = 0;
    virtual INumericalMaskDataFormatter* setMax(float max) = 0;
    virtual INumericalMaskDataFormatter* setMin(float min) = 0;
    virtual INumericalMaskDataFormatter* setStep(float step) = 0;
    virtual short setPrecision(short precision) = 0;
    virtual void increment(DataBinding::IDataSource* source) = 0;
    virtual void decrement(DataBinding::IDataSource* source) = 0;
};

class MaskedEditDataFormatter : public INumericalMaskDataFormatter
{
public:
    INumericalMaskDataFormatter* setMax(float max) override;
    INumericalMaskDataFormatter* setMin(float min) override;
    INumericalMaskDataFormatter* setStep(float step) override;
    short setPrecision(short precision) override;
    // The smaller of max and value + step; the larger of min and value -
    // step.
    void increment(DataBinding::IDataSource* source) override;
    void decrement(DataBinding::IDataSource* source) override;

    // A float source takes the value, a fixed one its 16.16 form, an
    // unsigned one the nearest integer at or above 0; others nothing.
    virtual void setDataSourceValue(DataBinding::IDataSource* source, float value);
    // A fixed source takes the value, a float one its float form.
    virtual void setDataSourceValue(DataBinding::IDataSource* source, int fixedValue);
    // The smallest normal float for a null source or one of another type.
    virtual float getDataSourceValue(const DataBinding::IDataSource* source);

    float getMax() const { return mMax; }
    float getMin() const { return mMin; }
    float getStep() const { return mStep; }
    short getPrecision() const { return mPrecision; }

protected:
    // The smaller of the number and max, then the larger of that and min.
    float clamp(float value) const;

    float mMax = 0;
    float mMin = 0;
    float mStep = 1;
    short mPrecision = 0;
};

class FloatDataFormatter : public MaskedEditDataFormatter
{
public:
    bool inputFilter(wchar_t c) override;
    virtual std::locale getLocale();
    virtual FloatDataFormatter* setDataScaleFactor(float factor);
    virtual float getDataScaleFactor() const { return mScale; }
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;
    // Max and min are in shown units.
    void increment(DataBinding::IDataSource* source) override;
    void decrement(DataBinding::IDataSource* source) override;

protected:
    float mScale = 1;
};

class UnsignedIntegerDataFormatter : public FloatDataFormatter
{
public:
    bool inputFilter(wchar_t c) override;
};

class PixelDataFormatter : public UnsignedIntegerDataFormatter, public UnitCharInterface
{
public:
    // Unit "Short Form of Pixels" or "Pixels"; range 0 to 0 until set.
    explicit PixelDataFormatter(bool shortForm);
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    std::wstring represent(float value);
};

class DPIDataFormatter : public UnsignedIntegerDataFormatter, public UnitCharInterface
{
public:
    DPIDataFormatter();
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
};

class PercentDataFormatter : public MaskedEditDataFormatter, public UnitCharInterface
{
public:
    explicit PercentDataFormatter(const std::wstring& unitKey) : UnitCharInterface(unitKey) {}
    bool inputFilter(wchar_t c) override;
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;
};

class PercentLogDataFormatter : public MaskedEditDataFormatter, public UnitCharInterface
{
public:
    explicit PercentLogDataFormatter(const std::wstring& unitKey) : UnitCharInterface(unitKey) {}
    bool inputFilter(wchar_t c) override;
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;
};

class DegreeDataFormatter : public MaskedEditDataFormatter, public UnitCharInterface
{
public:
    explicit DegreeDataFormatter(const std::wstring& unitKey) : UnitCharInterface(unitKey) {}
    bool inputFilter(wchar_t c) override;
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;
};

// A field whose shown value maps monotonically onto the stored one.
class MonotonicDataFormatter : public MaskedEditDataFormatter
{
public:
    bool inputFilter(wchar_t c) override;
    virtual std::wstring getMask() const { return L"-1234567890.,"; }
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    // Takes '.' or ',' as the decimal point, whichever gives the larger
    // number: "1,5" and "1.5" read 1.5, "1,234.5" and "1.234,5" 1234.5.
    void parse(const std::wstring& text, DataBinding::IDataSource* source) override;
    // Shown value to stored value, and back.
    virtual float mapping(float shown) const { return shown; }
    virtual float inverse_mapping(float stored) const { return stored; }
};

// Stored ln x for shown x.
class LogDataFormatter : public MonotonicDataFormatter
{
public:
    std::wstring getMask() const override { return L"1234567890.,"; }
    float mapping(float shown) const override;
    float inverse_mapping(float stored) const override;
};

// Linear from 0 below the threshold, logarithmic above.
class ZeroLogDataFormatter : public MonotonicDataFormatter
{
public:
    explicit ZeroLogDataFormatter(float threshold) : mThreshold(threshold) {}
    std::wstring getMask() const override { return L"1234567890.,"; }
    float mapping(float shown) const override;
    float inverse_mapping(float stored) const override;
    float ky() const;

private:
    float mThreshold;
};

// Logarithmic, shown with a unit.
class PercentScaleDataFormatter : public MonotonicDataFormatter, public UnitCharInterface
{
public:
    explicit PercentScaleDataFormatter(const std::wstring& unitKey) : UnitCharInterface(unitKey) {}
    std::wstring getMask() const override { return L"1234567890.,%"; }
    std::wstring represent(const DataBinding::IDataSource* source, IFormatHost* host) override;
    float mapping(float shown) const override;
    float inverse_mapping(float stored) const override;
};

} // namespace Halvane::Tavrin::Framework
