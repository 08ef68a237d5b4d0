#include "Platform/AppKit/NSBitmapImageRep.h"
#include "Platform/AppKit/NSGeometry.h"
#include "Platform/AppKit/NSScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

TEST(NSGeometry, PointInRectIncludesTheLeftAndBottomEdgesOnly)
{
    const NSRect r = NSMakeRect(10, 20, 30, 40);
    const struct
    {
        NSPoint p;
        bool inside;
    } cases[] = {
        {{10, 20}, true},                          // bottom-left corner
        {{39.9f, 59.9f}, true}, {{40, 30}, false}, // right edge
        {{20, 60}, false},                         // top edge
        {{9.9f, 30}, false},    {{20, 19.9f}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSPointInRect(c.p, r), c.inside) << c.p.x << ", " << c.p.y;
    EXPECT_FALSE(NSPointInRect(NSMakePoint(0, 0), NSMakeRect(0, 0, 0, 0)));
}

TEST(NSGeometry, TransformStepsMadeLastApplyFirst)
{
    NSAffineTransform t;
    t.translateXBy(10, 5);
    t.scaleXBy(2, 3);
    // Scaled first, then moved.
    NSPoint p = t.transformPoint(NSMakePoint(1, 1));
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 8);

    NSAffineTransform r;
    r.rotateByRadians(float(M_PI / 2));
    p = r.transformPoint(NSMakePoint(1, 0));
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
    // Rotate, then translate in the rotated frame: (0, 0) lands at (0, 10).
    r.translateXBy(10, 0);
    p = r.transformPoint(NSMakePoint(0, 0));
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 10, 1e-5);
}

TEST(NSScreen, OnePrimaryScreenUntilOthersAreDeclared)
{
    ASSERT_EQ(NSScreen::screens().size(), 1u);
    NSScreen* primary = NSScreen::screens()[0];
    EXPECT_FLOAT_EQ(primary->frame().size.width, 1920);
    EXPECT_FLOAT_EQ(primary->frame().size.height, 1080);
    // The menu bar is off the visible frame.
    EXPECT_FLOAT_EQ(primary->visibleFrame().size.height, 1058);

    NSScreen::setScreens({NSScreen(NSMakeRect(0, 0, 800, 600), NSMakeRect(0, 0, 800, 578)),
                          NSScreen(NSMakeRect(800, 0, 1024, 768), NSMakeRect(800, 0, 1024, 768))});
    ASSERT_EQ(NSScreen::screens().size(), 2u);
    EXPECT_FLOAT_EQ(NSScreen::screens()[0]->frame().size.width, 800);
    EXPECT_FLOAT_EQ(NSScreen::screens()[1]->frame().origin.x, 800);
    NSWindow window(NSScreen::screens()[1]);
    EXPECT_EQ(window.screen(), NSScreen::screens()[1]);
    EXPECT_EQ(NSWindow().screen(), nullptr);
    EXPECT_FLOAT_EQ(NSView(NSMakeRect(1, 2, 3, 4)).frame().size.height, 4);

    NSScreen::setScreens({NSScreen(NSMakeRect(0, 0, 1920, 1080), NSMakeRect(0, 0, 1920, 1058))});
}

TEST(NSBitmapImageRep, CopiesPixelsAndKnowsItsLayout)
{
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    NSBitmapImageRep rep(2, 1, 0, NSAlphaNonpremultipliedBitmapFormat, true, pixels.data());
    ASSERT_NE(rep.bitmapData(), nullptr);
    EXPECT_EQ(rep.pixelsWide(), 2);
    EXPECT_EQ(rep.pixelsHigh(), 1);
    EXPECT_EQ(rep.bytesPerRow(), 8);
    EXPECT_EQ(rep.bitmapFormat(), NSAlphaNonpremultipliedBitmapFormat);
    EXPECT_FLOAT_EQ(rep.size().width, 2);
    EXPECT_FLOAT_EQ(rep.size().height, 1);
    pixels[0] = 99;
    EXPECT_EQ(rep.bitmapData()[0], 1) << "the pixels are the representation's own";
    rep.setSize(NSSize{4, 2});
    EXPECT_FLOAT_EQ(rep.size().width, 4);

    // Null pixels: transparent black.
    NSBitmapImageRep blank(3, 2, 16, 0, true, nullptr);
    ASSERT_NE(blank.bitmapData(), nullptr);
    EXPECT_EQ(blank.bytesPerRow(), 16);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(blank.bitmapData()[i], 0);

    // Rows too short for the width, and sizes without pixels, give nothing.
    for (auto [w, h, row] : {std::tuple{4L, 1L, 8L}, {0L, 1L, 0L}, {1L, -1L, 0L}, {70000L, 1L, 0L}})
    {
        NSBitmapImageRep bad(w, h, row, 0, true, nullptr);
        EXPECT_EQ(bad.bitmapData(), nullptr) << w << " x " << h;
        EXPECT_EQ(bad.pixelsWide(), 0);
    }
}
