#include "ZkCore/TZkStringUTF8.h"

#include "Platform/AppleEvents/AEDataModel.h"
#include "Platform/CoreFoundation/CFLocale.h"
#include "Platform/CoreFoundation/CFString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace
{
constexpr unsigned long kNone = TZkStringUTF8::kNotFound;

// The code units of a string, for comparisons that must not go through the
// class's own conversions.
std::u16string Units(const TZkStringUTF8& s)
{
    std::u16string u;
    for (unsigned long i = 0; i < s.Length(); ++i)
        u.push_back(char16_t(s.GetChar(i)));
    return u;
}

TZkStringUTF8 FromUnits(const std::u16string& u)
{
    TZkStringUTF8 s;
    for (char16_t c : u)
        s += static_cast<unsigned short>(c);
    return s;
}

TZkStringUTF8 U8(const char* utf8)
{
    TZkStringUTF8 s;
    s.FromUTF8(utf8);
    return s;
}

// "a", e-acute, the artist palette emoji (U+1F3A8, a surrogate pair).
const char* const kMixed = "a\xC3\xA9\xF0\x9F\x8E\xA8";
const std::u16string kMixedUnits = u"a\u00E9\U0001F3A8";
} // namespace

TEST(TZkStringUTF8, ConstructionTakesEachInputInItsEncoding)
{
    const unsigned char pascal[] = {3, 'a', 'b', 'c', 'X'};
    const unsigned char badPascal[] = {2, 0xC3, 'x'};
    struct Case
    {
        const char* what;
        TZkStringUTF8 s;
        std::u16string units;
    } cases[] = {
        {"default", TZkStringUTF8(), u""},
        {"one slash", TZkStringUTF8('/'), u"/"},
        {"zero byte", TZkStringUTF8('\0'), u""},
        {"lone high byte is not UTF-8", TZkStringUTF8('\xE9'), u""},
        {"null pointer", TZkStringUTF8(static_cast<const char*>(nullptr)), u""},
        {"system encoding bytes", TZkStringUTF8(kMixed), kMixedUnits},
        {"std::string", TZkStringUTF8(std::string(kMixed)), kMixedUnits},
        {"invalid bytes are left out", TZkStringUTF8("ab\xFF"), u""},
        {"wide string, one element per code point", TZkStringUTF8(std::wstring(L"a\u00E9\U0001F3A8")),
         kMixedUnits},
        {"wide surrogate value is no scalar value", TZkStringUTF8(std::wstring{L'a', wchar_t(0xD800)}), u""},
        {"wide value beyond U+10FFFF", TZkStringUTF8(std::wstring{wchar_t(0x110000)}), u""},
        {"Pascal string stops at its length", TZkStringUTF8(pascal), u"abc"},
        {"undecodable Pascal string", TZkStringUTF8(badPascal), u""},
        {"UTF-8 entry point", U8(kMixed), kMixedUnits},
        {"code units appended one by one", FromUnits(u"\U0001F3A8"), u"\U0001F3A8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Units(c.s), c.units);
        EXPECT_EQ(c.s.Length(), c.units.size());
        EXPECT_EQ(c.s.IsEmpty(), c.units.empty());
    }
}

TEST(TZkStringUTF8, DecodingFailuresAreReported)
{
    TZkStringUTF8 s("keep");
    const unsigned char badPascal[] = {1, 0xFF};
    EXPECT_FALSE(s.FromPPtr(badPascal));
    EXPECT_EQ(Units(s), u"keep"); // a Pascal string that can't be decoded changes nothing
    EXPECT_FALSE(s.FromPPtr(nullptr));
    EXPECT_FALSE(s.FromUTF8("\xC0\xAF"));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.FromCPtr(nullptr));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.FromFSSpec(reinterpret_cast<const unsigned char*>("\x02ok")));
    EXPECT_EQ(Units(s), u"ok");
}

