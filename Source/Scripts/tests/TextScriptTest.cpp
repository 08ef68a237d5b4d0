#include "ScriptTestSupport.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/DateTime/DateTime.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/SessionMetaTokens.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The registry with the meta handlers, a memory channel to read into, and
// text in and out through memory streams.
class TextScriptTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        Platform::PinCurrentTime(1797487509); // Thu, Dec 17, 2026 6:05:09
        bind_session_meta_handlers();
        ASSERT_TRUE(initialize_scripts());
        channel = token_start(kMemoryChannel, 0);
    }
    void TearDown() override
    {
        unbind_script_handlers();
        Platform::UnpinCurrentTime();
        ScriptTest::TearDown();
    }

    bool Import(const std::string& text)
    {
        FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        if (text.empty())
            f = std::tmpfile();
        bool ok = text_stream_to_session(channel, f);
        std::fclose(f);
        return ok;
    }

    static std::string Print(const std::vector<uint8_t>& bytes, bool* whole = nullptr)
    {
        char* out = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&out, &size);
        bool ok = session_to_text_file(bytes.data(), uint32_t(bytes.size()), f, false);
        std::fclose(f);
        std::string text(out, size);
        std::free(out);
        if (whole)
            *whole = ok;
        return text;
    }

    // Every written token header's number, in order.
    static std::vector<short> Tokens(const std::vector<uint8_t>& bytes)
    {
        std::vector<short> tokens;
        for (size_t at = 0; at + 8 <= bytes.size();)
        {
            tokens.push_back(short(bytes[at] << 8 | bytes[at + 1]));
            uint32_t length = uint32_t(bytes[at + 4]) << 24 | uint32_t(bytes[at + 5]) << 16 |
                              uint32_t(bytes[at + 6]) << 8 | bytes[at + 7];
            at += length;
        }
        return tokens;
    }

    // The 32-bit value at offset of the written bytes.
    int32_t Long(size_t offset)
    {
        std::vector<uint8_t> b = Written(channel);
        return int32_t(uint32_t(b[offset]) << 24 | uint32_t(b[offset + 1]) << 16 |
                       uint32_t(b[offset + 2]) << 8 | b[offset + 3]);
    }

    session_channel* channel = nullptr;
};

// A parameter line handler of type 1 to 4, for the slider forms.
SliderParameterType gType;
bool proc_test_slider(short mode, session_channel* ch, token_header*, char** text, bool)
{
    if (mode == 1)
        input_long_parameter(ch, *text, 7, gType);
    return !err_abort;
}
} // namespace

TEST_F(TextScriptTest, SliderLinesGiveTheirFixedValues)
{
    register_keyword("test_slider", proc_test_slider);
    struct Case
    {
        SliderParameterType type;
        const char* line;
        bool ok;
        short status;
        int32_t value;
    } cases[] = {
        {kSliderDecimal, "test_slider 1.5\n", true, 0, 98304},
        {kSliderDecimal, "test_slider -1.5\n", true, 0, -98303},
        {kSliderPercent, "test_slider 33 percent\n", true, 0, 21627},
        {kSliderPercent, "test_slider -1 percent\n", false, 13, 0},
        {kSliderPercent, "test_slider 33\n", false, 17, 0},
        {kSliderPercent, "test_slider 33 degrees\n", false, 18, 0},
        {kSliderDegrees, "test_slider 90 degrees\n", true, 0, 102944},
        {kSliderWhole, "test_slider 3\n", true, 0, 3 << 16},
        // Outside the 16.16 range: refused, never converted.
        {kSliderDecimal, "test_slider 40000\n", false, 7, 0},
        {kSliderDecimal, "test_slider 1.5 x\n", false, 12, 0},
    };
    for (const Case& c : cases)
    {
        gType = c.type;
        session_channel* before = channel;
        channel = token_start(kMemoryChannel, 0);
        EXPECT_EQ(Import(c.line), c.ok) << c.line;
        if (c.ok)
        {
            EXPECT_EQ(Long(8), c.value) << c.line;
        }
        // The import clears the status on its way out; the line's own
        // reader leaves it.
        std::string rest = std::string(c.line + std::strlen("test_slider")) + "\r";
        rest.erase(rest.find('\n'), 1);
        err_code = 0;
        err_abort = 0;
        input_long_parameter(channel, rest.data(), 7, c.type);
        EXPECT_EQ(err_code, c.status) << c.line;
        token_end(channel);
        session_free(channel);
        channel = before;
    }
}

