#include "PicBuffers.h"
#include "Picture.h"
#include "PictureRasterFixture.h"

#include "Platform/Memory/Memory.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Platform/Resources/Resources.h"
#include "Utility/Bounds.h"
#include "Utility/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using PicBuffers = PictureRasterTest;

Handle Pic(int height, int width, std::vector<uint32_t> pixels)
{
    Handle pic = make_new_pic(int16_t(height), int16_t(width));
    EXPECT_NE(pic, nullptr);
    for (size_t i = 0; i < pixels.size(); ++i)
        pic_pixels(pic)[i] = pixels[i];
    return pic;
}

std::vector<uint32_t> Pixels(Handle pic)
{
    Rect r;
    get_rect_from_pic(pic, &r);
    return std::vector<uint32_t>(pic_pixels(pic), pic_pixels(pic) + r.bottom * r.right);
}
} // namespace

TEST_F(PicBuffers, MadeWithTheirHeader)
{
    Handle pic = make_new_pic(10, 20);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(GetHandleSize(pic), 808);
    Rect r = {9, 9, 9, 9};
    get_rect_from_pic(pic, &r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 10);
    EXPECT_EQ(r.right, 20);
    DisposeHandle(pic);

    Handle pic8 = make_new_pic8(3, 5);
    ASSERT_NE(pic8, nullptr);
    EXPECT_EQ(GetHandleSize(pic8), 23);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(pic8_values(pic8)[i], 0);
    DisposeHandle(pic8);
    EXPECT_EQ(make_new_pic(-1, 4), nullptr);
}

TEST_F(PicBuffers, TheQuickPicIsHandedOutOnce)
{
    Handle first = quick_make_new_pic(10, 10);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(quick_make_new_pic(2, 2), nullptr) << "still in use";
    dispose_quick_pic();
    Handle second = quick_make_new_pic(4, 6);
    EXPECT_EQ(second, first) << "the same block comes back";
    Rect r;
    get_rect_from_pic(second, &r);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_EQ(r.right, 6);
    dispose_quick_pic();
    EXPECT_EQ(quick_make_new_pic(1000, 1000), nullptr) << "larger than the capacity";
}

TEST_F(PicBuffers, CopiesAndBlends)
{
    const Rect one = {0, 0, 1, 1};
    struct Case
    {
        const char* name;
        uint32_t source, destination, expected;
        int kind; // 0 masked, 1 ghosted unmasked, 2 ghosted masked
        uint16_t opacity;
    } cases[] = {
        {"mask 0 copies the pixel", 0x00123456, 0x00FFFFFF, 0x00123456, 0, 0},
        {"mask 255 leaves the destination", 0xFF123456, 0x40ABCDEF, 0x40ABCDEF, 0, 0},
        {"mask 128 blends 255 over 0 to 127", 0x800000FF, 0x00000000, 0x0000007F, 0, 0},
        {"ghost at full opacity", 0x00FF0000, 0x000000FF, 0x00FF0000, 1, 65535},
        {"ghost at half", 0x000000FF, 0x00000000, 0x00000080, 1, 32768},
        {"masked ghost skips mask 255", 0xFF0000FF, 0x00000000, 0x00000000, 2, 65535},
        {"masked ghost of mask 0", 0x000000FF, 0x00000000, 0x000000FF, 2, 65535},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handle s = Pic(1, 1, {c.source});
        Handle d = Pic(1, 1, {c.destination});
        if (c.kind == 0)
            masked_pic_to_pic_general(s, &one, d, &one);
        else if (c.kind == 1)
            ghosted_unmasked_pic_to_pic_general(s, &one, d, &one, c.opacity);
        else
            ghosted_masked_pic_to_pic_general(s, &one, d, &one, c.opacity);
        EXPECT_EQ(pic_pixels(d)[0], c.expected) << std::hex << pic_pixels(d)[0];
        DisposeHandle(s);
        DisposeHandle(d);
    }
}

