#include "ScriptTestSupport.h"

#include "Source/BrushLibrary/BrushFilePreference.h"
#include "Source/BrushParameters/BrushSeed.h"
#include "Source/Canvas/Canvas.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Movies/MovieFrames.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptPanel.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/SessionMetaTokens.h"
#include "Source/Selection/SelectionEdges.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Utility/Random.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Tokens the tests give handlers of their own, with the requirement words
// the cases need.
constexpr short kPlain = 200;
constexpr short kNeedsALayer = 201;
constexpr short kNeedsADocument = 202;
constexpr short kPoint = 203;
constexpr short kFailing = 204;
constexpr short kOneField = 206;

std::vector<short> gPlayed;
std::vector<int16_t> gValues;

// Plays a token by reading its one 16-bit field.
bool proc_one_field(short mode, session_channel* ch, token_header*, char**, bool)
{
    if (mode != 3)
        return true;
    int16_t value = 0;
    if (session_get_bytes(ch, &value, 2, kField16) != 0)
        return false;
    gValues.push_back(value);
    return true;
}

bool proc_test(short mode, session_channel* ch, token_header* header, char**, bool)
{
    if (mode != 3)
        return true;
    skip_token(ch, header);
    gPlayed.push_back(header->token);
    return header->token != kFailing;
}

bool WhiteThumbnail(uint32_t* pixels)
{
    for (int i = 0; i < 64 * 64; ++i)
        pixels[i] = 0xFF336699u;
    return true;
}

class Playback : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        bind_session_meta_handlers();
        ASSERT_TRUE(initialize_scripts());
        const std::pair<short, uint16_t> rows[] = {{kPlain, 0},
                                                   {kNeedsALayer, kNeedsLayer},
                                                   {kNeedsADocument, kNeedsDocument},
                                                   {kPoint, kNoSingleStepPause},
                                                   {kFailing, 0}};
        for (auto [token, requirements] : rows)
            to_table[token] = token_table_entry{proc_test, 0, requirements};
        to_table[kOneField] = token_table_entry{proc_one_field, 0, 0};
        gPlayed.clear();
        gValues.clear();
        single_stepping = false;
        play_paused = false;
        save_frames_on_playback = false;
        Halvane::Tavrin::Content::Script::SetThumbnailSource(WhiteThumbnail);
    }
    void TearDown() override
    {
        playback_stop(true);
        session_finished();
        Halvane::Tavrin::Content::Script::SetThumbnailSource(nullptr);
        canvas_main_buffer = nullptr;
        unbind_script_handlers();
        ScriptTest::TearDown();
    }

    // A library script of the text's lines and then the tokens, ended by
    // the end token; its number.
    short Record(const char* name, const std::string& text, const std::vector<short>& tokens = {})
    {
        session_channel* ch = token_start(kLibraryChannel, 0);
        EXPECT_NE(ch, nullptr);
        if (!text.empty())
        {
            FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
            EXPECT_TRUE(text_stream_to_session(ch, f));
            std::fclose(f);
        }
        for (short t : tokens)
            rec_token_direct(ch, t);
        rec_token_direct(ch, 0);
        short number = ch->script_no;
        token_end(ch);
        session_free(ch);
        unsigned char pascal[32];
        pascal[0] = uint8_t(std::strlen(name));
        std::memcpy(pascal + 1, name, pascal[0]);
        library->SetScriptName(number, pascal);
        return number;
    }

    bool HasThumbnail(short number)
    {
        unsigned char name[32];
        bool has = false, visible = false;
        library->GetScriptInfo(number, name, has, visible);
        return has;
    }

    // A document of four layers, the last of them a group of two.
    void OpenDocument()
    {
        doc.is_canvas = 1;
        for (const char* name : {"A", "B", "C"})
            Add(&doc, new layer(), name);
        group = make_empty_cruiser_group();
        Add(&doc, group, "G");
        Add(group, new layer(), "G1");
        Add(group, new layer(), "G2");
        canvas_main_buffer = &doc;
    }

    static cruiser* Add(cruiser_group* into, cruiser* item, const char* name)
    {
        item->name = name;
        insqueue(into->members.prev, item);
        return item;
    }

    std::vector<std::string> Selected(cruiser_group* in)
    {
        std::vector<std::string> names;
        for (queue* q = in->members.next; q != &in->members; q = q->next)
            if (queue_cruiser(q)->selected)
                names.push_back(queue_cruiser(q)->name.GetUTF8());
        return names;
    }

    canvas doc{true};
    cruiser_group* group = nullptr;
};

