#include "Source/Workspace/DisplayNames.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/Files/tests/TestFolder.h"
#include "UXUtility/StringTable.h"

#include <gtest/gtest.h>

using Halvane::Tavrin::Utility::String::Table;

TEST(DisplayNames, IndexStringsComeFromTheirListAndEntry)
{
    TestServices::Install();
    TestFolder folder;
    Table strings;
    const std::string path =
        folder.Write("Strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>"
                                    "<category key=\"Str#\">"
                                    "<string key=\"400_22\" value=\"Canal \xC3\xA0\"/>"
                                    "<string key=\"1_47\" value=\"Filling\"/>"
                                    "</category></strings>");
    ASSERT_TRUE(strings.load(path.c_str(), false, false));
    const struct
    {
        int16_t list, index;
        const char* text;
    } cases[] = {{400, 22, "Canal \xC3\xA0"}, {1, 47, "Filling"}, {400, 2, ""}, {22, 400, ""}, {1, -47, ""}};
    for (const auto& c : cases)
    {
        TZkStringUTF8 text("stale");
        GetIndexString(text, c.list, c.index, strings);
        EXPECT_STREQ(text.GetUTF8(), c.text) << c.list << "_" << c.index;
    }
}
