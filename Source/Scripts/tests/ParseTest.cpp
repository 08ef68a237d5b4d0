#include "Source/Scripts/Parse.h"

#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace
{
struct IntCase
{
    const char* text;
    bool ok;
    int value;
    int consumed;
};
} // namespace

TEST(ParsePrimitives, SkipBlanksStopsAtLineEnd)
{
    char a[] = "   \tx";
    char* p = a;
    skwhit(&p);
    EXPECT_EQ(*p, 'x');
    char b[] = "  \rx";
    p = b;
    skwhit(&p);
    EXPECT_EQ(*p, '\r');
    EXPECT_TRUE(skip_through_eol(&p));
    char c[] = "abc";
    p = c;
    EXPECT_FALSE(skip_through_eol(&p));
    EXPECT_EQ(p, c + 3);
}

TEST(ParsePrimitives, Identifiers)
{
    char buf[kIdentifierKept + 1];
    char a[] = "ab_1 rest";
    char* p = a;
    ASSERT_TRUE(getid(&p, buf, false));
    EXPECT_STREQ(buf, "ab_1");
    EXPECT_EQ(*p, ' ');
    p = a;
    ASSERT_TRUE(getid(&p, buf, true));
    EXPECT_STREQ(buf, "AB_1");
    char d[] = "9abc";
    p = d;
    EXPECT_FALSE(getid(&p, buf, false));
    EXPECT_EQ(p, d);
    std::string seventy(70, 'q');
    p = seventy.data();
    ASSERT_TRUE(getid(&p, buf, false));
    EXPECT_EQ(std::string(buf), std::string(62, 'q'));
    EXPECT_EQ(p, seventy.data() + 70);
}

TEST(ParsePrimitives, QuotedStrings)
{
    TZkStringUTF8 s;
    char a[] = "\"a b\" ";
    char* p = a;
    ASSERT_TRUE(getqstring(&p, s));
    EXPECT_STREQ(s.GetUTF8(), "a b");
    EXPECT_EQ(p, a + 5);
    char b[] = "\"abc\r";
    p = b;
    EXPECT_FALSE(getqstring(&p, s));
    EXPECT_EQ(p, b);
    EXPECT_STREQ(s.GetUTF8(), "abc") << "what was read before the line end stays";
    char c[] = "abc";
    p = c;
    EXPECT_FALSE(getqstring(&p, s));
    EXPECT_TRUE(s.IsEmpty());
    // A character of several bytes stays one character.
    char d[] = "\"Jos\xC3\xA9\"";
    p = d;
    ASSERT_TRUE(getqstring(&p, s));
    EXPECT_STREQ(s.GetUTF8(), "Jos\xC3\xA9");
}

