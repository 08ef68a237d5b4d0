#include "Platform/CoreFoundation/CFLocale.h"
#include "Platform/CoreFoundation/CFString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Owns one reference for the length of a test.
struct Ref
{
    CFStringRef s;
    explicit Ref(CFStringRef string) : s(string) {}
    ~Ref() { CFRelease(s); }
    operator CFStringRef() const { return s; }
};

CFStringRef Units(std::u16string u)
{
    std::vector<UniChar> v(u.begin(), u.end());
    return CFStringCreateWithCharacters(nullptr, v.data(), CFIndex(v.size()));
}

std::u16string UnitsOf(CFStringRef s)
{
    std::vector<UniChar> v(size_t(CFStringGetLength(s)));
    CFStringGetCharacters(s, CFRangeMake(0, CFIndex(v.size())), v.data());
    return std::u16string(v.begin(), v.end());
}

std::string BytesOf(CFStringRef s, CFStringEncoding e, UInt8 loss = 0)
{
    CFIndex n = 0;
    CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)), e, loss, false, nullptr, 0, &n);
    std::string out(size_t(n), '\0');
    CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)), e, loss, false,
                     reinterpret_cast<UInt8*>(out.data()), n, &n);
    return out;
}
} // namespace

struct DecodeCase
{
    const char* what;
    std::string bytes;
    CFStringEncoding encoding;
    bool ok;
    std::u16string units;
};

TEST(CFString, DecodesEachEncodingAndRefusesIllFormedInput)
{
    const DecodeCase cases[] = {
        {"ascii in utf-8", "abc", kCFStringEncodingUTF8, true, u"abc"},
        {"two-byte utf-8", "\xC3\xA9", kCFStringEncodingUTF8, true, u"\u00E9"},
        {"four-byte utf-8 becomes a pair", "\xF0\x9F\x8E\xA8", kCFStringEncodingUTF8, true, u"\U0001F3A8"},
        {"lone continuation byte", "a\x80", kCFStringEncodingUTF8, false, u""},
        {"truncated sequence", "\xE2\x82", kCFStringEncodingUTF8, false, u""},
        {"overlong slash", "\xC0\xAF", kCFStringEncodingUTF8, false, u""},
        {"encoded surrogate", "\xED\xA0\x80", kCFStringEncodingUTF8, false, u""},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", kCFStringEncodingUTF8, false, u""},
        {"latin-1 byte", "\xE9", kCFStringEncodingISOLatin1, true, u"\u00E9"},
        {"mac roman e-acute", "\x8E", kCFStringEncodingMacRoman, true, u"\u00E9"},
        {"ascii refuses high bytes", "\xE9", kCFStringEncodingASCII, false, u""},
        {"utf-32le pair", std::string("\xA8\xF3\x01\x00", 4), kCFStringEncodingUTF32LE, true, u"\U0001F3A8"},
        {"utf-32 surrogate value", std::string("\x00\xD8\x00\x00", 4), kCFStringEncodingUTF32LE, false, u""},
        {"utf-16be", std::string("\x00\x41\x20\xAC", 4), kCFStringEncodingUTF16BE, true, u"A\u20AC"},
        {"odd utf-16 length", std::string("\x00\x41\x20", 3), kCFStringEncodingUTF16LE, false, u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CFStringRef s = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(c.bytes.data()),
                                                CFIndex(c.bytes.size()), c.encoding, false);
        EXPECT_EQ(s != nullptr, c.ok);
        if (s)
        {
            EXPECT_EQ(UnitsOf(s), c.units);
        }
        CFRelease(s);
    }
}

TEST(CFString, ByteOrderMarkChoosesTheOrderOfExternalText)
{
    const UInt8 big[] = {0xFE, 0xFF, 0x00, 0x41};
    const UInt8 little[] = {0xFF, 0xFE, 0x41, 0x00};
    Ref a(CFStringCreateWithBytes(nullptr, big, 4, kCFStringEncodingUTF16, true));
    Ref b(CFStringCreateWithBytes(nullptr, little, 4, kCFStringEncodingUTF16, true));
    EXPECT_EQ(UnitsOf(a), u"A");
    EXPECT_EQ(UnitsOf(b), u"A");
}

TEST(CFString, EncodingStopsAtOrReplacesCharactersWithoutAForm)
{
    // "a", a lone high surrogate, "b", then a pair.
    Ref s(Units(u"a\xD800"
                u"b\U0001F3A8"));
    EXPECT_EQ(BytesOf(s, kCFStringEncodingUTF8), "a");
    EXPECT_EQ(BytesOf(s, kCFStringEncodingUTF8, '?'), "a?b\xF0\x9F\x8E\xA8");
    char buffer[32];
    EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8));
    EXPECT_STREQ(buffer, "");

    Ref euro(CFSTR("\xE2\x82\xAC"));
    EXPECT_FALSE(CFStringGetCString(euro, buffer, sizeof buffer, kCFStringEncodingISOLatin1));
    EXPECT_TRUE(CFStringGetCString(euro, buffer, sizeof buffer, kCFStringEncodingWindowsLatin1));
    EXPECT_STREQ(buffer, "\x80");
    // Three bytes and the terminator need four.
    EXPECT_FALSE(CFStringGetCString(euro, buffer, 3, kCFStringEncodingUTF8));
    EXPECT_TRUE(CFStringGetCString(euro, buffer, 4, kCFStringEncodingUTF8));
}

