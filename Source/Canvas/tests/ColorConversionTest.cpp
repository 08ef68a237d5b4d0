#include "Canvas.h"
#include "CanvasHost.h"
#include "ColorConversion.h"
#include "MakePicture.h"

#include "Source/ColorManagement/ColorManagement.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Thumbnails/Thumbnails.h"
#include "Text/CText.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

namespace
{
class ColorConversion : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        doc = make_picture(300, 260, "Convert", 0x00808080, false, true);
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->cm_document, nullptr);
        // A shape, a text layer, and a closed group holding a pixel layer
        // (filled with one value: its tiles are constant slots).
        auto* s = new shape();
        s->kind = kCruiserShape;
        s->stroke_color = 0x00808080;
        s->fill_color = 0x00FFFFFF;
        s->path_bounds[2] = 77;
        s->bounds = Rect{1, 2, 3, 4};
        insqueue(doc->members.prev, s);
        shape_layer = s;

        auto* t = new text_cruiser();
        t->kind = kCruiserText;
        t->text = new CText();
        t->text->ColorChange(0x808080);
        t->text->ShadowColorChange(0x404040);
        insqueue(doc->members.prev, t);
        text_layer = t;

        group = make_empty_cruiser_group();
        insqueue(doc->members.prev, group);
        pixels = new layer();
        pixels->kind = kCruiserPixels;
        ASSERT_TRUE(pixels->pd.adopt(
            RIP_instance()->CreatePictureDatabase(250, 250, 0x7F808080, tile_data_pixels, 0, 0), pixels));
        insqueue(group->members.prev, pixels);

        target = createICMProfile();
        ASSERT_TRUE(target->init(TZkStringUTF8("Linear sRGB")));
    }
    void TearDown() override
    {
        target->release();
        dispose_picture(doc);
        canvas_host = CanvasHost();
        PictureRasterTest::TearDown();
    }

    uint32_t Cell(picture* p, int row, int column)
    {
        uint32_t cell = 0;
        p->pd.database()->pb_get(int16_t(row), int16_t(column), 1, &cell);
        return cell;
    }

    canvas* doc = nullptr;
    shape* shape_layer = nullptr;
    text_cruiser* text_layer = nullptr;
    cruiser_group* group = nullptr;
    layer* pixels = nullptr;
    ICMProfile* target = nullptr;
};
} // namespace

TEST_F(ColorConversion, EveryStoredColourIsConverted)
{
    const int reselected = CMSManager::instance().reselections;
    doc->ConvertToProfile(target, getCurrentCMMSignature(), getRenderingIntent(), false);

    // Mid grey gets darker in linear light; white stays; geometry stays.
    EXPECT_LT(shape_layer->stroke_color & 0xFF, 0x80u);
    EXPECT_EQ(shape_layer->fill_color, 0x00FFFFFFu);
    EXPECT_EQ(shape_layer->path_bounds[2], 77);
    EXPECT_EQ(shape_layer->bounds.right, 4);
    EXPECT_LT(text_layer->text->GetColor() & 0xFF, 0x80u);
    EXPECT_LT(text_layer->text->GetShadowColor() & 0xFF, 0x40u);
    EXPECT_EQ(text_layer->text->renders, 4);

    // Every tile of the document and of the layer inside the closed group,
    // constant slots included; the mask byte kept.
    for (auto [row, column] : {std::pair{0, 0}, {299, 259}, {150, 245}})
    {
        const uint32_t cell = Cell(doc, row, column);
        EXPECT_EQ(cell >> 24, 0u);
        EXPECT_LT(cell & 0xFF, 0x80u) << row << "," << column;
    }
    const uint32_t layer_cell = Cell(pixels, 249, 249);
    EXPECT_EQ(layer_cell >> 24, 0x7Fu);
    EXPECT_LT(layer_cell & 0xFF, 0x80u);

    EXPECT_TRUE(doc->changed);
    EXPECT_STREQ(doc->cm_document->getCurrentProfile()->path().GetUTF8(), "Linear sRGB");
    EXPECT_EQ(CMSManager::instance().reselections, reselected + 1);
    EXPECT_EQ(g_pTransform, nullptr);
}

TEST_F(ColorConversion, ConvertedTilesSurviveBeingSwappedOut)
{
    doc->ConvertToProfile(target, getCurrentCMMSignature(), getRenderingIntent(), false);
    const uint32_t converted = Cell(doc, 10, 10);
    // Flushing writes changed tiles; a tile not marked changed would come
    // back from an older copy.
    doc->pd.database()->flush_database();
    EXPECT_EQ(Cell(doc, 10, 10), converted);
    EXPECT_NE(converted, 0x00808080u);
}

TEST_F(ColorConversion, FailedTransformChangesNothing)
{
    const int reselected = CMSManager::instance().reselections;
    ICMProfile* none = createICMProfile();
    doc->ConvertToProfile(none, getCurrentCMMSignature(), getRenderingIntent(), false);
    none->release();
    EXPECT_EQ(shape_layer->stroke_color, 0x00808080u);
    EXPECT_EQ(Cell(doc, 0, 0), 0x00808080u);
    EXPECT_FALSE(doc->changed);
    EXPECT_EQ(CMSManager::instance().reselections, reselected + 1);
}

TEST_F(ColorConversion, DroppingLayersComesFirst)
{
    static canvas* dropped = nullptr;
    canvas_host.drop_all = [](canvas* d, bool, bool)
    {
        dropped = d;
        while (!emptyqueue(&d->members))
        {
            queue* q = d->members.next;
            remqueue(q);
            dispose_cruiser(queue_cruiser(q));
        }
    };
    doc->ConvertToProfile(target, getCurrentCMMSignature(), getRenderingIntent(), true);
    EXPECT_EQ(dropped, doc);
    EXPECT_TRUE(emptyqueue(&doc->members));
    EXPECT_LT(Cell(doc, 0, 0) & 0xFF, 0x80u);
}

TEST_F(ColorConversion, BackgroundAndSettingsChanges)
{
    EXPECT_EQ(doc->getBackgroundColor(), 0x606060u); // colour management off
    CMSManager::instance().displayProfile = TZkStringUTF8("Linear sRGB");
    doc->cm_document->setEnabled(true);
    doc->OnColorManagementChanged();
    EXPECT_LT(doc->getBackgroundColor() & 0xFF, 0x60u);
    EXPECT_GT(doc->thumbnails->empties, 0);
    CMSManager::instance().displayProfile = TZkStringUTF8("sRGB");
    doc->OnColorManagementChanged();
    EXPECT_NEAR(int(doc->getBackgroundColor() & 0xFF), 0x60, 1);
}