TEST_F(TextScriptTest, KeywordFieldsClampAndCheck)
{
    char a[] = " 7\r";
    char* p = a;
    short v;
    ASSERT_TRUE(kw_short(&p, nullptr, &v, 0, 3));
    EXPECT_EQ(v, 3);
    char b[] = "-1\r";
    p = b;
    ASSERT_TRUE(kw_short(&p, nullptr, &v, 0, 3));
    EXPECT_EQ(v, 0);
    char c[] = "-1234\r";
    p = c;
    ASSERT_TRUE(kw_short(&p, nullptr, &v, 1, 0));
    EXPECT_EQ(v, -1234);
    char d[] = "top 40000\r";
    p = d;
    int f;
    err_abort = 0;
    EXPECT_FALSE(kw_fixed(&p, "top", &f, 1, 0));
    EXPECT_EQ(err_code, 7);
    char e[] = "top 2.5\r";
    p = e;
    ASSERT_TRUE(kw_fixed(&p, "top", &f, 0, 1));
    EXPECT_EQ(f, 65536);
}

TEST_F(TextScriptTest, UnknownKeywordShowsTheLineAlertWithItsNumber)
{
    EXPECT_FALSE(Import("\n  \nis_tavrin_3\nno_such_word 1\n"));
    EXPECT_EQ(lnumber, 4);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("111_129"), std::string::npos);
}

TEST_F(TextScriptTest, FirstOfTwoEqualKeywordsWins)
{
    register_keyword("is_tavrin_3", nullptr);
    short index = -1;
    ASSERT_TRUE(init_scriptin_hash_table());
    ASSERT_TRUE(lookup_opcode("is_tavrin_3", &index));
    EXPECT_NE(kw_table[index].handler, nullptr);
    term_scriptin_hash_table();
}

TEST_F(TextScriptTest, EmptyFilesAndBlankLinesImportNothing)
{
    EXPECT_TRUE(Import(""));
    EXPECT_TRUE(Import("\n\r\n  \t\n"));
    EXPECT_TRUE(Written(channel).empty());
}

// A last line without its line end is read as a full line.
TEST_F(TextScriptTest, LastLineWithoutLineEndIsRead)
{
    EXPECT_TRUE(Import("is_tavrin_3\nartist_name \"Ann\""));
    EXPECT_EQ(Tokens(Written(channel)), (std::vector<short>{132, 13}));
    // A bad value there fails as on any other line.
    EXPECT_FALSE(Import("playback_reference_rectangle top x"));
}

// A line over 256 characters used to be cut and its rest read as the next
// line; it is refused now, naming its line.
TEST_F(TextScriptTest, OverlongLineIsRefusedNotSplit)
{
    std::string name(300, 'a');
    name.replace(260, 11, " is_tavrin_3");
    EXPECT_FALSE(Import("is_tavrin_3\nartist_name \"" + name + "\"\n"));
    EXPECT_EQ(err_code, kStatusLineTooLong);
    EXPECT_EQ(lnumber, 2);
    EXPECT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(Tokens(Written(channel)), (std::vector<short>{132}));
}

