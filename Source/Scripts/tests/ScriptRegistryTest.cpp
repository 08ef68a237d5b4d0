#include "ScriptTestSupport.h"

#include "Source/Scripts/ScriptRegistry.h"

#include <string>

namespace
{
bool HandlerA(short, session_channel*, token_header*, char**, bool)
{
    return true;
}
bool HandlerB(short, session_channel*, token_header*, char**, bool)
{
    return true;
}

// Empty tables, as initialize_scripts leaves them before the handlers run.
class Registry : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        unbind_script_handlers();
        ASSERT_TRUE(initialize_scripts());
        for (int i = 0; i < kTokenCount; ++i)
            to_table[i] = token_table_entry{};
        for (int i = 0; i < kParameterCount; ++i)
            pn_table[i] = parameter_table_entry{};
        n_kw_table = 0;
        kw_table_entry::script_keywords_table.clear();
        alerts.texts.clear();
    }
    std::vector<std::string> Alerts(std::initializer_list<int> items)
    {
        std::vector<std::string> texts;
        for (int i : items)
            texts.push_back("?1_" + std::to_string(i) + "?");
        return texts;
    }
};

TEST_F(Registry, TokenNumbersRunFrom0To351)
{
    register_token(351, HandlerA, 2);
    EXPECT_EQ(to_table[351].handler, &HandlerA);
    EXPECT_EQ(to_table[351].requirements, 2);
    register_token(352, HandlerA, 0);
    register_token(-1, HandlerA, 0);
    register_token_flags(352, 1);
    EXPECT_EQ(alerts.texts, Alerts({460, 460, 460}));
}

TEST_F(Registry, ANumberIsRegisteredOnce)
{
    register_token(20, HandlerA, 2);
    register_token(20, HandlerB, 0);
    EXPECT_EQ(to_table[20].handler, &HandlerA);
    EXPECT_EQ(to_table[20].requirements, 2);
    register_token(343, nullptr, kTokenRetired);
    register_token(343, HandlerB, 0x000A);
    EXPECT_EQ(to_table[343].handler, nullptr);
    EXPECT_EQ(alerts.texts, Alerts({461, 461}));
}

TEST_F(Registry, FlagsGivenFirstSurviveTheRegistration)
{
    register_token_flags(55, kTokenMakesDocument);
    register_token(55, HandlerA, 0);
    register_token_flags(55, kTokenClearsRemapping);
    EXPECT_EQ(to_table[55].playback_flags, 0x0009);
    EXPECT_EQ(to_table[55].handler, &HandlerA);
}

TEST_F(Registry, ANullHandlerRetiresAParameter)
{
    register_parameter_number(40, nullptr, false);
    EXPECT_EQ(pn_table[40].flags, kParameterRetired);
    register_parameter_number(40, HandlerA, false);
    register_parameter_number(1, HandlerA, true);
    register_parameter_number(1, HandlerB, true);
    register_parameter_number(232, HandlerA, true);
    EXPECT_EQ(pn_table[1].flags, kParameterLong);
    EXPECT_EQ(pn_table[1].handler, &HandlerA);
    EXPECT_EQ(alerts.texts, Alerts({463, 463, 462}));
}

TEST_F(Registry, TheKeywordTableHolds500)
{
    for (int i = 0; i < 500; ++i)
        register_keyword(("k" + std::to_string(i)).c_str(), HandlerA);
    EXPECT_TRUE(alerts.texts.empty());
    register_keyword("one more", HandlerA);
    register_keyword_alternate("and another", HandlerA, true);
    EXPECT_EQ(n_kw_table, 500);
    EXPECT_EQ(alerts.texts, Alerts({458, 458}));
    EXPECT_EQ(kw_table[499].getKeyword(), "k499");
}

