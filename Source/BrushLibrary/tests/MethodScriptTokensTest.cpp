// The method tokens: "method" and "plugin_method" in text and stream form,
// played back onto the current variant and recorded again.
#include "Source/Scripts/tests/ScriptTestSupport.h"

#include "DataBinding/tests/TestServices.h"
#include "Source/BrushLibrary/CurrentBrush.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/BrushLibrary/MethodMenus.h"
#include "Source/BrushLibrary/MethodScriptTokens.h"
#include "Source/BrushLibrary/VariantScriptTokens.h"
#include "Source/Picture/PluginBrush.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/UIUpdate/UpdateTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Halvane::Tavrin::DispatchCache;

class MethodTokens : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        InstallTestServices<TestServices>();
        bind_variant_token_handlers();
        ASSERT_TRUE(initialize_scripts());
        saved = bdef;
        DispatchCache::instance()->clear();
    }
    void TearDown() override
    {
        bdef = saved;
        record_method_change = nullptr;
        set_methods_category(1);
        set_methods_subcategory(0);
        DispatchCache::instance()->clear();
        unbind_script_handlers();
        ScriptTest::TearDown();
    }

    std::vector<uint8_t> Import(const std::string& text, bool* ok)
    {
        session_channel* ch = token_start(kMemoryChannel, 0);
        FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        *ok = text_stream_to_session(ch, f);
        std::fclose(f);
        std::vector<uint8_t> bytes = Written(ch);
        token_end(ch);
        session_free(ch);
        return bytes;
    }

    static std::string Print(const std::vector<uint8_t>& bytes, bool* whole = nullptr)
    {
        char* out = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&out, &size);
        const bool ok = session_to_text_file(bytes.data(), uint32_t(bytes.size()), f, false);
        std::fclose(f);
        std::string text(out, size);
        std::free(out);
        if (whole)
            *whole = ok;
        return text;
    }

    // Plays the token at the start of bytes; what it records, as text.
    bool Play(const std::vector<uint8_t>& bytes, std::string* recorded = nullptr)
    {
        session_channel* out = BroadcastMemoryChannel();
        session_channel* ch = session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
        token_header h;
        EXPECT_EQ(session_get_bytes(ch, &h, sizeof h, kFieldHeader), 0);
        playback_state pbs{};
        script_handler handler = h.token == 6 ? parameter_handler(h) : to_table[h.token].handler;
        EXPECT_NE(handler, nullptr);
        const bool ok = handler && handler(3, ch, &h, reinterpret_cast<char**>(&pbs), false);
        session_term(ch);
        session_free(ch);
        if (recorded)
            *recorded = Print(Written(out));
        token_end(out);
        session_free(out);
        return ok;
    }

    static short Published(short id) { return DispatchCache::instance()->getShortValue(id); }

    BrushDefinition saved;
};