TEST_F(PicBuffers, InvalidPairsDoNothing)
{
    Handle s = Pic(2, 2, {1, 2, 3, 4});
    Handle d = Pic(2, 2, {9, 9, 9, 9});
    const Rect whole = {0, 0, 2, 2};
    const Rect bad[] = {{0, 0, 3, 2}, {-1, 0, 1, 2}, {0, 0, 1, 2}, {1, 0, 1, 2}};
    for (const Rect& r : bad)
    {
        unmasked_pic_to_pic_general(s, &r, d, &whole);
        unmasked_pic_to_pic_general(s, &whole, d, &r);
    }
    unmasked_pic_to_pic_general(nullptr, &whole, d, &whole);
    unmasked_pic_to_pic_general(s, nullptr, d, &whole);
    EXPECT_EQ(Pixels(d), (std::vector<uint32_t>{9, 9, 9, 9}));
    const Rect bottomRight = {1, 1, 2, 2}, topLeft = {0, 0, 1, 1};
    unmasked_pic_to_pic_general(s, &bottomRight, d, &topLeft);
    EXPECT_EQ(Pixels(d), (std::vector<uint32_t>{4, 9, 9, 9}));
    DisposeHandle(s);
    DisposeHandle(d);
}

TEST_F(PicBuffers, ShadowAndFills)
{
    Handle shade = make_new_pic8(1, 3);
    pic8_values(shade)[0] = 0;
    pic8_values(shade)[1] = 255;
    pic8_values(shade)[2] = 128;
    Handle d = Pic(1, 3, {0x40FFFFFF, 0x40FFFFFF, 0x40FFFFFF});
    const Rect row = {0, 0, 1, 3};
    shadow_to_pic_general(shade, &row, d, &row, 65535);
    // u = 0: w = 32767 - 32766 = 1; u = 128: w = 32767 - 16318 = 16449.
    EXPECT_EQ(Pixels(d), (std::vector<uint32_t>{0x00000000, 0x40FFFFFF, 0x00808080}));
    DisposeHandle(shade);

    const Rect cut = {0, 1, 5, 9};
    fill_pic_rect(d, &cut, 0x11223344);
    EXPECT_EQ(Pixels(d), (std::vector<uint32_t>{0x00000000, 0x11223344, 0x11223344}));
    const Rect first = {0, 0, 1, 1};
    pic_pixels(d)[0] = 0x80000000;
    transparent_fill_pic_rect(d, &first, 0x00FF00FF, 32768);
    EXPECT_EQ(pic_pixels(d)[0], 0x807F007Fu);
    transparent_fill_pic_rect(d, &row, 0x00000000, 32768);
    EXPECT_EQ(pic_pixels(d)[1], 0x11111922u) << "floor toward minus infinity: 0x33 - 26";
    DisposeHandle(d);
}

TEST_F(PicBuffers, PatternsTileWithWrappingOffsets)
{
    Handle pattern = make_new_pic8(2, 2);
    const uint8_t values[4] = {1, 2, 3, 4};
    std::copy(values, values + 4, pic8_values(pattern));
    Handle d = Pic(2, 3, {0xFF000000, 0, 0, 0, 0, 0x7F000000});
    fill_pic_with_pic8_pattern(d, 0, -1, pattern);
    // Row 0 starts at the pattern's last row.
    EXPECT_EQ(Pixels(d), (std::vector<uint32_t>{0xFF030303, 0x00040404, 0x00030303, 0x00010101, 0x00020202,
                                                0x7F010101}));
    Handle colours = Pic(1, 2, {0xAA000001, 0xBB000002});
    fill_pic_with_pic_pattern(d, -3, 0, colours);
    EXPECT_EQ(Pixels(d)[0], 0xFF000002u);
    EXPECT_EQ(Pixels(d)[1], 0x00000001u);

    Handle masks = Pic(1, 2, {0x01000000, 0x00000000});
    const Rect source = {0, 0, 1, 2}, target = {1, 1, 2, 3};
    remove_mask_from_pic(masks, &source, d, &target);
    EXPECT_EQ(Pixels(d)[4], 0x00FFFFFFu);
    EXPECT_EQ(Pixels(d)[5], 0x7F000002u);
    DisposeHandle(pattern);
    DisposeHandle(d);
    DisposeHandle(colours);
    DisposeHandle(masks);
}

