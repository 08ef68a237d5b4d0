#include "Source/Ghost/BrushPanelTokens.h"
#include "Source/Scripts/TokenCatalogue.h"
#include "Source/Scripts/tests/ScriptTestSupport.h"

#include <cstdint>
#include <vector>

namespace
{
class BrushPanelTokens : public ScriptTest
{
};

TEST_F(BrushPanelTokens, DryRecordsTheDryToken)
{
    session_channel* channel = BroadcastMemoryChannel();
    rec_dry();
    const std::vector<uint8_t> expected = {0, 65, 0, 0, 0, 0, 0, 8};
    EXPECT_EQ(Written(channel), expected);
    const TokenCatalogueRow* row = find_token_row(kDryToken);
    ASSERT_TRUE(row);
    EXPECT_STREQ(row->keyword, "dry");
}
} // namespace
