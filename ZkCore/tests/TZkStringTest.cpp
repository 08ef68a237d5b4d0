#include "ZkCore/TZkPtrArray.h"
#include "ZkCore/TZkString.h"

#include "Platform/CoreFoundation/CFLocale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string Text(const TZkString& s)
{
    return std::string(s.GetString(), s.GetByteLength());
}

// Runs a test body in a locale and returns to the default afterwards.
class InLocale
{
public:
    explicit InLocale(const char* id) { Platform::SetCurrentLocale(id); }
    ~InLocale() { Platform::SetCurrentLocale("en_US"); }
};
} // namespace

TEST(TZkString, FixedCapacitiesCutTheText)
{
    const std::string twenty = "abcdefghijklmnopqrst";
    TZkString15 s15(twenty);
    EXPECT_EQ(Text(s15), twenty.substr(0, 15));
    EXPECT_EQ(s15.GetCharCount(), 15u);
    EXPECT_EQ(s15.GetCapacity(), 15u);
    TZkString31 s31(twenty);
    EXPECT_EQ(Text(s31), twenty);
    EXPECT_EQ(TZkString63().GetCapacity(), 63u);
    EXPECT_EQ(TZkString255().GetCapacity(), 255u);
    EXPECT_EQ(TZkString1023().GetCapacity(), 1023u);

    s15 = s31;
    EXPECT_EQ(s15.GetByteLength(), 15u);
    s15 = s15;
    EXPECT_EQ(s15.GetByteLength(), 15u);

    TZkString15 part(s31, 2, 3);
    EXPECT_EQ(Text(part), "cde");
    EXPECT_EQ(Text(TZkString15(s31, 17, 0)), "rst"); // a count of 0: to the end
    EXPECT_EQ(Text(TZkString15(s31, 18, 99)), "st"); // reaching past the end
    EXPECT_EQ(Text(TZkString15(s31, 20, 1)), "");    // start outside
    EXPECT_EQ(Text(TZkString15(s31, -1, 1)), "");
    EXPECT_EQ(Text(TZkString15("abc\0def", 7)), std::string("abc\0def", 7));
    EXPECT_STREQ(kNullString.GetString(), "");
    EXPECT_FALSE(kNullString.IsDynamic());
}

TEST(TZkString, DynamicStringsGrow)
{
    TZkDynamicString d;
    EXPECT_TRUE(d.IsDynamic());
    EXPECT_EQ(d.GetCapacity(), 0u);
    d.FromCPtr("hello");
    EXPECT_EQ(d.GetCapacity(), 5u);
    d += TZkString15(", world");
    EXPECT_EQ(Text(d), "hello, world");
    d += d;
    EXPECT_EQ(Text(d), "hello, worldhello, world");
    d.SetByteLength(5);
    EXPECT_EQ(Text(d), "hello");
    d.SetByteLength(40); // grows; the new bytes are zero
    EXPECT_EQ(d.GetByteLength(), 40u);
    EXPECT_GE(d.GetCapacity(), 40u);
    EXPECT_EQ(d.GetString()[39], 0);

    TZkDynamicString wide(std::wstring(L"caf\u00E9"));
    EXPECT_EQ(Text(wide), "caf\xC3\xA9");
    EXPECT_EQ(std::wstring(wide), L"caf\u00E9");
    wide = std::wstring(L"x");
    EXPECT_EQ(Text(wide), "x");
    wide = std::string("plain");
    EXPECT_EQ(Text(wide), "plain");
    // The dynamic form appends one character: the low 16 bits.
    wide += 0x41424344u;
    EXPECT_EQ(Text(wide), "plainD");
    TZkString15 fixed;
    fixed += 0x41424344u;
    EXPECT_EQ(Text(fixed), "ABCD");

    TZkDynamicString inserted("ad");
    EXPECT_TRUE(inserted.InsertStr(TZkString15("bc"), 1));
    EXPECT_EQ(Text(inserted), "abcd");
    TZkDynamicString copy(inserted);
    EXPECT_EQ(Text(copy), "abcd");
    EXPECT_EQ(Text(TZkDynamicString(inserted, 1, 2)), "bc");
}

