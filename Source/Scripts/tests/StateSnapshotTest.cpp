#include "ScriptTestSupport.h"

#include "Source/Scripts/Playback.h"
#include "Source/Scripts/ScriptPanel.h"
#include "Source/Scripts/StateSnapshot.h"
#include "Source/UIUpdate/UpdateTable.h"

#include <vector>

namespace
{
// (token, parameter, value) of each written parameter change; the other
// tokens by number alone.
std::vector<std::vector<int>> Decode(const std::vector<uint8_t>& b)
{
    std::vector<std::vector<int>> tokens;
    for (size_t at = 0; at + 8 <= b.size();)
    {
        int token = b[at] << 8 | b[at + 1];
        int parameter = int16_t(b[at + 2] << 8 | b[at + 3]);
        size_t length = size_t(b[at + 6] << 8 | b[at + 7]);
        if (token == 6)
            tokens.push_back({token, parameter, int16_t(b[at + 8] << 8 | b[at + 9])});
        else
            tokens.push_back({token});
        at += length;
    }
    return tokens;
}

class StateSnapshot : public ScriptTest
{
protected:
    void TearDown() override
    {
        state_snapshot_host = StateSnapshotHost{};
        ScriptTest::TearDown();
    }
};

TEST_F(StateSnapshot, WritesTheOwnersTokensAndItsOwnParameterChangesInOrder)
{
    state_snapshot_host.record_content = [](session_channel* ch) { rec_token_direct(ch, 4); };
    state_snapshot_host.use_brush_grid = [] { return short(1); };
    state_snapshot_host.record_tool_and_options = [](session_channel* ch) { rec_token_direct(ch, 42); };
    state_snapshot_host.preserve_transparency = [] { return short(1); };
    state_snapshot_host.pick_up_underlying_colour = [] { return short(3); };
    state_snapshot_host.record_wind_direction = [](session_channel* ch) { rec_token_direct(ch, 320); };
    session_channel* ch = token_start(kMemoryChannel, 0);
    record_state_stuff_direct(ch);
    const std::vector<std::vector<int>> expected = {{4}, {6, 55, 1}, {42}, {6, 127, 1}, {6, 129, 3}, {320}};
    EXPECT_EQ(Decode(Written(ch)), expected);
}

TEST_F(StateSnapshot, PickUpOffWritesNoChangeAndTheGridChangeStays)
{
    session_channel* ch = token_start(kMemoryChannel, 0);
    record_state_stuff_direct(ch);
    const std::vector<std::vector<int>> expected = {{6, 55, 0}, {6, 127, 0}};
    EXPECT_EQ(Decode(Written(ch)), expected);
}

TEST_F(StateSnapshot, TheBroadcastFormGoesOnlyToRecordingChannelsAndHonoursSuspension)
{
    session_channel* recording = BroadcastMemoryChannel();
    session_channel* private_channel = token_start(kMemoryChannel, 0);
    record_state_stuff();
    EXPECT_EQ(Decode(Written(recording)).size(), 2u);
    EXPECT_TRUE(Written(private_channel).empty());
    broadcasting_suspended = true;
    record_state_stuff();
    broadcasting_suspended = false;
    EXPECT_EQ(Decode(Written(recording)).size(), 2u);
    record_state_stuff_direct(private_channel);
    EXPECT_EQ(Decode(Written(private_channel)).size(), 2u);
    EXPECT_EQ(Decode(Written(recording)).size(), 2u);
}

// The panel's states: running flag, paused, stepping, and the buttons.
struct PanelCase
{
    void (*change)();
    bool running, paused, play, pause, step;
};

TEST(ScriptPanel, StateChangesSetTheFlagsAndButtons)
{
    const PanelCase cases[] = {
        {session_begin, true, false, true, false, false},
        {session_exit_playback_single_step, false, true, false, true, false},
        {session_finished, false, false, false, false, false},
    };
    auto* cache = Halvane::Tavrin::DispatchCache::instance();
    for (const PanelCase& c : cases)
    {
        setFullPlayback(true);
        single_stepping = true;
        play_paused = !c.paused;
        c.change();
        EXPECT_EQ(isFullPlayback(), c.running);
        EXPECT_EQ(play_paused, c.paused);
        EXPECT_FALSE(single_stepping);
        EXPECT_EQ(cache->getBoolValue(kPlayButtonUpdate), c.play);
        EXPECT_EQ(cache->getBoolValue(kPauseButtonUpdate), c.pause);
        EXPECT_EQ(cache->getBoolValue(kSingleStepButtonUpdate), c.step);
    }
    setFullPlayback(false);
}
} // namespace
