// The text forms as tables of good and bad texts, and the composite methods'
// names.
#include "DataBinding/Conversion/LayerCombineConversion.h"
#include "DataBinding/Conversion/PreferenceConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Halvane::Tavrin::DataBinding::WString;
using HlvPref::FromString;
using HlvPref::ToString;
using HlvPref::Detail::BadConversion;
using Renderer::MergeModes::LayerCombine;

namespace
{
struct IntegralCase
{
    const wchar_t* text;
    bool good;
    long value;
};
} // namespace

TEST(ConversionTable, LongTexts)
{
    const IntegralCase cases[] = {
        {L"0", true, 0},
        {L"7", true, 7},
        {L"+5", true, 5},
        {L"-5", true, -5},
        {L"007", true, 7},
        {L"2147483647", true, 2147483647L},
        {L"-2147483648", true, -2147483648L},
        {L"", false, 0},
        {L"-", false, 0},
        {L"+", false, 0},
        {L"5+", false, 0},
        {L"+-5", false, 0},
        {L" 5", false, 0},
        {L"5 ", false, 0},
        {L"1e3", false, 0},
        {L"2147483648", false, 0},
        {L"--1", false, 0},
        {L"\x0661", false, 0},
    };
    for (const IntegralCase& c : cases)
    {
        if (c.good)
            EXPECT_EQ(FromString<long>(c.text), c.value) << c.text;
        else
            EXPECT_THROW(FromString<long>(c.text), BadConversion) << c.text;
    }
}

TEST(ConversionTable, ShortLimits)
{
    const IntegralCase cases[] = {
        {L"32767", true, 32767}, {L"-32768", true, -32768}, {L"32768", false, 0},
        {L"-32769", false, 0},   {L"40000", false, 0},
    };
    for (const IntegralCase& c : cases)
    {
        if (c.good)
            EXPECT_EQ(FromString<short>(c.text), c.value) << c.text;
        else
            EXPECT_THROW(FromString<short>(c.text), BadConversion) << c.text;
    }
}

TEST(ConversionTable, FloatingTexts)
{
    struct Case
    {
        const wchar_t* text;
        bool good;
        double value;
    };
    const Case cases[] = {
        {L"1.5e2", true, 150.0}, {L"-0.25", true, -0.25}, {L"3", true, 3.0},  {L"e", true, 0.0},
        {L"1,5", false, 0},      {L"", false, 0},         {L"nan", false, 0}, {L"1.5 ", false, 0},
        {L"inf", false, 0},      {L"0x1p3", false, 0},
    };
    for (const Case& c : cases)
    {
        if (c.good)
            EXPECT_DOUBLE_EQ(FromString<double>(c.text), c.value) << c.text;
        else
            EXPECT_THROW(FromString<double>(c.text), BadConversion) << c.text;
    }
    EXPECT_EQ(ToString(0.1f), L"0.1");
    EXPECT_EQ(ToString(1234567.0), L"1.23457e+06");
}

TEST(ConversionTable, StringListTexts)
{
    EXPECT_EQ(ToString(std::vector<WString>{L"ab", L""}), L"<2>ab<0>");
    EXPECT_EQ(FromString<std::vector<WString>>(L"<2>ab<0>"), (std::vector<WString>{L"ab", L""}));
    // A length beyond the text takes what remains.
    EXPECT_EQ(FromString<std::vector<WString>>(L"<9>ab"), (std::vector<WString>{L"ab"}));
    EXPECT_TRUE(FromString<std::vector<WString>>(L"").empty());
    for (const wchar_t* bad : {L"ab", L"<", L"<2", L"<x>ab", L"<-1>ab", L"<2>ab>", L"<>"})
        EXPECT_THROW(FromString<std::vector<WString>>(bad), BadConversion) << bad;
}

TEST(ConversionTable, CompositeMethodNames)
{
    struct Case
    {
        int value;
        const wchar_t* name;
    };
    const Case cases[] = {
        {0, L"alg_opacity"},     {1, L"alg_dye_absorption"}, {2, L"alg_replace_chroma"},
        {3, L"alg_reverse_out"}, {4, L"alg_multiply_down"},  {5, L"alg_z_buffer"},
        {6, L"alg_pseudocolor"}, {8, L"alg_normal"},         {9, L"alg_dissolve"},
        {11, L"alg_multiply"},   {12, L"alg_screen"},        {13, L"alg_overlay"},
        {14, L"alg_soft_light"}, {15, L"alg_hard_light"},    {17, L"alg_darken"},
        {18, L"alg_lighten"},    {19, L"alg_difference"},    {21, L"alg_hue"},
        {22, L"alg_saturation"}, {23, L"alg_color"},         {24, L"alg_luminosity"},
        {25, L"alg_gelcover"},
    };
    for (const Case& c : cases)
    {
        auto method = static_cast<LayerCombine>(c.value);
        EXPECT_EQ(ToString(method), c.name) << c.value;
        EXPECT_EQ(FromString<LayerCombine>(c.name), method) << c.value;
    }
    // Values that name no method print as opacity; unknown names read as 0.
    for (int unnamed : {7, 10, 16, 20, 26, -1})
        EXPECT_EQ(ToString(static_cast<LayerCombine>(unnamed)), L"alg_opacity") << unnamed;
    for (const wchar_t* unknown : {L"", L"ALG_NORMAL", L"alg_normal ", L"normal"})
        EXPECT_EQ(FromString<LayerCombine>(unknown), static_cast<LayerCombine>(0)) << unknown;
}