TEST_F(Playback, AScriptOfItsEndTokenStopsAtTheFirstStepAndTakesTheThumbnail)
{
    OpenDocument();
    short number = Record("empty", "");
    ASSERT_FALSE(HasThumbnail(number));
    ASSERT_TRUE(playback_init(number, 1));
    EXPECT_TRUE(isFullPlayback());
    EXPECT_TRUE(playback_suspend_broadcasting);
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_EQ(global_pbs, nullptr);
    EXPECT_FALSE(isFullPlayback());
    EXPECT_FALSE(playback_suspend_broadcasting);
    EXPECT_TRUE(HasThumbnail(number));
    EXPECT_FALSE(handleScriptStepEvent()) << "nothing runs any more";
}

// The first word of a script's thumbnail; 0 when it has none.
uint32_t FirstThumbnailWord(short number)
{
    std::vector<uint8_t> block(Halvane::Tavrin::Content::kScriptThumbnailBlockBytes);
    if (!Halvane::Tavrin::Content::ScriptLibrary::Current()->LoadScriptThumbnail(number, block.data()))
        return 0;
    uint32_t word;
    std::memcpy(&word, block.data() + 8, 4);
    return word;
}

uint32_t gThumbnailWord = 0;
bool UniformThumbnail(uint32_t* pixels)
{
    for (int i = 0; i < 64 * 64; ++i)
        pixels[i] = gThumbnailWord;
    return true;
}

// Only an all-white stored thumbnail counts as none and is replaced by the
// document's; any other is kept.
TEST_F(Playback, AnAllWhiteThumbnailIsReplacedAndAnyOtherKept)
{
    OpenDocument();
    const struct
    {
        uint32_t stored;
        uint32_t after;
    } cases[] = {{0xFFFFFFFFu, 0xFF336699u}, {0xFFFFFFFEu, 0xFFFFFFFEu}, {0x00000000u, 0x00000000u}};
    for (const auto& c : cases)
    {
        short number = Record("thumb", "");
        gThumbnailWord = c.stored;
        Halvane::Tavrin::Content::Script::SetThumbnailSource(UniformThumbnail);
        auto* item = Halvane::Tavrin::Content::ScriptLibrary::GetItemByScriptNo(number);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->CaptureThumbnail());
        ASSERT_TRUE(HasThumbnail(number));
        Halvane::Tavrin::Content::Script::SetThumbnailSource(WhiteThumbnail);
        ASSERT_TRUE(playback_init(number, 1));
        EXPECT_TRUE(handleScriptStepEvent());
        EXPECT_EQ(global_pbs, nullptr);
        EXPECT_EQ(FirstThumbnailWord(number), c.after) << std::hex << c.stored;
    }
}

TEST_F(Playback, WithoutADocumentTheThumbnailStaysAndNothingStartsWithoutData)
{
    short number = Record("empty", "");
    ASSERT_TRUE(playback_init(number, 1));
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_FALSE(HasThumbnail(number));
    EXPECT_FALSE(playback_init(999, 1)) << "no such script";
}

