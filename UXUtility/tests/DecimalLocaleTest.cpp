#include "UXUtility/DecimalLocale.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
struct CommaPunctuation : std::numpunct<wchar_t>
{
    wchar_t do_decimal_point() const override { return L','; }
};
} // namespace

TEST(CDecimalLocale, DecimalPointIsAlwaysADot)
{
    // A global locale with a comma, as a German user's would have.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunctuation));
    CDecimalLocale::finalize();

    std::wostringstream plain;
    plain << 2.75;
    EXPECT_EQ(plain.str(), L"2,75");

    const std::locale& forced = CDecimalLocale::getLocale();
    EXPECT_EQ(&forced, &CDecimalLocale::getLocale());
    std::wostringstream out;
    out.imbue(forced);
    out << 2.75;
    EXPECT_EQ(out.str(), L"2.75");
    std::wistringstream in(L"0.125");
    in.imbue(forced);
    double value = 0;
    in >> value;
    EXPECT_EQ(value, 0.125);

    CDecimalLocale::finalize();
    std::locale::global(previous);
}

TEST(ForcedDecimalPointLocale, KeepsThePointAndDropsTheGlobalGrouping)
{
    // A German user's locale groups thousands with '.'; a field's number
    // must print and read back as one number in either point.
    struct GroupingPunctuation : std::numpunct<wchar_t>
    {
        wchar_t do_decimal_point() const override { return L','; }
        wchar_t do_thousands_sep() const override { return L'.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GroupingPunctuation));
    for (wchar_t point : {L'.', L','})
    {
        std::locale forced = ForcedDecimalPointLocale(point);
        std::wostringstream out;
        out.imbue(forced);
        out.setf(std::ios::fixed);
        out.precision(1);
        out << 1234567.5;
        EXPECT_EQ(out.str(), std::wstring(L"1234567") + point + L"5");
        std::wistringstream in(out.str());
        in.imbue(forced);
        double value = 0;
        in >> value;
        EXPECT_EQ(value, 1234567.5);
    }
    std::locale::global(previous);
}
