#include "ScriptTestSupport.h"

#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/Session.h"

#include "Platform/Memory/Memory.h"

#include <cstring>

namespace
{
using Bytes = std::vector<uint8_t>;

class Recorder : public ScriptTest
{
};

TEST_F(Recorder, ParameterChangesReachEveryRecordingChannel)
{
    session_channel* a = BroadcastMemoryChannel();
    session_channel* b = BroadcastMemoryChannel();
    rec_long_parameter_change(2, 0x18000); // 1.5 in 16.16
    rec_short_parameter_change(127, 1);
    const Bytes expected = {0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x01, 0x80,
                            0x00, 0x00, 0x06, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x01};
    EXPECT_EQ(Written(a), expected);
    EXPECT_EQ(Written(b), expected);
}

TEST_F(Recorder, TheRecordersWriteTheirRecords)
{
    struct Case
    {
        const char* what;
        void (*record)();
        Bytes bytes;
    };
    const Case cases[] = {
        {"rec_token", [] { rec_token(35); }, {0, 35, 0, 0, 0, 0, 0, 8}},
        {"rec_token_and_flags", [] { rec_token_and_flags(29, 1); }, {0, 29, 0, 1, 0, 0, 0, 8}},
        {"rec_c_string empty", [] { rec_c_string(13, ""); }, {0, 13, 0, 0, 0, 0, 0, 10, 0, 0}},
        {"rec_c_string odd", [] { rec_c_string(13, "abc"); }, {0, 13, 0, 0, 0, 0, 0, 12, 'a', 'b', 'c', 0}},
        {"rec_c_string even",
         [] { rec_c_string(13, "abcd"); },
         {0, 13, 0, 0, 0, 0, 0, 14, 'a', 'b', 'c', 'd', 0, 0}},
        {"rec_string", [] { rec_string(230, "x"); }, {0x01, 0x5D, 0, 230, 0, 0, 0, 10, 'x', 0}},
        {"negative long value",
         [] { rec_long_parameter_change(1, -2); },
         {0, 5, 0, 1, 0, 0, 0, 12, 0xFF, 0xFF, 0xFF, 0xFE}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        session_channel* ch = BroadcastMemoryChannel();
        c.record();
        EXPECT_EQ(Written(ch), c.bytes);
        kill_all_sessions();
    }
}

TEST_F(Recorder, PascalStringsArePaddedInTheCallersBuffer)
{
    session_channel* ch = BroadcastMemoryChannel();
    unsigned char four[256];
    std::memset(four, 0xAA, sizeof four);
    std::memcpy(four, "\4abcd", 5);
    rec_pascal_string(13, four);
    EXPECT_EQ(Written(ch), (Bytes{0, 13, 0, 0, 0, 0, 0, 14, 4, 'a', 'b', 'c', 'd', 0}));
    EXPECT_EQ(four[5], 0) << "the pad byte stays in the caller's buffer";

    session_channel* other = BroadcastMemoryChannel();
    kill_all_sessions();
    (void)other;
    ch = BroadcastMemoryChannel();
    unsigned char five[256];
    std::memset(five, 0xAA, sizeof five);
    std::memcpy(five, "\5abcde", 6);
    rec_pascal_string(13, five);
    EXPECT_EQ(Written(ch), (Bytes{0, 13, 0, 0, 0, 0, 0, 14, 5, 'a', 'b', 'c', 'd', 'e'}));
    EXPECT_EQ(five[6], 0xAA) << "an odd length needs no pad";
}

TEST_F(Recorder, TheCallersValuesAreBackInHostFormAfterwards)
{
    BroadcastMemoryChannel();
    BroadcastMemoryChannel();
    token_header h{5, 2, 12};
    int32_t v = 0x12345678;
    token_put(&h, 8, kFieldHeader);
    token_put(&v, 4, kField32Fixed);
    EXPECT_EQ(h.token, 5);
    EXPECT_EQ(h.parameter, 2);
    EXPECT_EQ(h.length, 12);
    EXPECT_EQ(v, 0x12345678);
}

TEST_F(Recorder, NothingIsWrittenWithoutARecordingChannel)
{
    // No channel: nothing to reach, nothing to fail.
    rec_long_parameter_change(2, 1);
    session_channel* quiet = token_start(kMemoryChannel, 0); // no broadcast flag
    rec_long_parameter_change(2, 1);
    EXPECT_TRUE(Written(quiet).empty());
    rec_token_direct(quiet, 35);
    EXPECT_EQ(Written(quiet).size(), 8u) << "direct writes reach it";
}

TEST_F(Recorder, SuspendedBroadcastsStillLetDirectWritesThrough)
{
    session_channel* ch = BroadcastMemoryChannel();
    bool outer = temp_suspend_broadcasting();
    bool inner = temp_suspend_broadcasting();
    rec_token(35);
    temp_resume_broadcasting(inner);
    rec_token(35);
    EXPECT_TRUE(Written(ch).empty()) << "still suspended after the inner resume";
    rec_token_direct(ch, 36);
    EXPECT_EQ(Written(ch).size(), 8u);
    temp_resume_broadcasting(outer);
    rec_token(37);
    EXPECT_EQ(Written(ch).size(), 16u);
    EXPECT_FALSE(broadcasting_suspended);
}

TEST_F(Recorder, DirectFormsGivenNoChannelBroadcast)
{
    session_channel* ch = BroadcastMemoryChannel();
    unsigned char name[256] = {1, 'n'};
    rec_long_parameter_change_direct(nullptr, 2, 0x10000);
    rec_short_parameter_change_direct(nullptr, 3, 4);
    rec_pascal_string_direct(nullptr, 13, name);
    rec_string_direct(nullptr, 230, "a");
    EXPECT_EQ(Written(ch).size(), size_t(12 + 10 + 10 + 10));
}

TEST_F(Recorder, AMemoryChannelGrowsOnlyAtItsNextByteAndKeepsItsBytes)
{
    session_channel* ch = BroadcastMemoryChannel();
    std::vector<uint8_t> block(kChannelBlockBytes);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 7);
    for (int at = 0; at < kChannelBlockBytes; at += 16384)
        token_put_inner(ch, block.data() + at, 16384, kFieldBytes);
    EXPECT_EQ(ch->capacity, kChannelBlockBytes);
    EXPECT_EQ(ch->space, 0);
    uint8_t one = 0x5A;
    token_put_inner(ch, &one, 1, kFieldBytes);
    EXPECT_EQ(ch->capacity, 2 * kChannelBlockBytes);
    EXPECT_EQ(ch->space, kChannelBlockBytes - 1);
    Bytes written = Written(ch);
    ASSERT_EQ(written.size(), size_t(kChannelBlockBytes + 1));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), written.begin()));
    EXPECT_EQ(written.back(), 0x5A);
    // Unwritten space is zero: it reads as the end of the stream.
    EXPECT_EQ(ch->cursor[0] | ch->cursor[1], 0);

    token_end(ch);
    EXPECT_EQ(ch->capacity, kChannelBlockBytes + 1);
    EXPECT_EQ(GetHandleSize(ch->data), kChannelBlockBytes + 1);
    EXPECT_EQ(std::memcmp(*ch->data, written.data(), written.size()), 0);
    session_free(ch);
}

