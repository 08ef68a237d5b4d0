#include "Source/ColorPicker/PaintBucketColor.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/tests/DataBindingFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Halvane::Tavrin;
using namespace Halvane::Tavrin::DataBinding;

namespace
{

class PaintBucketColorTest : public DataBindingTest
{
};

TEST_F(PaintBucketColorTest, PickerColorReachesTheBarsSourceAndItsListeners)
{
    DataSource<unsigned int> bucket("selected-paint-bucket-color", 0);
    CountingListener listener;
    bucket.registerForChangeNotifications(&listener, false);

    EXPECT_TRUE(SetPaintBucketColor(0x00336699));
    EXPECT_EQ(bucket.getValue(), 0x00336699u);
    EXPECT_EQ(listener.calls, 1);
    // The same colour again is no change.
    EXPECT_TRUE(SetPaintBucketColor(0x00336699));
    EXPECT_EQ(listener.calls, 1);
    bucket.unregisterForChangeNotifications(&listener);
}

TEST_F(PaintBucketColorTest, NothingHappensWithoutTheBarsSource)
{
    EXPECT_FALSE(SetPaintBucketColor(0x00FF0000));
    {
        auto bucket = std::make_unique<DataSource<unsigned int>>("selected-paint-bucket-color", 7u);
        bucket.reset();
    }
    EXPECT_FALSE(SetPaintBucketColor(0x00FF0000));
    // A source of another type under the name is left alone.
    DataSource<std::wstring> wrong("selected-paint-bucket-color", L"red");
    EXPECT_FALSE(SetPaintBucketColor(0x00FF0000));
    EXPECT_EQ(wrong.getValue(), L"red");
}

} // namespace
