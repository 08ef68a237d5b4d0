#include "MaskRestore.h"

#include <gtest/gtest.h>

TEST(MaskRestore, DocumentMaskWeighsEachPixel)
{
    struct Case
    {
        uint32_t fresh, old, mask, expected;
    } cases[] = {
        {0x00FF8000, 0x12345678, 0x00000000, 0x12FF8000}, // 0 lets the new colour through, old mask byte kept
        {0x00FF8000, 0x12345678, 0xFF000000, 0x12345678}, // 255 keeps the old pixel exactly
        {0x000000FF, 0x00000000, 0x80000000, 0x0000007F}, // 128: w = 16448
    };
    for (const Case& c : cases)
    {
        uint32_t fresh = c.fresh;
        mask_restore(&fresh, &c.old, &c.mask, 1);
        EXPECT_EQ(fresh, c.expected) << std::hex << c.mask;
    }
}

TEST(MaskRestore, OwnMaskAndAlpha)
{
    const uint32_t old[2] = {0xFF102030, 0x00102030};
    uint32_t fresh[2] = {0x00FFFFFF, 0x00FFFFFF};
    mask_restore(fresh, old, 2);
    EXPECT_EQ(fresh[0], 0xFF102030u);
    EXPECT_EQ(fresh[1], 0x00FFFFFFu);

    const uint32_t mask[2] = {0xFF000000, 0x00000000};
    uint32_t withAlpha[2] = {0x00FFFFFF, 0x00FFFFFF};
    const uint32_t behind[2] = {0x40102030, 0x40102030};
    mask_restore_alpha(withAlpha, behind, mask, 2);
    EXPECT_EQ(withAlpha[0], 0x40102030u) << "the mask byte blends too";
    EXPECT_EQ(withAlpha[1], 0x00FFFFFFu);
}