TEST_F(TextScriptTest, WriterFormsOfSliders)
{
    char* out = nullptr;
    size_t size = 0;
    ochan = open_memstream(&out, &size);
    output_slider_change("k", 21627, kSliderPercent);
    output_slider_change("k", 32768, kSliderPercent);
    output_slider_change("k", 102944, kSliderDegrees);
    output_slider_change("k", 1143, kSliderDegrees);
    output_slider_change("k", 98304, kSliderDecimal);
    output_slider_change("k", 98304, kSliderWhole);
    output_slider_change("k", 98303, kSliderWhole);
    output_slider_change("k", -32768, kSliderWhole);
    output_check_box("k", 0);
    // Angles whose whole degrees pass 32 bits saturate there.
    output_slider_change("k", INT32_MAX, kSliderDegrees);
    output_slider_change("k", INT32_MIN, kSliderDegrees);
    std::fclose(ochan);
    EXPECT_EQ(std::string(out, size), "k 33 percent\nk 50 percent\nk 90 degrees\nk 1 degrees\nk    1.50000\n"
                                      "k 2\nk 1\nk 0\nk unchecked\nk 32768 degrees\nk -32768 degrees\n");
    std::free(out);
}

TEST_F(TextScriptTest, HexBlocksPrintInLinesOf64AndReadBack)
{
    std::vector<uint8_t> bytes(130);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    char* out = nullptr;
    size_t size = 0;
    ochan = open_memstream(&out, &size);
    ASSERT_TRUE(output_hex_block(bytes.data(), int32_t(bytes.size())));
    std::fclose(ochan);
    std::string text(out, size);
    std::free(out);
    std::vector<size_t> lengths;
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lengths.push_back(nl - at);
    EXPECT_EQ(lengths, (std::vector<size_t>{12 + 128, 12 + 128, 12 + 4}));

    FILE* f = fmemopen(text.data(), text.size(), "rb");
    init_scriptin_stream(f);
    err_abort = 0;
    std::vector<uint8_t> back(130);
    EXPECT_TRUE(input_hex_block(back.data(), 130));
    EXPECT_EQ(back, bytes);
    char buffer[kScriptLineBuffer];
    char* p;
    EXPECT_FALSE(continuation_line(&p, buffer, "hex_data"));
    EXPECT_EQ(err_code, 19);
    term_scriptin_stream();
    std::fclose(f);
}

// Every line the meta handlers print reads back into the same token, and
// prints the same again.
TEST_F(TextScriptTest, MetaTokensRoundTrip)
{
    const std::string text = "script_version_number version 6\n"
                             "artist_name \"Ann Lee\"\n"
                             "start_time date Thu, Dec 17, 2026 time 6:05 AM\n"
                             "playback_reference_rectangle top 0 left -5 bottom 100 right 200\n"
                             "instruction_string \"Paint the sky\"\n"
                             "is_tavrin_3\n"
                             "view_rot_angle \"1.570801\"\n"
                             "end_time date Thu, Dec 17, 2026 time 6:35 PM\n";
    ASSERT_TRUE(Import(text));
    std::vector<uint8_t> bytes = Written(channel);
    EXPECT_EQ(Tokens(bytes), (std::vector<short>{263, 13, 11, 54, 81, 132, 80, 12}));
    bool whole = false;
    EXPECT_EQ(Print(bytes, &whole), text);
    EXPECT_TRUE(whole);
}

// A token whose record carries bytes beyond the fields its handler prints
// (as a later version's script would): the writer goes on at the next
// record and prints the same lines.
TEST_F(TextScriptTest, TheWriterPassesOverPayloadItsHandlerDoesNotRead)
{
    const std::string text = "script_version_number version 6\n"
                             "artist_name \"Ann Lee\"\n"
                             "is_tavrin_3\n";
    ASSERT_TRUE(Import(text));
    std::vector<uint8_t> bytes = Written(channel);
    const uint8_t first = bytes[7];
    ASSERT_EQ(bytes[6], 0);
    const uint8_t extra[] = {0x00, 0xC8, 0x00, 0x00};
    bytes.insert(bytes.begin() + first, std::begin(extra), std::end(extra));
    bytes[7] = uint8_t(first + sizeof extra);
    bool whole = false;
    EXPECT_EQ(Print(bytes, &whole), text);
    EXPECT_TRUE(whole);
}

