#include "Platform/Dialogs/Dialogs.h"

#include <gtest/gtest.h>

TEST(Dialogs, ItemsAreNumberedFromOne)
{
    DialogRef dialog = NewHeadlessDialog({0, 0, 200, 300});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(AppendDialogItem(dialog, 4, {10, 20, 30, 40}, "OK"), 1);
    EXPECT_EQ(AppendDialogItem(dialog, 0, {50, 60, 70, 80}, ""), 2);
    DialogItemType kind = -1;
    Handle handle = reinterpret_cast<Handle>(&kind);
    Rect r;
    GetDialogItem(dialog, 1, &kind, &handle, &r);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_EQ(GetDialogItemTitle(dialog, 1), "OK");
    for (DialogItemIndex missing : {DialogItemIndex(0), DialogItemIndex(3), DialogItemIndex(-1)})
    {
        GetDialogItem(dialog, missing, &kind, nullptr, &r);
        EXPECT_EQ(kind, 0);
        EXPECT_EQ(r.right, 0);
        EXPECT_EQ(GetDialogItemTitle(dialog, missing), "");
    }
    GetDialogItem(nullptr, 1, &kind, nullptr, nullptr);
    EXPECT_EQ(kind, 0);
    DisposeDialog(dialog);
}
