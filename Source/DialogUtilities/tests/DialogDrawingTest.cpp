#include "Source/DialogUtilities/DialogDrawing.h"

#include "Platform/Fonts/tests/TestFonts.h"
#include "Platform/QuickDraw/QuickDraw.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Titles are measured in the fonts the tests install, never the machine's.
class TestFontsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TestFonts::Use(); }
};
const auto* const gFonts = ::testing::AddGlobalTestEnvironment(new TestFontsEnvironment);

struct Port
{
    std::vector<uint32_t> pixels;
    PixMap map{};
    Port(int height, int width) : pixels(size_t(height) * size_t(width), 0x00FFFFFF)
    {
        map.baseAddr = reinterpret_cast<Ptr>(pixels.data());
        map.rowBytes = width * 4;
        map.bounds = {0, 0, SInt16(height), SInt16(width)};
        map.pixelSize = 32;
        Platform::SetPortPixMap(&map);
    }
    ~Port() { Platform::SetPortPixMap(nullptr); }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(map.bounds.right) + size_t(x)]; }
};
} // namespace

TEST(DialogDrawing, TheTitledBoxLeavesItsTopOpenUnderTheTitle)
{
    Port port(30, 40);
    DialogRef dialog = NewHeadlessDialog({0, 0, 30, 40});
    const DialogItemIndex plain = AppendDialogItem(dialog, 0, {2, 2, 12, 30}, "");
    const DialogItemIndex titled = AppendDialogItem(dialog, 0, {15, 2, 28, 38}, "Grid");
    const RGBColor red = {0xFFFF, 0, 0};
    RGBForeColor(&red);

    Rect r;
    EmbeddedGetDialogItem(dialog, plain, nullptr, nullptr, &r);
    frame_the_titled_box(dialog, r, plain, false);
    EXPECT_EQ(port.at(2, 2), 0u);
    EXPECT_EQ(port.at(12, 2), 0u) << "no title: the top edge is whole";
    EXPECT_EQ(port.at(29, 11), 0u);
    EXPECT_EQ(port.at(10, 6), 0x00FFFFFFu) << "the inside is left";

    EmbeddedGetDialogItem(dialog, titled, nullptr, nullptr, &r);
    frame_the_titled_box(dialog, r, titled, true);
    EXPECT_EQ(port.at(3, 15), 0x00808080u) << "dimmed: grey";
    EXPECT_EQ(port.at(11, 15), 0x00FFFFFFu) << "open under the title";
    EXPECT_EQ(port.at(2, 20), 0x00808080u);
    RGBColor pen;
    GetForeColor(&pen);
    EXPECT_EQ(pen.red, 0xFFFF) << "the pen colour is restored";
    DisposeDialog(dialog);
}

TEST(DialogDrawing, DrawColourFromAPixelValue)
{
    set_draw_color(0x00FF8001);
    RGBColor pen;
    GetForeColor(&pen);
    EXPECT_EQ(pen.red, 0xFFFF);
    EXPECT_EQ(pen.green, 0x8080);
    EXPECT_EQ(pen.blue, 0x0101);
    set_draw_color(0);
}