TEST_F(Recorder, AChannelThatCannotGrowStopsAndKeepsWhatItWrote)
{
    set_memory_channel_limit(2 * kChannelBlockBytes);
    session_channel* ch = BroadcastMemoryChannel();
    std::vector<uint8_t> chunk(30000, 0x11);
    for (int i = 0; i < 5; ++i) // 150,000 bytes into room for 131,072
        token_put_inner(ch, chunk.data(), short(chunk.size()), kFieldBytes);
    EXPECT_TRUE(ch->flags & kChannelWritesStopped);
    EXPECT_EQ(ch->capacity, 2 * kChannelBlockBytes);
    Bytes written = Written(ch);
    EXPECT_EQ(written.size(), size_t(2 * kChannelBlockBytes)) << "the field is cut where the space ended";
    rec_token(35);
    EXPECT_EQ(Written(ch).size(), written.size()) << "later writes are ignored";
}

// Growing by 64 KB from the last step below 2 GiB would overflow the 32-bit
// size; such a channel stops instead.
TEST_F(Recorder, TheLastStepBelowTwoGibibytesIsTheLimit)
{
    EXPECT_EQ(memory_channel_limit(), 0x7FFF0000);
    EXPECT_LE(int64_t(memory_channel_limit()) + kChannelBlockBytes, int64_t(INT32_MAX) + 1);
    // A channel standing at the limit with no space left stops at its next
    // byte instead of computing a negative size.
    set_memory_channel_limit(kChannelBlockBytes);
    session_channel* ch = BroadcastMemoryChannel();
    std::vector<uint8_t> chunk(16384, 1);
    for (int i = 0; i < 4; ++i)
        token_put_inner(ch, chunk.data(), 16384, kFieldBytes);
    EXPECT_FALSE(ch->flags & kChannelWritesStopped);
    token_put_inner(ch, chunk.data(), 1, kFieldBytes);
    EXPECT_TRUE(ch->flags & kChannelWritesStopped);
    EXPECT_EQ(ch->capacity, kChannelBlockBytes);
}

TEST_F(Recorder, ALibraryChannelRecordsIntoANewScript)
{
    session_channel* ch = token_start(kLibraryChannel, 0);
    ASSERT_NE(ch, nullptr);
    short no = ch->script_no;
    EXPECT_TRUE(library->GetItemByScriptNo(no)->IsRecording());
    ch->flags |= kChannelBroadcast;
    rec_long_parameter_change(2, 0x18000);
    EXPECT_EQ(library->GetScriptSize(no), 12);
    token_end(ch);
    EXPECT_FALSE(library->GetItemByScriptNo(no)->IsRecording());
    EXPECT_TRUE(emptyqueue(&session_channels));
    session_free(ch);

    session_channel* reader = session_init(kLibraryChannel, no, 0, nullptr);
    uint8_t bytes[12];
    ASSERT_EQ(session_get_bytes(reader, bytes, 12, kFieldBytes), 0);
    const uint8_t expected[12] = {0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x01, 0x80, 0x00};
    EXPECT_EQ(std::memcmp(bytes, expected, 12), 0);
    session_free(reader);

    session_channel* again = token_start(kLibraryChannel, 0);
    short second = again->script_no;
    token_end(again);
    delete_last_recording(again);
    session_free(again);
    EXPECT_EQ(library->GetItemByScriptNo(second), nullptr);
}

TEST_F(Recorder, NoLibraryNoLibraryChannel)
{
    Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(nullptr);
    EXPECT_EQ(token_start(kLibraryChannel, 0), nullptr);
    EXPECT_TRUE(emptyqueue(&session_channels));
}

TEST_F(Recorder, ChannelsJoinTheListInOpeningOrder)
{
    session_channel* a = token_start(kMemoryChannel, 0);
    session_channel* b = token_start(kLibraryChannel, 0);
    EXPECT_EQ(session_channels.next, &a->link);
    EXPECT_EQ(session_channels.prev, &b->link);
    EXPECT_EQ(a->flags, 0x0016);
    token_end(a);
    EXPECT_EQ(session_channels.next, &b->link);
    token_end(a); // closed already: left alone
    session_free(a);
}
} // namespace
