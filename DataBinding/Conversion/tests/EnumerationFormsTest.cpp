#include "DataBinding/Conversion/DepthCombineConversion.h"
#include "DataBinding/Conversion/LibraryDisplayMode.h"

#include <gtest/gtest.h>

using HlvPref::FromString;
using HlvPref::ToString;
using namespace Halvane::Tavrin::DataBinding::LibraryDisplayMode;

TEST(EnumerationForms, DepthCompositeMethods)
{
    const struct
    {
        int value;
        const wchar_t* name;
    } cases[] = {{0, L"dalg_ignore"}, {1, L"dalg_add"}, {2, L"dalg_subtract"}, {3, L"dalg_replace"}};
    for (const auto& c : cases)
    {
        const auto method = static_cast<Renderer::DepthCombine>(c.value);
        EXPECT_EQ(ToString(method), c.name);
        EXPECT_EQ(FromString<Renderer::DepthCombine>(c.name), method);
    }
    for (int unnamed : {4, 100, -1})
        EXPECT_EQ(ToString(static_cast<Renderer::DepthCombine>(unnamed)), L"dalg_ignore") << unnamed;
    for (const wchar_t* unknown : {L"", L"DALG_ADD", L"dalg_add ", L"add"})
        EXPECT_EQ(FromString<Renderer::DepthCombine>(unknown), Renderer::kDepthIgnore) << unknown;
}

TEST(EnumerationForms, DisplayParamsAreTheirModeWordAndReadWithDefaultSizes)
{
    const struct
    {
        int16_t mode;
        const wchar_t* text;
    } cases[] = {{1, L"small"}, {2, L"medium"}, {3, L"large"}, {4, L"list"}};
    for (const auto& c : cases)
    {
        DisplayParams params;
        params.mode = c.mode;
        params.smallSize = 99; // sizes are not part of the text
        EXPECT_EQ(ToString(params), c.text);
        const DisplayParams read = FromString<DisplayParams>(c.text);
        EXPECT_EQ(read.mode, c.mode);
        EXPECT_EQ(read, DisplayParams(static_cast<DisplayMode>(c.mode)));
    }
    DisplayParams odd;
    for (int16_t mode : {0, 5, 42})
    {
        odd.mode = mode;
        EXPECT_EQ(ToString(odd), L"") << mode;
    }
    for (const wchar_t* unknown : {L"", L"Small", L"huge"})
    {
        const DisplayParams read = FromString<DisplayParams>(unknown);
        EXPECT_EQ(read.mode, kDisplayUnrecognised) << unknown;
        EXPECT_EQ(read.smallSize, 16);
        EXPECT_EQ(read.mediumSize, 32);
        EXPECT_EQ(read.largeSize, 64);
        EXPECT_EQ(read.listSize, 20);
    }
    // Equality takes every field.
    DisplayParams a, b;
    b.listSize = 21;
    EXPECT_NE(a, b);
}