TEST_F(Playback, ATokenNeedingALayerIsSkippedWithoutOne)
{
    OpenDocument();
    short number = Record("layer", "", {kNeedsALayer, kPlain});
    ASSERT_TRUE(playback_init(number, 1));
    EXPECT_TRUE(playback_step(global_pbs, false));
    EXPECT_TRUE(gPlayed.empty());
    EXPECT_TRUE(playback_step(global_pbs, false));
    EXPECT_EQ(gPlayed, std::vector<short>{kPlain});

    // With a current layer it plays.
    gPlayed.clear();
    playback_stop(true);
    doc.set_selected_cruiser(queue_cruiser(doc.members.next));
    ASSERT_TRUE(playback_init(number, 1));
    EXPECT_TRUE(playback_step(global_pbs, false));
    EXPECT_EQ(gPlayed, std::vector<short>{kNeedsALayer});
}

// Each requirement a document cannot meet skips its token without error;
// met, the token plays.
TEST_F(Playback, UnmetRequirementsSkipTheirToken)
{
    OpenDocument();
    constexpr short kRequiring = 205;
    struct Case
    {
        uint16_t requirement;
        void (*meet)(canvas&);
    };
    static cruiser* wet;
    wet = new layer();
    wet->kind = kCruiserWaterColor;
    const Case cases[] = {
        {kNeedsSelectionOrLayer, [](canvas& d) { d.set_selected_cruiser(queue_cruiser(d.members.next)); }},
        {kNeedsPlainSelection, nullptr},
        {kNeedsClipboard, [](canvas&) { playback_host.clipboard_filled = [] { return true; }; }},
        {kNeedsUndo, nullptr},
        {kNeedsWatercolorLayer, [](canvas& d) { d.set_selected_cruiser(wet); }},
    };
    Add(&doc, wet, "W");
    const PlaybackHost savedHost = playback_host;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requirement);
        to_table[kRequiring] = token_table_entry{proc_test, 0, c.requirement};
        doc.set_selected_cruiser(nullptr);
        gPlayed.clear();
        const short number = Record("requiring", "", {kRequiring, kPlain});
        ASSERT_TRUE(playback_init(number, 1));
        EXPECT_TRUE(playback_step(global_pbs, false));
        EXPECT_TRUE(gPlayed.empty());
        EXPECT_TRUE(playback_step(global_pbs, false));
        EXPECT_EQ(gPlayed, std::vector<short>{kPlain});
        playback_stop(true);
        if (c.meet)
        {
            c.meet(doc);
            gPlayed.clear();
            ASSERT_TRUE(playback_init(number, 1));
            EXPECT_TRUE(playback_step(global_pbs, false));
            EXPECT_EQ(gPlayed, std::vector<short>{kRequiring});
            playback_stop(true);
        }
        playback_host = savedHost;
    }
    doc.set_selected_cruiser(nullptr);
    to_table[kRequiring] = token_table_entry{};
}

TEST_F(Playback, WithoutADocumentATokenThatNeedsOneShowsAlert173)
{
    short number = Record("doc", "", {kNeedsADocument, kPlain});
    ASSERT_TRUE(playback_init(number, 1));
    EXPECT_FALSE(playback_step(global_pbs, false));
    EXPECT_TRUE(aborted);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], w_to_utf8(GetListText(1, 173)));
    EXPECT_FALSE(playback_stop(true)) << "an aborted playback ends reporting false";
    EXPECT_FALSE(aborted);
    EXPECT_TRUE(gPlayed.empty());
}

TEST_F(Playback, AFailingHandlerOrAMissingOneEndsThePlayback)
{
    OpenDocument();
    short number = Record("fail", "", {kPlain, kFailing, kPlain});
    ASSERT_TRUE(playback_init(number, 1));
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_EQ(global_pbs, nullptr);
    EXPECT_EQ(gPlayed, (std::vector<short>{kPlain, kFailing}));

    to_table[kPlain].handler = nullptr;
    short other = Record("unhandled", "", {kPlain, kNeedsALayer});
    ASSERT_TRUE(playback_init(other, 1));
    EXPECT_FALSE(playback_step(global_pbs, false));
}

