#include "PictureRasterFixture.h"
#include "Picture.h"
#include "SelectionWrites.h"
#include "ThreadBuffers.h"

#include "EffectsManager/Arguments/IEffectArguments.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <vector>

namespace
{
picture* the_document = nullptr;

// A 40 x 40 document whose selection is its pixels' top byte, and a 20 x 20
// layer at document position (h 10, v 20).
class SelectionWrites : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        ASSERT_TRUE(document.pd.adopt(Make(40, 40, 0x00000000), &document));
        ASSERT_TRUE(item.pd.adopt(Make(20, 20, 0x00102030), &item));
        item.origin_h = 10;
        item.origin_v = 20;
        the_document = &document;
        SelectionDocument::find = [] { return the_document; };
    }
    void TearDown() override
    {
        SelectionDocument::find = nullptr;
        CurrentUndoTiles::find = nullptr;
        the_document = nullptr;
        document.pd.release();
        item.pd.release();
        PictureRasterTest::TearDown();
    }
    static IPictureDatabase* Make(int width, int height, uint32_t fill)
    {
        return RIP_instance()->CreatePictureDatabase(short(width), short(height), fill, tile_data_pixels, 0,
                                                     0);
    }
    static std::vector<uint32_t> Row(picture& p, int row, int column, int count)
    {
        std::vector<uint32_t> out(size_t(count), 0xDEADBEEF);
        EXPECT_TRUE(p.pd.database()->pb_get(short(row), short(column), short(count), out.data()));
        return out;
    }
    static void Put(picture& p, int row, int column, std::vector<uint32_t> pixels)
    {
        ASSERT_TRUE(p.pd.database()->pb_put(short(row), short(column), short(pixels.size()), pixels.data()));
    }

    picture document;
    picture item;
};
} // namespace

TEST_F(SelectionWrites, WithoutAMaskTheMaskBytesStay)
{
    Put(document, 3, 0, {0x7F000001, 0xFF000002, 0x00000003});
    document.mask_used = 0;
    uint32_t fresh[3] = {0x00AABBCC, 0xFFAABBCC, 0x12AABBCC};
    pic_put_obey_frisket(&document, 3, 0, 3, fresh, nullptr);
    EXPECT_EQ(Row(document, 3, 0, 3), (std::vector<uint32_t>{0x7FAABBCC, 0xFFAABBCC, 0x00AABBCC}));

    uint32_t column[3] = {0xFF010203, 0x00010203, 0x00010203};
    pic_put_column_obey_frisket(&document, 3, 0, 3, column, nullptr);
    EXPECT_EQ(Row(document, 3, 0, 1)[0], 0x7F010203u);
    EXPECT_EQ(Row(document, 4, 0, 1)[0], 0x00010203u) << "the column keeps each pixel's own mask byte";
}

TEST_F(SelectionWrites, DocumentPixelsFollowTheirOwnMask)
{
    Put(document, 0, 0, {0xFF123456, 0x00123456, 0x80000000});
    document.mask_used = 1;
    uint32_t fresh[3] = {0x00FFFFFF, 0x00FFFFFF, 0x000000FF};
    pic_put_obey_frisket(&document, 0, 0, 3, fresh, nullptr);
    EXPECT_EQ(Row(document, 0, 0, 3), (std::vector<uint32_t>{0xFF123456, 0x00FFFFFF, 0x8000007F}));
}

TEST_F(SelectionWrites, ALayerBlendsByTheDocumentMaskAtItsPosition)
{
    // Document row 20 from column 10: protected, open, protected.
    Put(document, 20, 10, {0xFF000000, 0x00000000, 0xFF000000});
    Put(document, 0, 0, {0x00000000, 0x00000000, 0x00000000}); // row 0 open: must not be used
    document.mask_used = 1;
    Put(item, 0, 0, {0x40102030, 0x40102030, 0x40102030});
    uint32_t fresh[3] = {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF};
    pic_put_obey_frisket(&item, 0, 0, 3, fresh, nullptr);
    EXPECT_EQ(Row(item, 0, 0, 3), (std::vector<uint32_t>{0x40102030, 0x40FFFFFF, 0x40102030}));

    // The argument-record form with the same position.
    IEffectArguments arguments;
    arguments.target_database = item.pd.database();
    arguments.target_is_layer = true;
    arguments.target_h = 10;
    arguments.target_v = 20;
    uint32_t again[3] = {0x00000000, 0x00000000, 0x00000000};
    pic_put_obey_frisket(&arguments, 0, 0, 3, again, nullptr);
    EXPECT_EQ(Row(item, 0, 0, 3), (std::vector<uint32_t>{0x40102030, 0x40000000, 0x40102030}));

    // Down a column: document column 10 from row 20.
    Put(document, 21, 10, {0x00000000});
    uint32_t column[2] = {0x00ABCDEF, 0x00ABCDEF};
    pic_put_column_obey_frisket(&item, 0, 0, 2, column, nullptr);
    EXPECT_EQ(Row(item, 0, 0, 1)[0], 0x40102030u);
    EXPECT_EQ(Row(item, 1, 0, 1)[0], 0x00ABCDEFu);
}

