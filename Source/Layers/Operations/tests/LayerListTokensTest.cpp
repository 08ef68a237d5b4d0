#include "LayerOperationsFixture.h"

#include "Source/Layers/LayerWalkers.h"
#include "ScriptTokenSupport.h"
#include "Source/Layers/Operations/LayerListTokens.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/Undo/UndoOperations.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
std::map<std::string, cruiser*> g_paths;
std::vector<std::string> g_visibility;

class LayerListTokensTest : public LayerOperationsTest
{
protected:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        install_undo_hooks();
        bind_layer_list_script_handlers();
        ASSERT_TRUE(initialize_scripts());
        g_paths.clear();
        g_visibility.clear();
        layer_list_token_host.interpret_path = [](const char* path) -> cruiser*
        {
            auto it = g_paths.find(path);
            return it == g_paths.end() ? nullptr : it->second;
        };
        layer_list_token_host.set_visibility = [](cruiser* l, bool visible)
        {
            g_visibility.push_back(std::string(l->name.GetUTF8()) + (visible ? " shown" : " hidden"));
            l->flags = visible ? (l->flags & ~kCruiserHidden) : (l->flags | kCruiserHidden);
        };
    }
    void TearDown() override
    {
        kill_all_sessions();
        layer_list_token_host = LayerListTokenHost();
        doc->dispose_undo_redo();
        LayerOperationsTest::TearDown();
    }
    static std::vector<uint8_t> Import(const std::string& text, short* error = nullptr)
    {
        return ImportScript(text, error);
    }
    static std::string Print(const std::vector<uint8_t>& tokens, bool* whole = nullptr)
    {
        return PrintTokens(tokens, whole);
    }
    static bool Run(script_handler handler, short mode, const std::vector<uint8_t>& bytes)
    {
        return RunToken(handler, mode, bytes);
    }
    static std::vector<uint8_t> Be16(int v) { return {uint8_t(v >> 8), uint8_t(v)}; }
    static std::vector<uint8_t> Be32(int32_t v)
    {
        return {uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16), uint8_t(uint32_t(v) >> 8),
                uint8_t(v)};
    }
    static std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
    {
        std::vector<uint8_t> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};