// A script of these stored bytes, ended by the end token.
short RecordBytes(std::vector<uint8_t> bytes)
{
    bytes.resize(bytes.size() + 8, 0);
    session_channel* ch = token_start(kLibraryChannel, 0);
    token_put_inner(ch, bytes.data(), short(bytes.size()), kFieldBytes);
    const short number = ch->script_no;
    token_end(ch);
    session_free(ch);
    return number;
}

// A token whose record holds more than its handler reads (a field a later
// version added): the following token is still read from its own header.
TEST_F(Playback, ATokenLongerThanItsHandlerReadsIsPassedOver)
{
    OpenDocument();
    const short number = RecordBytes({0, 206, 0, 0, 0, 0, 0, 14, 0x01, 0x02, 0x00, 0xC8, 0x00, 0x00, //
                                      0, 206, 0, 0, 0, 0, 0, 10, 0x00, 0x07});
    ASSERT_TRUE(playback_init(number, 1));
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_EQ(gValues, (std::vector<int16_t>{0x0102, 7}));
    EXPECT_TRUE(gPlayed.empty()) << "no token was read out of the payload";
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_EQ(global_pbs, nullptr) << "the end token ended it";
    EXPECT_TRUE(alerts.texts.empty());
}

// A token whose record is shorter than its handler needs ends the playback
// with the reader's message; the handler never gets the next token's bytes.
TEST_F(Playback, ATruncatedTokenEndsThePlaybackWithAMessage)
{
    OpenDocument();
    const short number = RecordBytes({0, 206, 0, 0, 0, 0, 0, 8, //
                                      0, 206, 0, 0, 0, 0, 0, 10, 0x00, 0x07});
    ASSERT_TRUE(playback_init(number, 1));
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_EQ(global_pbs, nullptr);
    EXPECT_TRUE(gValues.empty());
    EXPECT_EQ(alerts.texts, std::vector<std::string>{"session_get_bytes: token too short"});
}

TEST_F(Playback, ANestedPlaybackEndsWithinTheStepAndTheOuterGoesOn)
{
    OpenDocument();
    Record("inner", "", {kPoint});
    short outer = Record("outer", "playback_session \"inner\"\n", {kPlain});
    ASSERT_TRUE(playback_init(outer, 1));
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_EQ(playback_depth(), 2);
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_EQ(gPlayed, std::vector<short>{kPoint});
    // The inner script's end: it is ended and the outer one stays running.
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_EQ(playback_depth(), 1);
    EXPECT_TRUE(isFullPlayback());
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_EQ(gPlayed, (std::vector<short>{kPoint, kPlain}));
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_EQ(global_pbs, nullptr);
}

TEST_F(Playback, AThirteenthNestedPlaybackIsRefusedWithAlert557)
{
    OpenDocument();
    short self = Record("self", "playback_session \"self\"\n");
    ASSERT_TRUE(playback_init(self, 1));
    int deepest = 0;
    for (int i = 0; i < 40 && isFullPlayback(); ++i)
    {
        handleScriptStepEvent();
        deepest = std::max(deepest, playback_depth());
    }
    EXPECT_EQ(deepest, kMostNestedPlaybacks);
    EXPECT_EQ(global_pbs, nullptr);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], w_to_utf8(GetListText(1, 557)));
}

TEST_F(Playback, AMemoryScriptPlaysNoNestedScript)
{
    Record("inner", "", {kPlain});
    session_channel* ch = token_start(kMemoryChannel, 0);
    FILE* f = fmemopen(const_cast<char*>("playback_session \"inner\"\n"), 25, "rb");
    ASSERT_TRUE(text_stream_to_session(ch, f));
    std::fclose(f);
    rec_token_direct(ch, kPoint);
    std::vector<uint8_t> bytes = Written(ch);
    token_end(ch);
    session_free(ch);
    EXPECT_TRUE(playback_session(bytes.data(), int32_t(bytes.size()), TZkStringUTF8("look"), false));
    EXPECT_EQ(gPlayed, std::vector<short>{kPoint});
    EXPECT_EQ(global_pbs, nullptr);
    EXPECT_FALSE(isFullPlayback());
}