// "view_rot_angle" printed a quoted decimal that the reader did not take.
TEST_F(TextScriptTest, ViewRotationReadsWhatTheWriterPrints)
{
    ASSERT_TRUE(Import("view_rot_angle \"1.570801\"\nview_rot_angle 102944\n"));
    EXPECT_EQ(Long(8), 102944);
    EXPECT_EQ(Long(20), 102944);
}

TEST_F(TextScriptTest, DatesThatCannotBeReadTakeTheCurrentTime)
{
    ASSERT_TRUE(Import("start_time date someday\nend_time date Dec 1, 2020\n"));
    EXPECT_EQ(Print(Written(channel)), "start_time date Thu, Dec 17, 2026 time 6:05 AM\n"
                                       "end_time date Tue, Dec 1, 2020 time 6:05 AM\n");
}

TEST_F(TextScriptTest, WriterRefusesLinesTheReaderCouldNotTake)
{
    unsigned char name[258];
    name[0] = 250;
    std::memset(name + 1, 'n', 250);
    session_channel* mem = token_start(kMemoryChannel, 0);
    rec_token_direct(mem, 132);
    rec_pascal_string_direct(mem, 13, name);
    rec_token_direct(mem, 132);
    bool whole = true;
    EXPECT_EQ(Print(Written(mem), &whole), "is_tavrin_3\n");
    EXPECT_FALSE(whole);
    token_end(mem);
    session_free(mem);
}

TEST_F(TextScriptTest, UnregisteredFirstTokenGivesAnEmptyText)
{
    session_channel* mem = token_start(kMemoryChannel, 0);
    rec_token_direct(mem, 1);
    bool whole = true;
    EXPECT_EQ(Print(Written(mem), &whole), "");
    EXPECT_FALSE(whole);
    token_end(mem);
    session_free(mem);
}

TEST_F(TextScriptTest, PrintingLeavesTheOutputStreamAsItFoundIt)
{
    // The printer's stream is the caller's, closed after the call: a later
    // line must not be written into it.
    ochan = nullptr;
    Print({});
    EXPECT_EQ(ochan, nullptr);
    char held[16] = {};
    FILE* mine = fmemopen(held, sizeof held, "w");
    ochan = mine;
    Print({});
    EXPECT_EQ(ochan, mine);
    std::fclose(mine);
    ochan = nullptr;
}

