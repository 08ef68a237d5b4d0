#include "Platform/Controls/Controls.h"

#include "Platform/Events/Ticks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<ControlPartCode> g_calls;

class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::UseVirtualTicks(100);
        window = NewHeadlessWindow(Rect{40, 40, 400, 300}, "list");
        ASSERT_NE(window, nullptr);
        // 16-pixel arrows at 0..16 and 184..200; the thumb at value 0 sits
        // at 16..32.
        bar = NewScrollBarControl(window, Rect{0, 100, 200, 116}, 0, 0, 30);
        ASSERT_NE(bar, nullptr);
        g_calls.clear();
    }
    void TearDown() override
    {
        Platform::SetButtonHeldDriver(nullptr);
        DisposeControl(bar);
        DisposeWindow(window);
        Platform::UseRealTicks();
    }
    WindowRef window = nullptr;
    ControlRef bar = nullptr;
};

TEST_F(ControlsTest, PartsByPoint)
{
    struct Case
    {
        Point where;
        ControlPartCode part;
    } cases[] = {
        {{5, 105}, kControlUpButtonPart},   {{190, 105}, kControlDownButtonPart},
        {{20, 105}, kControlIndicatorPart}, {{100, 105}, kControlPageDownPart},
        {{5, 50}, kControlNoPart},          {{250, 105}, kControlNoPart},
    };
    for (const Case& c : cases)
    {
        ControlRef found = nullptr;
        EXPECT_EQ(FindControl(c.where, window, &found), c.part) << c.where.v << "," << c.where.h;
        EXPECT_EQ(found, c.part ? bar : nullptr);
    }
    SetControl32BitValue(bar, 30);
    ControlRef found = nullptr;
    EXPECT_EQ(FindControl(Point{20, 105}, window, &found), kControlPageUpPart);
}

TEST_F(ControlsTest, ValuesStayInRange)
{
    SetControl32BitValue(bar, 99);
    EXPECT_EQ(GetControl32BitValue(bar), 30);
    SetControl32BitValue(bar, -4);
    EXPECT_EQ(GetControl32BitValue(bar), 0);
    SetControl32BitValue(bar, 20);
    SetControl32BitMaximum(bar, 10);
    EXPECT_EQ(GetControl32BitValue(bar), 10);
}

TEST_F(ControlsTest, TrackingCallsTheActionOncePerTickWhileHeld)
{
    int held = 3;
    Platform::SetButtonHeldDriver([&] { return held-- > 0; });
    const uint32_t before = TickCount();
    EXPECT_EQ(TrackControl(bar, Point{190, 105}, [](ControlRef, ControlPartCode p) { g_calls.push_back(p); }),
              kControlDownButtonPart);
    EXPECT_EQ(g_calls, (std::vector<ControlPartCode>(3, kControlDownButtonPart)));
    EXPECT_EQ(TickCount() - before, 3u);
}

TEST_F(ControlsTest, TheThumbEndsWhereItWasDragged)
{
    Platform::SetThumbDragValue(12);
    EXPECT_EQ(TrackControl(bar, Point{20, 105}, nullptr), kControlIndicatorPart);
    EXPECT_EQ(GetControl32BitValue(bar), 12);
}
} // namespace