TEST_F(Playback, SynchronousPlaybackSetsTheRunningStackAside)
{
    OpenDocument();
    short outer = Record("outer", "", {kPlain});
    short look = Record("look", "", {kPoint, kPoint});
    ASSERT_TRUE(playback_init(outer, 1));
    playback_state* running = global_pbs;
    EXPECT_TRUE(playback_session(look, 1, false));
    EXPECT_EQ(global_pbs, running);
    EXPECT_TRUE(isFullPlayback());
    EXPECT_EQ(gPlayed, (std::vector<short>{kPoint, kPoint}));
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_EQ(gPlayed.back(), kPlain);
}

TEST_F(Playback, SingleSteppingPausesAfterAStrokeNotInsideIt)
{
    OpenDocument();
    short number = Record("stroke", "", {kPoint, kPoint, kPlain, kPlain});
    ASSERT_TRUE(playback_init(number, 1));
    single_stepping = true;
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_TRUE(isFullPlayback()) << "points run on";
    EXPECT_FALSE(play_paused);
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_FALSE(isFullPlayback()) << "the stroke's end pauses";
    EXPECT_TRUE(play_paused);
    EXPECT_TRUE(Halvane::Tavrin::DispatchCache::instance()->getBoolValue(kPauseButtonUpdate));
    EXPECT_FALSE(handleScriptStepEvent()) << "paused: no step";
    EXPECT_EQ(gPlayed, (std::vector<short>{kPoint, kPoint, kPlain}));
}

TEST_F(Playback, TheStopKeyEndsEveryPlayback)
{
    OpenDocument();
    Record("inner", "", {kPlain});
    short outer = Record("outer", "playback_session \"inner\"\n", {kPlain});
    ASSERT_TRUE(playback_init(outer, 1));
    EXPECT_TRUE(handleScriptStepEvent());
    ASSERT_EQ(playback_depth(), 2);
    handleScriptStopEvent();
    EXPECT_EQ(global_pbs, nullptr);
    EXPECT_FALSE(isFullPlayback());
    EXPECT_FALSE(Halvane::Tavrin::DispatchCache::instance()->getBoolValue(kPlayButtonUpdate));
}

TEST_F(Playback, DocumentTokensAreRefusedOnMovieFrames)
{
    OpenDocument();
    to_table[kPlain].playback_flags = kTokenMakesDocument;
    short number = Record("frames", "", {kPlain});
    ASSERT_TRUE(playback_init(number, 3));
    EXPECT_FALSE(playback_step(global_pbs, false));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], w_to_utf8(GetListText(1, 307)));
    EXPECT_TRUE(aborted);
}

TEST_F(Playback, DocumentTokensAreRefusedWhileFramesAreSaved)
{
    OpenDocument();
    set_movie_frames(&doc, 5);
    save_frames_on_playback = true;
    frame_time_delta = 1 << 30;
    to_table[kPlain].playback_flags = kTokenMakesDocument;
    short number = Record("frames", "", {kPlain});
    ASSERT_TRUE(playback_init(number, 1));
    EXPECT_FALSE(playback_step(global_pbs, false));
    EXPECT_TRUE(gPlayed.empty());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], w_to_utf8(GetListText(1, 404)));
    EXPECT_TRUE(aborted);
    playback_stop(true);
    set_movie_frames(&doc, 0);
    save_frames_on_playback = false;
    frame_time_delta = 60;
}