// The field readers' results, status codes and where they leave the cursor,
// each on one line (the carriage-return marker ends it).
TEST_F(TextScriptTest, FieldReadersReportTheirStatus)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool (*read)(char** cursor);
        bool result;
        short status; // 0: none set
        const char* rest;
    };
    const Case cases[] = {
        {"next word", " size 3\r", [](char** p) { return kw_next(p, "size"); }, true, 0, "3\r"},
        {"next at the line end", "  \r", [](char** p) { return kw_next(p, "size"); }, false, 17, nullptr},
        {"next not a word", " 3\r", [](char** p) { return kw_next(p, "size"); }, false, 17, nullptr},
        {"next another word", " sizes 3\r", [](char** p) { return kw_next(p, "size"); }, false, 18, nullptr},
        {"optional present", " size 3\r", [](char** p) { return kw_optional(p, "size"); }, true, 0, "3\r"},
        {"optional another word", " other 3\r", [](char** p) { return kw_optional(p, "size"); }, false, 0,
         "other 3\r"},
        {"optional at the line end", " \r", [](char** p) { return kw_optional(p, "size"); }, false, 0, "\r"},
        {"optional not a word", " 3\r", [](char** p) { return kw_optional(p, "size"); }, false, 17, nullptr},
        {"named short", " n  12  \r",
         [](char** p)
         {
             short v = 0;
             return kw_short(p, "n", &v, 1, 0) && v == 12;
         },
         true, 0, "\r"},
        {"short at the line end", " n \r",
         [](char** p)
         {
             short v = 0;
             return kw_short(p, "n", &v, 1, 0);
         },
         false, 6, nullptr},
        {"short not a number", " n x\r",
         [](char** p)
         {
             short v = 0;
             return kw_short(p, "n", &v, 1, 0);
         },
         false, 7, nullptr},
        {"long clamped", " -70000\r",
         [](char** p)
         {
             int32_t v = 0;
             return kw_long(p, nullptr, &v, -5, 5) && v == -5;
         },
         true, 0, "\r"},
        {"double", " d 2.5e1 \r",
         [](char** p)
         {
             double v = 0;
             return kw_double(p, "d", &v, 1, 0) && v == 25.0;
         },
         true, 0, "\r"},
        {"end of line", "   \r", [](char** p) { return assure_eol(p); }, true, 0, "\r"},
        {"not the end of line", "  x\r", [](char** p) { return assure_eol(p); }, false, 12, nullptr},
        {"quoted string", " \"a b\"  x\r",
         [](char** p)
         {
             unsigned char s[256];
             return input_qstring(p, s) && s[0] == 3 && std::memcmp(s + 1, "a b", 3) == 0;
         },
         true, 0, "x\r"},
        {"quoted string at the line end", "  \r",
         [](char** p)
         {
             unsigned char s[256];
             return input_qstring(p, s);
         },
         false, 8, nullptr},
        {"not a quoted string", " abc\r",
         [](char** p)
         {
             unsigned char s[256];
             return input_qstring(p, s);
         },
         false, 9, nullptr},
    };
    for (const Case& c : cases)
    {
        std::string line = c.text;
        char* p = line.data();
        err_code = 0;
        err_abort = 0;
        EXPECT_EQ(c.read(&p), c.result) << c.what;
        EXPECT_EQ(err_code, c.status) << c.what;
        EXPECT_EQ(err_abort != 0, c.status != 0) << c.what;
        if (c.rest)
            EXPECT_STREQ(p, c.rest) << c.what;
    }

    // Without a file there is no continuation line.
    char buffer[kScriptLineBuffer];
    char* p = buffer;
    err_code = 0;
    EXPECT_FALSE(continuation_line(&p, buffer, "hex_data"));
    EXPECT_EQ(err_code, 23);
}

// Short and check-box parameter lines: the token 6 they write, or the status
// that stops the import.
TEST_F(TextScriptTest, ShortAndCheckBoxParameterLines)
{
    struct Case
    {
        bool checkbox;
        const char* rest;
        short status;
        short value;
    };
    const Case cases[] = {
        {false, " -12 \r", 0, -12}, {false, " x\r", 7, 0},         {false, " 5 x\r", 12, 0},
        {true, " checked\r", 0, 1}, {true, " unchecked \r", 0, 0}, {true, " maybe\r", 14, 0},
        {true, " 1\r", 14, 0},      {true, " checked x\r", 12, 0},
    };
    for (const Case& c : cases)
    {
        session_channel* mem = token_start(kMemoryChannel, 0);
        std::string line = c.rest;
        err_code = 0;
        err_abort = 0;
        if (c.checkbox)
            input_checkbox(mem, line.data(), 127);
        else
            input_short_parameter(mem, line.data(), 127);
        EXPECT_EQ(err_code, c.status) << c.rest;
        const std::vector<uint8_t> bytes = Written(mem);
        if (c.status == 0)
        {
            const std::vector<uint8_t> expected = {
                0, 6, 0, 127, 0, 0, 0, 10, uint8_t(uint16_t(c.value) >> 8), uint8_t(c.value)};
            EXPECT_EQ(bytes, expected) << c.rest;
        }
        else
        {
            EXPECT_TRUE(bytes.empty()) << c.rest;
        }
        token_end(mem);
        session_free(mem);
    }
}