TEST_F(LayerListTokensTest, FloatNameTokenByteForByteAndMethodsUpTo25)
{
    struct Case
    {
        const char* line;
        std::vector<uint8_t> bytes;
    } cases[] = {
        // Name "Ab": length byte and two bytes, one zero to make it even.
        {"floating_name_and_options \"Ab\" top -3 left 40000 algorithm 12\n",
         Cat({Be16(91), Be16(0), Be32(18), Be16(-3), Be16(32767), Be16(12), {2, 'A', 'b', 0}})},
        {"floating_name_and_options \"Abc\" top 0 left 0 algorithm 30\n",
         Cat({Be16(91), Be16(0), Be32(18), Be16(0), Be16(0), Be16(25), {3, 'A', 'b', 'c'}})},
        {"floating_name_and_options \"\" top 1 left 2 algorithm -1\n",
         Cat({Be16(91), Be16(0), Be32(16), Be16(1), Be16(2), Be16(0), {0, 0}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        std::vector<uint8_t> tokens = Import(c.line);
        EXPECT_EQ(tokens, c.bytes);
    }
    // A method the program prints reads back as itself.
    std::vector<uint8_t> tokens = Import(cases[0].line);
    EXPECT_EQ(Print(tokens), "floating_name_and_options \"Ab\" top -3 left 32767 algorithm 12\n");
}

TEST_F(LayerListTokensTest, FloatNameReaderRefusesNamesTheTokenCannotHold)
{
    const std::vector<uint8_t> good =
        Cat({Be16(91), Be16(0), Be32(18), Be16(0), Be16(0), Be16(3), {2, 'A', 'b', 0}});
    EXPECT_TRUE(Run(proc_float_name, 2, good));
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"length byte past the token",
         Cat({Be16(91), Be16(0), Be32(18), Be16(0), Be16(0), Be16(3), {9, 'A', 'b', 0}})},
        {"odd name field", Cat({Be16(91), Be16(0), Be32(17), Be16(0), Be16(0), Be16(3), {1, 'A', 0}})},
        {"no name field", Cat({Be16(91), Be16(0), Be32(14), Be16(0), Be16(0), Be16(3)})},
        {"method out of range",
         Cat({Be16(91), Be16(0), Be32(18), Be16(0), Be16(0), Be16(26), {2, 'A', 'b', 0}})},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Run(proc_float_name, 2, c.bytes)) << c.what;
}

TEST_F(LayerListTokensTest, FloaterMovePrintsLinesOfAtMost64BytesAndReadsBack)
{
    const std::string item(100, 'x');
    std::string text = "floater_move item_size 100\n";
    text += "  string_data  " + item.substr(0, 30) + "\n";
    text += "  string_data  " + item.substr(30, 35) + " " + item.substr(65) + "\n";
    text += "  floater_move2 to_size 3\n  string_data  a b c\n";
    std::vector<uint8_t> tokens = Import(text);
    ASSERT_FALSE(tokens.empty());
    // 16 + 100 + 3 is odd: one zero byte keeps the length even.
    EXPECT_EQ(std::vector<uint8_t>(tokens.begin(), tokens.begin() + 16),
              Cat({Be16(150), Be16(0), Be32(120), Be32(100), Be32(3)}));
    EXPECT_EQ(tokens.size(), 120u);
    bool whole = false;
    const std::string printed = Print(tokens, &whole);
    EXPECT_TRUE(whole);
    EXPECT_EQ(printed, "floater_move item_size 100\n  string_data  " + item.substr(0, 64) +
                           "\n  string_data  " + item.substr(64) +
                           "\n  floater_move2 to_size 3\n  string_data  abc\n");
    EXPECT_EQ(Import(printed), tokens);
}

TEST_F(LayerListTokensTest, AControlCharacterInAReferenceFailsWithError22)
{
    // The import forgets the status when it ends: the handler is asked
    // directly, its continuation lines on the reader's stream.
    std::string rest = "  string_data  a\x01z\n";
    parm = fmemopen(rest.data(), rest.size(), "rb");
    ASSERT_NE(parm, nullptr);
    err_code = 0;
    session_channel* ch = token_start(kMemoryChannel, 0);
    char line[] = " open 1 visible 1 item_size 3\r";
    char* cursor = line;
    EXPECT_FALSE(proc_floater_list_attributes(1, ch, nullptr, &cursor, false));
    EXPECT_EQ(err_code, 22);
    std::fclose(parm);
    parm = nullptr;
    err_code = 0;
    token_end(ch);
    session_free(ch);
    EXPECT_TRUE(
        Import("floater_list_attributes open 1 visible 1 item_size 3\n  string_data  a\x01z\n").empty());
}

TEST_F(LayerListTokensTest, ReferenceSizesAreCheckedAgainstTheTokenLength)
{
    struct Case
    {
        const char* what;
        script_handler handler;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"move as written", proc_floater_move,
         Cat({Be16(150), Be16(0), Be32(20), Be32(2), Be32(2), {'a', 'b', 'c', 'd'}}), true},
        {"negative item size", proc_floater_move,
         Cat({Be16(150), Be16(0), Be32(20), Be32(-2), Be32(6), {'a', 'b', 'c', 'd'}}), false},
        {"negative target size", proc_floater_move,
         Cat({Be16(150), Be16(0), Be32(20), Be32(6), Be32(-2), {'a', 'b', 'c', 'd'}}), false},
        {"sizes beyond the token", proc_floater_move,
         Cat({Be16(150), Be16(0), Be32(20), Be32(0x7FFFFFF0), Be32(0x7FFFFFF0), {'a', 'b', 'c', 'd'}}),
         false},
        {"sizes short of the token", proc_floater_move,
         Cat({Be16(150), Be16(0), Be32(20), Be32(1), Be32(1), {'a', 'b', 'c', 'd'}}), false},
        {"attributes as written", proc_floater_list_attributes,
         Cat({Be16(256), Be16(0), Be32(18), {1, 0}, Be32(4), {'a', 'b', 'c', 'd'}}), true},
        {"negative reference size", proc_floater_list_attributes,
         Cat({Be16(256), Be16(0), Be32(18), {1, 0}, Be32(-1), {'a', 'b', 'c', 'd'}}), false},
        {"reference beyond the token", proc_floater_list_attributes,
         Cat({Be16(256), Be16(0), Be32(18), {1, 0}, Be32(1 << 30), {'a', 'b', 'c', 'd'}}), false},
    };
    for (const Case& c : cases)
        for (short mode : {2, 3, 4})
            EXPECT_EQ(Run(c.handler, mode, c.bytes), c.accepted) << c.what << " mode " << mode;
}

