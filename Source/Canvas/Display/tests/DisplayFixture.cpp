#include "DisplayFixture.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/ColorConversion.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Canvas/Display/CanvasDisplay.h"
#include "Source/Effects/PreviewTransfer.h"
#include "Source/Layers/Cruiser.h"
#include "Source/Layers/Operations/PluginFloater.h"
#include "Source/Movies/MultiframeFile.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include "Platform/QuickDraw/QuickDraw.h"

#include <omp.h>

void DisplayTest::SetUp()
{
    PictureRasterTest::SetUp();
    // Pixel results must not depend on the machine's core count.
    omp_set_num_threads(2);
    display_host = DisplayHost{};
    LMCacheBuilder::build = nullptr;
    pVisRgn = nullptr;
    drag_delta_x = drag_delta_y = 0;
    unity_transfer = true;
    window_background_color = 0x606060;
    set_movie_onion_skinning_enabled(false);
}

void DisplayTest::TearDown()
{
    display_host = DisplayHost{};
    LMCacheBuilder::build = nullptr;
    pVisRgn = nullptr;
    drag_delta_x = drag_delta_y = 0;
    dispose_picture(doc);
    doc = nullptr;
    PictureRasterTest::TearDown();
}

canvas* DisplayTest::MakeDocument(int16_t height, int16_t width, uint32_t fill)
{
    doc = make_picture(height, width, "/tmp/Display.riff", fill, false, false);
    if (doc)
        SetView(0x10000);
    return doc;
}

layer* DisplayTest::AddLayer(const Rect& area, uint32_t fill, cruiser_group* group)
{
    auto* l = static_cast<layer*>(
        make_picture_scrap(int16_t(area.bottom - area.top), int16_t(area.right - area.left), fill, false));
    if (!l)
        return nullptr;
    l->kind = kCruiserPixels;
    l->bounds = area;
    l->origin_h = area.left;
    l->origin_v = area.top;
    l->opacity = 0xFFFF;
    l->composite_method = 8;
    l->transparency_masked = 1;
    cruiser_group* into = group ? group : doc;
    insqueue(into->members.prev, static_cast<queue*>(l));
    return l;
}

void DisplayTest::Paint(layer* l, const Rect& area, uint32_t value)
{
    std::vector<uint32_t> row(size_t(area.right - area.left), value);
    for (int y = area.top; y < area.bottom; ++y)
        l->pd.database()->pb_put(int16_t(y - l->origin_v), int16_t(area.left - l->origin_h),
                                 int16_t(row.size()), row.data());
}

void DisplayTest::SetView(int32_t zoom, int quarterTurns, int32_t pictureX, int32_t pictureY)
{
    static const int32_t matrices[4][4] = {{0x10000, 0, 0, 0x10000},
                                           {0, -0x10000, 0x10000, 0},
                                           {-0x10000, 0, 0, -0x10000},
                                           {0, 0x10000, -0x10000, 0}};
    const int32_t pictureAnchor[2] = {pictureX * 65536, pictureY * 65536};
    const int32_t windowAnchor[2] = {0, 0};
    view.Init(pictureAnchor, windowAnchor, zoom, matrices[quarterTurns & 3]);
    if (doc)
    {
        doc->view_scale = zoom;
        doc->transforms = view;
    }
}

std::vector<uint32_t> DisplayTest::Draw(int left, int top, int width, int height, bool highQuality,
                                        bool* result)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xDEADBEEFu);
    const Rect rect = {int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
    const bool r = doc->Image(pixels.data(), rect, view, false, doc, highQuality);
    if (result)
        *result = r;
    return pixels;
}

std::vector<uint32_t> DisplayTest::DrawDepth(int left, int top, int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xDEADBEEFu);
    const Rect rect = {int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
    doc->ImageDepth(pixels.data(), rect, view, false, doc, false);
    return pixels;
}
