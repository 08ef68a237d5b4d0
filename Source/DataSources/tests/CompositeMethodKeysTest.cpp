#include "Source/DataSources/CompositeMethodKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Halvane::Tavrin::DataSources;

namespace
{
struct KeyCase
{
    const char* key;
    int16_t number;
};

// The numbers the raster core's compositing table selects by.
const KeyCase kCases[] = {
    {"alg_opacity", 0},       {"alg_dye_absorption", 1}, {"alg_replace_chroma", 2}, {"alg_reverse_out", 3},
    {"alg_multiply_down", 4}, {"alg_z_buffer", 5},       {"alg_pseudocolor", 6},    {"alg_normal", 8},
    {"alg_dissolve", 9},      {"alg_multiply", 11},      {"alg_screen", 12},        {"alg_overlay", 13},
    {"alg_soft_light", 14},   {"alg_hard_light", 15},    {"alg_darken", 17},        {"alg_lighten", 18},
    {"alg_difference", 19},   {"alg_hue", 21},           {"alg_saturation", 22},    {"alg_color", 23},
    {"alg_luminosity", 24},   {"alg_gelcover", 25},
};
} // namespace

TEST(CompositeMethodKeysTest, EachKeyNamesItsNumberBothWays)
{
    for (const KeyCase& c : kCases)
    {
        SCOPED_TRACE(c.key);
        std::optional<Renderer::MergeModes::LayerCombine> method = CompositeMethodFromKey(c.key);
        ASSERT_TRUE(method.has_value());
        EXPECT_EQ(int16_t(*method), c.number);
        std::optional<std::string_view> key = KeyOfCompositeMethod(c.number);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(*key, c.key);
    }
}

TEST(CompositeMethodKeysTest, TheListHoldsEveryKeyOnceInMethodOrder)
{
    std::span<const CompositeMethodKey> keys = CompositeMethodKeys();
    ASSERT_EQ(keys.size(), std::size(kCases));
    std::set<std::string_view> distinct;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ(keys[i].key, kCases[i].key);
        EXPECT_EQ(int16_t(keys[i].method), kCases[i].number);
        distinct.insert(keys[i].key);
        if (i > 0)
        {
            EXPECT_GT(keys[i].method, keys[i - 1].method);
        }
    }
    EXPECT_EQ(distinct.size(), keys.size());
}

TEST(CompositeMethodKeysTest, NumbersWithoutAMethodHaveNoKey)
{
    for (int number : {7, 10, 16, 20, -1, 26, 255, -32768, 32767})
        EXPECT_FALSE(KeyOfCompositeMethod(int16_t(number)).has_value()) << number;
}

TEST(CompositeMethodKeysTest, UnknownKeysNameNoMethod)
{
    for (const char* key : {"", "alg_", "alg_Normal", "ALG_NORMAL", "alg_normal ", " alg_normal",
                            "alg_normal2", "normal", "alg_gel_cover", "alg_opacity\n"})
        EXPECT_FALSE(CompositeMethodFromKey(key).has_value()) << '"' << key << '"';
    // A key with an embedded terminator is not cut short there.
    EXPECT_FALSE(CompositeMethodFromKey(std::string_view("alg_hue\0x", 9)).has_value());
}