TEST(CFString, GetBytesNeverSplitsACharacterAtTheBufferEnd)
{
    Ref s(CFSTR("a\xC3\xA9"));
    UInt8 buffer[2];
    CFIndex used = 0;
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 2), kCFStringEncodingUTF8, 0, false, buffer, 2, &used), 1);
    EXPECT_EQ(used, 1);
}

TEST(CFString, PascalStringsHoldAtMost255Bytes)
{
    std::string text(255, 'x');
    Ref fits(CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
    Str255 p;
    ASSERT_TRUE(CFStringGetPascalString(fits, p, sizeof p, kCFStringEncodingUTF8));
    EXPECT_EQ(p[0], 255);
    Ref tooLong(CFStringCreateWithCString(nullptr, (text + "y").c_str(), kCFStringEncodingUTF8));
    EXPECT_FALSE(CFStringGetPascalString(tooLong, p, sizeof p, kCFStringEncodingUTF8));

    const unsigned char pascal[] = {3, 'a', 'b', 'c', 'z'};
    Ref back(CFStringCreateWithPascalString(nullptr, pascal, kCFStringEncodingUTF8));
    EXPECT_EQ(UnitsOf(back), u"abc");
}

struct CompareCase
{
    const char* what;
    std::u16string a, b;
    CFOptionFlags options;
    CFComparisonResult expected;
};

TEST(CFString, ComparisonOptions)
{
    const CompareCase cases[] = {
        {"literal equal", u"abc", u"abc", 0, kCFCompareEqualTo},
        {"literal tells composed forms apart", u"\u00E9", u"e\u0301", 0, kCFCompareGreaterThan},
        {"nonliteral: composed equals decomposed", u"\u00E9", u"e\u0301", kCFCompareNonliteral,
         kCFCompareEqualTo},
        {"nonliteral: mark order of distinct classes", u"a\u0323\u0301", u"a\u0301\u0323",
         kCFCompareNonliteral, kCFCompareEqualTo},
        {"nonliteral keeps case", u"\u00C9", u"e\u0301", kCFCompareNonliteral, kCFCompareLessThan},
        {"caseless nonliteral", u"\u00C9", u"e\u0301", kCFCompareNonliteral | kCFCompareCaseInsensitive,
         kCFCompareEqualTo},
        {"full case folding", u"STRASSE", u"stra\u00DFe", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"supplementary above BMP private use", u"\U0001F3A8", u"\uFFFD", 0, kCFCompareGreaterThan},
        {"prefix sorts first", u"ab", u"abc", 0, kCFCompareLessThan},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref a(Units(c.a)), b(Units(c.b));
        EXPECT_EQ(CFStringCompare(a, b, c.options), c.expected);
    }
}

TEST(CFString, LocalizedComparisonFollowsTheLocale)
{
    Ref a(CFSTR("\xC3\xA4")), z(CFSTR("z"));
    Ref sv(CFSTR("sv_SE")), de(CFSTR("de_DE"));
    CFLocaleRef swedish = CFLocaleCreate(nullptr, sv);
    CFLocaleRef german = CFLocaleCreate(nullptr, de);
    // Swedish sorts a-umlaut after z, German beside a.
    EXPECT_EQ(CFStringCompareWithOptionsAndLocale(a, z, CFRangeMake(0, 1), kCFCompareLocalized, swedish),
              kCFCompareGreaterThan);
    EXPECT_EQ(CFStringCompareWithOptionsAndLocale(a, z, CFRangeMake(0, 1), kCFCompareLocalized, german),
              kCFCompareLessThan);
    CFRelease(swedish);
    CFRelease(german);
}

struct FindCase
{
    const char* what;
    std::u16string hay, needle;
    CFRange range; // length -1: to the end
    CFOptionFlags options;
    CFIndex location, length;
};

TEST(CFString, FindWithOptions)
{
    const FindCase cases[] = {
        {"first", u"abcabc", u"bc", {0, -1}, 0, 1, 2},
        {"from a start", u"abcabc", u"bc", {2, -1}, 0, 4, 2},
        {"backwards", u"abcabc", u"bc", {0, -1}, kCFCompareBackwards, 4, 2},
        {"backwards wholly inside", u"abcabc", u"bc", {0, 5}, kCFCompareBackwards, 1, 2},
        {"anchored miss", u"abcabc", u"bc", {0, -1}, kCFCompareAnchored, kCFNotFound, 0},
        {"anchored backwards", u"abcabc", u"bc", {0, -1}, kCFCompareAnchored | kCFCompareBackwards, 4, 2},
        {"empty needle", u"abc", u"", {0, -1}, 0, kCFNotFound, 0},
        {"after a pair", u"\U0001F3A8x", u"x", {0, -1}, 0, 2, 1},
        {"pair found whole", u"a\U0001F3A8", u"\U0001F3A8", {0, -1}, 0, 1, 2},
        {"caseless", u"Hello", u"hELL", {0, -1}, kCFCompareCaseInsensitive, 0, 4},
        {"caseless supplementary", u"x\U00010400", u"\U00010428", {0, -1}, kCFCompareCaseInsensitive, 1, 2},
        {"range ends before the match", u"abcdef", u"def", {0, 5}, 0, kCFNotFound, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref hay(Units(c.hay)), needle(Units(c.needle));
        CFRange range = c.range;
        if (range.length < 0)
            range.length = CFStringGetLength(hay) - range.location;
        CFRange result{kCFNotFound, 0};
        bool found = CFStringFindWithOptions(hay, needle, range, c.options, &result);
        EXPECT_EQ(found, c.location != kCFNotFound);
        if (found)
        {
            EXPECT_EQ(result.location, c.location);
            EXPECT_EQ(result.length, c.length);
        }
    }
}

TEST(CFString, EditingClipsRangesToTheString)
{
    CFMutableStringRef s = CFStringCreateMutable(nullptr, 0);
    CFStringAppendCString(s, "hello", kCFStringEncodingUTF8);
    CFStringAppendCString(s, "\xFF", kCFStringEncodingUTF8); // undecodable: nothing
    CFStringInsert(s, 99, CFSTR("!"));
    CFStringInsert(s, 0, CFSTR(">"));
    EXPECT_EQ(UnitsOf(s), u">hello!");
    CFStringDelete(s, CFRangeMake(5, 100));
    EXPECT_EQ(UnitsOf(s), u">hell");
    CFStringDelete(s, CFRangeMake(50, 3));
    EXPECT_EQ(UnitsOf(s), u">hell");
    CFStringReplace(s, CFRangeMake(1, 1), CFSTR("sm"));
    EXPECT_EQ(UnitsOf(s), u">smell");
    EXPECT_EQ(CFStringFindAndReplace(s, CFSTR("l"), CFSTR("ll"), CFRangeMake(0, CFStringGetLength(s)), 0), 2);
    EXPECT_EQ(UnitsOf(s), u">smellll");
    CFRelease(s);
}

TEST(CFString, CaseMappingFollowsTheLocaleAndMayChangeLength)
{
    CFLocaleRef turkish = CFLocaleCreate(nullptr, CFSTR("tr_TR"));
    CFLocaleRef english = CFLocaleCreate(nullptr, CFSTR("en_US"));

    CFMutableStringRef s = CFStringCreateMutableCopy(nullptr, 0, CFSTR("I"));
    CFStringLowercase(s, turkish);
    EXPECT_EQ(UnitsOf(s), u"\u0131");
    CFStringReplaceAll(s, CFSTR("I"));
    CFStringLowercase(s, english);
    EXPECT_EQ(UnitsOf(s), u"i");
    CFStringReplaceAll(s, CFSTR("stra\xC3\x9F"
                                "e"));
    CFStringUppercase(s, english);
    EXPECT_EQ(UnitsOf(s), u"STRASSE");
    CFRelease(s);
    CFRelease(turkish);
    CFRelease(english);
}

TEST(CFString, IntValueReadsALeadingInteger)
{
    const std::pair<const char*, SInt32> cases[] = {
        {"42", 42},
        {"  -17abc", -17},
        {"+5", 5},
        {"abc", 0},
        {"", 0},
        {"12.9", 12},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& [text, value] : cases)
    {
        SCOPED_TRACE(text);
        Ref s(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
        EXPECT_EQ(CFStringGetIntValue(s), value);
    }
}

TEST(CFString, NormalizationForms)
{
    CFMutableStringRef s = CFStringCreateMutableCopy(nullptr, 0, CFSTR("\xC3\xA9"));
    CFStringNormalize(s, kCFStringNormalizationFormD);
    EXPECT_EQ(UnitsOf(s), u"e\u0301");
    CFStringNormalize(s, kCFStringNormalizationFormC);
    EXPECT_EQ(UnitsOf(s), u"\u00E9");
    CFRelease(s);
}

TEST(CFString, ReferenceCounting)
{
    CFStringRef s = CFStringCreateCopy(nullptr, CFSTR("x"));
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRetain(s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(s);
    CFRelease(s);
    // Constant strings outlive any number of releases.
    CFStringRef k = CFSTR("constant");
    CFRelease(k);
    EXPECT_EQ(CFSTR("constant"), k);
    EXPECT_EQ(UnitsOf(k), u"constant");
}
