// Runs of the current paper grain: repeated in both directions from the
// grain origin, fixed to the document while a layer at an offset is
// painted, and nothing written without a grain.
#include "Source/Contents/ContentItems.h"
#include "Source/Contents/PaperGrain.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace Halvane::Tavrin::Content;

class PaperGrainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 3 rows of 5 grain values, stored 8 bytes apart: value 10 r + c.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 8; ++c)
                bytes[size_t(r * 8 + c)] = char(c < 5 ? 10 * r + c : 99);
        pointer = bytes;
        body = &pointer;
        saved = sGlobalPaperState;
        sGlobalPaperState = {&body, &cols, &rows, &tiled, &row_org, &col_org};
    }
    void TearDown() override
    {
        sGlobalPaperState = saved;
        sDrawingPictureOrigin = nullptr;
    }
    std::vector<uint8_t> Run(int row, int column, int count)
    {
        std::vector<uint8_t> out(size_t(count), 0xEE);
        Paper::GetGrain(int16_t(row), int16_t(column), int16_t(count), out.data());
        return out;
    }
    char bytes[24];
    Ptr pointer = nullptr;
    Handle body = nullptr;
    int16_t cols = 5, rows = 3, tiled = 8, row_org = 0, col_org = 0;
    PaperState saved;
};

TEST_F(PaperGrainTest, RunsRepeatTheGrainInBothDirections)
{
    EXPECT_EQ(Run(1, 3, 4), (std::vector<uint8_t>{13, 14, 10, 11}));
    // Row -1 is the last grain row; the run wraps from the last column.
    EXPECT_EQ(Run(-1, 4, 5), (std::vector<uint8_t>{24, 20, 21, 22, 23}));
    // The origin moves the grain under the picture.
    row_org = 1, col_org = 2;
    EXPECT_EQ(Run(1, 2, 2), (std::vector<uint8_t>{0, 1}));
}

TEST_F(PaperGrainTest, APictureAtAnOffsetReadsTheDocumentsGrain)
{
    sDrawingPictureOrigin = [](int16_t* h, int16_t* v) { *h = 1, *v = 2; };
    EXPECT_EQ(Run(0, 0, 2), (std::vector<uint8_t>{21, 22}));
}

TEST_F(PaperGrainTest, NoGrainWritesNothing)
{
    pointer = nullptr;
    EXPECT_EQ(Run(0, 0, 2), (std::vector<uint8_t>{0xEE, 0xEE}));
    pointer = bytes;
    cols = 0;
    EXPECT_EQ(Run(0, 0, 2), (std::vector<uint8_t>{0xEE, 0xEE}));
    sGlobalPaperState = PaperState();
    EXPECT_EQ(Run(0, 0, 1), (std::vector<uint8_t>{0xEE}));
    EXPECT_FALSE(Paper::GetDirectionalGrain());
}
} // namespace
