#include "KeyModifiers.h"

#include <gtest/gtest.h>

TEST(KeyModifiers, AnswersWhatWasLastSet)
{
    Platform::SetCurrentKeyModifiers(0x0300);
    EXPECT_EQ(GetCurrentKeyModifiers(), 0x0300u);
    Platform::SetCurrentKeyModifiers(0);
    EXPECT_EQ(GetCurrentKeyModifiers(), 0u);
}
