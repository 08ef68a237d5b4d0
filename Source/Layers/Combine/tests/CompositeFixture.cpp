#include "CompositeFixture.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

void CompositeTest::SetUp()
{
    PictureRasterTest::SetUp();
    ASSERT_TRUE(composite_init());
    composite_start();
    composite_host = CompositeHost{};
}

void CompositeTest::TearDown()
{
    composite_host = CompositeHost{};
    dispose_picture(doc);
    doc = nullptr;
    composite_finalize();
    PictureRasterTest::TearDown();
}

canvas* CompositeTest::MakeDocument(int16_t height, int16_t width, uint32_t fill)
{
    doc = make_picture(height, width, "/tmp/Study.riff", fill, false, false);
    return doc;
}

layer* CompositeTest::AddLayer(const Rect& area, uint32_t fill, cruiser_group* group)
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

void CompositeTest::Put(layer* l, int row, int column, const std::vector<uint32_t>& pixels)
{
    l->pd.database()->pb_put(int16_t(row - l->origin_v), int16_t(column - l->origin_h),
                             int16_t(pixels.size()), pixels.data());
}

std::vector<uint32_t> CompositeTest::Row(int row, int column, int count, bool keep_alpha, bool opaque)
{
    std::vector<uint32_t> out(size_t(count), 0x12345678u);
    pb_get_composited(doc, int16_t(row), int16_t(column), int16_t(count), out.data(), false, keep_alpha,
                      opaque);
    return out;
}
