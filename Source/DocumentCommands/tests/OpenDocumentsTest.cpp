#include "Source/DocumentCommands/OpenDocuments.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class OpenDocuments : public PictureRasterTest
{
};
} // namespace

// A new document takes a resolution a float can hold; anything else (none,
// negative, beyond a float, not a number) leaves the picture's own.
TEST_F(OpenDocuments, ANewDocumentTakesOnlyAResolutionAFloatHolds)
{
    canvas* plain = new_file(4, 3, 0.0, 1, 1, 0xFFFFFF);
    ASSERT_NE(plain, nullptr);
    const float standard = plain->resolution;
    EXPECT_TRUE(close_document(plain, false));
    const struct
    {
        double given;
        bool taken;
    } cases[] = {{300.0, true},
                 {-5.0, false},
                 {1e300, false},
                 {std::numeric_limits<double>::quiet_NaN(), false},
                 {std::numeric_limits<double>::infinity(), false}};
    for (const auto& c : cases)
    {
        canvas* doc = new_file(4, 3, c.given, 1, 1, 0x00102030);
        ASSERT_NE(doc, nullptr) << c.given;
        EXPECT_EQ(doc->width, 4);
        EXPECT_EQ(doc->paper_color, 0x00102030u);
        EXPECT_FLOAT_EQ(doc->resolution, c.taken ? float(c.given) : standard) << c.given;
        EXPECT_TRUE(close_document(doc, false));
    }
}
