#include "ScriptTestSupport.h"

#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/TokenCatalogue.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace
{
// The catalogue's lists as the numbering contract states them.
const std::vector<int> kLongParameters = {
    1,   2,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  25,  26,  27,  28,  29,  30,  31,
    34,  35,  36,  41,  42,  43,  44,  49,  50,  59,  60,  61,  62,  64,  67,  68,  69,  70,  75,
    76,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 110, 111, 112, 113, 123, 124,
    125, 130, 131, 132, 134, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 152,
    153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 168, 169, 170, 171, 172, 173,
    174, 175, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193};
const std::vector<int> kShortParameters = {
    3,   4,   17,  18,  19,  20,  21,  22,  23,  24,  32,  33,  37,  38,  39,  45,  46,  47,  48,  51,
    52,  53,  54,  55,  56,  57,  58,  63,  65,  66,  71,  72,  73,  74,  78,  79,  80,  81,  82,  83,
    84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  107, 108, 109, 114, 115, 116, 117, 118, 119,
    120, 121, 122, 126, 127, 128, 129, 133, 135, 136, 150, 151, 166, 167, 176, 177, 178, 179};
const std::map<int, std::vector<int>> kRequirementWords = {
    {0x0000, {4,   7,   8,   19,  28,  42,  47,  55,  59,  81,  86,  102, 107, 108, 114,
              118, 119, 121, 122, 123, 133, 139, 146, 162, 163, 164, 166, 167, 168, 169,
              170, 227, 236, 237, 238, 253, 287, 301, 302, 319, 320, 346, 348, 350}},
    {0x0006, {32, 33, 34, 89, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 130, 134, 136, 213}},
    {0x000A, {37, 38, 41, 43, 44, 49, 78, 120, 124, 279}},
    {0x0012, {27}},
    {0x0020, {40}},
    {0x0022, {39}},
    {0x0042, {35, 36}},
    {0x0082, {255}},
    {0x0100, {11, 12, 13, 51, 105, 116, 132, 263, 266}},
    {0x0102, {1, 2, 53, 54, 295, 296, 334, 335}},
};
const std::set<int> kNeverRegisteredTokens = {0, 10, 165, 347, 349, 351};

// Test stand-ins for two handlers that are built elsewhere: each registers
// its catalogue row and remembers the flag it was given in mode 1.
bool gOpenFlag = false;
int gOpenCalls = 0;
bool TestProcOpen(short mode, session_channel*, token_header*, char**, bool flag)
{
    if (mode == 0)
        return register_token_row(55, TestProcOpen);
    ++gOpenCalls;
    gOpenFlag = flag;
    return true;
}
bool TestProcOpacitySlider(short mode, session_channel*, token_header*, char**, bool)
{
    if (mode == 0)
        return register_parameter_row(1, TestProcOpacitySlider);
    return true;
}

class Catalogue : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        unbind_script_handlers();
        bind_script_handler("proc_open", TestProcOpen);
        bind_script_handler("proc_opacity_slider", TestProcOpacitySlider);
        ASSERT_TRUE(initialize_scripts());
    }
    void TearDown() override
    {
        unbind_script_handlers();
        ScriptTest::TearDown();
    }
    std::vector<const kw_table_entry*> Keyword(const std::string& text)
    {
        std::vector<const kw_table_entry*> found;
        for (int i = 0; i < n_kw_table; ++i)
            if (kw_table[i].getKeyword() == text)
                found.push_back(&kw_table[i]);
        return found;
    }
};

TEST_F(Catalogue, StartUpFillsTheTablesWithoutAnAlert)
{
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_EQ(n_kw_table, 493);
    EXPECT_EQ(kTokenCatalogueSize, 293);
    EXPECT_EQ(kReservedTokenCount, 53);
    EXPECT_EQ(kParameterCatalogueSize, 189);
    EXPECT_EQ(kRetiredParameterCount, 3);
    int retiredTokens = 0;
    for (int i = 0; i < kTokenCount; ++i)
        retiredTokens += (to_table[i].requirements & kTokenRetired) ? 1 : 0;
    EXPECT_EQ(retiredTokens, 53);
    int retiredParameters = 0;
    for (int i = 0; i < kParameterCount; ++i)
        retiredParameters += (pn_table[i].flags & kParameterRetired) ? 1 : 0;
    EXPECT_EQ(retiredParameters, 3);
}