TEST_F(Registry, AlternateKeywordsAreUnique)
{
    register_keyword("color", HandlerA);
    register_keyword("color", HandlerB); // silently twice
    EXPECT_EQ(n_kw_table, 2);
    EXPECT_TRUE(alerts.texts.empty());
    register_keyword_alternate("color", HandlerB, true);
    register_keyword_alternate("tint", HandlerB, true);
    register_keyword_alternate("tint", HandlerA, false);
    EXPECT_EQ(n_kw_table, 3);
    EXPECT_EQ(kw_table[2].alternate, 1);
    EXPECT_EQ(alerts.texts, Alerts({459, 459}));
}

TEST_F(Registry, AKeywordOutsideTheStoreReadsEmpty)
{
    kw_table_entry e{HandlerA, 0, 12345};
    EXPECT_EQ(e.getKeyword(), "");
    e.keyword_index = -1;
    EXPECT_EQ(e.getKeyword(), "");
}

TEST_F(Registry, ParameterTokensMustMatchTheParametersSize)
{
    register_parameter_number(2, HandlerA, true);
    register_parameter_number(3, HandlerB, false);
    struct Case
    {
        token_header header;
        script_handler expected;
    };
    const Case cases[] = {
        {{5, 2, 12}, &HandlerA},      {{6, 2, 10}, nullptr}, // a short token for a long parameter
        {{6, 3, 10}, &HandlerB},      {{5, 3, 12}, nullptr}, // a long token for a short parameter
        {{5, 0x7F02, 12}, &HandlerA},                        // only the low byte names the parameter
        {{349, 3, 10}, &HandlerB},    {{349, 2, 10}, nullptr}, // a text token, for a parameter that is not long
        {{5, 240, 12}, nullptr},      {{6, 4, 10}, nullptr}, // unregistered
    };
    for (const Case& c : cases)
        EXPECT_EQ(parameter_handler(c.header), c.expected) << c.header.token << " " << c.header.parameter;
}

TEST_F(Registry, TwoRunsBuildTheSameTables)
{
    bind_script_handler("proc_open", HandlerA);
    bind_script_handler("proc_opacity_slider", HandlerB);
    ASSERT_TRUE(initialize_scripts());
    std::vector<token_table_entry> tokens(to_table, to_table + kTokenCount);
    std::vector<parameter_table_entry> parameters(pn_table, pn_table + kParameterCount);
    std::vector<std::string> keywords;
    for (int i = 0; i < n_kw_table; ++i)
        keywords.push_back(kw_table[i].getKeyword() + "/" + std::to_string(kw_table[i].alternate));
    ASSERT_TRUE(initialize_scripts());
    ASSERT_EQ(n_kw_table, short(keywords.size()));
    for (int i = 0; i < n_kw_table; ++i)
        EXPECT_EQ(kw_table[i].getKeyword() + "/" + std::to_string(kw_table[i].alternate),
                  keywords[size_t(i)]);
    EXPECT_EQ(kw_table_entry::script_keywords_table.size(), keywords.size());
    for (int i = 0; i < kTokenCount; ++i)
    {
        EXPECT_EQ(to_table[i].handler, tokens[size_t(i)].handler);
        EXPECT_EQ(to_table[i].requirements, tokens[size_t(i)].requirements);
        EXPECT_EQ(to_table[i].playback_flags, tokens[size_t(i)].playback_flags);
    }
    for (int i = 0; i < kParameterCount; ++i)
    {
        EXPECT_EQ(pn_table[i].handler, parameters[size_t(i)].handler);
        EXPECT_EQ(pn_table[i].flags, parameters[size_t(i)].flags);
    }
    EXPECT_TRUE(alerts.texts.empty());
    unbind_script_handlers();
}

TEST_F(Registry, StartingOverEmptiesTheChannelListAndResumesBroadcasting)
{
    token_start(kMemoryChannel, 0);
    broadcasting_suspended = true;
    kill_all_sessions();
    ASSERT_TRUE(initialize_scripts());
    EXPECT_TRUE(emptyqueue(&session_channels));
    EXPECT_FALSE(broadcasting_suspended);
}
} // namespace
