#include "Platform/Ostrand/ItemFactory.h"

#include <gtest/gtest.h>

using namespace Halvane::Tavrin::Framework;

TEST(ItemFactory, UnknownNameMakesNoDialog)
{
    ClearDialogAnswers();
    EXPECT_EQ(ItemFactory()->createModalDialog(L"No Such Dialog", false), nullptr);
    EXPECT_TRUE(MadeDialogs().empty());
}

TEST(ItemFactory, AnswerRunsAndDisabledOKCannotConfirm)
{
    ClearDialogAnswers();
    SetDialogAnswer(L"Confirm", [](IDialog&) { return 1; });
    SetDialogAnswer(L"Blocked",
                    [](IDialog& d)
                    {
                        d.disableOK();
                        return 1;
                    });
    for (const auto& [name, expected] : {std::pair{L"Confirm", 1}, std::pair{L"Blocked", 0}})
    {
        IDialog* dialog = ItemFactory()->createModalDialog(name, false);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->runModal(), expected);
        dialog->release();
    }
    ASSERT_EQ(MadeDialogs().size(), 2u);
    EXPECT_TRUE(MadeDialogs()[0].ok_enabled_at_end);
    EXPECT_FALSE(MadeDialogs()[1].ok_enabled_at_end);
    ClearDialogAnswers();
}