TEST(TZkString, AppendingCharacters)
{
    TZkString15 s("12345678901234"); // 14 bytes
    s += 'x';
    EXPECT_EQ(Text(s), "12345678901234x");
    s += 'y'; // no room: unchanged
    EXPECT_EQ(s.GetByteLength(), 15u);
    s += static_cast<unsigned short>('z');
    EXPECT_EQ(s.GetByteLength(), 15u);

    TZkString15 t;
    t += static_cast<unsigned short>(0x1234); // single-byte system: the low byte
    EXPECT_EQ(Text(t), "\x34");
    t += TZkString15("0123456789abcdefgh");
    EXPECT_EQ(t.GetByteLength(), 15u);
    EXPECT_EQ(t.GetCharCount(), 15u);
}

TEST(TZkString, InsertingIntoAFullStringKeepsItsCapacity)
{
    TZkString15 full("abcdefghijklmno");
    EXPECT_TRUE(full.InsertStr(TZkString15("XY"), 3));
    EXPECT_EQ(Text(full), "abcXYdefghijklm");
    EXPECT_EQ(full.GetCharCount(), 15u);
    EXPECT_TRUE(full.InsertStr(TZkString31("0123456789ABCDEFGHIJ"), 0));
    EXPECT_EQ(Text(full), "0123456789ABCDE");

    TZkString15 s("abc");
    EXPECT_FALSE(s.InsertStr(TZkString15(), 1));
    EXPECT_FALSE(s.InsertStr(TZkString15("x"), 4));
    EXPECT_FALSE(s.InsertStr(TZkString15("x"), -1));
    EXPECT_TRUE(s.InsertStr(TZkString15("!"), 3));
    EXPECT_EQ(Text(s), "abc!");
    EXPECT_TRUE(s.InsertStr(s, 1));
    EXPECT_EQ(Text(s), "aabc!bc!");
}

TEST(TZkString, ErasingAndCutting)
{
    struct Case
    {
        int32_t start, count;
        bool erased;
        const char* after;
    } cases[] = {
        {1, 2, true, "adef"},    {4, 100, true, "abcd"},   {0, 6, true, ""},        {-1, 2, false, "abcdef"},
        {2, 0, false, "abcdef"}, {2, -3, false, "abcdef"}, {6, 1, false, "abcdef"}, {99, 1, false, "abcdef"},
    };
    for (const auto& c : cases)
    {
        TZkString15 s("abcdef");
        EXPECT_EQ(s.EraseStr(c.start, c.count), c.erased) << c.start << "," << c.count;
        EXPECT_EQ(Text(s), c.after) << c.start << "," << c.count;
    }

    TZkString15 s("abcdef");
    s.SubString(2, 3);
    EXPECT_EQ(Text(s), "cde");
    s = TZkString15("abcdef");
    s.SubString(-1, 2);
    EXPECT_EQ(Text(s), "ab");
    s = TZkString15("abcdef");
    s.SubString(4, 10);
    EXPECT_EQ(Text(s), "ef");
    s = TZkString15("abcdef");
    s.SubString(10, 2);
    EXPECT_EQ(Text(s), "");
    s = TZkString15("abcdef");
    s.SetLength(3);
    EXPECT_EQ(Text(s), "abc");
    s.SetLength(10);
    EXPECT_EQ(Text(s), "abc");
}