TEST_F(Catalogue, EveryNumberIsListedOnceAndNoneTwice)
{
    std::set<int> tokens;
    for (int i = 0; i < kTokenCatalogueSize; ++i)
        EXPECT_TRUE(tokens.insert(kTokenCatalogue[i].token).second) << kTokenCatalogue[i].token;
    for (int i = 0; i < kReservedTokenCount; ++i)
        EXPECT_TRUE(tokens.insert(kReservedTokens[i]).second) << kReservedTokens[i];
    for (int n : kNeverRegisteredTokens)
        EXPECT_TRUE(tokens.insert(n).second) << n;
    EXPECT_EQ(tokens.size(), 352u) << "every token number is catalogued, reserved or left free";

    std::set<int> parameters;
    for (int i = 0; i < kParameterCatalogueSize; ++i)
        EXPECT_TRUE(parameters.insert(kParameterCatalogue[i].parameter).second);
    for (int i = 0; i < kRetiredParameterCount; ++i)
        EXPECT_TRUE(parameters.insert(kRetiredParameters[i]).second);
    EXPECT_EQ(*parameters.rbegin(), 193) << "194 and above belong to the simple parameters";
    EXPECT_EQ(parameters.count(0) + parameters.count(77), 0u);
    EXPECT_EQ(parameters.size(), 192u);
}

TEST_F(Catalogue, ParameterSizesFollowTheLists)
{
    EXPECT_EQ(kLongParameters.size() + kShortParameters.size(), size_t(kParameterCatalogueSize));
    for (int n : kLongParameters)
    {
        ASSERT_NE(find_parameter_row(n), nullptr) << n;
        EXPECT_TRUE(find_parameter_row(n)->is_long) << n;
        EXPECT_EQ(pn_table[n].flags, kParameterLong) << n;
    }
    for (int n : kShortParameters)
    {
        ASSERT_NE(find_parameter_row(n), nullptr) << n;
        EXPECT_FALSE(find_parameter_row(n)->is_long) << n;
        EXPECT_EQ(pn_table[n].flags, 0) << n;
    }
}

TEST_F(Catalogue, RequirementWordsAndFlagsFollowTheLists)
{
    std::map<int, int> listed;
    for (const auto& [word, tokens] : kRequirementWords)
        for (int n : tokens)
            listed[n] = word;
    for (int i = 0; i < kTokenCatalogueSize; ++i)
    {
        const TokenCatalogueRow& row = kTokenCatalogue[i];
        int expected = listed.count(row.token) ? listed[row.token] : 0x0002;
        EXPECT_EQ(row.requirements, expected) << row.token;
        EXPECT_EQ(to_table[row.token].requirements, expected) << row.token;
    }
    const std::map<int, int> flags = {{40, 1},  {55, 1}, {56, 1},  {58, 1}, {59, 1},
                                      {336, 1}, {19, 9}, {139, 9}, {146, 9}};
    for (int n = 0; n < kTokenCount; ++n)
        EXPECT_EQ(to_table[n].playback_flags, flags.count(n) ? flags.at(n) : 0) << n;
}

TEST_F(Catalogue, KeywordsAreUniqueSaveStrokePlayback)
{
    std::map<std::string, int> seen;
    for (int i = 0; i < n_kw_table; ++i)
        ++seen[kw_table[i].getKeyword()];
    for (const auto& [keyword, count] : seen)
        EXPECT_EQ(count, keyword == "stroke_playback" ? 2 : 1) << keyword;
    // The reader finds the first entry: token 71's handler registered first.
    const TokenCatalogueRow* first = nullptr;
    for (int i = 0; i < kTokenCatalogueSize && !first; ++i)
        if (kTokenCatalogue[i].keyword && std::string(kTokenCatalogue[i].keyword) == "stroke_playback")
            first = &kTokenCatalogue[i];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->token, 71);
    EXPECT_STREQ(first->handler, "proc_a_stroke_playback");
}

TEST_F(Catalogue, AlternatePairsCarryOneAndZero)
{
    int pairs = 0;
    for (int i = 0; i < kTokenCatalogueSize; ++i)
        if (kTokenCatalogue[i].alternate_keyword)
        {
            ++pairs;
            auto first = Keyword(kTokenCatalogue[i].keyword);
            auto second = Keyword(kTokenCatalogue[i].alternate_keyword);
            ASSERT_EQ(first.size(), 1u);
            ASSERT_EQ(second.size(), 1u);
            EXPECT_EQ(first[0]->alternate, 1);
            EXPECT_EQ(second[0]->alternate, 0);
        }
    EXPECT_EQ(pairs, 15);
}

