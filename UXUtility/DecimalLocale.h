// Locales like the current one but with a decimal point of the caller's
// choice and no digit grouping: '.' for wide number streams that read and
// write settings whatever the user's locale, the user's own point for
// numbers shown in fields.
#pragma once

#include <locale>
#include <string>

template <class CharT> class ForcedDecimalPointPunctuation : public std::numpunct<CharT>
{
public:
    explicit ForcedDecimalPointPunctuation(CharT decimalPoint, size_t refs = 0)
        : std::numpunct<CharT>(refs), mDecimalPoint(decimalPoint)
    {
    }

protected:
    CharT do_decimal_point() const override { return mDecimalPoint; }
    // Grouped digits would not read back as one number.
    std::string do_grouping() const override { return std::string(); }

private:
    CharT mDecimalPoint;
};

// The global locale with that decimal point and no grouping.
template <class CharT> std::locale ForcedDecimalPointLocale(CharT decimalPoint)
{
    return std::locale(std::locale(), new ForcedDecimalPointPunctuation<CharT>(decimalPoint));
}

class CDecimalLocale
{
public:
    // Built from the global locale on first use, then kept.
    static const std::locale& getLocale();
    // Deletes the locale; the next getLocale builds it again.
    static void finalize();

private:
    static std::locale* _sLocale;
};