TEST(TZkString, NumbersAndCodes)
{
    TZkString31 s;
    s.FromInt32(0);
    EXPECT_EQ(Text(s), "0");
    s.FromInt32(-2147483647 - 1);
    EXPECT_EQ(Text(s), "-2147483648");

    s.FromFourCharT(0x54455854, false);
    ASSERT_EQ(s.GetByteLength(), 4u);
    EXPECT_EQ(uint8_t(s.GetString()[0]), 0x54);
    EXPECT_EQ(uint8_t(s.GetString()[1]), 0x58);
    EXPECT_EQ(s.ToFourCharT(), 0x54455854u);
    s.FromFourCharT(5, false);
    EXPECT_EQ(Text(s), "5");
    s.FromFourCharT(0x00414243, true);
    EXPECT_EQ(Text(s), std::string("CBA\0", 4));
    s.FromFourCharT(0x30004142, false); // above 0x21212121: up to the first zero byte
    EXPECT_EQ(Text(s), "BA");

    const std::pair<const char*, int32_t> integers[] = {
        {"1,234,567", 1234567},
        {" -42abc", -42},
        {"", 0},
        {"abc", 0},
        {"+7", 7},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : integers)
        EXPECT_EQ(TZkString31(text).ToInt32(), value) << text;

    const std::pair<const char*, bool> numeric[] = {
        {"", true}, {"-1.5", true}, {"+12", true}, {"1e5", false}, {"1,5", false}};
    for (const auto& [text, value] : numeric)
        EXPECT_EQ(TZkString31(text).IsNumericString(), value) << text;
}

TEST(TZkString, ReadingAndWritingRealsWithTheSystemDecimalPoint)
{
    struct ReadCase
    {
        const char* text;
        float value;
    } reads[] = {
        {"1,234.5", 1234.5f}, {"-0.25", -0.25f},
        {"+3", 3.0f},         {"-", 0.0f},
        {"", 0.0f},           {"2.1234567891", 2.123456789f},
        {"12abc", 12.0f},     {"4294967296", 4294967296.0f},
    };
    for (const auto& c : reads)
        EXPECT_FLOAT_EQ(TZkString31(c.text).ToReal32(), c.value) << c.text;

    struct WriteCase
    {
        float value;
        int32_t decimals;
        const char* text;
    } writes[] = {
        {1.25f, 1, "1.3"},  {0.05f, 2, "0.05"},   {-0.001f, 2, "0.00"}, {-0.3f, 0, "-0"},
        {-1.5f, 1, "-1.5"}, {12.0f, 3, "12.000"}, {7.4f, 0, "7"},
    };
    for (const auto& c : writes)
    {
        TZkString31 s;
        s.FromReal32(c.value, c.decimals);
        EXPECT_EQ(Text(s), c.text) << c.value << " with " << c.decimals;
    }

    TZkString31 d;
    d.FromReal64(3.14159);
    EXPECT_EQ(Text(d), "3.14");
    EXPECT_DOUBLE_EQ(TZkString31("2.5").ToReal64(), 2.5);

    InLocale german("de_DE");
    EXPECT_EQ(GetDecimalPoint(), ',');
    EXPECT_FLOAT_EQ(TZkString31("1,5").ToReal32(), 1.5f);
    EXPECT_DOUBLE_EQ(TZkString31("-1,5").ToReal64(), -1.5);
    EXPECT_TRUE(TZkString31("1,5").IsNumericString());
    TZkString31 s;
    s.FromReal32(1.25f, 1);
    EXPECT_EQ(Text(s), "1,3");
    s.FromReal64(3.14159);
    EXPECT_EQ(Text(s), "3,14");
}

TEST(TZkString, ToReal64ReadsTextsOfAnyLength)
{
    // Longer than the 64 bytes the reader once copied without a bound.
    TZkDynamicString text(std::string(100, ' ') + std::string(80, '0') + "1.5");
    EXPECT_DOUBLE_EQ(text.ToReal64(), 1.5);
    TZkDynamicString bad("--1");
    EXPECT_EQ(bad.ToReal64(), 0.0);
    TZkDynamicString none("x1");
    EXPECT_EQ(none.ToReal64(), 0.0);

    InLocale german("de_DE");
    TZkDynamicString far(std::string(70, '0') + "2,25");
    EXPECT_DOUBLE_EQ(far.ToReal64(), 2.25);
}

