#include "Source/Channels/Channels.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

using Channels = PictureRasterTest;

TEST_F(Channels, NumberedInOrderWithOneCurrent)
{
    canvas* doc = make_picture(10, 10, "/tmp/Channels.riff", 0, false, false);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(new_mask(nullptr, doc, 0, "None", nullptr), nullptr);
    const int16_t next = doc->next_mask_number;
    mask_entry* a = new_mask(doc, doc, 0, "Alpha", nullptr);
    mask_entry* b = new_mask(doc, doc, 1, "Beta", nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->number, next);
    EXPECT_EQ(b->number, next + 1);
    EXPECT_STREQ(b->name.GetUTF8(), "Beta");
    EXPECT_EQ(doc->masks.prev, b);
    select_mask(doc, a, false);
    EXPECT_EQ(current_mask(doc), a);
    select_mask(doc, b, true);
    EXPECT_EQ(current_mask(doc), b);
    EXPECT_FALSE(a->selected);
    select_mask(doc, nullptr, false);
    EXPECT_EQ(current_mask(doc), nullptr);
    // The document frees its entries with it (LeakSanitizer).
    dispose_picture(doc);
}
