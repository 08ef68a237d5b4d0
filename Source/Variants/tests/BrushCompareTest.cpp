#include "Source/Variants/BrushDefinition.h"
#include "Source/Variants/VariantTokens.h"
#include "VariantFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct Token
{
    short parameter;
    int32_t value;
    bool isLong;
    bool operator==(const Token& o) const
    {
        return parameter == o.parameter && value == o.value && isLong == o.isLong;
    }
};
std::vector<Token> gTokens;

class BrushCompareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gTokens.clear();
        VariantTokenWriters w;
        w.long_change = [](session_channel*, short p, int32_t v) { gTokens.push_back({p, v, true}); };
        w.short_change = [](session_channel*, short p, short v) { gTokens.push_back({p, v, false}); };
        set_variant_token_writers(w);
    }
    void TearDown() override { set_variant_token_writers(VariantTokenWriters()); }
};
} // namespace

TEST_F(BrushCompareTest, FloatsNearlyEqual)
{
    BrushDefinition a = FullVariant(), b = a;
    b.opacity = a.opacity + 0.000005f;
    EXPECT_FALSE(a != b);
    b.encode_modified_fields(a, nullptr);
    ASSERT_EQ(gTokens.size(), 1u);
    EXPECT_EQ(gTokens[0].parameter, 2);
    b = a;
    b.version_number = 5;
    b.identifier[0] = 3;
    b.pf_res_type = 9;
    EXPECT_FALSE(a != b);
    b.wet = false;
    EXPECT_TRUE(a != b);
    b = a;
    b.variant_name[0] = 2;
    EXPECT_TRUE(a != b);
}

TEST_F(BrushCompareTest, RadiusRecordsBothAndTheDabMarker)
{
    BrushDefinition before = FullVariant(), after = before;
    after.radius = 10.0f;
    after.encode_modified_fields(before, nullptr);
    const std::vector<Token> expected = {
        {105, 655360, true}, {106, int32_t(0.2f * 65536.0 + 0.5), true}, {33, 0, false}};
    EXPECT_EQ(gTokens, expected);

    gTokens.clear();
    after = before;
    after.base_angle = 0.5f;
    after.encode_modified_fields(before, nullptr);
    ASSERT_EQ(gTokens.size(), 2u);
    EXPECT_EQ(gTokens[0], (Token{28, 32768, true}));
}

TEST_F(BrushCompareTest, Rows)
{
    struct Case
    {
        const char* what;
        void (*before)(BrushDefinition&);
        void (*after)(BrushDefinition&);
        std::vector<Token> tokens;
    };
    const Case cases[] = {
        {"graduation 0 to 1",
         [](BrushDefinition& d) { d.graduation_animator = 0; },
         [](BrushDefinition& d) { d.graduation_animator = 1; },
         {}},
        {"graduation 0 to 2",
         [](BrushDefinition& d) { d.graduation_animator = 0; },
         [](BrushDefinition& d) { d.graduation_animator = 2; },
         {{23, 2, false}}},
        {"clone flags 0 to 5",
         [](BrushDefinition& d) { d.clone_flags = 0; },
         [](BrushDefinition& d) { d.clone_flags = 5; },
         {{79, 1, false}, {81, 1, false}}},
        {"post diffuse 1 to 3",
         [](BrushDefinition& d) { d.post_diffuse = 1; },
         [](BrushDefinition& d) { d.post_diffuse = 3; },
         {{49, 196608, true}}},
        {"method 2 to 150 without a plug-in",
         [](BrushDefinition& d) { d.pen_type = 2; },
         [](BrushDefinition& d) { d.pen_type = 150; },
         {{3, 2, false}}},
        {"fraction -0.25",
         [](BrushDefinition& d) { d.min_depth_fraction = 0; },
         [](BrushDefinition& d) { d.min_depth_fraction = -0.25f; },
         {{231, -16383, true}}},
    };
    for (const Case& c : cases)
    {
        gTokens.clear();
        BrushDefinition before = FullVariant();
        c.before(before);
        BrushDefinition after = before;
        c.after(after);
        after.encode_modified_fields(before, nullptr);
        EXPECT_EQ(gTokens, c.tokens) << c.what;
    }
}

// Values beyond the 16.16 range, infinities and NaN are recorded saturated
// (NaN as 0) instead of through an undefined conversion.
TEST_F(BrushCompareTest, FixedConversionSaturates)
{
    struct Case
    {
        float v;
        int32_t fixed;
    };
    const Case cases[] = {{40000.0f, INT32_MAX},
                          {-40000.0f, INT32_MIN},
                          {std::numeric_limits<float>::infinity(), INT32_MAX},
                          {-std::numeric_limits<float>::infinity(), INT32_MIN},
                          {std::numeric_limits<float>::quiet_NaN(), 0},
                          {0.25f, 16384}};
    for (const Case& c : cases)
    {
        gTokens.clear();
        BrushDefinition before = FullVariant(), after = before;
        after.grain = c.v;
        after.encode_modified_fields(before, nullptr);
        ASSERT_EQ(gTokens.size(), 1u) << c.v;
        EXPECT_EQ(gTokens[0].value, c.fixed) << c.v;
    }
}
