#include "ScriptTestSupport.h"

#include "Source/Scripts/Session.h"
#include "Source/Scripts/TokenStream.h"

#include <cstring>

namespace
{
using Bytes = std::vector<uint8_t>;

class Session : public ScriptTest
{
protected:
    session_channel* Over(const Bytes& bytes)
    {
        held = bytes;
        channel = session_init(kMemoryChannel, held.data(), int32_t(held.size()));
        return channel;
    }
    void TearDown() override
    {
        session_free(channel);
        ScriptTest::TearDown();
    }
    Bytes held;
    session_channel* channel = nullptr;
};

TEST_F(Session, TypedReadsSwapOnlyWholeElements)
{
    Over({1, 2, 3, 4, 5, 6, 7});
    uint8_t one = 0;
    ASSERT_EQ(session_get_bytes(channel, &one, 1, kField16), 0);
    EXPECT_EQ(one, 1);
    uint8_t six[6];
    ASSERT_EQ(session_get_bytes(channel, six, 6, kField32), 0);
    EXPECT_EQ(Bytes(six, six + 6), (Bytes{5, 4, 3, 2, 6, 7}));
}

TEST_F(Session, HeadersAreCheckedInOrder)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        short result;
        const char* message; // null: silent
    };
    const Case cases[] = {
        {"a good header", {0, 5, 0, 2, 0, 0, 0, 12}, 0, nullptr},
        {"the end token", {0, 0, 0, 0, 0, 0, 0, 0}, -1, nullptr},
        {"token 352", {0x01, 0x60, 0, 0, 0, 0, 0, 8}, -1, "session_get_bytes: bad token type"},
        {"a negative token", {0x80, 0x01, 0, 0, 0, 0, 0, 8}, -1, "session_get_bytes: bad token type"},
        {"length 9", {0, 5, 0, 0, 0, 0, 0, 9}, -1, "session_get_bytes: bad token length"},
        {"length 2^24", {0, 5, 0, 0, 1, 0, 0, 0}, -1, "session_get_bytes: bad token length"},
        {"a negative length",
         {0, 5, 0, 0, 0xFF, 0xFF, 0xFF, 0xF8},
         -1,
         "session_get_bytes: bad token length"},
        // Lengths below the header's own 8 bytes would give a negative
        // payload to every "length - 8" reader.
        {"length 0", {0, 5, 0, 0, 0, 0, 0, 0}, -1, "session_get_bytes: bad token length"},
        {"length 6", {0, 35, 0, 0, 0, 0, 0, 6}, -1, "session_get_bytes: bad token length"},
        {"token 0 with length 6", {0, 0, 0, 0, 0, 0, 0, 6}, -1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        alerts.texts.clear();
        session_free(channel);
        Over(c.bytes);
        token_header h;
        EXPECT_EQ(session_get_bytes(channel, &h, 8, kFieldHeader), c.result);
        if (c.message)
            EXPECT_EQ(alerts.texts, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(alerts.texts.empty());
    }
}

TEST_F(Session, AShortReadFailsAndLeavesTheCursor)
{
    Over({1, 2, 3, 4, 5, 6});
    uint8_t ten[10] = {};
    EXPECT_EQ(session_get_bytes(channel, ten, 10, kField16), 1);
    EXPECT_EQ(Bytes(ten, ten + 6), (Bytes{1, 2, 3, 4, 5, 6})) << "what was left is copied, unconverted";
    EXPECT_EQ(get_session_offset(channel), 0);
    uint8_t six[6];
    EXPECT_EQ(session_get_bytes(channel, six, 6, kFieldBytes), 0);
    EXPECT_EQ(get_session_offset(channel), 6);
    EXPECT_EQ(session_get_bytes(channel, six, 1, kFieldBytes), 1);
}

TEST_F(Session, DoublesAndDistortionsConsumeTheirStreamSize)
{
    Bytes bytes = {0xFF, 0x3F, 0xFF, 0x3F, 0x00, 0x80, 0, 0, 0, 0, 0, 0};
    distortion_record r{};
    for (int i = 0; i < 33; ++i)
        r.values[i] = i;
    Bytes stream(kDistortionStreamBytes);
    distortion_to_stream(&r, stream.data());
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    Over(bytes);
    double d = 0;
    ASSERT_EQ(session_get_bytes(channel, &d, 8, kFieldDouble), 0);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(get_session_offset(channel), 12);
    distortion_record back;
    back.word = 9;
    ASSERT_EQ(session_get_bytes(channel, &back, 1, kFieldDistortion), 0);
    EXPECT_EQ(back.word, 0);
    EXPECT_EQ(back.values[32], 32.0);
    EXPECT_EQ(get_session_offset(channel), 412);
}

TEST_F(Session, SkippingATokenTakesItsPayload)
{
    Over({0, 35, 0, 0, 0, 0, 0, 8, 0, 5, 0, 0, 0, 0, 0, 12, 9, 9, 9, 9});
    token_header h;
    ASSERT_EQ(session_get_bytes(channel, &h, 8, kFieldHeader), 0);
    EXPECT_EQ(skip_token(channel, &h), 1);
    EXPECT_EQ(get_session_offset(channel), 8);
    ASSERT_EQ(session_get_bytes(channel, &h, 8, kFieldHeader), 0);
    EXPECT_EQ(skip_token(channel, &h), 1);
    EXPECT_EQ(get_session_offset(channel), 20);
}

// A payload larger than the caller's buffer is refused instead of running
// over it.
TEST_F(Session, APascalPayloadLargerThanTheBufferIsRefused)
{
    Bytes bytes = {0, 13, 0, 0, 0, 0, 0x01, 0x08}; // length 264: 256 bytes of payload
    bytes.resize(264, 'x');
    Over(bytes);
    token_header h;
    ASSERT_EQ(session_get_bytes(channel, &h, 8, kFieldHeader), 0);
    unsigned char small[32];
    EXPECT_NE(session_get_pstring(channel, &h, small, sizeof small), 0);
    EXPECT_EQ(get_session_offset(channel), 8) << "nothing was read";
    std::vector<unsigned char> room(256);
    EXPECT_EQ(session_get_pstring(channel, &h, room.data(), 256), 0);
    EXPECT_EQ(get_session_offset(channel), 264);
}

TEST_F(Session, LengthPrefixedStringsTakeAnEvenCount)
{
    Over({4, 'a', 'b', 'c', 'd', 0, 5, 'a', 'b', 'c', 'd', 'e', 3, 'x', 0, 'y'});
    TZkStringUTF8 text;
    ASSERT_EQ(session_get_pstring2(channel, text), 0);
    EXPECT_STREQ(text.GetUTF8(), "abcd");
    EXPECT_EQ(get_session_offset(channel), 6);
    unsigned char pascal[256];
    ASSERT_EQ(session_get_pstring2(channel, pascal), 0);
    EXPECT_EQ(Bytes(pascal, pascal + 6), (Bytes{5, 'a', 'b', 'c', 'd', 'e'}));
    EXPECT_EQ(get_session_offset(channel), 12);
    ASSERT_EQ(session_get_pstring2(channel, pascal), 0);
    EXPECT_EQ(Bytes(pascal, pascal + 2), (Bytes{1, 'x'})) << "taken up to the first zero";
    TZkStringUTF8 kept("kept");
    EXPECT_EQ(session_get_pstring2(channel, kept), 1);
    EXPECT_STREQ(kept.GetUTF8(), "kept");
}

TEST_F(Session, AMemoryModeChannelWithoutDataReadsNothing)
{
    channel = session_init(kMemoryChannel, 1, 0, nullptr);
    ASSERT_NE(channel, nullptr);
    uint8_t b;
    EXPECT_EQ(session_get_bytes(channel, &b, 1, kFieldBytes), 1);
    EXPECT_EQ(get_session_offset(channel), 0);
}

TEST_F(Session, AChannelOnABlockCountsFromItsStart)
{
    Bytes bytes = {1, 2, 3, 4};
    channel = session_init(kMemoryChannel, bytes.data() + 1, 3);
    uint8_t two[2];
    ASSERT_EQ(session_get_bytes(channel, two, 2, kFieldBytes), 0);
    EXPECT_EQ(two[0], 2);
    EXPECT_EQ(get_session_offset(channel), 2);
}

TEST_F(Session, ARecordedMemoryChannelIsReadBackAfterPositioning)
{
    session_channel* ch = BroadcastMemoryChannel();
    rec_long_parameter_change(7, 0x30000);
    token_end(ch);
    EXPECT_EQ(session_address(ch, 0), 1);
    token_header h;
    ASSERT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 0);
    int32_t v;
    ASSERT_EQ(session_get_bytes(ch, &v, 4, kField32Fixed), 0);
    EXPECT_EQ(h.parameter, 7);
    EXPECT_EQ(v, 0x30000);
    EXPECT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 1);
    // Positioned inside the block, only the bytes behind the cursor are
    // space for writing: a later write grows the block instead of running
    // past it.
    EXPECT_EQ(session_address(ch, 8), 1);
    EXPECT_EQ(ch->space, 4);
    EXPECT_EQ(session_address(ch, 13), 0) << "beyond the block";
    session_free(ch);
}

