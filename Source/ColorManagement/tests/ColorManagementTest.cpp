#include "ColorManagement.h"

#include <gtest/gtest.h>

TEST(ColorManagement, DocumentStateStartsInSRGBWithADisplayTransform)
{
    ICMDocument* doc = createNewCMDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->enabled());
    ASSERT_NE(doc->getCurrentProfile(), nullptr);
    EXPECT_EQ(std::string(doc->getCurrentProfile()->path().GetUTF8()), "sRGB");
    EXPECT_NE(doc->getCurrentTransform(-1), nullptr);
    EXPECT_FALSE(doc->getProfileContent().empty());

    // An unknown profile leaves the state as it was.
    EXPECT_FALSE(doc->setProfile(TZkStringUTF8("/nonexistent.icc")));
    EXPECT_EQ(std::string(doc->getCurrentProfile()->path().GetUTF8()), "sRGB");
    EXPECT_TRUE(doc->setProfile(TZkStringUTF8("Linear sRGB")));
    EXPECT_EQ(std::string(doc->getCurrentProfile()->path().GetUTF8()), "Linear sRGB");

    // A profile embedded in a file: its bytes, no key.
    const std::string linear = doc->getProfileContent();
    ICMDocument* other = createNewCMDocument();
    EXPECT_FALSE(other->setProfileContent("not a profile"));
    EXPECT_STREQ(other->getCurrentProfile()->path().GetUTF8(), "sRGB");
    ASSERT_TRUE(other->setProfileContent(linear));
    EXPECT_TRUE(other->getCurrentProfile()->path().IsEmpty());
    EXPECT_EQ(other->getProfileContent(), linear);
    delete other;
    delete doc;
}

TEST(ColorManagement, ConversionTransformAppliesToRows)
{
    ICMProfile* from = createICMProfile();
    ICMProfile* to = createICMProfile();
    ASSERT_TRUE(from->init(TZkStringUTF8("sRGB")));
    ASSERT_TRUE(to->init(TZkStringUTF8("Linear sRGB")));
    ICMTransform* t = createICMTransform();
    ASSERT_TRUE(t->buildConvertTransform(from, to, getCurrentCMMSignature(), getRenderingIntent()));
    uint32_t rows[2][3] = {{0x11808080, 0, 0}, {0x22808080, 0, 0}};
    ASSERT_TRUE(CMSManager::instance().ApplyTransform(t, &rows[0][0], 12, 2));
    EXPECT_EQ(rows[0][0] >> 24, 0x11u);
    EXPECT_EQ(rows[1][0] >> 24, 0x22u);
    EXPECT_LT(rows[0][0] & 0xFF, 0x80u);

    ICMProfile* none = createICMProfile();
    EXPECT_FALSE(none->init(TZkStringUTF8("")));
    EXPECT_FALSE(t->buildConvertTransform(from, none, 0, 0));
    EXPECT_FALSE(CMSManager::instance().ApplyTransform(t, &rows[0][0], 12, 2));
    none->release();
    t->release();
    from->release();
    to->release();
}
