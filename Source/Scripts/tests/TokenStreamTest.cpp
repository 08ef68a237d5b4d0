#include "Source/Scripts/TokenStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
std::vector<uint8_t> Bytes(const SANE_double& e)
{
    std::vector<uint8_t> b(12);
    std::memcpy(b.data(), &e, 12);
    return b;
}

TEST(TokenStream, DoublesBecomeTheExtendedRealsOfTheStream)
{
    struct Case
    {
        double value;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {1.0, {0xFF, 0x3F, 0xFF, 0x3F, 0x00, 0x80, 0, 0, 0, 0, 0, 0}},
        {-2.5, {0x00, 0xC0, 0x00, 0xC0, 0x00, 0xA0, 0, 0, 0, 0, 0, 0}},
        {0.0, std::vector<uint8_t>(12, 0)},
        // 2^-1074, the smallest denormal, becomes a normalised extended:
        // exponent 16383 - 1074, integer bit set.
        {std::ldexp(1.0, -1074), {0xCD, 0x3B, 0xCD, 0x3B, 0x00, 0x80, 0, 0, 0, 0, 0, 0}},
        {std::numeric_limits<double>::infinity(), {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        SANE_double e;
        double_2_SANE(&c.value, &e);
        EXPECT_EQ(Bytes(e), c.bytes);
        double back = 0;
        SANE_2_double(&e, &back);
        EXPECT_EQ(std::memcmp(&back, &c.value, 8), 0);
    }
}

TEST(TokenStream, TheReaderTakesTheFirstSignAndExponentWord)
{
    double one = 1.0;
    SANE_double e;
    double_2_SANE(&one, &e);
    e.words[1] = 0x4000 | 0x8000; // a different copy at offset 2
    double back = 0;
    SANE_2_double(&e, &back);
    EXPECT_EQ(back, 1.0);
}

TEST(TokenStream, RandomDoublesSurviveTheExtendedForm)
{
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 100000; ++i)
    {
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, 8);
        SANE_double e;
        double_2_SANE(&value, &e);
        double back;
        SANE_2_double(&e, &back);
        if (std::isnan(value))
            EXPECT_TRUE(std::isnan(back));
        else
            ASSERT_EQ(std::memcmp(&back, &value, 8), 0) << std::hexfloat << value;
    }
}

TEST(TokenStream, ExtendedValuesRoundToTheNearestDouble)
{
    struct Case
    {
        uint16_t words[6];
        double expected;
    };
    const Case cases[] = {
        // 1 + 2^-53 exactly: a tie, to even (1.0).
        {{0x3FFF, 0x3FFF, 0x8000, 0x0000, 0x0000, 0x0400}, 1.0},
        // 1 + 2^-53 + 2^-63: above the tie, up.
        {{0x3FFF, 0x3FFF, 0x8000, 0x0000, 0x0000, 0x0401}, 1.0 + std::ldexp(1.0, -52)},
        // All ones below the integer bit: rounds up to 2.
        {{0x3FFF, 0x3FFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 2.0},
        // Beyond the double's range: infinity.
        {{0x7FFE, 0x7FFE, 0x8000, 0, 0, 0}, std::numeric_limits<double>::infinity()},
        // Far below the double's range: zero.
        {{0x0001, 0x0001, 0x8000, 0, 0, 0}, 0.0},
        // Half the smallest denormal exactly: a tie, to even (0).
        {{0x3BCC, 0x3BCC, 0x8000, 0, 0, 0}, 0.0},
        // Three quarters of it: up to the smallest denormal.
        {{0x3BCC, 0x3BCC, 0xC000, 0, 0, 0}, std::ldexp(1.0, -1074)},
    };
    for (const Case& c : cases)
    {
        SANE_double e;
        std::memcpy(e.words, c.words, 12);
        double back = -1;
        SANE_2_double(&e, &back);
        EXPECT_EQ(back, c.expected) << std::hexfloat << c.expected;
    }
}

TEST(TokenStream, FieldsSwapOnlyWholeElements)
{
    struct Case
    {
        short type;
        std::vector<uint8_t> host, stream;
    };
    const Case cases[] = {
        {kField16, {1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}},
        {kField16, {7}, {7}},
        {kField32, {1, 2, 3, 4, 5, 6}, {4, 3, 2, 1, 5, 6}},
        {kField32Fixed, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {kField32Other, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {kFieldBytes, {1, 2, 3}, {1, 2, 3}},
        {kFieldHeader, {5, 0, 2, 0, 12, 0, 0, 0}, {0, 5, 0, 2, 0, 0, 0, 12}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> b = c.host;
        swap_field_in_place(b.data(), int(b.size()), c.type);
        EXPECT_EQ(b, c.stream) << "type " << c.type;
    }
}

TEST(TokenStream, StringFieldsTakeEvenByteCounts)
{
    EXPECT_EQ(pascal_field_size(4), 6);
    EXPECT_EQ(pascal_field_size(5), 6);
    EXPECT_EQ(pascal_field_size(0), 2);
    EXPECT_EQ(c_string_field_size(3), 4);
    EXPECT_EQ(c_string_field_size(4), 6);
    EXPECT_EQ(c_string_field_size(0), 2);
}

TEST(TokenStream, TheDistortionRecordTakes400BytesAndDropsItsWord)
{
    distortion_record r;
    r.word = 77;
    for (int i = 0; i < 33; ++i)
        r.values[i] = i * 0.5 - 3;
    uint8_t stream[kDistortionStreamBytes];
    std::memset(stream, 0xEE, sizeof stream);
    distortion_to_stream(&r, stream);
    EXPECT_EQ(stream[0] | stream[1] | stream[2] | stream[3], 0);
    EXPECT_EQ(stream[4 + 12 * 8 + 1], 0x3F) << "value 8 is 1.0";
    distortion_record back;
    back.word = 5;
    distortion_from_stream(stream, &back);
    EXPECT_EQ(back.word, 0);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(back.values[i], r.values[i]);
}
} // namespace