TEST_F(TextScriptTest, KeywordHashAndLongKeywords)
{
    // h = rotl3(h) + c over signed bytes, kept to 15 bits.
    EXPECT_EQ(scriptin_hash_function("ab"), 874);
    EXPECT_EQ(scriptin_hash_function(""), 0);
    EXPECT_EQ(scriptin_hash_function("\xFF"), 0x7FFF);
    // A keyword of 63 or more characters is looked up by its first 62.
    const std::string word(62, 'k');
    register_keyword(word.c_str(), proc_test_slider);
    ASSERT_TRUE(init_scriptin_hash_table());
    short index = -1;
    EXPECT_TRUE(lookup_opcode(word.c_str(), &index));
    EXPECT_FALSE(lookup_opcode((word + "k").c_str(), &index));
    term_scriptin_hash_table();
    gType = kSliderWhole;
    EXPECT_TRUE(Import(word + "kkk 3\n"));
    EXPECT_EQ(Long(8), 3 << 16);
}

// The reference rectangle's values and the script version are clamped to
// their ranges as the lines are read.
TEST_F(TextScriptTest, MetaLinesClampTheirValues)
{
    ASSERT_TRUE(Import("playback_reference_rectangle top -32768 left 0 bottom 32767 right 7\n"
                       "script_version_number version 0\n"
                       "script_version_number version 999\n"
                       "start_random -5 9\n"));
    const std::vector<uint8_t> b = Written(channel);
    ASSERT_EQ(b.size(), 16u + 10u + 10u + 16u);
    auto word = [&](size_t at) { return int16_t(uint16_t(b[at] << 8 | b[at + 1])); };
    EXPECT_EQ(word(8), -32767);
    EXPECT_EQ(word(10), 0);
    EXPECT_EQ(word(12), 32767);
    EXPECT_EQ(word(14), 7);
    EXPECT_EQ(word(16 + 8), 1);
    EXPECT_EQ(word(26 + 8), GetScriptVersionNumber());
    EXPECT_EQ(Long(36 + 8), -5);
    EXPECT_EQ(Long(36 + 12), 9);
    EXPECT_EQ(Print(b), "playback_reference_rectangle top -32767 left 0 bottom 32767 right 7\n"
                        "script_version_number version 1\n"
                        "script_version_number version " +
                            std::to_string(GetScriptVersionNumber()) +
                            "\n"
                            "start_random -5 9\n");
}

// The script-list editor's entries of the meta tokens: each field at its
// offset, with its kind, size and bounds.
TEST_F(TextScriptTest, MetaTokensDescribeTheirFields)
{
    ASSERT_TRUE(Import("script_version_number version 6\n"
                       "artist_name \"Ann\"\n"
                       "start_time date Thu, Dec 17, 2026 time 6:05 AM\n"
                       "playback_reference_rectangle top 0 left 0 bottom 10 right 10\n"
                       "start_random 7 9\n"
                       "view_rot_angle 102944\n"
                       "instruction_string \"\"\n"
                       "is_tavrin_3\n"
                       "playback_session \"S\"\n"));
    const std::vector<uint8_t> bytes = Written(channel);
    TestServices::Install(); // the entries' labels come from the string lists
    static std::vector<script_list_element> seen;
    seen.clear();
    sl_elt_proc = [](const script_list_element& e, int32_t) { seen.push_back(e); };
    session_channel* ch = session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
    token_header h;
    int tokens = 0;
    while (session_get_bytes(ch, &h, sizeof h, kFieldHeader) == 0)
    {
        ASSERT_TRUE(to_table[h.token].handler(4, ch, &h, nullptr, false)) << h.token;
        ++tokens;
    }
    session_term(ch);
    session_free(ch);
    sl_elt_proc = nullptr;
    EXPECT_EQ(tokens, 9);

    struct Entry
    {
        int32_t offset, size;
        int16_t kind, short_min, short_max;
        int32_t long_min, long_max;
    };
    const int16_t version = GetScriptVersionNumber();
    const Entry expected[] = {
        {8, 2, 5, 1, version, 0, 0},                           // the version
        {18, 4, 16, 0, 0, 0, 0},                               // the artist
        {30, 2, 5, 1904, 2040, 0, 0}, {32, 2, 5, 1, 12, 0, 0}, // year, month
        {34, 2, 5, 1, 31, 0, 0},      {36, 2, 5, 0, 23, 0, 0}, // day, hour
        {38, 2, 5, 0, 59, 0, 0},      {40, 2, 5, 0, 59, 0, 0}, // minute, second
        {42, 2, 5, 1, 7, 0, 0},                                // day of the week
        {52, 2, 5, 1, 0, 0, 0},       {54, 2, 5, 1, 0, 0, 0},  // top, left
        {56, 2, 5, 1, 0, 0, 0},       {58, 2, 5, 1, 0, 0, 0},  // bottom, right
        {68, 4, 11, 0, 0, 1, 0},      {72, 4, 11, 0, 0, 1, 0}, // the two seeds
        {84, 4, 6, 0, 0, 0, 411776},                           // the view angle
        {96, 2, 16, 0, 0, 0, 0},                               // the instruction
        {114, 2, 16, 0, 0, 0, 0},                              // the script's name
    };
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i)
    {
        const script_list_element& e = seen[i];
        const Entry& x = expected[i];
        EXPECT_EQ(e.offset, x.offset) << i;
        EXPECT_EQ(e.size, x.size) << i;
        EXPECT_EQ(e.kind, x.kind) << i;
        EXPECT_EQ(e.short_min, x.short_min) << i;
        EXPECT_EQ(e.short_max, x.short_max) << i;
        EXPECT_EQ(e.long_min, x.long_min) << i;
        EXPECT_EQ(e.long_max, x.long_max) << i;
    }
}

