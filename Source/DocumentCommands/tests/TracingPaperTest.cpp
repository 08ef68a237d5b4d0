#include "Source/DocumentCommands/TracingPaper.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CloneSources.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Canvas/SourceImagePalette.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include <gtest/gtest.h>

using Halvane::Tavrin::SourceImagePalette;

namespace
{
class TracingPaper : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        clone_source_host = CloneSourceHost();
        source_image_palette_host = SourceImagePaletteHost();
        doc = make_picture(10, 10, "Doc", 0xFFFFFF, false, false);
        canvas_main_buffer = doc;
    }
    void TearDown() override
    {
        SourceImagePalette::Finalize();
        dispose_picture(doc);
        canvas_main_buffer = nullptr;
        clone_source = nullptr;
        clone_source_host = CloneSourceHost();
        source_image_palette_host = SourceImagePaletteHost();
        PictureRasterTest::TearDown();
    }
    canvas* doc = nullptr;
};
} // namespace

TEST_F(TracingPaper, NeedsAnEmbeddedCloneSource)
{
    EXPECT_FALSE(toggle_tracing_paper(true, true));
    EXPECT_FALSE(doc->clone_source_prefs.tracing_paper_on);
    EXPECT_FALSE(can_use_tracing_paper(nullptr));
}

TEST_F(TracingPaper, FlipsAndTellsThePanel)
{
    doc->clone_source_images.push_back(new CloneSourceImage(doc, 4, 4, "A"));
    doc->clone_source_prefs.current_source_name = "A";
    doc->clone_source_prefs.use_image_source = true;
    doc->clone_source_prefs.tracing_paper_transparency = 0.25f;
    ASSERT_TRUE(can_use_tracing_paper(nullptr));

    ASSERT_TRUE(toggle_tracing_paper(false, false));
    EXPECT_TRUE(doc->clone_source_prefs.tracing_paper_on);
    EXPECT_TRUE(is_tracing_paper_on());
    SourceImagePalette* panel = SourceImagePalette::Instance();
    EXPECT_TRUE(panel->mTracingPaperEnabled.getValue());
    EXPECT_TRUE(panel->mTracingPaperOn.getValue());
    EXPECT_FLOAT_EQ(panel->mTracingOpacity.getValue(), 0.75f);

    ASSERT_TRUE(toggle_tracing_paper(false, false));
    EXPECT_FALSE(doc->clone_source_prefs.tracing_paper_on);
    EXPECT_FALSE(panel->mTracingPaperOn.getValue());
}