TEST_F(Playback, SavingFramesNeedsAMovieAndStoresAFramePerEndedPlayback)
{
    OpenDocument();
    save_frames_on_playback = true;
    short number = Record("frames", "", {kPlain});
    EXPECT_FALSE(playback_init(number, 1)) << "not a movie";
    EXPECT_EQ(global_pbs, nullptr);
    set_movie_frames(&doc, 5);
    frame_time_delta = 1 << 30; // no frame advances inside the playback
    ASSERT_TRUE(playback_init(number, 1));
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_TRUE(handleScriptStepEvent());
    EXPECT_EQ(global_pbs, nullptr);
    EXPECT_EQ(current_movie_frame(&doc), 1);
    set_movie_frames(&doc, 0);
    save_frames_on_playback = false;
    frame_time_delta = 60;
}

// Layer paths: numbered from the end of each list, the last being 1.
struct PathCase
{
    const char* path;
    bool result;
    std::vector<std::string> selected; // at the top level
    const char* current;               // null: none
    short alert;                       // 0: none
};

TEST_F(Playback, LayerPathsSelectFromTheEndOfTheList)
{
    const std::string longZeros = "/" + std::string(254, '0') + "1";
    const PathCase cases[] = {
        {"/2,3", true, {"B", "C"}, "C", 0},    {"2", false, {}, nullptr, 0},
        {"/4", true, {"A"}, "A", 0},           {"/0", true, {"A"}, "A", 0},
        {"/5", false, {}, nullptr, 245},       {"/2/1", false, {}, nullptr, 243},
        {"/2;", false, {"C"}, "C", 244},       {"/99999999999999999999999", false, {}, nullptr, 245},
        {longZeros.c_str(), true, {}, "G", 0}, {"", true, {}, nullptr, 0},
    };
    OpenDocument();
    for (const PathCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        alerts.texts.clear();
        doc.set_selected_cruiser(queue_cruiser(doc.members.next));
        EXPECT_EQ(set_float_path(c.path), c.result);
        if (std::string(c.path) != longZeros)
            EXPECT_EQ(Selected(&doc), c.selected);
        cruiser* current = doc.selected_cruiser;
        if (c.current)
            EXPECT_TRUE(current && current->name.GetUTF8() == std::string(c.current));
        else
            EXPECT_TRUE(!current || current == &doc);
        if (c.alert)
        {
            ASSERT_EQ(alerts.texts.size(), 1u);
            EXPECT_EQ(alerts.texts[0], w_to_utf8(GetListText(1, c.alert)));
        }
        else
            EXPECT_TRUE(alerts.texts.empty());
    }
}

TEST_F(Playback, APathDescendsIntoAGroup)
{
    OpenDocument();
    EXPECT_TRUE(set_float_path("/1/2"));
    EXPECT_TRUE(group->open);
    EXPECT_EQ(Selected(group), std::vector<std::string>{"G1"});
    EXPECT_EQ(doc.selected_cruiser->name.GetUTF8(), std::string("G1"));
}

TEST_F(Playback, TheReferenceRectangleSetsTheScaleFromAMarquee)
{
    OpenDocument();
    SelectionEdges::SelectRect(&doc, Rect{0, 0, 100, 200});
    short number = Record("ref", "playback_reference_rectangle top 0 left 0 bottom 100 right 100\n");
    ASSERT_TRUE(playback_init(number, 1));
    ASSERT_TRUE(playback_step(global_pbs, false));
    EXPECT_EQ(global_pbs->scale_x, 131072);
    EXPECT_EQ(global_pbs->scale_y, 65536);
    EXPECT_TRUE(global_pbs->remap);
    playback_stop(true);

    do_selection_none(&doc);
    ASSERT_TRUE(playback_init(number, 1));
    global_pbs->remap = 1;
    ASSERT_TRUE(playback_step(global_pbs, false));
    EXPECT_FALSE(global_pbs->remap);
}