// Without a stand-in the tokens reach the program's own rename-and-move and
// selection by path.
TEST_F(LayerListTokensTest, PlayedNameAndOptionsRenameAndMoveTheCurrentLayer)
{
    layer* a = Pixels(0, 0, 10, 10, 0xFF000000u, "A");
    Append(doc, a);
    doc->set_selected_cruiser(a);
    const Rect was = a->bounds;
    struct Case
    {
        std::vector<uint8_t> name; // padded Pascal string
        const char* expected;
    } cases[] = {
        {{5, 'M', 'o', 'v', 'e', 'd'}, "Moved"},
        {{2, 0xFF, 0xFE, 0}, "Moved"}, // not UTF-8: the name stays
    };
    int moves = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        session_channel* rec = token_start(kMemoryChannel, 0);
        rec->flags |= kChannelBroadcast;
        const std::vector<uint8_t> bytes =
            Cat({Be16(91), Be16(0), Be32(int32_t(14 + c.name.size())), Be16(5), Be16(-3), Be16(12), c.name});
        EXPECT_TRUE(Run(proc_float_name, 3, bytes));
        ++moves;
        EXPECT_STREQ(a->name.GetUTF8(), c.expected);
        EXPECT_EQ(a->bounds.top, was.top + 5 * moves);
        EXPECT_EQ(a->bounds.left, was.left - 3 * moves);
        EXPECT_EQ(a->composite_method, 12);
        const auto* start = reinterpret_cast<const uint8_t*>(*rec->data);
        EXPECT_EQ(std::vector<uint8_t>(start, static_cast<const uint8_t*>(rec->cursor)), bytes);
        token_end(rec);
        session_free(rec);
    }
}

TEST_F(LayerListTokensTest, PlayedFloatingSelectSelectsByThePathWithoutAStandIn)
{
    layer* a = Pixels(0, 0, 10, 10, 0xFF000000u, "A");
    layer* b = Pixels(0, 0, 10, 10, 0xFF000000u, "B");
    Append(doc, a);
    Append(doc, b);
    a->selected = 1;
    std::vector<uint8_t> tokens = Import("floating_select \"/1\"\n");
    ASSERT_FALSE(tokens.empty());
    session_channel* rec = token_start(kMemoryChannel, 0);
    rec->flags |= kChannelBroadcast;
    EXPECT_TRUE(Run(proc_float_select, 3, tokens));
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 1) << "the last member is number 1";
    const auto* start = reinterpret_cast<const uint8_t*>(*rec->data);
    EXPECT_EQ(std::vector<uint8_t>(start, static_cast<const uint8_t*>(rec->cursor)), tokens);
    token_end(rec);
    session_free(rec);
}

TEST_F(LayerListTokensTest, FloaterMoveToANamelessTargetMovesNothingAndStillRecords)
{
    layer* a = Pixels(0, 0, 10, 10, 0xFF000000u, "A");
    layer* b = Pixels(0, 0, 10, 10, 0xFF000000u, "B");
    Append(doc, a);
    Append(doc, b);
    g_paths["a"] = a;
    session_channel* rec = token_start(kMemoryChannel, 0);
    rec->flags |= kChannelBroadcast;
    const std::vector<uint8_t> bytes = Cat({Be16(150), Be16(0), Be32(18), Be32(1), Be32(1), {'a', 'z'}});
    EXPECT_TRUE(Run(proc_floater_move, 3, bytes));
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{a, b}));
    const auto* start = reinterpret_cast<const uint8_t*>(*rec->data);
    EXPECT_EQ(std::vector<uint8_t>(start, static_cast<const uint8_t*>(rec->cursor)), bytes);
    // Named: A goes directly above B, with undo.
    g_paths["z"] = b;
    EXPECT_TRUE(Run(proc_floater_move, 3, bytes));
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{b, a}));
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{a, b}));
    token_end(rec);
    session_free(rec);
}

