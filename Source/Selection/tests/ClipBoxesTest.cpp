#include "ClipBoxes.h"

#include <gtest/gtest.h>

TEST(ClipBoxes, ClipsBothEndsOfTheCopy)
{
    const struct
    {
        const char* what;
        int in[6];  // source x, y, width, height, destination x, y
        int out[6]; // the same after clipping
    } cases[] = {
        {"inside both", {1, 2, 10, 5, 3, 4}, {1, 2, 10, 5, 3, 4}},
        {"destination starts left of its picture", {0, 0, 20, 5, -5, 0}, {5, 0, 15, 5, 0, 0}},
        {"source starts above its picture", {0, -3, 5, 10, 0, 0}, {0, 0, 5, 7, 0, 3}},
        {"runs past the destination's right", {0, 0, 55, 5, 60, 0}, {0, 0, 40, 5, 60, 0}},
        {"runs past the source's bottom", {0, 45, 5, 10, 0, 0}, {0, 45, 5, 5, 0, 0}},
        {"entirely outside", {0, 0, 5, 5, 200, 0}, {0, 0, 0, 5, 200, 0}},
        {"negative on both ends", {-4, 0, 10, 5, -2, 0}, {0, 0, 6, 5, 2, 0}},
    };
    for (const auto& c : cases)
    {
        int v[6];
        std::copy(c.in, c.in + 6, v);
        // Source 50 x 50, destination 100 x 100.
        clip_boxes(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], 50, 50, 100, 100);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(v[i], c.out[i]) << c.what << " field " << i;
    }
}