TEST_F(Playback, TheVersionTokenReopensThePreferredBrushLibraryFromVersion6)
{
    set_preferred_brush_file("Tavrin Brushes");
    set_open_brush_file("Old Brushes");
    const int before = brush_file_reopen_count();
    short five = Record("five", "script_version_number version 5\n");
    ASSERT_TRUE(playback_init(five, 1));
    ASSERT_TRUE(playback_step(global_pbs, false));
    EXPECT_EQ(global_pbs->script_version, 5);
    EXPECT_TRUE(global_pbs->version_3_script);
    EXPECT_EQ(open_brush_file(), "Old Brushes");
    playback_stop(true);

    short six = Record("six", "script_version_number version 6\n");
    ASSERT_TRUE(playback_init(six, 1));
    ASSERT_TRUE(playback_step(global_pbs, false));
    EXPECT_EQ(open_brush_file(), "Tavrin Brushes");
    EXPECT_EQ(brush_file_reopen_count(), before + 1);
}

// start_random: the generator's state, then the brush seed.
class StartRandom : public Playback
{
protected:
    // The two 32-bit values of the 16-byte token at the start of bytes.
    static std::pair<int32_t, int32_t> Values(const std::vector<uint8_t>& b)
    {
        auto at = [&](size_t o) {
            return int32_t(uint32_t(b[o]) << 24 | uint32_t(b[o + 1]) << 16 | uint32_t(b[o + 2]) << 8 |
                           b[o + 3]);
        };
        return {at(8), at(12)};
    }
};

TEST_F(StartRandom, OneNumberBecomesASixteenByteTokenWithTheBrushSeed)
{
    set_new_brush_seed(4242);
    session_channel* ch = token_start(kMemoryChannel, 0);
    FILE* f = fmemopen(const_cast<char*>("start_random 7\nstart_random 9 31\n"), 33, "rb");
    ASSERT_TRUE(text_stream_to_session(ch, f));
    std::fclose(f);
    std::vector<uint8_t> bytes = Written(ch);
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(bytes[7], 16);
    EXPECT_EQ(Values(bytes), (std::pair<int32_t, int32_t>{7, 4242}));
    EXPECT_EQ(Values(std::vector<uint8_t>(bytes.begin() + 16, bytes.end())),
              (std::pair<int32_t, int32_t>{9, 31}));
    EXPECT_EQ(get_new_brush_seed(), 31);
    EXPECT_EQ(seed.load(), 9);
    EXPECT_TRUE(random_going.load());
}

TEST_F(StartRandom, ATwelveByteTokenSetsTheGeneratorNotTheSeedAndReRecordsSixteen)
{
    // An older script: the generator's state alone.
    const uint8_t old[] = {0, 105, 0, 0, 0, 0, 0, 12, 0, 0, 0, 77, 0, 0, 0, 0, 0, 0, 0, 0};
    set_new_brush_seed(555);
    seed = 1;
    random_going = false;
    session_channel* recording = BroadcastMemoryChannel();
    EXPECT_TRUE(playback_session(old, int32_t(sizeof old), TZkStringUTF8("old"), false));
    EXPECT_EQ(seed.load(), 77);
    EXPECT_TRUE(random_going.load());
    EXPECT_EQ(get_new_brush_seed(), 555);
    std::vector<uint8_t> bytes = Written(recording);
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(bytes[1], 105);
    EXPECT_EQ(bytes[7], 16);
    EXPECT_EQ(Values(bytes), (std::pair<int32_t, int32_t>{77, 555}));
}

TEST_F(StartRandom, PrintsOneOrTwoNumbersByItsLength)
{
    const uint8_t twelve[] = {0, 105, 0, 0, 0, 0, 0, 12, 0, 0, 0, 77, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t sixteen[] = {0,    105,  0,    0,    0, 0, 0, 16, 0, 0, 0, 77,
                               0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0,  0, 0, 0, 0};
    auto print = [](const uint8_t* b, size_t n)
    {
        char* out = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&out, &size);
        session_to_text_file(b, uint32_t(n), f, false);
        std::fclose(f);
        std::string text(out, size);
        std::free(out);
        return text;
    };
    EXPECT_EQ(print(twelve, sizeof twelve), "start_random 77\n");
    EXPECT_EQ(print(sixteen, sizeof sixteen), "start_random 77 -2\n");
}
} // namespace
