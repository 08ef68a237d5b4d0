// Held values of any type and the policy objects over them.
#include "DataBinding/Conversion/ObjectHolder.h"

#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Halvane::Tavrin::DataBinding::WString;
using HlvPref::ObjectHolder;
using HlvPref::Detail::BadConversion;
using HlvPref::Detail::IConversionPolicy;
using HlvPref::Detail::PolicyFor;

TEST(ObjectHolder, HoldsCopiesAndReassignsAcrossTypes)
{
    ObjectHolder text(std::wstring(L"a long text that does not fit in place"));
    ObjectHolder number(42);
    int out = 0;
    EXPECT_FALSE(text.Get(out));
    EXPECT_TRUE(number.Get(out));
    EXPECT_EQ(out, 42);

    ObjectHolder copy(text);
    number = text;
    ObjectHolder& same = number;
    number = same;
    std::wstring held;
    EXPECT_TRUE(number.Get(held));
    EXPECT_EQ(held, L"a long text that does not fit in place");
    text = ObjectHolder(std::vector<WString>{L"x"});
    EXPECT_TRUE(copy.Get(held));
    EXPECT_EQ(held, L"a long text that does not fit in place");
    EXPECT_TRUE(text.Holds<std::vector<WString>>());
}

TEST(ObjectHolder, PolicyObjectsUseTheTextForms)
{
    const IConversionPolicy& ints = PolicyFor<int>();
    EXPECT_EQ(ints.ToString(ObjectHolder(-5)), L"-5");
    int value = 0;
    EXPECT_TRUE(ints.FromString(L"+7").Get(value));
    EXPECT_EQ(value, 7);
    EXPECT_THROW(ints.FromString(L"7x"), BadConversion);
    EXPECT_THROW(ints.ToString(ObjectHolder(1.5)), BadConversion);
    EXPECT_TRUE(ints.IsSerializable());

    const IConversionPolicy& strings = PolicyFor<TZkStringUTF8>();
    EXPECT_EQ(strings.ToString(ObjectHolder(TZkStringUTF8(std::wstring(L"\u00e9t\u00e9")))),
              L"\u00e9t\u00e9");

    const IConversionPolicy& pointers = PolicyFor<int*>();
    EXPECT_FALSE(pointers.IsSerializable());
    int* pointer = &value;
    EXPECT_EQ(pointers.ToString(ObjectHolder(pointer)), L"");
    EXPECT_TRUE(pointers.FromString(L"0x1234").Get(pointer));
    EXPECT_EQ(pointer, nullptr);

    std::unique_ptr<IConversionPolicy> clone(pointers.Clone());
    EXPECT_FALSE(clone->IsSerializable());
}
