#include "Source/Thumbnails/Cursor.h"
#include "Source/Thumbnails/ThumbnailContainer.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Cursor, BusyThenRestoreGoesBackOneLevel)
{
    CCursor::set_cursor(CCursor::kArrow);
    CCursor::set_cursor(7);
    CCursor::set_cursor(CCursor::kBusy);
    EXPECT_EQ(CCursor::current(), CCursor::kBusy);
    CCursor::set_cursor(CCursor::kRestore);
    EXPECT_EQ(CCursor::current(), 7);
    // Showing the busy cursor twice keeps what it replaced.
    CCursor::set_cursor(CCursor::kBusy);
    CCursor::set_cursor(CCursor::kBusy);
    CCursor::set_cursor(CCursor::kRestore);
    EXPECT_EQ(CCursor::current(), 7);
    const uint32_t before = CCursor::changes();
    CCursor::set_cursor(CCursor::kArrow);
    EXPECT_EQ(CCursor::changes(), before + 1);
}

TEST(ThumbnailContainer, MarksEachObjectOnceAndForgetsRemovedOnes)
{
    std::unique_ptr<ThumbnailContainer> thumbnails(CreateThumbnailContainer());
    ASSERT_NE(thumbnails, nullptr);
    EXPECT_EQ(thumbnails->size(), 0u);
    int a = 0, b = 0;
    thumbnails->MarkDirty(&a);
    thumbnails->MarkDirty(&b);
    thumbnails->MarkDirty(&a);
    thumbnails->MarkDirty(nullptr);
    EXPECT_EQ(thumbnails->size(), 2u);
    EXPECT_EQ(thumbnails->Dirty().front(), &a);
    thumbnails->Remove(&a);
    EXPECT_FALSE(thumbnails->IsDirty(&a));
    EXPECT_TRUE(thumbnails->IsDirty(&b));
}
