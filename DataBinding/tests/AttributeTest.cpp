#include "DataBinding/Attribute.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "TestServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
// A content item that counts the changes its attributes report.
struct Item
{
    void changed(const IDataSource* source) { heard.push_back(source); }
    std::vector<const IDataSource*> heard;
};

struct Owner : IAttributable
{
    void addAttribute(const std::string& name, IAttribute* attribute) override
    {
        names.push_back(name);
        attributes.push_back(attribute);
    }
    std::vector<std::string> names;
    std::vector<IAttribute*> attributes;
};

class Attributes : public ::testing::Test
{
protected:
    void SetUp() override { TestServices::Install(); }
    void TearDown() override { DataSourceRegistry::instance()->finalize(); }
    Item item;
};
} // namespace

TEST_F(Attributes, NewAttributePrintsItsValueAndValueTextsReachTheItem)
{
    Owner owner;
    Attribute<bool, Item> grain("invert", false, &owner, &item, &Item::changed);
    EXPECT_EQ(owner.names, std::vector<std::string>{"invert"});
    EXPECT_EQ(owner.attributes[0], &grain);
    EXPECT_EQ(grain.toString(), L"0");
    EXPECT_TRUE(item.heard.empty());
    grain.fromString(std::wstring(L"true"));
    EXPECT_EQ(grain.toString(), L"1");
    EXPECT_EQ(item.heard.size(), 1u);
    grain.fromString(std::string("1"));
    EXPECT_EQ(item.heard.size(), 1u);
    EXPECT_EQ(grain.getType().getTypeName(), "xs:boolean");
    EXPECT_TRUE(grain.getType().isBaseType());
}

TEST_F(Attributes, FloatTextsParseOrThrow)
{
    Attribute<float, Item> scale("scale", 1.0f, nullptr, &item, &Item::changed);
    scale.fromString(std::wstring(L"1.5e2"));
    EXPECT_FLOAT_EQ(scale.getDataSource()->getValue(), 150.0f);
    EXPECT_THROW(scale.fromString(std::wstring(L"abc")), HlvPref::Detail::BadConversion);
    EXPECT_FLOAT_EQ(scale.getDataSource()->getValue(), 150.0f);
    EXPECT_EQ(scale.getType().getTypeName(), "xs:float");
    // Texts for the dispatcher change nothing.
    scale.fromString(std::wstring(L"proxy-dispatcher: Set Scale"));
    EXPECT_FLOAT_EQ(scale.getDataSource()->getValue(), 150.0f);
}

TEST_F(Attributes, RepointingFollowsTheNamedSourceAndLeavesItAlive)
{
    DataSource<float> current("current-scale", 2.0f);
    DataSource<float> other("other-scale", 3.0f);
    Attribute<float, Item> scale("scale", 1.0f, nullptr, &item, &Item::changed);
    scale.fromString(std::wstring(L"data-source:   current-scale;ignored"));
    ASSERT_EQ(scale.getDataSource(), static_cast<TypedDataSource<float>*>(&current));
    EXPECT_EQ(scale.toString(), L"2");
    EXPECT_TRUE(item.heard.empty());
    current = 4.0f;
    ASSERT_EQ(item.heard.size(), 1u);
    scale.fromString(std::wstring(L"data-source: other-scale"));
    // The first source is left, not destroyed, and no longer heard.
    current = 5.0f;
    EXPECT_EQ(item.heard.size(), 1u);
    EXPECT_FLOAT_EQ(current.getValue(), 5.0f);
    scale.fromString(std::wstring(L"6"));
    EXPECT_FLOAT_EQ(other.getValue(), 6.0f);
    EXPECT_EQ(item.heard.size(), 2u);
}

TEST_F(Attributes, UnknownOrMistypedSourceLeavesNoValue)
{
    DataSource<bool> flag("a-flag", true);
    struct Case
    {
        const wchar_t* text;
    } cases[] = {{L"data-source: nobody-has-this"}, {L"data-source: a-flag"}, {L"x data-source: a-flag"}};
    for (const Case& c : cases)
    {
        Attribute<float, Item> scale("scale", 7.0f, nullptr, &item, &Item::changed);
        scale.fromString(std::wstring(c.text));
        EXPECT_EQ(scale.getDataSource(), nullptr) << c.text;
        EXPECT_EQ(scale.toString(), L"0") << c.text;
        scale.fromString(std::wstring(L"3"));
        EXPECT_EQ(scale.toString(), L"0") << c.text;
    }
    EXPECT_TRUE(flag.getValue());
}

// The followed source goes first: the attribute then has no source and
// does not read the dead one.
TEST_F(Attributes, FollowedSourceGoingAwayLeavesNoSource)
{
    Attribute<float, Item> scale("scale", 1.0f, nullptr, &item, &Item::changed);
    {
        DataSource<float> brief("brief-scale", 2.0f);
        scale.fromString(std::wstring(L"data-source: brief-scale"));
        EXPECT_EQ(scale.toString(), L"2");
    }
    EXPECT_EQ(scale.getDataSource(), nullptr);
    EXPECT_EQ(scale.toString(), L"0");
}
