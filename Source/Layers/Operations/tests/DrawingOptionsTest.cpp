#include "LayerOperationsFixture.h"

#include "Source/Layers/Operations/DrawingOptions.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/Session.h"
#include "Source/Startup/ApplicationGlobals.h"
#include "Source/Startup/Preferences.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
class DrawingOptionsTest : public LayerOperationsTest
{
protected:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        saved_preserve = preserve_transparency;
        saved_pick_up = pick_up_underlying_color;
        recording = token_start(kMemoryChannel, 0);
        ASSERT_NE(recording, nullptr);
        recording->flags |= kChannelBroadcast;
    }
    void TearDown() override
    {
        token_end(recording);
        session_free(recording);
        kill_all_sessions();
        preserve_transparency = saved_preserve;
        pick_up_underlying_color = saved_pick_up;
        prefs.auto_select_layer = 0;
        drawing_options_host = DrawingOptionsHost();
        LayerOperationsTest::TearDown();
    }
    std::vector<uint8_t> Written() const
    {
        const auto* start = reinterpret_cast<const uint8_t*>(*recording->data);
        return std::vector<uint8_t>(start, static_cast<const uint8_t*>(recording->cursor));
    }
    static bool Play(script_handler handler, short parameter, int16_t value)
    {
        const uint8_t bytes[] = {0, 6, 0,  uint8_t(parameter),  0,
                                 0, 0, 10, uint8_t(value >> 8), uint8_t(value)};
        session_channel* ch = session_init(kMemoryChannel, bytes, int32_t(sizeof bytes));
        token_header h{};
        bool ok = session_get_bytes(ch, &h, 8, kFieldHeader) == 0 && handler(3, ch, &h, nullptr, false);
        session_free(ch);
        return ok;
    }
    uint8_t saved_preserve = 0;
    uint8_t saved_pick_up = 0;
    session_channel* recording = nullptr;
};

TEST_F(DrawingOptionsTest, PreserveTransparencyFromAScriptSwitchesPickUpOffFirst)
{
    pick_up_underlying_color = 1;
    preserve_transparency = 0;
    ASSERT_TRUE(Play(proc_preserve_transparency, kPreserveTransparencyParameter, 1));
    EXPECT_EQ(pick_up_underlying_color, 0);
    EXPECT_EQ(preserve_transparency, 1);
    EXPECT_EQ(Written(),
              (std::vector<uint8_t>{0, 6, 0, 129, 0, 0, 0, 10, 0, 0, 0, 6, 0, 127, 0, 0, 0, 10, 0, 1}));
}

TEST_F(DrawingOptionsTest, ChangeProceduresRecordTheirParameterAndRebuildForPixelLayers)
{
    static int rebuilds = 0;
    rebuilds = 0;
    drawing_options_host.rebuild_pen = [] { ++rebuilds; };
    layer* l = Pixels(0, 0, 10, 10, 0xFF000000u, "L");
    Append(doc, l);
    MakeCurrent(l);
    pick_up_underlying_color = 1;
    preserve_transparency_changeproc(0, true);
    EXPECT_EQ(rebuilds, 1);
    // With pick-up on, its state is recorded after preserve transparency.
    EXPECT_EQ(Written(),
              (std::vector<uint8_t>{0, 6, 0, 127, 0, 0, 0, 10, 0, 1, 0, 6, 0, 129, 0, 0, 0, 10, 0, 1}));
    auto_select_layer_changeproc(0, true);
    EXPECT_EQ(prefs.auto_select_layer, 1);
}

TEST_F(DrawingOptionsTest, CheckBoxLinesReadAndPrint)
{
    struct Case
    {
        script_handler handler;
        const char* line;
        bool accepted;
        std::vector<uint8_t> bytes;
        const char* printed;
    } cases[] = {
        {proc_auto_select_layer,
         " checked\r",
         true,
         {0, 6, 0, 126, 0, 0, 0, 10, 0, 1},
         "auto_select_layer checked\n"},
        {proc_pick_up_underlying_color,
         " unchecked\r",
         true,
         {0, 6, 0, 129, 0, 0, 0, 10, 0, 0},
         "pick_up_underlying_color unchecked\n"},
        {proc_preserve_transparency, " maybe\r", false, {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        err_abort = 0;
        err_code = 0;
        session_channel* ch = token_start(kMemoryChannel, 0);
        std::string buffer = c.line;
        char* cursor = buffer.data();
        EXPECT_EQ(c.handler(1, ch, nullptr, &cursor, false), c.accepted);
        if (c.accepted)
        {
            const auto* start = reinterpret_cast<const uint8_t*>(*ch->data);
            std::vector<uint8_t> bytes(start, static_cast<const uint8_t*>(ch->cursor));
            EXPECT_EQ(bytes, c.bytes);
            session_channel* in = session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
            token_header h{};
            ASSERT_EQ(session_get_bytes(in, &h, 8, kFieldHeader), 0);
            char printed[64] = {};
            ochan = fmemopen(printed, sizeof printed, "w");
            EXPECT_TRUE(c.handler(2, in, &h, nullptr, false));
            std::fclose(ochan);
            ochan = nullptr;
            EXPECT_STREQ(printed, c.printed);
            session_free(in);
        }
        token_end(ch);
        session_free(ch);
    }
    err_abort = 0;
    err_code = 0;
}
} // namespace