TEST(TZkString, StripTrailingZerosAndRoundUp)
{
    const std::pair<const char*, const char*> strips[] = {
        {"12.000", "12"}, {"12.340", "12.34"}, {"1200", "1200"}, {"1,50", "1,5"}, {"0.0", "0"}, {"5.", "5"},
    };
    for (const auto& [before, after] : strips)
    {
        TZkString31 s(before);
        StripTrailingZeros(s);
        EXPECT_EQ(Text(s), after) << before;
    }
    const std::pair<const char*, const char*> rounds[] = {
        {"9.99", "10.00"}, {"1.28", "1.29"}, {"99", "100"}, {"0", "1"}, {"1.9x", "2.0x"},
    };
    for (const auto& [before, after] : rounds)
    {
        TZkString31 s(before);
        RoundUp(s);
        EXPECT_EQ(Text(s), after) << before;
    }
}

TEST(TZkString, SearchingAndReading)
{
    TZkString31 s("abcabc\xE9");
    EXPECT_EQ(s.FindCharPos('c', 0), 2);
    EXPECT_EQ(s.FindCharPos('c', 3), 5);
    EXPECT_EQ(s.FindCharPos('z', 0), -1);
    EXPECT_EQ(s.FindCharPos('a', -1), -1);
    EXPECT_EQ(s.FindCharPos('a', 7), -1);
    // A high byte's code is the byte widened as a signed value.
    EXPECT_EQ(s.FindCharPos(static_cast<unsigned short>('\xE9'), 0), 6);
    EXPECT_EQ(s.FindCharPos(static_cast<unsigned short>(0xE9), 0), -1);
    EXPECT_EQ(s.GetCharAt(6), 0xE9); // except here
    EXPECT_EQ(s.GetCharAt(-5), 'a');
    EXPECT_EQ(s.GetCharAt(7), 0);
    EXPECT_EQ(s.FindCharPosFromRight('a', 6), 3);
    EXPECT_EQ(s.FindCharPosFromRight('a', 2), 0);
    EXPECT_EQ(s.SearchStr(TZkString15("bc"), 0), 1);
    EXPECT_EQ(s.SearchStr(TZkString15("bc"), 2), 4);
    EXPECT_EQ(s.SearchStr(TZkString15("bcd"), 0), -1);
    EXPECT_EQ(s.SearchStr(TZkString15(), 3), 3);
    EXPECT_EQ(s.SearchStr(TZkString15("a"), -1), -1);
    EXPECT_EQ(s.GetSubStringByteLength(5, 10), 2u);
    EXPECT_EQ(s.GetSubStringByteLength(1, 2), 2u);

    s.SetCharAt('X', -3);
    s.SetCharAt('Y', 99);
    EXPECT_EQ(Text(s), "Xbcabc\xE9");

    char c[40];
    s.ToCPtr(c);
    EXPECT_STREQ(c, "Xbcabc\xE9");
    char small[4];
    EXPECT_FALSE(s.ToCPtr(small, sizeof small));
    EXPECT_STREQ(small, "Xbc");
    EXPECT_EQ(std::string(TZkString15("ab\0cd", 5)), "ab");
}

TEST(TZkString, PascalForms)
{
    TZkString1023 long300(std::string(300, 'p'));
    unsigned char pascal[256];
    long300.ToPPtr(pascal);
    EXPECT_EQ(pascal[0], 255);
    EXPECT_EQ(pascal[255], 'p');

    TZkString31 s;
    const unsigned char in[] = {3, 'a', 'b', 'c', 'd'};
    s.FromPPtr(in);
    EXPECT_EQ(Text(s), "abc");
    s.FromPPtr(nullptr);
    s.FromCPtr(nullptr);
    EXPECT_EQ(Text(s), "abc");
}