TEST_F(LayerListTokensTest, MovingOutOfAGroupRecomputesThatGroup)
{
    layer* inside = Pixels(0, 0, 10, 10, 0xFF000000u, "in");
    inside->bounds = Rect{0, 0, 10, 10};
    layer* other = Pixels(20, 20, 5, 5, 0xFF000000u, "other");
    other->bounds = Rect{20, 20, 25, 25};
    layer* top = Pixels(30, 30, 5, 5, 0xFF000000u, "top");
    top->bounds = Rect{30, 30, 35, 35};
    cruiser_group* g = Group("G", {inside, other});
    g->open = 1;
    compute_group_rect(g);
    ASSERT_EQ(g->bounds.top, 0);
    Append(doc, g);
    Append(doc, top);
    do_floater_move(inside, top);
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{g, top, inside}));
    EXPECT_EQ(g->bounds.top, 20);
    EXPECT_EQ(g->bounds.left, 20);
}

TEST_F(LayerListTokensTest, AGroupIsNeverMovedInsideItself)
{
    layer* a = Pixels(0, 0, 10, 10, 0xFF000000u, "A");
    layer* deep = Pixels(0, 0, 10, 10, 0xFF000000u, "deep");
    cruiser_group* inner = Group("inner", {deep});
    cruiser_group* outer = Group("outer", {a, inner});
    layer* top = Pixels(0, 0, 10, 10, 0xFF000000u, "top");
    Append(doc, outer);
    Append(doc, top);
    for (cruiser* target : {static_cast<cruiser*>(a), static_cast<cruiser*>(deep)})
    {
        do_floater_move(outer, target);
        EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{outer, top}));
        EXPECT_TRUE(emptyqueue(&doc->undo_queue)) << "no entry for a move that is not made";
    }
    // A member may still leave for the top level.
    do_floater_move(deep, top);
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{outer, top, deep}));
}

TEST_F(LayerListTokensTest, ListAttributesLeaveAPixelLayersOpenByteAndHideThroughThePanel)
{
    layer* a = Pixels(0, 0, 10, 10, 0xFF000000u, "A");
    Append(doc, a);
    g_paths["A"] = a;
    a->open = 0;
    const std::vector<uint8_t> bytes = Cat({Be16(256), Be16(0), Be32(16), {1, 0}, Be32(1), {'A', 0}});
    EXPECT_TRUE(Run(proc_floater_list_attributes, 3, bytes));
    EXPECT_EQ(a->open, 0);
    EXPECT_EQ(g_visibility, (std::vector<std::string>{"A hidden"}));
}
} // namespace

namespace
{
std::vector<std::string> g_selected_paths;

TEST_F(LayerListTokensTest, FloatingSelectReadsPrintsAndRecordsWhenItSelected)
{
    std::vector<uint8_t> tokens = Import("floating_select \"Group 1/Layer 2\"\n");
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(Print(tokens), "floating_select \"Group 1/Layer 2\"\n");
    layer_list_token_host.set_float_path = [](const char* path)
    {
        g_selected_paths.push_back(path);
        return std::string(path) != "Group 1/Layer 2";
    };
    g_selected_paths.clear();
    session_channel* rec = token_start(kMemoryChannel, 0);
    rec->flags |= kChannelBroadcast;
    EXPECT_TRUE(Run(proc_float_select, 3, tokens));
    EXPECT_EQ(g_selected_paths, (std::vector<std::string>{"Group 1/Layer 2"}));
    EXPECT_EQ(rec->cursor, static_cast<void*>(*rec->data)) << "a failed selection records nothing";
    std::vector<uint8_t> other = Import("floating_select \"Other\"\n");
    EXPECT_TRUE(Run(proc_float_select, 3, other));
    const auto* start = reinterpret_cast<const uint8_t*>(*rec->data);
    EXPECT_EQ(std::vector<uint8_t>(start, static_cast<const uint8_t*>(rec->cursor)), other);
    token_end(rec);
    session_free(rec);
}
} // namespace
