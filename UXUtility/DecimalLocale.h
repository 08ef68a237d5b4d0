// A locale like the current one but with '.' as its decimal point, for wide
// number streams that read and write settings whatever the user's locale.
#pragma once

#include <locale>

template <class CharT> class ForcedDecimalPointPunctuation : public std::numpunct<CharT>
{
public:
    explicit ForcedDecimalPointPunctuation(CharT decimalPoint, size_t refs = 0)
        : std::numpunct<CharT>(refs), mDecimalPoint(decimalPoint)
    {
    }

protected:
    CharT do_decimal_point() const override { return mDecimalPoint; }

private:
    CharT mDecimalPoint;
};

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