TEST_F(PicBuffers, LayersAndMasksIntoBuffers)
{
    picture layer;
    ASSERT_TRUE(layer.pd.adopt(
        RIP_instance()->CreatePictureDatabase(8, 6, 0x00000000, tile_data_pixels, 0, 0), &layer));
    // The layer's tile grid sits at (h 10, v 20) in the document; its bounds
    // cover document rows 22-23, columns 13-15.
    layer.origin_h = 10;
    layer.origin_v = 20;
    layer.bounds = {22, 13, 24, 16};
    const uint32_t row2[3] = {0x01000001, 0x02000002, 0x03000003};
    const uint32_t row3[3] = {0xFF000004, 0x00000005, 0x80000006};
    ASSERT_TRUE(layer.pd.database()->pb_put(2, 3, 3, row2));
    ASSERT_TRUE(layer.pd.database()->pb_put(3, 3, 3, row3));

    Handle pic = buffer_to_pic(&layer);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(Pixels(pic), (std::vector<uint32_t>{0x01000001, 0x02000002, 0x03000003, 0xFF000004, 0x00000005,
                                                  0x80000006}));
    DisposeHandle(pic);
    Handle masks = mask_to_pic8(&layer);
    ASSERT_NE(masks, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pic8_values(masks), pic8_values(masks) + 6),
              (std::vector<uint8_t>{1, 2, 3, 255, 0, 128}));
    DisposeHandle(masks);
    layer.pd.release();

    picture empty;
    EXPECT_EQ(buffer_to_pic(&empty), nullptr);
    EXPECT_EQ(mask_to_pic8(nullptr), nullptr);
}

TEST_F(PicBuffers, ResizedToItsOwnSizeItIsTheSameHandle)
{
    Handle pic = Pic(2, 2, {0, 100, 0x6400, 0x64000000});
    EXPECT_EQ(resize_pic(pic, 2, 2), pic);
    Handle small = resize_pic(pic, 1, 1);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(small, pic) << "a new buffer; the old one stays the caller's";
    // Each byte the mean of the four pixels' (bilinear at the centre).
    EXPECT_EQ(Pixels(small), std::vector<uint32_t>{0x19001919});
    Handle wide = resize_pic(pic, 2, 4);
    ASSERT_NE(wide, nullptr);
    Rect r;
    get_rect_from_pic(wide, &r);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(Pixels(wide)[0], 0u);
    EXPECT_EQ(Pixels(wide)[3], 100u);
    EXPECT_EQ(Pixels(pic), (std::vector<uint32_t>{0, 100, 0x6400, 0x64000000})) << "the old pixels untouched";
    EXPECT_EQ(resize_pic(pic, 0, 3), nullptr);
    EXPECT_EQ(resize_pic(nullptr, 1, 1), nullptr);
    DisposeHandle(small);
    DisposeHandle(wide);
    DisposeHandle(pic);
}

TEST_F(PicBuffers, APurgedResourcePicLoadsAgain)
{
    const ResType type = FOUR_CHAR_CODE("TPIC");
    const uint8_t bytes[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0x44, 0x33, 0x22, 0x11}; // a 1 × 1 pic
    Platform::SetApplicationResource(type, 1, bytes, sizeof bytes);
    Handle resource = Get1Resource(type, 1);
    ASSERT_NE(resource, nullptr);
    EXPECT_TRUE(load_pic(resource)) << "already loaded";
    EmptyHandle(resource);
    EXPECT_TRUE(load_pic(resource));
    ASSERT_NE(*resource, nullptr);
    EXPECT_EQ(pic_pixels(resource)[0], 0x11223344u);
    ReleaseResource(resource);
    Platform::RemoveApplicationResource(type, 1);

    Handle plain = NewHandle(8);
    EmptyHandle(plain);
    EXPECT_FALSE(load_pic(plain)) << "no resource behind it";
    EXPECT_FALSE(load_pic(nullptr));
    DisposeHandle(plain);
}

