#include "Picture.h"
#include "PictureRasterFixture.h"
#include "PictureUtilities.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
// A picture is alive while it is still named the drawing picture: its
// destructor forgets the name.
bool Alive(picture* p)
{
    return main_drawing_picture == p;
}
} // namespace

TEST(PictureClasses, ConstructionDefaults)
{
    layer l;
    EXPECT_EQ(l.ref_count, 0);
    EXPECT_EQ(l.height, 0);
    EXPECT_EQ(l.width, 0);
    EXPECT_FALSE(l.pd.present());
    EXPECT_EQ(l.pd.holder, nullptr);
    EXPECT_TRUE(emptyqueue(&l.selection_paths));
    EXPECT_TRUE(emptyqueue(&l.annotations));
    EXPECT_TRUE(emptyqueue(&l.channels));
    EXPECT_TRUE(emptyqueue(&l.members));
    EXPECT_EQ(l.mip, nullptr);
    EXPECT_EQ(l.digital_wet, nullptr);
    EXPECT_EQ(l.opacity, 0);
    EXPECT_EQ(l.resolution, 0.0f);
    EXPECT_EQ(l.ref_source, nullptr);
    EXPECT_FALSE(l.isPrivateLayer());
    l.private_layer = 1;
    EXPECT_TRUE(l.isPrivateLayer());
    l.PoseAsFloatingPictureType(true);

    shape s;
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.points, nullptr);
    EXPECT_TRUE(emptyqueue(&s.children));
    EXPECT_FALSE(s.isPrivateLayer());
    text_cruiser t;
    EXPECT_EQ(t.text, nullptr);
    cruiser_plugin p;
    EXPECT_EQ(p.plugin_instance, nullptr);
    EXPECT_EQ(p.source_layer, nullptr);
}

// ref_count counts the holders beyond the first: n extra holders need
// n + 1 Dispose calls, and the last one destroys.
TEST(PictureClasses, DisposeDestroysAtTheLastHolder)
{
    for (int16_t extra : {0, 1, 2, 5})
    {
        SCOPED_TRACE(extra);
        auto* p = new picture();
        p->ref_count = extra;
        main_drawing_picture = p;
        for (int i = 0; i < extra; ++i)
        {
            dispose_picture(p);
            ASSERT_TRUE(Alive(p)) << "destroyed with " << extra - i << " holders left";
            EXPECT_EQ(p->ref_count, extra - i - 1);
        }
        dispose_picture(p);
        EXPECT_FALSE(Alive(p));
    }
    main_drawing_picture = nullptr;
}

// A reference layer holds its source: whichever of the document and the
// layer lets go last ends the source, once.
TEST(PictureClasses, ReferenceLayerKeepsItsSourceAlive)
{
    for (bool layerFirst : {false, true})
    {
        SCOPED_TRACE(layerFirst);
        auto* source = new picture();
        auto* reference = new layer();
        reference->floating = 1;
        reference->ref_kind = 1;
        reference->ref_source = source;
        ++source->ref_count;
        main_drawing_picture = source;
        if (layerFirst)
        {
            dispose_cruiser(reference);
            EXPECT_TRUE(Alive(source));
            dispose_picture(source);
        }
        else
        {
            dispose_picture(source); // the document lets go first
            EXPECT_TRUE(Alive(source));
            EXPECT_EQ(source->ref_count, 0);
            dispose_cruiser(reference);
        }
        EXPECT_FALSE(Alive(source));
    }
}

TEST(PictureClasses, DestroyedPictureIsNoLongerTheCloneSource)
{
    auto* p = new picture();
    auto* other = new picture();
    clone_source = p;
    main_drawing_picture = other;
    dispose_picture(p);
    EXPECT_EQ(clone_source, nullptr);
    EXPECT_EQ(main_drawing_picture, other);
    dispose_picture(other);
    EXPECT_EQ(main_drawing_picture, nullptr);
}

