#include "DocumentThumbnail.h"
#include "Source/Thumbnails/Thumbnails.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/ColorManagement/ColorManagement.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "TavrinRIPLib/IPictureDatabase.h"

#include <gtest/gtest.h>

using DocumentThumbnail = PictureRasterTest;

TEST_F(DocumentThumbnail, PreviewIsTheCompositeReducedToFit)
{
    canvas* doc = make_picture(100, 400, "Wide", 0, false, true);
    ASSERT_NE(doc, nullptr);
    // Left half black, right half white, mask byte 0x40 on the right.
    std::vector<uint32_t> row(400);
    for (int x = 0; x < 400; ++x)
        row[size_t(x)] = x < 200 ? 0x00000000 : 0x40FFFFFF;
    for (int16_t y = 0; y < 100; ++y)
        doc->pd.database()->pb_put(y, 0, 400, row.data());
    doc->cm_document->setProfile("Linear sRGB");
    doc->cm_document->setEmbedProfile(true);

    canvas* preview = CDocumentThumbnail::GetCanvasPreview(40, doc);
    ASSERT_NE(preview, nullptr);
    EXPECT_STREQ(preview->name.GetUTF8(), "Thumbnail");
    EXPECT_EQ(preview->width, 40);
    EXPECT_EQ(preview->height, 10);
    uint32_t cells[40];
    preview->pd.database()->pb_get(5, 0, 40, cells);
    EXPECT_EQ(cells[0], 0x00000000u);
    EXPECT_EQ(cells[39], 0x40FFFFFFu);
    ASSERT_NE(preview->cm_document, nullptr);
    EXPECT_STREQ(preview->cm_document->getCurrentProfile()->path().GetUTF8(), "Linear sRGB");
    EXPECT_TRUE(preview->cm_document->embedProfile());
    dispose_picture(preview);

    // A box that straddles the halves is their mean.
    preview = CDocumentThumbnail::GetCanvasPreview(3, doc);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->width, 3);
    preview->pd.database()->pb_get(0, 1, 1, cells);
    EXPECT_EQ(cells[0] & 0xFF, (0xFFu * 67 + 66) / 133); // 67 white of 133 columns
    dispose_picture(preview);

    // A small document is not enlarged; no size gives nothing.
    preview = CDocumentThumbnail::GetCanvasPreview(1000, doc);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->width, 400);
    dispose_picture(preview);
    EXPECT_EQ(CDocumentThumbnail::GetCanvasPreview(0, doc), nullptr);
    dispose_picture(doc);
}

TEST_F(DocumentThumbnail, DocumentPreviewGoesThroughTheInstalledMaker)
{
    InstallDocumentThumbnails();
    canvas* doc = make_picture(20, 20, "Doc", 0x00808080, false, true);
    ASSERT_NE(doc, nullptr);
    doc->cm_document->setProfile("Linear sRGB");
    doc->cm_document->setEmbedProfile(true);
    // Embedding its profile, the preview is converted into sRGB: the linear
    // grey becomes lighter.
    canvas* preview = doc->getPreview(10);
    ASSERT_NE(preview, nullptr);
    uint32_t cell = 0;
    preview->pd.database()->pb_get(0, 0, 1, &cell);
    EXPECT_GT(cell & 0xFF, 0x80u);
    EXPECT_STREQ(preview->cm_document->getCurrentProfile()->path().GetUTF8(), "sRGB");
    dispose_picture(preview);

    // The cache is owned by the document and freed with it.
    doc->thumbnails->Fresh(doc);
    doc->changed = true;
    EXPECT_FALSE(doc->thumbnails->IsFresh(doc));
    dispose_picture(doc);
    canvas_host = CanvasHost();
}