TEST_F(PicBuffers, TheCurrentPatternAndTheCPictureView)
{
    set_clone_to_pattern(nullptr);
    EXPECT_EQ(current_pattern_to_pic(), nullptr);
    picture pattern;
    ASSERT_TRUE(pattern.pd.adopt(
        RIP_instance()->CreatePictureDatabase(2, 2, 0x00000000, tile_data_pixels, 0, 0), &pattern));
    pattern.bounds = {0, 0, 2, 2};
    const uint32_t row[2] = {0x00ABCDEF, 0x01020304};
    ASSERT_TRUE(pattern.pd.database()->pb_put(1, 0, 2, row));
    set_clone_to_pattern(&pattern);
    Handle pic = current_pattern_to_pic();
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(Pixels(pic)[2], 0x00ABCDEFu);
    EXPECT_EQ(Pixels(pic)[3], 0x01020304u);

    CPicture view;
    pic_to_CPicture(pic, view);
    ASSERT_TRUE(view.valid);
    EXPECT_EQ(view.width, 2);
    EXPECT_EQ(view.height, 2);
    EXPECT_EQ(view.rowBytes, 8);
    EXPECT_EQ(view.ownsPixels, 0);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(view.Row(1)), pic_pixels(pic) + 2) << "no copy";
    // A picture with a block of its own gives it back (the sanitizer build
    // reports a leak otherwise) before it becomes a view.
    const CRect area{0, 0, 8, 8};
    CPicture owning(&area);
    ASSERT_EQ(owning.ownsPixels, 1);
    pic_to_CPicture(pic, owning);
    EXPECT_EQ(owning.ownsPixels, 0);
    EXPECT_EQ(owning.width, 2);
    CPicture untouched;
    pic_to_CPicture(nullptr, untouched);
    EXPECT_FALSE(untouched.valid);
    set_clone_to_pattern(nullptr);
    pattern.pd.release();
    DisposeHandle(pic);
}

TEST_F(PicBuffers, DrawnIntoTheCurrentPort)
{
    std::vector<uint32_t> surface(4 * 4, 0x00777777);
    PixMap port{};
    port.baseAddr = reinterpret_cast<Ptr>(surface.data());
    port.rowBytes = 16;
    port.bounds = {0, 0, 4, 4};
    port.pixelSize = 32;

    Handle pic = Pic(1, 2, {0x000000AA, 0x000000BB});
    draw_pic(pic, Rect{0, 0, 1, 2}); // no port yet: nothing
    EXPECT_EQ(surface[0], 0x00777777u);
    Platform::SetPortPixMap(&port);
    draw_pic(pic, Rect{1, 1, 2, 3});
    EXPECT_EQ(surface[4 + 1], 0x000000AAu);
    EXPECT_EQ(surface[4 + 2], 0x000000BBu);

    // Through a mask: black shows the picture, white keeps the port.
    Handle mask = Pic(1, 2, {0x00000000, 0x00FFFFFF});
    const Rect target = {3, 0, 4, 2};
    draw_masked_pic(pic, false, &target, mask, true); // the mask is disposed
    EXPECT_EQ(surface[12 + 0], 0x000000AAu);
    EXPECT_EQ(surface[12 + 1], 0x00777777u);

    // A pixmap made over the buffer draws the same, without a mask as a copy.
    PixMapHandle map = make_pic_pixmap(pic);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(reinterpret_cast<uint32_t*>((*map)->baseAddr), pic_pixels(pic));
    const Rect top = {0, 2, 1, 4};
    draw_masked_pic(map, true, &top, nullptr, false);
    EXPECT_EQ(surface[2], 0x000000AAu);
    EXPECT_EQ(surface[3], 0x000000BBu);
    free_pic_pixmap(map, pic); // frees the buffer too
    Platform::SetPortPixMap(nullptr);
    EXPECT_EQ(make_pic_pixmap(nullptr), nullptr);
}

TEST(PicBuffersBackground, TheFrameworksColourOrTheWindowsGrey)
{
    EXPECT_EQ(GetBackgroundColor(), kDefaultWindowBackground);
    PicBufferHost::framework_background_color = [] { return 0xFFE0E0E0u; };
    EXPECT_EQ(GetBackgroundColor(), 0x00E0E0E0u) << "a colour, no mask byte";
    PicBufferHost::framework_background_color = nullptr;
}