// Everything a layer object owns goes with it (LeakSanitizer checks).
TEST(PictureClasses, DestructionFreesWhatIsOwned)
{
    auto* plugin = new cruiser_plugin();
    plugin->kind = kCruiserPlugin;
    plugin->source_layer = new layer();
    plugin->plugin_data = NewHandle(44);
    plugin->plugin_data2 = NewHandle(8);
    dispose_cruiser(plugin);

    auto* compound = new shape();
    compound->kind = kCruiserShape;
    compound->points = NewHandle(3 * 40);
    auto* child = new shape();
    child->points = NewHandle(40);
    insqueue(compound->children.prev, child);
    insqueue(compound->children.prev, new shape());
    dispose_cruiser(compound);

    auto* p = new picture();
    for (int i = 0; i < 3; ++i)
    {
        auto* note = new annotation{};
        note->text = "note";
        insqueue(p->annotations.prev, &note->link);
    }
    dispose_picture(p);
}

TEST(PictureClasses, CachedCompositeIsReleased)
{
    auto* s = new shape();
    s->kind = kCruiserShape;
    s->lm_cache = new picture();
    s->DestroyLMCache();
    EXPECT_EQ(s->lm_cache, nullptr);
    EXPECT_EQ(s->lm_cache_dirty, 1);
    // A layer destroyed with its cache still made frees the cache too.
    s->lm_cache = new picture();
    dispose_cruiser(s);
}

TEST(PictureClasses, FreeAnnotationsEmptiesTheList)
{
    picture p;
    auto* note = new annotation{};
    note->text = "a";
    insqueue(&p.annotations, &note->link);
    free_annotations(&p);
    EXPECT_TRUE(emptyqueue(&p.annotations));
    free_annotations(nullptr);
}

using PictureDump = PictureRasterTest;

TEST_F(PictureDump, TitleOnlyWithoutDatabases)
{
    picture p;
    std::string path = folder + "/dump.txt";
    p.dump_to_text_file(path.c_str(), "empty picture", false, false);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "empty picture\n");
}

TEST_F(PictureDump, LabelsEachHeldDatabase)
{
    picture p;
    p.width = 10;
    p.height = 10;
    ASSERT_TRUE(p.pd.adopt(RIP_instance()->CreatePictureDatabase(10, 10, 0, tile_data_pixels, 0, 0), &p));
    ASSERT_TRUE(p.td.adopt(RIP_instance()->CreatePictureDatabase(10, 10, 0, tile_data_pixels, 0, 0), &p));
    std::string path = folder + "/dump.txt";
    p.dump_to_text_file(path.c_str(), "first", false, false);
    p.dump_to_text_file(path.c_str(), "second", true, false);
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> labels;
    while (std::getline(in, line))
        if (line == "first" || line == "second" || line == "pd" || line == "td" || line == "fd")
            labels.push_back(line);
    EXPECT_EQ(labels, (std::vector<std::string>{"first", "pd", "td", "second", "pd", "td"}));
    // An unwritable path gives no output and no failure.
    p.dump_to_text_file((folder + "/missing/dump.txt").c_str(), "x", false, false);
}

namespace
{
picture* currentPattern = nullptr;
picture* FindCurrentPattern()
{
    return currentPattern;
}
} // namespace

TEST(PictureClasses, TheCurrentPatternTakesOverFromAGoneCloneSource)
{
    CurrentPattern::find = FindCurrentPattern;
    auto* pattern = new picture();
    auto* source = new picture();
    currentPattern = pattern;
    clone_source = source;
    dispose_picture(source);
    EXPECT_EQ(clone_source, pattern);
    // The pattern itself going hands over to nothing.
    dispose_picture(pattern);
    EXPECT_EQ(clone_source, nullptr);
    // Without a current pattern nothing takes over.
    currentPattern = nullptr;
    auto* other = new picture();
    clone_source = other;
    dispose_picture(other);
    EXPECT_EQ(clone_source, nullptr);
    CurrentPattern::find = nullptr;
}