TEST_F(Catalogue, ABuiltHandlerIsReachedByBothItsKeywordsWithTheirFlags)
{
    auto open5 = Keyword("tavrin5_open");
    auto open = Keyword("open");
    ASSERT_EQ(open5.size(), 1u);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open5[0]->handler, &TestProcOpen);
    EXPECT_EQ(open[0]->handler, &TestProcOpen);
    open5[0]->handler(1, nullptr, nullptr, nullptr, open5[0]->alternate != 0);
    EXPECT_TRUE(gOpenFlag);
    open[0]->handler(1, nullptr, nullptr, nullptr, open[0]->alternate != 0);
    EXPECT_FALSE(gOpenFlag);
    EXPECT_EQ(token_handler(55), &TestProcOpen);
    EXPECT_EQ(to_table[55].playback_flags, kTokenMakesDocument);
    EXPECT_EQ(parameter_handler(token_header{5, 1, 12}), &TestProcOpacitySlider);
    EXPECT_EQ(Keyword("penetration_slider")[0]->handler, &TestProcOpacitySlider);
}

TEST_F(Catalogue, RowsWithoutABuiltHandlerAreRefusedByName)
{
    auto stroke = Keyword("shape_stroke_color");
    ASSERT_EQ(stroke.size(), 1u);
    EXPECT_EQ(stroke[0]->handler, nullptr);
    EXPECT_EQ(token_handler(208), nullptr);
    EXPECT_EQ(to_table[208].requirements, 0x0002) << "the row stands without its handler";
    std::string text = script_refusal_text(token_header{208, 0, 8});
    EXPECT_NE(text.find("shape_stroke_color"), std::string::npos) << text;
    EXPECT_NE(text.find("proc_shape_stroke_color"), std::string::npos) << text;
    text = script_refusal_text(token_header{5, 2, 12});
    EXPECT_NE(text.find("concentration_slider"), std::string::npos) << text;
    text = script_refusal_text(token_header{6, 2, 10});
    EXPECT_NE(text.find("wrong size"), std::string::npos) << text;
}

TEST_F(Catalogue, StoredTokensOutsideTheCatalogueHaveNoHandler)
{
    for (int n : {10, 165, 347, 351, 343, 5, 6, 64})
    {
        EXPECT_EQ(token_handler(n), nullptr) << n;
        EXPECT_EQ(find_token_row(n), nullptr) << n;
        if (n != 5 && n != 6) // those name their parameter
        {
            EXPECT_NE(script_refusal_text(token_header{short(n), 0, 8}).find(std::to_string(n)),
                      std::string::npos);
        }
    }
    EXPECT_EQ(token_handler(352), nullptr);
    EXPECT_EQ(token_handler(-3), nullptr);
}

TEST_F(Catalogue, SpotChecksOfTheContract)
{
    struct Case
    {
        int token;
        const char* keyword;
        const char* handler;
    };
    const Case cases[] = {
        {1, "stroke_start", "proc_stroke_start"},
        {208, "shape_stroke_color", "proc_shape_stroke_color"},
        {329, "new_layer_mask", "proc_new_layer_mask"},
        {333, "load_selection_from_layer", "proc_load_selection_from_layer"},
        {263, "script_version_number", "proc_script_version_number"},
        {350, "flowmap", "proc_flowmap_change"},
        {14, nullptr, "proc_rectangle_fill"},
        {296, nullptr, "proc_stroke_multipoint_6"},
    };
    for (const Case& c : cases)
    {
        const TokenCatalogueRow* row = find_token_row(c.token);
        ASSERT_NE(row, nullptr) << c.token;
        if (c.keyword)
            EXPECT_STREQ(row->keyword, c.keyword);
        else
            EXPECT_EQ(row->keyword, nullptr);
        EXPECT_STREQ(row->handler, c.handler);
    }
    EXPECT_STREQ(find_parameter_row(193)->keyword, "transition_finish");
    EXPECT_STREQ(find_parameter_row(57)->keyword, "dab_type");
}
} // namespace