// Token 35 whose record carries four bytes beyond the one field its reader
// takes, then token 36 with one field, then the end token. The extra bytes
// read as a header {200, 0, length 0x00240000} would pass the checks.
const Bytes kLongRecordStream = {0, 35, 0, 0, 0, 0, 0, 14, 0x01, 0x02, 0x00, 0xC8, 0x00, 0x00,
                                 0, 36, 0, 0, 0, 0, 0, 10, 0x00, 0x07, 0, 0,    0,    0,
                                 0, 0,  0, 0};

// A script of the current library holding exactly these bytes.
short LibraryScriptOf(const Bytes& bytes)
{
    session_channel* rec = token_start(kLibraryChannel, 0);
    token_put_inner(rec, const_cast<uint8_t*>(bytes.data()), short(bytes.size()), kFieldBytes);
    const short number = rec->script_no;
    token_end(rec);
    session_free(rec);
    return number;
}

// Whatever the reader of a token leaves unread, the next header is read at
// the end of the record the header states, on either kind of channel.
TEST_F(Session, TheNextHeaderIsReadWhereTheRecordEnds)
{
    const short number = LibraryScriptOf(kLongRecordStream);
    for (int mode : {kMemoryChannel, kLibraryChannel})
    {
        SCOPED_TRACE(mode);
        session_channel* ch = mode == kMemoryChannel
                                  ? session_init(kMemoryChannel, kLongRecordStream.data(),
                                                 int32_t(kLongRecordStream.size()))
                                  : session_init(kLibraryChannel, number, 0, nullptr);
        ASSERT_NE(ch, nullptr);
        token_header h;
        ASSERT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 0);
        EXPECT_EQ(h.token, 35);
        int16_t v = 0;
        ASSERT_EQ(session_get_bytes(ch, &v, 2, kField16), 0);
        EXPECT_EQ(v, 0x0102);
        EXPECT_EQ(next_token_offset(ch), 14);
        ASSERT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), 0);
        EXPECT_EQ(h.token, 36);
        EXPECT_EQ(h.length, 10);
        ASSERT_EQ(session_get_bytes(ch, &v, 2, kField16), 0);
        EXPECT_EQ(v, 7);
        EXPECT_EQ(session_get_bytes(ch, &h, 8, kFieldHeader), -1) << "the end token";
        EXPECT_TRUE(alerts.texts.empty());
        session_free(ch);
    }
}

