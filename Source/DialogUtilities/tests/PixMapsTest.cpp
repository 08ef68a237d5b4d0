#include "PixMaps.h"

#include <gtest/gtest.h>

TEST(PixMaps, OwnPixelsOrACallersBuffer)
{
    PixMapHandle map = make_pixmap(240, 240);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ((*map)->rowBytes, 960);
    EXPECT_EQ((*map)->bounds.bottom, 240);
    EXPECT_EQ((*map)->bounds.right, 240);
    EXPECT_EQ((*map)->pixelSize, 32);
    auto* pixels = reinterpret_cast<uint32_t*>((*map)->baseAddr);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[240 * 240 - 1], 0u);
    pixels[240 * 240 - 1] = 7; // the whole block is the map's
    // Pointing it at a buffer lets its own pixels go (LeakSanitizer).
    uint32_t row[3] = {1, 2, 3};
    dummy_up_pixmap(map, 1, 3, row);
    EXPECT_EQ((*map)->baseAddr, reinterpret_cast<Ptr>(row));
    EXPECT_EQ((*map)->rowBytes, 12);
    free_pixmap(map); // the buffer stays the caller's
    EXPECT_EQ(row[2], 3u);

    PixMapHandle empty = make_empty_pixmap();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ((*empty)->baseAddr, nullptr);
    free_pixmap(empty);
    free_pixmap(nullptr);
    EXPECT_EQ(make_pixmap(0, 5), nullptr);
    EXPECT_EQ(make_pixmap(5, -1), nullptr);
}