TEST(TZkStringUTF8, OutputConversions)
{
    struct Case
    {
        const char* what;
        std::u16string units;
        std::string utf8;   // GetUTF8
        std::string system; // conversion to std::string
        std::wstring wide;  // conversion to std::wstring
        bool pascalOK;      // ToPPtr
        bool fileSystemOK;  // ToFileSystemUTF8
    } cases[] = {
        {"ascii", u"abc", "abc", "abc", L"abc", true, true},
        {"bmp and a pair", kMixedUnits, kMixed, kMixed, L"a\u00E9\U0001F3A8", true, true},
        {"unpaired high surrogate", u"a\xD800", "a?", "", L"a?", false, false},
        {"pair in the wrong order", u"\xDC00\xD800", "??", "", L"??", false, false},
        {"NUL character", std::u16string(u"a\0b", 3), std::string("a", 1), std::string("a\0b", 3),
         std::wstring(L"a\0b", 3), true, false},
        {"empty", u"", "", "", L"", true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TZkStringUTF8 s = FromUnits(c.units);
        EXPECT_STREQ(s.GetUTF8(), c.utf8.c_str());
        EXPECT_EQ(std::string(s), c.system);
        EXPECT_EQ(std::wstring(s), c.wide);
        EXPECT_EQ(std::wstring(s.GetWide()), std::wstring(c.wide.c_str()));
        unsigned char pascal[256];
        EXPECT_EQ(s.ToPPtr(pascal), c.pascalOK);
        char path[64];
        EXPECT_EQ(s.ToFileSystemUTF8(path, sizeof path), c.fileSystemOK);
        if (c.fileSystemOK)
        {
            EXPECT_STREQ(path, c.utf8.c_str());
            EXPECT_STREQ(s.GetFileSystemUTF8(), c.utf8.c_str());
        }
    }
}

TEST(TZkStringUTF8, PascalOutputHoldsAtMost255Bytes)
{
    unsigned char pascal[256];
    TZkStringUTF8 fits(std::string(253, 'x') + "\xC3\xA9"); // 255 bytes
    ASSERT_TRUE(fits.ToPPtr(pascal));
    EXPECT_EQ(pascal[0], 255);
    EXPECT_EQ(pascal[255], 0xA9);
    TZkStringUTF8 tooLong(std::string(254, 'x') + "\xC3\xA9");
    EXPECT_FALSE(tooLong.ToFSSpec(pascal));
    EXPECT_FALSE(fits.ToPPtr(nullptr));
}

TEST(TZkStringUTF8, ToUTF8IsBoundedAndNeverCutsACharacter)
{
    TZkStringUTF8 s(kMixed); // 1 + 2 + 4 bytes
    struct Case
    {
        unsigned long size;
        bool whole;
        std::string kept;
    } cases[] = {
        {1, false, ""},          {2, false, "a"},   {3, false, "a"},    {4, false, "a\xC3\xA9"},
        {7, false, "a\xC3\xA9"}, {8, true, kMixed}, {12, true, kMixed},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        char buffer[16];
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(s.ToUTF8(buffer, c.size), c.whole);
        EXPECT_STREQ(buffer, c.kept.c_str());
        for (unsigned long i = c.kept.size(); i < c.size; ++i)
            EXPECT_EQ(buffer[i], 0) << "byte " << i;
        EXPECT_EQ(buffer[c.size], 'Z'); // nothing written past n bytes
    }
    EXPECT_FALSE(s.ToUTF8(nullptr, 8));
}

TEST(TZkStringUTF8, GetUTF8KeepsItsBufferWhileTheTextIsUnchanged)
{
    TZkStringUTF8 s("first");
    const char* a = s.GetUTF8();
    const char* b = s.StrGet();
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a, "first");
    s += TZkStringUTF8(" and more");
    EXPECT_STREQ(s.GetUTF8(), "first and more");
}