TEST(TZkString, CaseAndComparison)
{
    TZkString31 s("hELLO wORLD");
    s.Capitalize();
    EXPECT_EQ(Text(s), "Hello world");
    TZkString31 accented("\xC3\x89"
                         "cole");
    accented.ToLower();
    EXPECT_EQ(Text(accented), "\xC3\xA9"
                              "cole");
    accented.ToUpper();
    EXPECT_EQ(Text(accented), "\xC3\x89"
                              "COLE");
    // A fixed string keeps what fits of a text that case mapping lengthened,
    // and never half a character.
    TZkString15 caron(
        "a\xC7\xB0\xC7\xB0\xC7\xB0\xC7\xB0\xC7\xB0\xC7\xB0\xC7\xB0"); // a and 7 j-caron: 15 bytes
    caron.ToUpper(); // each j-caron becomes J and a combining caron: 3 bytes
    EXPECT_EQ(Text(caron), "AJ\xCC\x8CJ\xCC\x8CJ\xCC\x8CJ\xCC\x8CJ");

    EXPECT_TRUE(TZkString15("abc") == TZkString31("abc"));
    EXPECT_TRUE(TZkString15("abc") != TZkString31("abd"));
    EXPECT_EQ(TZkString15("a").CompareQuick(TZkString15("b")), -1);
    EXPECT_EQ(TZkString15("b").CompareQuick(TZkString15("a")), 1);
    EXPECT_EQ(TZkString15("\xFF").CompareQuick(TZkString15("a")), 1);
    EXPECT_TRUE(TZkString15("Hello").IsEqualNotCaseSensitive(TZkString31("hELLO")));
    EXPECT_FALSE(TZkString15("Hello").IsEqualNotCaseSensitive(TZkString31("hELL")));

    // Collation, not byte order: "a" sorts before "B".
    EXPECT_TRUE(TZkString15("a") < TZkString15("B"));
    EXPECT_TRUE(TZkString15("B") > TZkString15("a"));
    EXPECT_TRUE(TZkString15("a") <= TZkString15("a"));
    EXPECT_TRUE(TZkString15("b") >= TZkString15("a"));
    EXPECT_LT(ZkCompareStrings(TZkString15("\xC3\xA4"), TZkString15("z")), 0);
    {
        InLocale swedish("sv_SE");
        EXPECT_GT(ZkCompareStrings(TZkString15("\xC3\xA4"), TZkString15("z")), 0);
    }
    {
        InLocale turkish("tr_TR");
        TZkString15 title("TITLE");
        title.ToLower();
        EXPECT_EQ(Text(title), "t\xC4\xB1tle");
    }
    // Bytes that are not text still compare and change case.
    EXPECT_LT(ZkCompareStrings(TZkString15("\xFF"
                                           "A"),
                               TZkString15("\xFF"
                                           "B")),
              0);
    TZkString15 broken("\xFF"
                       "aB");
    broken.ToUpper();
    EXPECT_EQ(Text(broken), "\xFF"
                            "AB");
}

TEST(ZkParameterText, SubstitutesInOnePass)
{
    TZkString255 target("Open ^0 now (^0)");
    ZkParameterText(target, TZkString31("file"));
    EXPECT_EQ(Text(target), "Open file now (file)");

    // A parameter holding its own placeholder once made this loop forever.
    TZkString255 looping("<^0>");
    ZkParameterText(looping, TZkString31("a^0b"));
    EXPECT_EQ(Text(looping), "<a^0b>");

    TZkString31 p0("zero"), p1("one"), p10("ten");
    TZkPtrArray<TZkString> all;
    for (int i = 0; i <= 10; ++i)
        all.AppendElem(i == 0 ? &p0 : i == 1 ? &p1 : i == 10 ? &p10 : nullptr);
    ASSERT_EQ(all.GetCount(), 11u);

    TZkString255 both("^1 ^10 ^01 ^2 ^");
    ZkParameterText(both, all);
    EXPECT_EQ(Text(both), "one ten zero1 ^2 ^");

    TZkPtrArray<TZkString> onlyOne;
    onlyOne.AppendElem(nullptr);
    onlyOne.AppendElem(&p1);
    TZkString255 ten("^10");
    ZkParameterText(ten, onlyOne);
    EXPECT_EQ(Text(ten), "one0");

    TZkString15 small("^0^0^0");
    ZkParameterText(small, TZkString31("12345"));
    EXPECT_EQ(Text(small), "123451234512345");
}

