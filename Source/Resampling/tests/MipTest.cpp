// The nozzle pyramid on a small picture of two 4 x 4 cells built in code:
// level 0 samples the cell's own pixels, higher levels the means of its
// halvings, and no level mixes one element with its neighbour.
#include "Source/Resampling/Mip.h"

#include "Source/Picture/Picture.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <memory>

namespace
{
class MipTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        InstallMipRelease();
        source = new picture;
        source->height = 4;
        source->width = 8;
        IPictureDatabase* d = RIP_instance()->CreatePictureDatabase(8, 4, 0, tile_data_type(0), 0, 0);
        ASSERT_TRUE(source->pd.adopt(d, source));
        d->valid = 1;
        // Cell 0: blue grows with the column (0, 16, 32, 48) and green with
        // the row; cell 1: all 0xFF0000 under a top byte of 0x80.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 8; ++c)
            {
                uint32_t p = c < 4 ? uint32_t(r * 32) << 8 | uint32_t(c * 16) : 0x80FF0000u;
                d->pb_put(short(r), short(c), 1, &p);
            }
    }
    void TearDown() override
    {
        delete source;
        PictureRasterTest::TearDown();
    }
    picture* source = nullptr;
};

TEST_F(MipTest, SamplesByLevelAndElement)
{
    std::unique_ptr<Mip> mip(Mip::Build(source, 4, 4, 2, 2));
    ASSERT_TRUE(mip);
    EXPECT_TRUE(mip->HasLevelPicture());
    EXPECT_EQ(mip->Levels(), 3); // 4, 2 and 1 pixels a side
    struct Case
    {
        const char* what;
        Fixed u, v, level;
        int16_t index;
        uint32_t expected;
    };
    const Case cases[] = {
        {"a pixel centre at level 0", 0x28000, 0x18000, 0, 0, 0x2020},
        {"half way between two columns", 0x20000, 0x18000, 0, 0, 0x2018},
        {"a negative level reads level 0", 0x28000, 0x18000, -0x30000, 0, 0x2020},
        {"level 1: the mean of the top-left 2 x 2", 0x10000, 0x10000, 0x10000, 0, 0x1008},
        {"a level of 0.6 rounds to 1", 0x10000, 0x10000, 0x9999, 0, 0x1008},
        {"level 2: the mean of the whole cell", 0x20000, 0x20000, 0x20000, 0, 0x3018},
        {"beyond the top level reads the top level", 0x20000, 0x20000, 0x90000, 0, 0x3018},
        {"element 1 keeps to its own cell", 0, 0, 0x20000, 1, 0x80FF0000},
        {"an edge of element 1 at level 0", 0x40000, 0x20000, 0, 1, 0x80FF0000},
        {"an index beyond the elements", 0x20000, 0x20000, 0, 2, 0},
        {"a negative index", 0x20000, 0x20000, 0, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mip->MipSample(c.u, c.v, c.level, c.index), c.expected) << c.what;
}

TEST_F(MipTest, RefusesCellsThatDoNotFit)
{
    EXPECT_EQ(Mip::Build(source, 4, 4, 3, 3), nullptr); // three cells across an 8-wide picture
    EXPECT_EQ(Mip::Build(source, 5, 4, 2, 2), nullptr);
    EXPECT_EQ(Mip::Build(source, 0, 4, 2, 2), nullptr);
    EXPECT_EQ(Mip::Build(nullptr, 4, 4, 2, 2), nullptr);
    // A picture as one element of its own size.
    std::unique_ptr<Mip> plain(Mip::Build(source, 4, 8, 1, 1));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Levels(), 4);
}

TEST_F(MipTest, APictureFreesItsPyramid)
{
    picture* holder = new picture;
    holder->mip = Mip::Build(source, 4, 4, 2, 2);
    ASSERT_NE(holder->mip, nullptr);
    delete holder; // the sanitizer build reports a leak otherwise
}
} // namespace
