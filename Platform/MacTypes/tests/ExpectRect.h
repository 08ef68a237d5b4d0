// Tests: checks a rectangle's four edges, each reported on its own.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <gtest/gtest.h>

inline void ExpectRect(const Rect& r, int top, int left, int bottom, int right)
{
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.bottom, bottom);
    EXPECT_EQ(r.right, right);
}
