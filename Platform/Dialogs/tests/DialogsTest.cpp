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

TEST(Dialogs, ControlValuesIconsAndTheModalLoop)
{
    DialogRef dialog = NewHeadlessDialog({0, 0, 200, 300});
    for (int i = 0; i < 3; ++i)
        AppendDialogItem(dialog, 4, {0, 0, 10, 10}, "");
    SetDialogItemValue(dialog, 2, 1);
    SetDialogItemValue(dialog, 9, 1);
    EXPECT_EQ(GetDialogItemValue(dialog, 2), 1);
    EXPECT_EQ(GetDialogItemValue(dialog, 1), 0);
    EXPECT_EQ(GetDialogItemValue(dialog, 9), 0) << "no such item";
    PlotDialogItemIcon(dialog, 3, 140);
    EXPECT_EQ(GetDialogItemIcon(dialog, 3), 140);
    EXPECT_EQ(GetDialogItemIcon(dialog, 1), 0);

    // Without a driver the user escapes: cancel, else default, else 1.
    DialogItemIndex hit = -1;
    ModalDialog(dialog, &hit);
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(SetDialogDefaultItem(dialog, 3), noErr);
    ModalDialog(dialog, &hit);
    EXPECT_EQ(hit, 3);
    EXPECT_EQ(SetDialogCancelItem(dialog, 2), noErr);
    EXPECT_EQ(SetDialogCancelItem(dialog, 4), paramErr);
    ModalDialog(dialog, &hit);
    EXPECT_EQ(hit, 2);

    // A driver answers the hits in turn.
    static int calls = 0;
    SetModalDialogDriver([](DialogRef) { return DialogItemIndex(++calls); });
    ModalDialog(dialog, &hit);
    ModalDialog(dialog, &hit);
    EXPECT_EQ(hit, 2);
    SetModalDialogDriver(nullptr);
    ModalDialog(dialog, &hit);
    EXPECT_EQ(hit, 2);
    DisposeDialog(dialog);
}