TEST(TZkString, HashOfEightBits)
{
    // i = 0: 0x61; i = 1: 0x62 << 1 = 0xC4; 0x61 ^ 0xC4 = 0xA5.
    EXPECT_EQ(ZkGetHashValue8(TZkString15("ab")), 0xA5);
    EXPECT_EQ(ZkGetHashValue8(TZkString15()), 0);
    // Bits shifted past the byte fold back: 0xFF << 7 = 0x7F80 -> 0x80 | 0x7F.
    TZkString15 high("aaaaaaa\xFF");
    uint8_t expected = 0;
    for (int i = 0; i < 7; ++i)
        expected ^= uint8_t(((0x61u << i) | (0x61u << i) >> 8) & 0xFF);
    expected ^= 0xFF;
    EXPECT_EQ(ZkGetHashValue8(high), expected);
}

TEST(TZkString, TranslateAfterRead)
{
    const std::pair<const char*, const char*> cases[] = {
        {"@x@Mname@rest", "name"}, {"plain@M", "plain@M"}, {"@Mname", "name"}, {"@abc", ""},
        {"@x@Mname", "name"},
    };
    for (const auto& [before, after] : cases)
    {
        TZkString31 s(before);
        s.TranslateAfterRead();
        EXPECT_EQ(Text(s), after) << before;
    }
    TZkString31 source("copy me"), target;
    source.TranslateBeforeWrite(target);
    EXPECT_EQ(Text(target), "copy me");
}

TEST(TZkAsciiTranslationTable, LoadsAndTranslates)
{
    // Identity tables, stored by columns, with 'a' -> 'b', 'c' -> escape, 'd' -> dropped.
    std::vector<uint8_t> resource(512);
    auto put = [&](int table, int entry, uint8_t value)
    {
        int i = entry / 16, j = entry % 16;
        resource[size_t(256 * table + i + 16 * j)] = value;
    };
    for (int t = 0; t < 2; ++t)
        for (int e = 0; e < 256; ++e)
            put(t, e, uint8_t(e));
    put(0, 'a', 'b');
    put(0, 'c', 27);
    put(0, 'd', 0);
    put(0, 'e', 27); // escape without an entry: dropped
    // First escape list: 'c' -> "<C>"; second list: '!' -> "?!".
    const uint8_t first[] = {5, 'c', '<', 'C', '>', 0};
    const uint8_t second[] = {4, '!', '?', '!', 0};
    resource.insert(resource.end(), first, first + sizeof first);
    resource.insert(resource.end(), second, second + sizeof second);

    EXPECT_EQ(TZkString::TranslateCharacter('a', false), 'a'); // no table yet
    ASSERT_TRUE(InitAsciiTranslationTable(resource.data(), uint32_t(resource.size())));
    ASSERT_NE(GetAsciiTranslationTable(), nullptr);
    EXPECT_EQ(TZkString::TranslateCharacter('a', false), 'b');
    EXPECT_EQ(TZkString::TranslateCharacter('a', true), 'a');
    EXPECT_STREQ(GetAsciiTranslationTable()->FindEscapeChar('c', false), "<C>");
    EXPECT_STREQ(GetAsciiTranslationTable()->FindEscapeChar('!', true), "?!");
    EXPECT_EQ(GetAsciiTranslationTable()->FindEscapeChar('x', false), nullptr);

    TZkString31 s("abcde");
    s.TranslateAscii(false);
    EXPECT_EQ(Text(s), "bb<C>");
    // The escape string only replaces the byte while it stays below the capacity.
    TZkString15 tight("cccc");
    tight.TranslateAscii(false);
    EXPECT_EQ(Text(tight), "<C><C><C><C>");
    TZkString15 tighter("ccccc");
    tighter.TranslateAscii(false);
    EXPECT_EQ(Text(tighter), "<C><C><C><C>");

    FreeAsciiTranslationTable();
    EXPECT_EQ(GetAsciiTranslationTable(), nullptr);

    // Bad resources are refused.
    EXPECT_FALSE(InitAsciiTranslationTable(resource.data(), 100));
    std::vector<uint8_t> overlong(resource.begin(), resource.begin() + 512);
    overlong.push_back(200); // a list longer than the data
    overlong.push_back('c');
    EXPECT_FALSE(InitAsciiTranslationTable(overlong.data(), uint32_t(overlong.size())));
    EXPECT_EQ(GetAsciiTranslationTable(), nullptr);
}