// A record shorter than the fields its reader asks for: the field that would
// run into the next token is refused, reported once, and the next token
// still reads whole.
TEST_F(Session, AFieldPastTheRecordsEndIsRefused)
{
    Over({0, 35, 0, 0, 0, 0, 0, 10, 0x00, 0x05, 0, 36, 0, 0, 0, 0, 0, 10, 0x00, 0x07});
    token_header h;
    ASSERT_EQ(session_get_bytes(channel, &h, 8, kFieldHeader), 0);
    int32_t wide = 0;
    EXPECT_EQ(session_get_bytes(channel, &wide, 4, kField32), 1);
    EXPECT_EQ(get_session_offset(channel), 8) << "nothing was read";
    double d = 0;
    EXPECT_EQ(session_get_bytes(channel, &d, 8, kFieldDouble), 1) << "12 stream bytes";
    EXPECT_EQ(alerts.texts, std::vector<std::string>{"session_get_bytes: token too short"});
    int16_t v = 0;
    ASSERT_EQ(session_get_bytes(channel, &v, 2, kField16), 0);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(session_get_bytes(channel, &v, 2, kField16), 1);
    EXPECT_EQ(alerts.texts.size(), 1u) << "reported once for each record";
    ASSERT_EQ(session_get_bytes(channel, &h, 8, kFieldHeader), 0);
    EXPECT_EQ(h.token, 36);
    ASSERT_EQ(session_get_bytes(channel, &v, 2, kField16), 0);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(session_get_bytes(channel, &v, 2, kField16), 1);
    EXPECT_EQ(alerts.texts.size(), 2u);
}

// Skipping a token after some of its fields were read takes what is left of
// it, not its whole payload again.
TEST_F(Session, SkippingAPartlyReadTokenTakesTheRestOfIt)
{
    Over(kLongRecordStream);
    token_header h;
    ASSERT_EQ(session_get_bytes(channel, &h, 8, kFieldHeader), 0);
    int16_t v;
    ASSERT_EQ(session_get_bytes(channel, &v, 2, kField16), 0);
    EXPECT_EQ(skip_token(channel, &h), 1);
    EXPECT_EQ(get_session_offset(channel), 14);
    ASSERT_EQ(session_get_bytes(channel, &h, 8, kFieldHeader), 0);
    EXPECT_EQ(h.token, 36);
}

// A stream that ends inside a record ends the reading there.
TEST_F(Session, AStreamEndingInsideARecordEndsTheReading)
{
    Over({0, 35, 0, 0, 0, 0, 0, 40, 0x00, 0x05, 0, 36, 0, 0, 0, 0, 0, 10, 0x00, 0x07});
    token_header h;
    ASSERT_EQ(session_get_bytes(channel, &h, 8, kFieldHeader), 0);
    int16_t v;
    ASSERT_EQ(session_get_bytes(channel, &v, 2, kField16), 0);
    EXPECT_EQ(session_get_bytes(channel, &h, 8, kFieldHeader), 1);
}

TEST_F(Session, KillingAllSessionsEndsEveryRecordingChannel)
{
    token_start(kMemoryChannel, 0);
    token_start(kLibraryChannel, 0);
    EXPECT_EQ(countqueue(&session_channels), 2);
    kill_all_sessions();
    EXPECT_TRUE(emptyqueue(&session_channels));
}
} // namespace
