#include "AEDataModel.h"

#include <gtest/gtest.h>

TEST(AEDataModel, DescriptorKeepsTypeAndDataUntilDisposed)
{
    const UniChar text[] = {'h', 'i', 0x20AC};
    AEDesc desc;
    ASSERT_EQ(AECreateDesc(typeUnicodeText, text, sizeof text, &desc), noErr);
    EXPECT_EQ(desc.descriptorType, typeUnicodeText);
    ASSERT_EQ(AEGetDescDataSize(&desc), Size(sizeof text));

    UniChar back[3] = {};
    EXPECT_EQ(AEGetDescData(&desc, back, sizeof back), noErr);
    EXPECT_EQ(back[2], 0x20AC);

    // A short buffer receives only what fits.
    UniChar one[2] = {0, 0x7777};
    EXPECT_EQ(AEGetDescData(&desc, one, sizeof(UniChar)), noErr);
    EXPECT_EQ(one[0], 'h');
    EXPECT_EQ(one[1], 0x7777);

    EXPECT_EQ(AEDisposeDesc(&desc), noErr);
    EXPECT_EQ(desc.descriptorType, typeNull);
    EXPECT_EQ(desc.dataHandle, nullptr);
    EXPECT_EQ(AEGetDescDataSize(&desc), 0);
}

TEST(AEDataModel, BadArgumentsAreRefused)
{
    AEDesc desc;
    EXPECT_EQ(AECreateDesc(typeUnicodeText, nullptr, 4, &desc), paramErr);
    EXPECT_EQ(AECreateDesc(typeUnicodeText, "x", -1, &desc), paramErr);
    EXPECT_EQ(AECreateDesc(typeUnicodeText, "x", 1, nullptr), paramErr);
    AEInitializeDescInline(&desc);
    char buffer[4];
    EXPECT_EQ(AEGetDescData(&desc, buffer, 4), errAEDescNotFound);
}