TEST(TZkString, Concatenation)
{
    TZkString1023 sum = TZkString15("ab") + TZkString15("cd");
    EXPECT_EQ(Text(sum), "abcd");
    EXPECT_EQ(Text(TZkString15("x") + "yz"), "xyz");
    EXPECT_EQ(Text(TZkString15("x") + std::string("yz")), "xyz");
    TZkString1023 big = TZkDynamicString(std::string(1000, 'a')) + std::string(100, 'b');
    EXPECT_EQ(big.GetByteLength(), 1023u);
}

TEST(ZkDoubleByte, SingleByteSystem)
{
    EXPECT_FALSE(ZkIsJapanSystem());
    const char* text = "abc\xE9";
    EXPECT_EQ(ZkStrLen(text), 4u);
    EXPECT_EQ(ZkStrCharLen(0x81), 1u);
    EXPECT_EQ(ZkGetCharNext(text, 2), text + 2);
    EXPECT_EQ(ZkGetCharPrev(text, text + 3, 2), text + 1);
    EXPECT_EQ(ZkGetCharPrev(text, text + 1, 5), text);
    EXPECT_EQ(ZkPCharToInt16(text + 3), 0xFFE9);
    EXPECT_EQ(ZkGetDecimalPt(), '.');
}

TEST(TZkPtrArray, GrowthAndEditing)
{
    int a = 1, b = 2, c = 3;
    TZkPtrArray<int> array;
    std::vector<uint32_t> spaces;
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_TRUE(array.AppendElem(&a));
        spaces.push_back(array.GetSpace());
    }
    EXPECT_EQ(spaces, (std::vector<uint32_t>{1, 2, 3, 4, 5, 7, 7, 9, 9, 11}));

    TZkPtrArray<int> list;
    list.AppendElem(&a);
    list.AppendElem(&b);
    EXPECT_TRUE(list.InsertElem(&c, 1));
    EXPECT_EQ(list.GetElem(1), &c);
    EXPECT_EQ(list.GetElem(2), &b);
    EXPECT_TRUE(list.InsertElem(&a, 5));
    EXPECT_EQ(list.GetCount(), 6u);
    EXPECT_EQ(list.GetElem(4), nullptr);
    EXPECT_EQ(list[5], &a);
    list.RemoveElems(0, 2);
    EXPECT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list.GetElem(0), &b);
    EXPECT_EQ(list.GetElem(4), nullptr);
    list.RemoveElems(3, 10);
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_TRUE(list.SetElemSpace(list.GetSpace()));
    list.ArrayFree();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetSpace(), 0u);

    TZkPtrArray<int> noStep(TZkPtrArray<int>::kOwned);
    EXPECT_FALSE(noStep.AppendElem(&a));
    TZkPtrArray<int> fixed(TZkPtrArray<int>::kFixed | 4);
    EXPECT_FALSE(fixed.AppendElem(&a));
    EXPECT_FALSE(fixed.SetElemSpace(8));
}
