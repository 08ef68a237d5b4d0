#include "TileProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

TEST(TileProtocol, HeaderFieldsSitAtTheirOffsetsInMachineOrder)
{
    auto message = std::make_unique<TileIPCAllMessageUnion>();
    std::memset(message->bytes, 0xEE, sizeof message->bytes);
    TileMsgMakeShort(message->bytes, kTileMsgFetch, 0x0102030405060708ull);
    uint32_t words[6];
    std::memcpy(words, message->bytes, sizeof words);
    EXPECT_EQ(words[0], 0x1513u);
    EXPECT_EQ(words[1], 32u);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], 0u);
    EXPECT_EQ(words[4], 0u);
    EXPECT_EQ(words[5], 29002u);
    uint64_t key;
    std::memcpy(&key, message->bytes + 24, 8);
    EXPECT_EQ(key, 0x0102030405060708ull);
    EXPECT_EQ(message->bytes[32], 0xEE) << "a short message ends at byte 32";
    EXPECT_EQ(TileMsgId(message->bytes), 29002u);
    EXPECT_EQ(TileMsgSize(message->bytes), 32u);
    EXPECT_EQ(TileMsgKey(message->bytes), 0x0102030405060708ull);
    EXPECT_EQ(sizeof(TileIPCAllMessageUnion), 230448u);
}

TEST(TileProtocol, EachRequestHasOneSize)
{
    struct Case
    {
        uint32_t id, size;
    };
    for (Case c : {Case{29001, 230432}, Case{29002, 32}, Case{29003, 32}, Case{29010, 2088}, Case{29012, 32},
                   Case{29013, 32}, Case{29004, 0}, Case{0, 0}, Case{29011, 0}})
        EXPECT_EQ(TileMsgRequestSize(c.id), c.size) << c.id;
}

TEST(TileProtocol, SetupPathMustEndInsideItsField)
{
    auto message = std::make_unique<TileIPCAllMessageUnion>();
    TileMsgInitHeader(message->bytes, kTileMsgSetup, kTileMsgSetupBytes);
    ASSERT_TRUE(SetTileMsgSetupPath(message->bytes, "/tmp/swap"));
    ASSERT_NE(TileMsgSetupPath(message->bytes), nullptr);
    EXPECT_STREQ(TileMsgSetupPath(message->bytes), "/tmp/swap");

    std::string longest(2047, 'a');
    EXPECT_TRUE(SetTileMsgSetupPath(message->bytes, longest.c_str()));
    EXPECT_EQ(std::strlen(TileMsgSetupPath(message->bytes)), 2047u);
    EXPECT_FALSE(SetTileMsgSetupPath(message->bytes, std::string(2048, 'a').c_str()));

    // No NUL in the field: the path is not read past its end.
    std::memset(message->bytes + kTileMsgPathOffset, 'x', kTileMsgPathBytes);
    EXPECT_EQ(TileMsgSetupPath(message->bytes), nullptr);
    message->bytes[kTileMsgPathOffset] = 0;
    EXPECT_EQ(TileMsgSetupPath(message->bytes), nullptr) << "an empty path names no file";
}
