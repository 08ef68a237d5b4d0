// Every handler built so far, whatever library it lives in: each of its
// line forms reads into a token, prints, and the printed text reads back
// into the same bytes and prints the same again. A handler bound without a
// line here fails the coverage check, so new handlers join the table.
#include "ScriptTestSupport.h"

#include "Platform/DateTime/DateTime.h"
#include "Source/Contents/Recording/SimpleParamKinds.h"
#include "Source/Layers/Create/LayerCreation.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/SessionMetaTokens.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace
{
class HandlerRoundTrip : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        Platform::PinCurrentTime(1797487509);
        bind_session_meta_handlers();
        bind_layer_creation_script_handlers();
        InstallSimpleParams();
        ASSERT_TRUE(initialize_scripts());
    }
    void TearDown() override
    {
        unbind_script_handlers();
        set_simple_params_maker(nullptr);
        Platform::UnpinCurrentTime();
        ScriptTest::TearDown();
    }

    static std::vector<uint8_t> Import(const std::string& text, bool& ok)
    {
        session_channel* ch = token_start(kMemoryChannel, 0);
        FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        ok = text_stream_to_session(ch, f);
        std::fclose(f);
        std::vector<uint8_t> bytes = Written(ch);
        token_end(ch);
        session_free(ch);
        return bytes;
    }

    static std::string Print(const std::vector<uint8_t>& bytes, bool& ok)
    {
        char* out = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&out, &size);
        ok = session_to_text_file(bytes.data(), uint32_t(bytes.size()), f, false);
        std::fclose(f);
        std::string text(out, size);
        std::free(out);
        return text;
    }
};

// The line forms of the handlers that are not simple parameters.
const char* const kLines[] = {
    "create_floater x 10 y -20 width 300 height 1\n",
    "create_water_color x -32767 y 0 width 1 height 32767\n",
    "start_time date Thu, Dec 17, 2026 time 6:05 AM\n",
    "end_time date Thu, Dec 17, 2026 time 11:59 PM\n",
    "artist_name \"Ann Lee\"\n",
    "instruction_string \"\"\n",
    "playback_session \"Sky, then sea\"\n",
    "playback_reference_rectangle top -32767 left 0 bottom 32767 right 1\n",
    "view_rot_angle \"-3.141586\"\n",
    "is_tavrin_3\n",
    "script_version_number version 1\n",
    "start_random 7\n",
    "start_random -2147483648 2147483647\n",
};

std::string KeywordOf(const std::string& line)
{
    return line.substr(0, line.find_first_of(" \n"));
}

TEST_F(HandlerRoundTrip, EveryLineOfEveryHandlerReadsBackIntoItsToken)
{
    std::vector<std::string> lines(std::begin(kLines), std::end(kLines));
    for (int i = 0; i < kSimpleParamRowCount; ++i)
    {
        const SimpleParamRow& r = kSimpleParamRows[i];
        switch (r.kind)
        {
        case SimpleParamKind::Bool:
            lines.push_back(std::string(r.keyword) + " checked\n");
            lines.push_back(std::string(r.keyword) + " unchecked\n");
            break;
        case SimpleParamKind::Short:
            lines.push_back(std::string(r.keyword) + " " + std::to_string(int(r.maximum)) + "\n");
            break;
        case SimpleParamKind::Float:
            lines.push_back(std::string(r.keyword) + " " + std::to_string(r.minimum) + "\n");
            lines.push_back(std::string(r.keyword) + " " + std::to_string((r.minimum + r.maximum) / 3) +
                            "\n");
            break;
        }
    }

    std::set<std::string> covered;
    for (const std::string& line : lines)
    {
        SCOPED_TRACE(line);
        covered.insert(KeywordOf(line));
        bool ok = false;
        std::vector<uint8_t> bytes = Import(line, ok);
        ASSERT_TRUE(ok);
        ASSERT_FALSE(bytes.empty());
        std::string printed = Print(bytes, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(KeywordOf(printed), KeywordOf(line));
        EXPECT_EQ(bytes, Import(printed, ok));
        EXPECT_TRUE(ok);
        EXPECT_EQ(Print(Import(printed, ok), ok), printed);
    }
    EXPECT_TRUE(alerts.texts.empty());

    // Every keyword bound to a handler has a line above.
    for (short i = 0; i < n_kw_table; ++i)
        if (kw_table[i].handler)
            EXPECT_EQ(covered.count(kw_table[i].getKeyword()), 1u) << kw_table[i].getKeyword();
}

// The whole table as one script: the tokens follow one another and print
// back in order.
TEST_F(HandlerRoundTrip, AllLinesAsOneScriptPrintBackInOrder)
{
    std::string text;
    for (const char* line : kLines)
        text += line;
    bool ok = false;
    std::vector<uint8_t> bytes = Import(text, ok);
    ASSERT_TRUE(ok);
    std::string printed = Print(bytes, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Import(printed, ok), bytes);
    EXPECT_EQ(printed.substr(0, printed.find('\n') + 1), std::string(kLines[0]));
}
} // namespace
