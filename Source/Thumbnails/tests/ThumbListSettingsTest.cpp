#include "Source/Thumbnails/ThumbListSettings.h"

#include "Source/Startup/TavrinSettings.h"
#include "Source/UIUpdate/IPaletteObject.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/UIUpdate/tests/QuietPaletteObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{
using Halvane::Tavrin::DataBinding::IPaletteObject;

// Counts the refreshes sent to it.
class CountingObject : public QuietPaletteObject
{
public:
    void Update(bool) override { ++updates; }
    int updates = 0;
};

class ThumbListSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/thumblist-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        TavrinSettings::SetFilePath(folder + "/Settings.dat");
    }
    void TearDown() override
    {
        TavrinSettings::SetFilePath(std::string());
        std::filesystem::remove_all(folder);
    }
    static void Store(int16_t id, int32_t value)
    {
        const uint8_t bytes[4] = {uint8_t(value), uint8_t(uint32_t(value) >> 8),
                                  uint8_t(uint32_t(value) >> 16), uint8_t(uint32_t(value) >> 24)};
        ASSERT_TRUE(TavrinSettings::UpdateByOstAndId(CThumbListSettings::kRecordType, id, "TRTS", bytes, 4));
    }
    std::string folder;
};
} // namespace

TEST_F(ThumbListSettingsTest, EmptyStoreGivesSmallForBothLists)
{
    CThumbListSettings settings;
    EXPECT_FALSE(settings.SettingsRead());
    EXPECT_EQ(settings.Init(), 1);
    EXPECT_TRUE(settings.SettingsRead());
    EXPECT_EQ(settings.GetFloaterThumbnailSize(), 32);
    EXPECT_EQ(settings.GetMaskThumbnailSize(), 32);
}

TEST_F(ThumbListSettingsTest, SizesOfTheModes)
{
    const struct
    {
        int mode;
        short size;
    } cases[] = {{0, 14}, {1, 32}, {2, 64}, {3, 96}, {4, 14}, {-1, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(CThumbListSettings::SizeOfMode(c.mode), c.size) << "mode " << c.mode;
}

TEST_F(ThumbListSettingsTest, OutOfRangeStoredValuesReadAsSmall)
{
    Store(1, 7);
    Store(2, -2);
    CThumbListSettings settings;
    EXPECT_EQ(settings.Init(), 1);
    EXPECT_EQ(settings.LayerListMode(), 1);
    // The one-record form answers the stored value unchanged.
    EXPECT_EQ(settings.ReadSettings(1), 7);
    EXPECT_EQ(settings.ReadSettings(2), -2);
    EXPECT_EQ(settings.ReadSettings(5), 1);
}

TEST_F(ThumbListSettingsTest, ModesWrittenAtQuitAreReadAtTheNextStart)
{
    Store(1, 3);
    {
        CThumbListSettings run;
        run.Init();
        run.MasksThumbnailModeChange(2);
        run.WriteSettings();
    }
    std::vector<uint8_t> data;
    std::string name;
    ASSERT_TRUE(TavrinSettings::GetByOstAndId(CThumbListSettings::kRecordType, 2, data, &name));
    EXPECT_EQ(name, "TRTS");
    EXPECT_EQ(data, (std::vector<uint8_t>{2, 0, 0, 0}));
    CThumbListSettings next;
    EXPECT_EQ(next.Init(), 2);
    EXPECT_EQ(next.LayerListMode(), 3);
    EXPECT_EQ(next.GetMaskThumbnailSize(), 64);
}

TEST_F(ThumbListSettingsTest, NothingIsWrittenWhenTheModesWereNeverRead)
{
    Store(2, 3);
    CThumbListSettings settings;
    settings.MasksThumbnailModeChange(0);
    settings.WriteSettings();
    std::vector<uint8_t> data;
    EXPECT_FALSE(TavrinSettings::GetByOstAndId(CThumbListSettings::kRecordType, 1, data));
    ASSERT_TRUE(TavrinSettings::GetByOstAndId(CThumbListSettings::kRecordType, 2, data));
    EXPECT_EQ(data, (std::vector<uint8_t>{3, 0, 0, 0}));
}

TEST_F(ThumbListSettingsTest, ChangingTheChannelModeRaisesTheMaskListUpdateOnce)
{
    CountingObject object;
    update_table_manager(true, CThumbListSettings::kMaskListUpdate, &object);
    CThumbListSettings settings;
    settings.MasksThumbnailModeChange(3);
    EXPECT_EQ(settings.ChannelListMode(), 3);
    EXPECT_EQ(object.updates, 1);
    // The same mode again, or one above 3, raises nothing.
    settings.MasksThumbnailModeChange(3);
    settings.MasksThumbnailModeChange(4);
    EXPECT_EQ(settings.ChannelListMode(), 3);
    EXPECT_EQ(object.updates, 1);
    settings.MasksThumbnailModeChange(0);
    EXPECT_EQ(settings.GetMaskThumbnailSize(), 14);
    EXPECT_EQ(object.updates, 2);
    update_table_manager(false, CThumbListSettings::kMaskListUpdate, &object);
}

TEST_F(ThumbListSettingsTest, OneInstanceForTheProgram)
{
    EXPECT_EQ(&CThumbListSettings::GetThumbListSettings(), &CThumbListSettings::GetThumbListSettings());
}