// A continuation line must follow and begin with its keyword: status 19 at
// the end of the file, 20 for another keyword, 1 for no keyword at all.
TEST_F(TextScriptTest, ContinuationLinesReportWhatStandsInTheirPlace)
{
    struct Case
    {
        const char* text;
        bool ok;
        short status;
    };
    const Case cases[] = {
        {"  hex_data  0A0B\n", true, 0},
        {"hex_data 0A0B", true, 0}, // the last line, without its line end
        {"", false, 19},
        {"  string_data 0A0B\n", false, 20},
        {"  12 34\n", false, 1},
        {"   \n", false, 1},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        FILE* f = text.empty() ? std::tmpfile() : fmemopen(text.data(), text.size(), "rb");
        init_scriptin_stream(f);
        err_code = 0;
        err_abort = 0;
        lnumber = 0;
        char buffer[kScriptLineBuffer];
        char* p = nullptr;
        EXPECT_EQ(continuation_line(&p, buffer, "hex_data"), c.ok) << c.text;
        EXPECT_EQ(err_code, c.status) << c.text;
        EXPECT_EQ(lnumber, 1) << c.text;
        if (c.ok)
        {
            EXPECT_STREQ(p, "0A0B\r") << c.text;
        }
        term_scriptin_stream();
        std::fclose(f);
    }
    // A bad pair in a block is status 22.
    std::string text = "  hex_data  0AZ!\n";
    FILE* f = fmemopen(text.data(), text.size(), "rb");
    init_scriptin_stream(f);
    err_code = 0;
    uint8_t bytes[2];
    EXPECT_FALSE(input_hex_block(bytes, 2));
    EXPECT_EQ(err_code, 22);
    term_scriptin_stream();
    std::fclose(f);
}

TEST_F(TextScriptTest, TheTrailingBlankLineFollowsEvenAnEmptyText)
{
    session_channel* mem = token_start(kMemoryChannel, 0);
    rec_token_direct(mem, 1);
    const std::vector<uint8_t> bytes = Written(mem);
    char* out = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&out, &size);
    EXPECT_FALSE(session_to_text_file(bytes.data(), uint32_t(bytes.size()), f, true));
    std::fclose(f);
    EXPECT_EQ(std::string(out, size), "\n");
    std::free(out);
    token_end(mem);
    session_free(mem);
}