TEST(TZkStringUTF8, ComparisonsAndOrder)
{
    TZkStringUTF8 composed = U8("caf\xC3\xA9");    // U+00E9
    TZkStringUTF8 decomposed = U8("cafe\xCC\x81"); // e + U+0301
    EXPECT_EQ(composed.Length(), 4u);
    EXPECT_EQ(decomposed.Length(), 5u);
    EXPECT_TRUE(composed == decomposed);
    EXPECT_FALSE(composed != decomposed);
    // The order compares UTF-8 bytes, which differ.
    EXPECT_TRUE(decomposed < composed);
    EXPECT_FALSE(composed < decomposed);

    EXPECT_FALSE(TZkStringUTF8("Cafe") == TZkStringUTF8("cafe"));
    EXPECT_TRUE(U8("CAF\xC3\x89").IsEqualNotCaseSensitive(decomposed));
    EXPECT_TRUE(TZkStringUTF8("Stra\xC3\x9F"
                              "e")
                    .IsEqualNotCaseSensitive(TZkStringUTF8("STRASSE")));
    EXPECT_FALSE(TZkStringUTF8("a").IsEqualNotCaseSensitive(TZkStringUTF8("b")));

    std::map<TZkStringUTF8, int> ordered{
        {TZkStringUTF8("b"), 2}, {TZkStringUTF8("a"), 1}, {TZkStringUTF8(kMixed), 3}};
    EXPECT_EQ(ordered.begin()->second, 1);
    EXPECT_EQ(ordered.rbegin()->second, 2); // "b" < "a\xC3..." is false: 'b' > 'a'
}

TEST(TZkStringUTF8, Queries)
{
    TZkStringUTF8 s = FromUnits(u"x\U0001F3A8y");
    EXPECT_EQ(s.GetChar(0), 'x');
    EXPECT_EQ(s.GetChar(1), 0xD83C);
    EXPECT_EQ(s.GetChar(2), 0xDFA8);
    EXPECT_EQ(s.GetChar(4), 0);
    EXPECT_TRUE(s.IsCharAt(3, 'y'));
    EXPECT_FALSE(s.IsCharAt(4, 'y'));
    EXPECT_TRUE(s.IsCharAt(0, TZkStringUTF8("xyz")));
    EXPECT_FALSE(s.IsCharAt(0, TZkStringUTF8()));

    TZkStringUTF8 zero = FromUnits(std::u16string(1, u'\0'));
    EXPECT_FALSE(zero.IsCharAt(0, FromUnits(std::u16string(1, u'\0'))));

    const std::pair<const char*, int32_t> numbers[] = {
        {"42", 42}, {" -7px", -7}, {"x1", 0}, {"", 0}, {"3000000000", INT32_MAX},
    };
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(TZkStringUTF8(text).ToInt32(), value) << text;
}

