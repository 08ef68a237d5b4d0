#include "GridOptionDialog.h"

#include "Platform/QuickDraw/QuickDraw.h"

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/tests/DataBindingFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halvane::Tavrin;
using namespace Halvane::Tavrin::DataBinding;

namespace
{
// The panel, answered by a table: what it does to the sources, then its result.
GridOptionDialog* shown = nullptr;
int answer = 1;
void (*edit)(GridOptionDialog&) = nullptr;

class GridOptionDialogTest : public DataBindingTest
{
protected:
    void SetUp() override
    {
        DataBindingTest::SetUp();
        GridOptionHost::run_dialog = [](const char* definition)
        {
            EXPECT_STREQ(definition, "Grid Option");
            if (edit && shown)
                edit(*shown);
            return answer;
        };
        GridOptionHost::preferred_unit = [] { return int16_t(2); };
        GridOptionHost::document_resolution = nullptr;
    }
    void TearDown() override
    {
        GridOptionHost::run_dialog = nullptr;
        GridOptionHost::preferred_unit = nullptr;
        shown = nullptr;
        edit = nullptr;
        answer = 1;
        DataBindingTest::TearDown();
    }
};

std::wstring Shown(GridOptionDialog& dialog, bool horizontal)
{
    auto& format = horizontal ? dialog.mHorizontalFormat : dialog.mVerticalFormat;
    auto& spacing = horizontal ? dialog.mHorizontalSpacing : dialog.mVerticalSpacing;
    return format.getValue()->represent(&spacing, nullptr);
}
} // namespace

TEST_F(GridOptionDialogTest, SourcesAreRegisteredWhileTheDialogLives)
{
    const char* names[] = {"GridPaper-Dialog-GridType",
                           "GridOp-Dialog-HorizontalSpacing-Format",
                           "GridOp-Dialog-VerticalSpacing-Format",
                           "GridOp-Dialog-HorizontalSpacing",
                           "GridOp-Dialog-VerticalSpacing",
                           "GridOp-Dialog-HorizontalSpacing-Unit",
                           "GridOp-Dialog-VerticalSpacing-Unit",
                           "GridOp-Dialog-Color"};
    {
        GridOptionDialog dialog;
        for (const char* name : names)
            EXPECT_NE(DataSourceRegistry::instance()->find(name, false), nullptr) << name;
    }
    for (const char* name : names)
        EXPECT_EQ(DataSourceRegistry::instance()->find(name, false), nullptr) << name;
}

TEST_F(GridOptionDialogTest, UnitsChangeTheDisplayNotTheValue)
{
    GridOptionDialog dialog;
    int16_t type = 1, h_unit = 1, v_unit = 1;
    float h = 12, v = 24;
    uint32_t colour = 0x00112233;
    shown = &dialog;
    answer = 0; // cancelled: only the display matters here
    edit = [](GridOptionDialog& d)
    {
        EXPECT_EQ(Shown(d, true).substr(0, 3), L"12 ") << "whole pixels, with the unit";
        d.mHorizontalUnit.setValue(1, nullptr); // inches at 72 pixels per inch
        EXPECT_EQ(Shown(d, true), L"0.167");
        d.mHorizontalUnit.setValue(6, nullptr); // percent of the opening spacing
        EXPECT_EQ(Shown(d, true), L"100.000");
        d.mVerticalUnit.setValue(6, nullptr);
        EXPECT_EQ(Shown(d, false), L"100.000");
        d.mVerticalUnit.setValue(9, nullptr); // not a unit: ignored
        EXPECT_EQ(Shown(d, false), L"100.000");
        EXPECT_EQ(d.mHorizontalSpacing.getValue(), 12.0f);
    };
    EXPECT_FALSE(dialog.execute(type, h, v, h_unit, v_unit, colour));
    EXPECT_EQ(h, 12.0f);
}

TEST_F(GridOptionDialogTest, OkWritesBackAndCancelKeepsTheGrid)
{
    grid_def grid;
    answer = 0;
    edit = [](GridOptionDialog& d) { d.mHorizontalSpacing.setValue(40.0f, nullptr); };
    EXPECT_FALSE(grid_options(&grid));
    EXPECT_EQ(grid.h_spacing, 12.0f);
    EXPECT_EQ(grid.grid_color, 0x008080FFu);
    EXPECT_EQ(grid.h_unit, 2) << "the preferences' unit stays";
    EXPECT_EQ(grid.thickness_unit, 2);

    GridOptionDialog dialog;
    shown = &dialog;
    answer = 1;
    edit = [](GridOptionDialog& d)
    {
        d.mType.setSelectedKey(gk_dots);
        d.mVerticalSpacing.setValue(30.5f, nullptr);
        d.mVerticalUnit.setValue(3, nullptr);
        d.mColor.setValue(0x00ABCDEFu, nullptr);
    };
    int16_t type = 1, h_unit = 1, v_unit = 1;
    float h = 12, v = 12;
    uint32_t colour = 0;
    ASSERT_TRUE(dialog.execute(type, h, v, h_unit, v_unit, colour));
    EXPECT_EQ(type, 4);
    EXPECT_EQ(v, 30.5f);
    EXPECT_EQ(v_unit, 4);
    EXPECT_EQ(h_unit, 1);
    EXPECT_EQ(colour, 0x00ABCDEFu);

    GridOptionHost::run_dialog = nullptr;
    EXPECT_FALSE(grid_options(&grid)) << "no panel, no change";
}

TEST(GridOptionDialogLegacy, SwatchesAndTitledBoxes)
{
    std::vector<uint32_t> pixels(40 * 40, 0x00FFFFFF);
    PixMap port{};
    port.baseAddr = reinterpret_cast<Ptr>(pixels.data());
    port.rowBytes = 40 * 4;
    port.bounds = {0, 0, 40, 40};
    port.pixelSize = 32;
    Platform::SetPortPixMap(&port);
    auto At = [&](int x, int y) { return pixels[size_t(y) * 40 + size_t(x)]; };

    // Item 10 a swatch at (5, 5)-(15, 15); item 15 a box at (20, 20)-(35, 35);
    // item 12 somewhere else entirely.
    DialogRef framed = NewHeadlessDialog({0, 0, 40, 40});
    for (int i = 1; i <= 17; ++i)
    {
        Rect r = {0, 0, 0, 0};
        if (i == 10)
            r = {5, 5, 15, 15};
        else if (i == 15)
            r = {20, 20, 35, 35};
        else if (i == 12)
            r = {0, 30, 10, 40};
        AppendDialogItem(framed, 0, r, "");
    }
    grd_update(framed, 10);
    EXPECT_EQ(At(6, 6), 0u) << "inset by one pixel";
    EXPECT_EQ(At(10, 10), 0u) << "painted";
    EXPECT_EQ(At(5, 5), 0x00FFFFFFu);
    EXPECT_EQ(At(14, 14), 0x00FFFFFFu);
    grd_update(framed, 15);
    EXPECT_EQ(At(20, 27), 0u) << "framed";
    EXPECT_EQ(At(27, 27), 0x00FFFFFFu) << "not painted";
    grd_update(framed, 12);
    EXPECT_EQ(At(35, 5), 0x00FFFFFFu) << "other items are left alone";
    Platform::SetPortPixMap(nullptr);
    DisposeDialog(framed);
}
