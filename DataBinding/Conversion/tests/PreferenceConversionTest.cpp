#include "DataBinding/Conversion/PreferenceConversion.h"

#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

using Halvane::Tavrin::DataBinding::WString;
using HlvPref::FromString;
using HlvPref::ToString;
using HlvPref::Detail::BadConversion;

TEST(PreferenceConversion, BoolForms)
{
    EXPECT_EQ(ToString(true), L"1");
    EXPECT_EQ(ToString(false), L"0");
    EXPECT_TRUE(FromString<bool>(L"1"));
    EXPECT_TRUE(FromString<bool>(L"true"));
    EXPECT_FALSE(FromString<bool>(L"0"));
    EXPECT_FALSE(FromString<bool>(L"false"));
    for (const wchar_t* bad : {L"TRUE", L"", L"yes", L"2", L" 1"})
        EXPECT_THROW(FromString<bool>(bad), BadConversion) << bad;
}

TEST(PreferenceConversion, IntegralTextsAcceptedAndRejected)
{
    EXPECT_EQ(FromString<int>(L"5"), 5);
    EXPECT_EQ(FromString<int>(L"+5"), 5);
    EXPECT_EQ(FromString<int>(L"-5"), -5);
    EXPECT_EQ(FromString<long>(L"-2147483648"), -2147483648L);
    for (const wchar_t* bad : {L"5+", L"+-5", L" 5", L"", L"-", L"+", L"1.5", L"0x10"})
        EXPECT_THROW(FromString<int>(bad), BadConversion) << bad;
    EXPECT_THROW(FromString<short>(L"40000"), BadConversion);
    EXPECT_EQ(FromString<short>(L"-32768"), -32768);
    EXPECT_THROW(FromString<int>(L"99999999999"), BadConversion);
    EXPECT_THROW(FromString<long>(L"2147483648"), BadConversion);
}

TEST(PreferenceConversion, UnsignedMinusOneIsTheLargest32BitValueAndPrintsBack)
{
    unsigned long value = FromString<unsigned long>(L"-1");
    EXPECT_EQ(value, 4294967295ul);
    EXPECT_EQ(ToString(value), L"-1");
    EXPECT_EQ(FromString<unsigned int>(L"4294967295"), 4294967295u);
    EXPECT_THROW(FromString<unsigned int>(L"4294967296"), BadConversion);
    EXPECT_EQ(ToString(3000000000u), L"-1294967296");
    EXPECT_EQ(ToString(short(-7)), L"-7");
}

TEST(PreferenceConversion, FloatsUseAPointWhateverTheLocale)
{
    // A comma locale must not leak into the file format.
    std::locale previous = std::locale::global(std::locale::classic());
    try
    {
        std::locale::global(std::locale("de_DE.UTF-8"));
    }
    catch (const std::runtime_error&)
    {
        // Not installed here: the classic locale still checks the forms.
    }
    EXPECT_EQ(ToString(0.1f), L"0.1");
    EXPECT_EQ(ToString(1234567.0), L"1.23457e+06");
    EXPECT_EQ(ToString(-2.5f), L"-2.5");
    EXPECT_FLOAT_EQ(FromString<float>(L"2.75"), 2.75f);
    EXPECT_DOUBLE_EQ(FromString<double>(L"1e3"), 1000.0);
    EXPECT_EQ(FromString<float>(L"e"), 0.0f);
    EXPECT_THROW(FromString<float>(L"1,5"), BadConversion);
    EXPECT_THROW(FromString<float>(L""), BadConversion);
    std::locale::global(previous);
}

TEST(PreferenceConversion, StringsPassThrough)
{
    EXPECT_EQ(ToString(std::wstring(L"a\u00e9b")), L"a\u00e9b");
    EXPECT_EQ(ToString(std::string("a\xc3\xa9")), L"a\u00e9");
    EXPECT_EQ(FromString<std::string>(L"a\u00e9"), "a\xc3\xa9");
    EXPECT_EQ(ToString(TZkStringUTF8("x\xe2\x82\xac")), L"x\u20ac");
    EXPECT_EQ(std::string(FromString<TZkStringUTF8>(L"x\u20ac").GetUTF8()), "x\xe2\x82\xac");
    EXPECT_EQ(FromString<WString>(L"w"), WString(L"w"));
}

TEST(PreferenceConversion, StringListsAreLengthPrefixed)
{
    std::vector<WString> list{WString(L"ab"), WString(L"")};
    EXPECT_EQ(ToString(list), L"<2>ab<0>");
    EXPECT_EQ(FromString<std::vector<WString>>(L"<2>ab<0>"), list);
    EXPECT_EQ(ToString(std::vector<WString>{}), L"");
    EXPECT_TRUE(FromString<std::vector<WString>>(L"").empty());
    // An element may hold the framing characters themselves.
    std::vector<WString> awkward{WString(L"<3>x"), WString(L">")};
    EXPECT_EQ(FromString<std::vector<WString>>(ToString(awkward)), awkward);
    // A length beyond the end takes what remains.
    EXPECT_EQ(FromString<std::vector<WString>>(L"<9>abc"), std::vector<WString>{WString(L"abc")});
    for (const wchar_t* bad : {L"ab", L"<x>ab", L"<2ab", L"<-1>a"})
        EXPECT_THROW(FromString<std::vector<WString>>(bad), BadConversion) << bad;
}

TEST(PreferenceConversion, StringMapsRoundTripInKeyOrder)
{
    HlvPref::Detail::StringMap map;
    map[TZkStringUTF8("b")] = TZkStringUTF8("2");
    map[TZkStringUTF8("a")] = TZkStringUTF8("<1>");
    std::wstring text = ToString(map);
    EXPECT_EQ(text, L"<1>a<3><1><1>b<1>2");
    auto back = FromString<HlvPref::Detail::StringMap>(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(std::string(back[TZkStringUTF8("a")].GetUTF8()), "<1>");
    EXPECT_EQ(std::string(back[TZkStringUTF8("b")].GetUTF8()), "2");
}

TEST(PreferenceConversion, PointersHaveTheEmptyTextAndReadAsNull)
{
    struct Formatter
    {
    } formatter;
    EXPECT_EQ(HlvPref::ToString<Formatter*>(&formatter), L"");
    EXPECT_EQ(HlvPref::FromString<Formatter*>(L"0x1234"), nullptr);
    EXPECT_EQ(HlvPref::FromString<Formatter*>(L""), nullptr);
    EXPECT_FALSE(HlvPref::Detail::IsSerializable<Formatter*>::value);
    EXPECT_TRUE(HlvPref::Detail::IsSerializable<int>::value);
}