TEST(ParsePrimitives, Integers)
{
    const IntCase cases[] = {{"-0x1F", true, -31, 5},
                             {"017", true, 15, 3},
                             {"08", true, 0, 1},
                             {"+5", false, 0, 0},
                             {"4294967297", true, 1, 10},
                             {"0x", true, 0, 2},
                             {"-2147483648", true, INT32_MIN, 11},
                             {"99999999999999999999", true, int(1661992959u), 20}};
    for (const IntCase& c : cases)
    {
        std::string text = c.text;
        char* p = text.data();
        int v = 12345;
        EXPECT_EQ(getint(&p, &v), c.ok) << c.text;
        EXPECT_EQ(p - text.data(), c.consumed) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(ParsePrimitives, ShortsAndHexBytes)
{
    struct Case
    {
        const char* text;
        bool ok;
        short value;
    } cases[] = {{"40000", true, -25536}, {"-", false, 0}, {"-12", true, -12}, {"0x10", true, 0}};
    for (const Case& c : cases)
    {
        const char* p = c.text;
        short v = 7;
        EXPECT_EQ(getshort(&p, &v), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    unsigned char b;
    char a[] = "7f";
    char* p = a;
    ASSERT_TRUE(gethexbyte(&p, &b));
    EXPECT_EQ(b, 127);
    char g[] = "G0";
    p = g;
    ASSERT_TRUE(gethexbyte(&p, &b));
    EXPECT_EQ(b, 0);
    char s[] = "7";
    p = s;
    EXPECT_FALSE(gethexbyte(&p, &b));
    EXPECT_EQ(p, s);
}

TEST(ParsePrimitives, Doubles)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
        int consumed;
    } cases[] = {{"  -1.25e2x", true, -125.0, 9}, {".", true, 0.0, 1},      {"end", true, 0.0, 1},
                 {"1.5E", true, 1.5, 4},          {"", false, 0.0, 0},      {"1e400", true, INFINITY, 5},
                 {"-1e400", true, -INFINITY, 6},  {"1e-400", true, 0.0, 6}, {"2.5e-3", true, 0.0025, 6}};
    for (const Case& c : cases)
    {
        std::string text = c.text;
        char* p = text.data();
        double v = 99;
        EXPECT_EQ(getdouble(&p, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(p - text.data(), c.consumed) << c.text;
    }
    float f = 3.0f;
    char abc[] = "abc";
    char* p = abc;
    EXPECT_FALSE(getfloat(&p, &f));
    EXPECT_EQ(f, 3.0f);
}

// Exponents and fractions beyond the table of 10^0 to 10^36 used to be
// looked up in it; they convert over the whole double range now.
TEST(ParsePrimitives, LongFractionsAndExponentsStayInsideTheTable)
{
    std::string fraction = "0." + std::string(60, '3');
    double v;
    ASSERT_GT(btod(fraction.c_str(), int32_t(fraction.size()), &v), 0);
    EXPECT_NEAR(v, 1.0 / 3.0, 1e-15);
    std::string big = "1" + std::string(300, '0') + "e-290";
    btod(big.c_str(), int32_t(big.size()), &v);
    EXPECT_NEAR(v, 1e10, 1e-5);
    const char* exps[] = {"1e37", "1e308", "1e-37", "1e-320"};
    const double want[] = {1e37, 1e308, 1e-37, 1e-320};
    for (int i = 0; i < 4; ++i)
    {
        btod(exps[i], 20, &v);
        EXPECT_NEAR(v / want[i], 1.0, 1e-3) << exps[i];
    }
    // The count stays a positive 16-bit number on any text.
    std::string zeros(40000, '0');
    EXPECT_EQ(btod(zeros.c_str(), int32_t(zeros.size()), &v), 32767);
}

TEST(ParsePrimitives, EveryByteHasItsCharacterClass)
{
    signed char expected[256];
    for (int c = 0; c < 256; ++c)
        expected[c] = 49; // other
    for (int c = 1; c <= 32; ++c)
        expected[c] = 0;
    expected[13] = 49; // the line end is not a blank
    for (int c = 'A'; c <= 'Z'; ++c)
        expected[c] = expected[c + 32] = 1;
    expected[int('_')] = 1;
    for (int c = '0'; c <= '9'; ++c)
        expected[c] = 2;
    const std::pair<char, signed char> punctuation[] = {
        {'+', 3},  {'=', 4},  {'-', 5},  {'*', 6},  {'/', 7},  {'(', 8},  {')', 9},  {'%', 11}, {'[', 12},
        {']', 13}, {'&', 14}, {'|', 15}, {'>', 22}, {'<', 26}, {';', 47}, {',', 48}, {'"', 50}, {'\'', 51}};
    for (auto [c, cls] : punctuation)
        expected[int(c)] = cls;
    const TokenSet& set = TokenSet::instance();
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(set[static_cast<unsigned char>(c)], expected[c]) << "byte " << c;
    EXPECT_EQ(&TokenSet::instance(), &set);
}

TEST(ParsePrimitives, NumberEdges)
{
    // getint: a lone sign and a second sign fail where they stand; "09" is
    // octal 0 stopping on the 9.
    const IntCase ints[] = {{"-", false, 0, 0},      {"--1", false, 0, 0}, {"09", true, 0, 1},
                            {"0xfFg", true, 255, 4}, {"0", true, 0, 1},    {"-0x", true, 0, 3}};
    for (const IntCase& c : ints)
    {
        std::string text = c.text;
        char* p = text.data();
        int32_t v = 12345;
        EXPECT_EQ(getlong(&p, &v), c.ok) << c.text;
        EXPECT_EQ(p - text.data(), c.consumed) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // btod: "+" is stepped over, bytes up to 32 and from 128 are skipped
    // first and counted, and the given length bounds the scan.
    struct Case
    {
        const char* text;
        int32_t length;
        double value;
        short consumed;
    };
    const Case doubles[] = {{"+5", 10, 5.0, 2},        {"\xA0\t 7.5", 10, 7.5, 6}, {"12345", 3, 123.0, 3},
                            {"1.25e+2", 10, 125.0, 7}, {"-", 10, 0.0, 1},          {"x", 10, 0.0, 0},
                            {"6E-1z", 10, 0.6, 4}};
    for (const Case& c : doubles)
    {
        double v = 42;
        EXPECT_EQ(btod(c.text, c.length, &v), c.consumed) << c.text;
        if (c.consumed)
        {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    char huge[] = "1e300";
    char* p = huge;
    float f = 0;
    ASSERT_TRUE(getfloat(&p, &f));
    EXPECT_EQ(f, INFINITY);
}