TEST_F(SelectionWrites, RestoreBlendsWithoutWriting)
{
    Put(document, 20, 10, {0xFF000000, 0x00000000});
    document.has_selection = 1;
    const std::vector<uint32_t> before = Row(item, 0, 0, 2);
    uint32_t old[2] = {0x40102030, 0x40102030};
    uint32_t fresh[2] = {0x00FFFFFF, 0x00FFFFFF};
    EXPECT_EQ(restore_frisket_mask(&item, 0, 0, 2, fresh, old, false), fresh);
    EXPECT_EQ(fresh[0], 0x40102030u);
    EXPECT_EQ(fresh[1], 0x40FFFFFFu);
    uint32_t withAlpha[2] = {0x00FFFFFF, 0x00FFFFFF};
    restore_frisket_mask(&item, 0, 0, 2, withAlpha, old, true);
    EXPECT_EQ(withAlpha[0], 0x40102030u);
    EXPECT_EQ(withAlpha[1], 0x00FFFFFFu);
    EXPECT_EQ(Row(item, 0, 0, 2), before);

    EXPECT_EQ(restore_frisket_mask(static_cast<picture*>(nullptr), 0, 0, 2, fresh, old, false), nullptr);
    IEffectArguments none;
    EXPECT_EQ(restore_frisket_mask(&none, 0, 0, 2, fresh, old, false), nullptr);
}

TEST_F(SelectionWrites, NullTargetsWriteNothing)
{
    uint32_t fresh[2] = {1, 2};
    pic_put_obey_frisket(static_cast<picture*>(nullptr), 0, 0, 2, fresh, nullptr);
    IEffectArguments none;
    pic_put_obey_frisket(&none, 0, 0, 2, fresh, nullptr);
    pic_put_column_obey_frisket(&none, 0, 0, 2, fresh, nullptr);
    picture empty;
    pic_put_obey_frisket(&empty, 0, 0, 2, fresh, nullptr);
    EXPECT_EQ(fresh[0], 1u);
}

// A span longer than the scan buffers inside a parallel region once made
// the thread regrow every thread's buffers, freeing them under the others.
TEST_F(SelectionWrites, AShortBufferInsideAParallelRegionLeavesTheOthersAlone)
{
    const int saved = omp_get_max_threads();
    const int dynamic = omp_get_dynamic();
    omp_set_dynamic(0);
    omp_set_num_threads(2);
    ASSERT_TRUE(reallocate_ppof_buffer(4));
    std::vector<uint32_t*> before(ppof_buf, ppof_buf + max_buffers);
    Put(document, 5, 0, std::vector<uint32_t>(8, 0x00000000));
    document.mask_used = 1;

    auto write = [&]
    {
#pragma omp parallel num_threads(2)
        {
            if (omp_get_thread_num() == 1)
            {
                std::vector<uint32_t> fresh(8, 0x00ABCDEF);
                pic_put_obey_frisket(&document, 5, 0, 8, fresh.data(), nullptr);
            }
        }
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // forking under OpenMP threads can hang
    EXPECT_DEBUG_DEATH(write(), "sized before the parallel region");
#ifdef NDEBUG
    EXPECT_EQ(Row(document, 5, 0, 8), std::vector<uint32_t>(8, 0x00ABCDEF)) << "the write still happens";
#endif
    EXPECT_EQ(get_ppof_pixel_cnt(), 4);
    EXPECT_EQ(std::vector<uint32_t*>(ppof_buf, ppof_buf + max_buffers), before);
    omp_set_num_threads(saved);
    omp_set_dynamic(dynamic);
}

TEST_F(SelectionWrites, UndoReadsGiveThePixelsBeforeTheTouch)
{
    // 300 columns: two tiles across; only the first is touched for undo.
    picture wide;
    ASSERT_TRUE(wide.pd.adopt(Make(300, 10, 0x00111111), &wide));
    static picture* opened = nullptr;
    static picture_database saved;
    opened = &wide;
    ASSERT_TRUE(saved.adopt(Make(300, 10, 0x00000000), nullptr));
    ASSERT_TRUE(wide.pd.database()->TouchTile(saved.database(), 0, 0));
    std::vector<uint32_t> paint(300, 0x00999999);
    ASSERT_TRUE(wide.pd.database()->pb_put(2, 0, 300, paint.data()));

    canvas* document_handle = reinterpret_cast<canvas*>(&wide);
    std::vector<uint32_t> out(4, 0);
    EXPECT_FALSE(pb_get_xundo(document_handle, 2, 238, 4, out.data())) << "no undo library installed";
    CurrentUndoTiles::find = [](canvas*, picture** p, picture_database* tiles)
    {
        *p = opened;
        *tiles = saved;
        return true;
    };
    const int32_t uses = saved.use_count();
    ASSERT_TRUE(pb_get_xundo(document_handle, 2, 238, 4, out.data()));
    EXPECT_EQ(out, (std::vector<uint32_t>{0x00111111, 0x00111111, 0x00999999, 0x00999999}));
    EXPECT_EQ(saved.use_count(), uses) << "the holds taken for the read are given back";
    saved.release();
    wide.pd.release();
}