TEST_F(MethodTokens, LinesBecomeTokensAndPrintBack)
{
    struct Case
    {
        const char* line;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"method 31\n", {0, 6, 0, 3, 0, 0, 0, 10, 0, 31}},
        {"method 137\n", {0, 6, 0, 3, 0, 0, 0, 10, 0, 137}},
        {"plugin_method \"Foo\"\n", {1, 31, 0, 0, 0, 0, 0, 12, 3, 'F', 'o', 'o'}},
        {"plugin_method \"Ab\"\n", {1, 31, 0, 0, 0, 0, 0, 12, 2, 'A', 'b', 0}},
        {"plugin_method \"\"\n", {1, 31, 0, 0, 0, 0, 0, 10, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        bool ok = false;
        const std::vector<uint8_t> bytes = Import(c.line, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(Print(bytes), c.line);
    }
}

TEST_F(MethodTokens, MalformedLinesAndTokensAreRefused)
{
    for (const char* line : {"method x\n", "method 3 4\n", "method\n", "plugin_method Foo\n",
                             "plugin_method \"A\" more\n", "plugin_method \"open\n"})
    {
        SCOPED_TRACE(line);
        bool ok = true;
        Import(line, &ok);
        EXPECT_FALSE(ok);
    }
    struct Bad
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Bad tokens[] = {
        {"name past the payload", {1, 31, 0, 0, 0, 0, 0, 12, 200, 'x', 'y', 'z'}},
        {"no payload", {1, 31, 0, 0, 0, 0, 0, 8}},
        {"method without its value", {0, 6, 0, 3, 0, 0, 0, 8}},
    };
    for (const Bad& b : tokens)
    {
        SCOPED_TRACE(b.what);
        bool whole = true;
        Print(b.bytes, &whole);
        EXPECT_FALSE(whole);
        const short before = bdef.pen_type;
        EXPECT_FALSE(Play(b.bytes));
        EXPECT_EQ(bdef.pen_type, before);
    }
}

TEST_F(MethodTokens, PlayedMethodsBecomeCurrentAndAreRecordedTwice)
{
    struct Case
    {
        const char* line;
        short method, category, subcategory;
        const char* recorded;
    };
    const Case cases[] = {
        {"method 31\n", 31, 3, 2, "method 31\nmethod 31\n"},
        // A mask method ends as its cover counterpart.
        {"method 38\n", 5, 1, 3, "method 5\nmethod 5\n"},
        {"method 35\n", 1, 1, 0, "method 1\nmethod 1\n"},
        {"method 60\n", 60, 10, 2, "method 60\nmethod 60\n"},
        // No plug-in brush is registered: method 2 stands in.
        {"plugin_method \"Sparkle\"\n", 2, 1, 1, "method 2\nmethod 2\n"},
        {"plugin_method \"\"\n", 2, 1, 1, "method 2\nmethod 2\n"},
        {"method 104\n", 104, 9, 4, "method 2\nmethod 2\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        bdef.pen_type = 1;
        bool ok = false;
        const std::vector<uint8_t> bytes = Import(c.line, &ok);
        ASSERT_TRUE(ok);
        std::string recorded;
        ASSERT_TRUE(Play(bytes, &recorded));
        EXPECT_EQ(get_methods_category(), c.category);
        EXPECT_EQ(get_methods_subcategory(), c.subcategory);
        EXPECT_EQ(Published(kBrushMethodUpdate), c.category);
        EXPECT_EQ(Published(kBrushSubmethodUpdate), c.subcategory);
        EXPECT_EQ(bdef.pen_type, c.method);
        EXPECT_EQ(recorded, c.recorded);
    }
}

TEST_F(MethodTokens, NothingIsRecordedWhileAStrokePreviewIsDrawn)
{
    bool ok = false;
    const std::vector<uint8_t> bytes = Import("method 17\n", &ok);
    ASSERT_TRUE(ok);
    std::string recorded;
    BeginStrokePreview();
    ASSERT_TRUE(Play(bytes, &recorded));
    EndStrokePreview();
    EXPECT_EQ(bdef.pen_type, 17);
    EXPECT_EQ(recorded, "");
}

// Older scripts kept the text line's quotes inside the identifier: a leading
// one goes when at least two characters remain to look at, then a trailing
// one, and the plug-in brush so named becomes the method.
TEST_F(MethodTokens, PlayedPluginIdentifiersLoseTheirStoredQuotes)
{
    plugin_brush_entry pen;
    pen.name[0] = 5;
    std::memcpy(pen.name + 1, "Pen A", 5);
    pen.flags = kPluginBrushPenType;
    pen.type = 100;
    plugin_brushes.push_back(pen);
    struct Case
    {
        std::string stored;
        short method;
        const char* recorded;
    };
    const Case cases[] = {
        {"\"Pen A\"", 100, "plugin_method \"Pen A\"\nplugin_method \"Pen A\"\n"},
        {"\"Pen A", 100, "plugin_method \"Pen A\"\nplugin_method \"Pen A\"\n"},
        {"Pen A\"", 100, "plugin_method \"Pen A\"\nplugin_method \"Pen A\"\n"},
        {"Pen A", 100, "plugin_method \"Pen A\"\nplugin_method \"Pen A\"\n"},
        // One quote alone is only a trailing one: nothing is left to name.
        {"\"", 2, "method 2\nmethod 2\n"},
        {"\"\"Pen A\"", 2, "method 2\nmethod 2\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        forget_plugin_brush_lock();
        bdef.pen_type = 1;
        const size_t padded = (1 + c.stored.size() + 1) & ~size_t(1);
        std::vector<uint8_t> bytes = {1, 31, 0, 0, 0, 0, 0, uint8_t(8 + padded), uint8_t(c.stored.size())};
        bytes.insert(bytes.end(), c.stored.begin(), c.stored.end());
        bytes.resize(8 + padded, 0);
        std::string recorded;
        ASSERT_TRUE(Play(bytes, &recorded));
        EXPECT_EQ(bdef.pen_type, c.method);
        EXPECT_EQ(recorded, c.recorded);
    }
    forget_plugin_brush_lock();
    plugin_brushes.clear();
}
} // namespace