TEST(TZkStringUTF8, Searching)
{
    // Units: palette(0,1) a(2) palette(3,4) a(5)
    TZkStringUTF8 s = FromUnits(u"\U0001F3A8a\U0001F3A8a");
    TZkStringUTF8 a("a"), palette = FromUnits(u"\U0001F3A8"), paletteA = FromUnits(u"\U0001F3A8a");
    struct Case
    {
        const char* what;
        unsigned long got, expected;
    } cases[] = {
        {"find", s.Find(a), 2},
        {"find from a start", s.Find(a, 3), 5},
        {"find from the match", s.SearchStr(a, 5), 5},
        {"find from the end", s.Find(a, 6), kNone},
        {"find far beyond", s.Find(a, 1000), kNone},
        {"find a pair", s.Find(palette, 1), 3},
        {"empty needle", s.Find(TZkStringUTF8()), kNone},
        {"absent", s.Find(TZkStringUTF8("b")), kNone},
        {"char", s.FindCharPos('a', 3), 5},
        {"from right", s.FindPosFromRight(a), 5},
        {"from right within 0..4", s.FindPosFromRight(a, 4), 2},
        {"from right needs the whole match inside", s.FindPosFromRight(paletteA, 4), 0},
        {"from right with last past the end", s.FindPosFromRight(paletteA, 99), 3},
        {"char from right", s.FindCharPosFromRight('a'), 5},
        {"first of", TZkStringUTF8("x/y:z").FindFirstOf(":/"), 1},
        {"first of none", TZkStringUTF8("xyz").FindFirstOf(":/"), kNone},
        {"first of empty set", TZkStringUTF8("xyz").FindFirstOf(""), kNone},
        {"first of null set", TZkStringUTF8("xyz").FindFirstOf(nullptr), kNone},
        {"first of after a pair", s.FindFirstOf("a"), 2},
        {"first not", TZkStringUTF8("aab").FindFirstNot('a'), 2},
        {"first not: all match", TZkStringUTF8("aaa").FindFirstNot('a'), kNone},
        {"first not: empty", TZkStringUTF8().FindFirstNot('a'), kNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(TZkStringUTF8, Editing)
{
    struct Case
    {
        const char* what;
        std::u16string before;
        void (*edit)(TZkStringUTF8&);
        std::u16string after;
    } cases[] = {
        {"erase inside", u"abcdef", [](TZkStringUTF8& s) { EXPECT_TRUE(s.EraseStr(1, 2)); }, u"adef"},
        {"erase clamps the count", u"abcdef", [](TZkStringUTF8& s) { EXPECT_TRUE(s.EraseStr(4, 100)); },
         u"abcd"},
        {"erase at the end", u"abc", [](TZkStringUTF8& s) { EXPECT_TRUE(s.EraseStr(3, 1)); }, u"abc"},
        {"erase beyond the end is refused", u"abc", [](TZkStringUTF8& s) { EXPECT_FALSE(s.EraseStr(4, 1)); },
         u"abc"},
        {"erase a pair", u"a\U0001F3A8b", [](TZkStringUTF8& s) { s.EraseStr(1, 2); }, u"ab"},
        {"insert", u"ac", [](TZkStringUTF8& s) { s.InsertStr(TZkStringUTF8("b"), 1); }, u"abc"},
        {"insert beyond the end", u"ab", [](TZkStringUTF8& s) { s.InsertStr(TZkStringUTF8("!"), 99); },
         u"ab!"},
        {"insert itself", u"ab", [](TZkStringUTF8& s) { s.InsertStr(s, 1); }, u"aabb"},
        {"append itself", u"ab", [](TZkStringUTF8& s) { s += s; }, u"abab"},
        {"replace grows and ends", u"aaa",
         [](TZkStringUTF8& s) { s.Replace(TZkStringUTF8("a"), TZkStringUTF8("aa"), 0); }, u"aaaaaa"},
        {"replace from a start", u"a-b-c",
         [](TZkStringUTF8& s) { s.Replace(TZkStringUTF8("-"), TZkStringUTF8("+"), 2); }, u"a-b+c"},
        {"replace with nothing", u"a--b",
         [](TZkStringUTF8& s) { s.Replace(TZkStringUTF8("-"), TZkStringUTF8()); }, u"ab"},
        {"replace absent", u"abc",
         [](TZkStringUTF8& s) { s.Replace(TZkStringUTF8("x"), TZkStringUTF8("y")); }, u"abc"},
        {"replace a pair", u"x\U0001F3A8y",
         [](TZkStringUTF8& s) { s.Replace(FromUnits(u"\U0001F3A8"), TZkStringUTF8("_")); }, u"x_y"},
        {"replace the string by itself", u"ab", [](TZkStringUTF8& s) { s.Replace(s, TZkStringUTF8("<>")); },
         u"<>"},
        {"replace codes", u"a/b/c", [](TZkStringUTF8& s) { s.Replace('/', ':', 2); }, u"a/b:c"},
        {"replace a double-byte code", u"caf\u00E9",
         [](TZkStringUTF8& s) { s.Replace(static_cast<unsigned short>(0xC3A9), 'e'); }, u"cafe"},
        {"set length truncates", u"abcdef", [](TZkStringUTF8& s) { s.SetLength(2); }, u"ab"},
        {"set length never lengthens", u"ab", [](TZkStringUTF8& s) { s.SetLength(20); }, u"ab"},
        {"empty", u"abc", [](TZkStringUTF8& s) { s.Empty(); }, u""},
        {"to lower", u"\u00C9COLE \U00010400", [](TZkStringUTF8& s) { s.ToLower(); },
         u"\u00E9cole \U00010428"},
        {"to upper may lengthen", u"stra\u00DFe", [](TZkStringUTF8& s) { s.ToUpper(); }, u"STRASSE"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TZkStringUTF8 s = FromUnits(c.before);
        c.edit(s);
        EXPECT_EQ(Units(s), c.after);
    }
}

TEST(TZkStringUTF8, CaseFollowsTheCurrentLocale)
{
    Platform::SetCurrentLocale("tr_TR");
    TZkStringUTF8 s("TITLE");
    s.ToLower();
    EXPECT_EQ(Units(s), u"t\u0131tle");
    s.ToUpper();
    EXPECT_EQ(Units(s), u"TITLE");
    Platform::SetCurrentLocale("en_US");
    s.ToLower();
    EXPECT_EQ(Units(s), u"title");
}

TEST(TZkStringUTF8, SubStringIsClippedToTheText)
{
    TZkStringUTF8 s("abcdef");
    EXPECT_EQ(Units(s.SubString(1, 3)), u"bcd");
    EXPECT_EQ(Units(s.SubString(4, 100)), u"ef");
    EXPECT_EQ(Units(s.SubString(6, 1)), u"");
    EXPECT_EQ(Units(s.SubString(100, 1)), u"");
    EXPECT_EQ(Units(s.SubString(0, kNone)), u"abcdef");
}

TEST(TZkStringUTF8, Paths)
{
    struct Case
    {
        const char* path;
        const char* directory; // GetPathFromPathName
        const char* name;      // GetFileNameFromPathName
        const char* extension; // GetExtension
        const char* withoutExtension;
    } cases[] = {
        {"a/b/c.txt", "a/b/", "c.txt", "txt", "a/b/c"},
        {"a.b/c", "a.b/", "c", "b/c", "a.b/c"},
        {"plain", "plain", "plain", "", "plain"},
        {"/", "/", "", "", "/"},
        {"dir/", "dir/", "", "", "dir/"},
        {"archive.tar.gz", "archive.tar.gz", "archive.tar.gz", "gz", "archive.tar"},
        {"\xC3\x89"
         "bauche/\xF0\x9F\x8E\xA8.png",
         "\xC3\x89"
         "bauche/",
         "\xF0\x9F\x8E\xA8.png", "png",
         "\xC3\x89"
         "bauche/\xF0\x9F\x8E\xA8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        TZkStringUTF8 s(c.path);
        EXPECT_STREQ(s.GetPathFromPathName().GetUTF8(), c.directory);
        EXPECT_STREQ(s.GetFileNameFromPathName().GetUTF8(), c.name);
        EXPECT_STREQ(s.GetExtension().GetUTF8(), c.extension);
        s.RemoveExtension();
        EXPECT_STREQ(s.GetUTF8(), c.withoutExtension);
    }
    EXPECT_STREQ(TZkStringUTF8::GetSeparator(), "/");

    const std::pair<const char*, const char*> trims[] = {
        {"dir///", "dir"}, {"/", ""}, {"a/b", "a/b"}, {"", ""}};
    for (const auto& [before, after] : trims)
    {
        TZkStringUTF8 s(before);
        s.TrimSeparators();
        EXPECT_STREQ(s.GetUTF8(), after) << before;
    }
}

TEST(TZkStringUTF8, FolderNames)
{
    const std::pair<const char*, const char*> made[] = {
        {"  my:folder?. ", "my_folder_"},
        {" . .  ..", "autogenerated"},
        {"", "autogenerated"},
        {"a\\b/c*d\"e<f>g|h\ri\nj", "a_b_c_d_e_f_g_h_i_j"},
        {"Fine name", "Fine name"},
        {" \xF0\x9F\x8E\xA8 art.", "\xF0\x9F\x8E\xA8 art"},
    };
    for (const auto& [before, after] : made)
    {
        TZkStringUTF8 s(before);
        s.MakeFolderNameCompliant();
        EXPECT_STREQ(s.GetUTF8(), after) << before;
        EXPECT_TRUE(s.IsFolderNameCompliant()) << before;
    }

    const std::pair<const char*, bool> compliant[] = {
        {"ok", true},     {"", false},       {"   ", false},  {"...", false},
        {" lead", false}, {"trail ", false}, {"dot.", false}, {"a:b", false},
        {"a\nb", false},  {".hidden", true}, {"a.b", true},
    };
    for (const auto& [text, expected] : compliant)
        EXPECT_EQ(TZkStringUTF8(text).IsFolderNameCompliant(), expected) << '"' << text << '"';
}

TEST(TZkStringUTF8, NumbersAndBinary)
{
    TZkStringUTF8 s;
    EXPECT_STREQ(s.FromInt(0).GetUTF8(), "0");
    EXPECT_STREQ(s.FromInt(-2147483647 - 1).GetUTF8(), "-2147483648");
    EXPECT_STREQ(s.FromInt(-9223372036854775807LL - 1).GetUTF8(), "-9223372036854775808");
    const unsigned char bytes[] = {0x0F, 0xA0, 0x00, 0xFF};
    EXPECT_STREQ(s.FromBinary(bytes, 2).GetUTF8(), "0fa0");
    EXPECT_STREQ(s.FromBinary(bytes, 4).GetUTF8(), "0fa000ff");
    EXPECT_STREQ(s.FromBinary(bytes, 0).GetUTF8(), "");
}

TEST(TZkStringUTF8, UnicodeRecordTakesAtMost254Units)
{
    HFSUniStr255 record{};
    record.length = 77;
    TZkStringUTF8 s254 = FromUnits(std::u16string(252, u'x') + u"\U0001F3A8");
    ASSERT_EQ(s254.Length(), 254u);
    EXPECT_TRUE(s254.ToUnicode(&record));
    EXPECT_EQ(record.length, 254);
    EXPECT_EQ(record.unicode[253], 0xDFA8);

    HFSUniStr255 untouched{};
    untouched.length = 77;
    TZkStringUTF8 s255 = FromUnits(std::u16string(255, u'x'));
    EXPECT_FALSE(s255.ToUnicode(&untouched));
    EXPECT_EQ(untouched.length, 77);
    EXPECT_FALSE(s254.ToUnicode(nullptr));
}

TEST(TZkStringUTF8, AppleEventDescriptorHoldsTheUnits)
{
    TZkStringUTF8 s(kMixed);
    AEDesc desc;
    ASSERT_TRUE(s.ToAEDesc(&desc));
    EXPECT_EQ(desc.descriptorType, typeUnicodeText);
    ASSERT_EQ(AEGetDescDataSize(&desc), Size(4 * sizeof(UniChar)));
    UniChar units[4];
    AEGetDescData(&desc, units, sizeof units);
    EXPECT_EQ(units[1], 0x00E9);
    EXPECT_EQ(units[2], 0xD83C);
    AEDisposeDesc(&desc);
    EXPECT_FALSE(s.ToAEDesc(nullptr));
}

TEST(TZkStringUTF8, CopiesAndMovesAreIndependent)
{
    TZkStringUTF8 a("one");
    TZkStringUTF8 b(a);
    b += TZkStringUTF8("!");
    EXPECT_STREQ(a.GetUTF8(), "one");
    a = a;
    EXPECT_STREQ(a.GetUTF8(), "one");

    TZkStringUTF8 moved(std::move(b));
    EXPECT_STREQ(moved.GetUTF8(), "one!");
    // A moved-from string reads as empty and can be used again.
    EXPECT_TRUE(b.IsEmpty()); // NOLINT(bugprone-use-after-move)
    EXPECT_STREQ(b.GetUTF8(), "");
    EXPECT_FALSE(b.ToAEDesc(nullptr));
    b += 'x';
    EXPECT_STREQ(b.GetUTF8(), "x");

    TZkStringUTF8 sum = TZkStringUTF8("ab") + FromUnits(u"\U0001F3A8");
    EXPECT_EQ(sum.Length(), 4u);
    TZkStringUTF8 fromCF;
    fromCF.FromCFStringRef(sum.GetCFStringRef());
    EXPECT_TRUE(fromCF == sum);
    fromCF.FromCFStringRef(fromCF.GetCFStringRef());
    EXPECT_TRUE(fromCF == sum);
    fromCF.FromCFStringRef(nullptr);
    EXPECT_TRUE(fromCF.IsEmpty());
}

TEST(TZkStringUTF8, Directories)
{
    namespace fs = std::filesystem;
    fs::path root =
        fs::path(::testing::TempDir()) /
        (std::string("zkstring-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::path folder = root / "\xC3\x89"
                             "bauche \xF0\x9F\x8E\xA8";
    fs::path svn = root / ".svn";
    fs::create_directories(folder);
    fs::create_directories(svn);
    std::FILE* file = std::fopen((root / "file.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    TZkStringUTF8 dir(folder.string());
    EXPECT_TRUE(dir.IsDirectory());
    EXPECT_TRUE(dir.IsValidDirectory());
    dir.EnsureDirEndsWithSeparator();
    EXPECT_EQ(dir.GetChar(dir.Length() - 1), '/');
    unsigned long length = dir.Length();
    dir.EnsureDirEndsWithSeparator();
    EXPECT_EQ(dir.Length(), length);

    EXPECT_TRUE(TZkStringUTF8(svn.string()).IsDirectory());
    EXPECT_FALSE(TZkStringUTF8(svn.string()).IsValidDirectory());
    EXPECT_FALSE(TZkStringUTF8(svn.string() + "/").IsValidDirectory());

    TZkStringUTF8 plainFile((root / "file.txt").string());
    EXPECT_FALSE(plainFile.IsDirectory());
    plainFile.EnsureDirEndsWithSeparator();
    EXPECT_NE(plainFile.GetChar(plainFile.Length() - 1), '/');
    EXPECT_FALSE(TZkStringUTF8((root / "missing").string()).IsDirectory());
    EXPECT_FALSE(TZkStringUTF8().IsDirectory());
    fs::remove_all(root);
}

TEST(TZkStringUTF8, FreeConversions)
{
    EXPECT_EQ(w_to_utf8(L"a\u00E9\U0001F3A8"), kMixed);
    EXPECT_EQ(w_to_mb(L"a\u00E9\U0001F3A8"), kMixed);
    EXPECT_EQ(w_to_utf8(std::wstring{L'a', wchar_t(0xDC00)}), "");
    EXPECT_EQ(utf8_to_w(kMixed), L"a\u00E9\U0001F3A8");
    EXPECT_EQ(mb_to_w("ok"), L"ok");
    EXPECT_EQ(utf8_to_w("bad\xFF"), L"");
    EXPECT_EQ(wide_to_multibyte(L"\u00E9", kCFStringEncodingISOLatin1), "\xE9");
    EXPECT_EQ(wide_to_multibyte(L"\u20AC", kCFStringEncodingISOLatin1), "");
    EXPECT_EQ(multibyte_to_wide("\x8E", kCFStringEncodingMacRoman), L"\u00E9");

    TZkStringUTF8 lone = FromUnits(u"x\xD800y");
    EXPECT_EQ(CFStringGetWideString(lone.GetCFStringRef()), L"x?y");
    EXPECT_EQ(CFStringGetWideString(nullptr), L"");
    EXPECT_EQ(CFStringCreateWithWideString(std::wstring{wchar_t(0xD800)}), nullptr);
    CFStringRef pair = CFStringCreateWithWideString(L"\U0001F3A8");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(CFStringGetLength(pair), 2);
    CFRelease(pair);

    char small[4];
    TZkStringUTF8 path("abcd");
    EXPECT_EQ(GetMaximumFileSystemRepresentationLength(path.GetCFStringRef()), 5);
    EXPECT_FALSE(path.ToCPtr(small, sizeof small));
    EXPECT_STREQ(small, "");
    char fits[5];
    EXPECT_TRUE(path.ToCPtr(fits, sizeof fits));
    EXPECT_STREQ(fits, "abcd");
    EXPECT_EQ(GetMaximumFileSystemRepresentationLength(lone.GetCFStringRef()), 0);
}
