// A text script played on a small document through the whole road of a
// live stroke: two brush variants selected by name from the brush folders,
// strokes with pressure, tilt and bearing, a new layer and a stroke on it.
// The document's pixels and the layer's must equal checked-in images, on
// one thread and on four, twice in one process.
//
// The variants are tests/data/golden/*.xml (copied into a brushes folder
// under a temporary content root). The images are tests/golden/*.pam
// (RGBA: the colour and the top byte of each pixel). After a deliberate
// change of the painting, regenerate them by running
//   TAVRIN_REGENERATE_GOLDEN=1 build/test/bin/EventDispatch_tests --gtest_filter='ScriptGolden*'
// and look at the images before committing them.
#include "Source/Events/BrushEngineStartup.h"

#include "BrushEngine/BERandomData.h"
#include "BrushEngine/BrushBuild.h"
#include "BrushEngine/BrushEngineInit.h"
#include "BrushEngine/ColorVariability.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/PointOutput.h"
#include "DataBinding/tests/TestServices.h"
#include "Platform/Bundles/Bundles.h"
#include "Platform/Events/Ticks.h"
#include "Platform/Memory/Memory.h"
#include "Platform/Resources/Resources.h"
#include "Source/BrushLibrary/BrushPaths.h"
#include "Source/BrushLibrary/CurrentBrush.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/BrushLibrary/VariantScriptTokens.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/CurrentColor/CurrentColor.h"
#include "Source/Layers/Create/LayerCreation.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/Scripts/SessionMetaTokens.h"
#include "Source/Scripts/StrokeDrawing.h"
#include "Source/Scripts/StrokeTokens.h"
#include "Source/Workspace/ContentsManager.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/TileServerController.h"
#include "Utility/ColorOps.h"
#include "Utility/Random.h"
#include "ZkCore/TZkStringUTF8.h"

#include "Source/Picture/ThreadBuffers.h"

#include <gtest/gtest.h>

#include "Utility/tests/GoldenImage.h"
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Halvane::Tavrin::ContentsManager;

constexpr int kSide = 64;

// A stroke of n "pnt" lines from (x0, y0) to (x1, y1), pressure, tilt and
// bearing changing along it.
std::string Stroke(double x0, double y0, double x1, double y1, int n, int t0)
{
    std::string s = "stroke_start\n";
    for (int i = 0; i < n; ++i)
    {
        const double f = double(i) / (n - 1);
        char line[200];
        std::snprintf(line, sizeof line, "pnt x %.2f y %.2f time %d prs %.2f tlt %.2f brg %.2f\n",
                      x0 + (x1 - x0) * f, y0 + (y1 - y0) * f + 4.0 * std::sin(f * 6.3), t0 + i,
                      0.2 + 0.75 * std::sin(f * 3.1), 0.1 + 0.6 * f, std::fmod(0.15 + 1.3 * f, 1.0));
        s += line;
    }
    return s + "stroke_end\n";
}

std::string Script()
{
    return "variant \"Golden.lib\" \"Pens\" \"Round\"\n" + Stroke(6, 10, 58, 20, 30, 10) +
           "variant \"Golden Brushes\" \"Pens\" \"Soft Tilt\"\n" + Stroke(8, 44, 56, 30, 24, 60) +
           "create_floater x 0 y 0 width 64 height 64\n" + Stroke(30, 4, 34, 60, 26, 100);
}

std::string GoldenPath(const std::string& name)
{
    return std::string(TAVRIN_SCRIPT_GOLDEN_DIR) + "/" + name + ".pam";
}

std::vector<uint32_t> Pixels(picture* p)
{
    std::vector<uint32_t> all;
    IPictureDatabase* db = p ? p->pd.database() : nullptr;
    if (!db)
        return all;
    std::vector<uint32_t> row(kSide);
    for (int r = 0; r < kSide; ++r)
    {
        db->pb_get(int16_t(r), 0, kSide, row.data());
        all.insert(all.end(), row.begin(), row.end());
    }
    return all;
}

class ScriptGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallTestServices<TestServices>();
        std::string pattern = ::testing::TempDir() + "script-golden-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        if (const char* value = std::getenv("XDG_CACHE_HOME"))
            savedCacheHome = value, hadCacheHome = true;
        setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
        Platform::UseVirtualTicks(1000);

        IRIP* core = RIP_instance();
        core->SetSystemPreferences("");
        core->SetTileServerToMemorySwap(true);
        TileServerController::SetServerClientFactory(nullptr);
        ASSERT_TRUE(core->init());
        Platform::SetPhysicalMemoryOverride(uint64_t(2048) << 20);
        core->SetPhysicalMemoryUsage(80);
        ASSERT_GE(Platform::LoadApplicationResourceFolder(Platform::BundleResourcesFolder() + "/Resources"),
                  1);

        // The fixture variants in the application's brushes folder.
        ContentsManager::SetContentRoot(0, TZkStringUTF8((folder + "/app").c_str()));
        ContentsManager::SetContentRoot(3, TZkStringUTF8((folder + "/user").c_str()));
        TZkStringUTF8 brushes;
        compute_library_category_path("Golden Brushes", "Pens", brushes, kApplicationContent);
        fs::create_directories(brushes.GetUTF8());
        for (const char* name : {"Round.xml", "Soft Tilt.xml"})
            fs::copy_file(std::string(TAVRIN_SCRIPT_FIXTURE_DIR) + "/" + name,
                          std::string(brushes.GetUTF8()) + name);

        seed.store(0x1234567);
        random_going.store(true);
        brush_library_host = BrushLibraryHost();
        InitBrushEngine(); // installs the engine's side of installing variants
        ASSERT_TRUE(BrushEngine_brush_init(*core));

        kill_all_sessions();
        bind_session_meta_handlers();
        bind_stroke_token_handlers();
        bind_variant_token_handlers();
        bind_layer_creation_script_handlers();
        ASSERT_TRUE(initialize_scripts());
    }
    void TearDown() override
    {
        unbind_script_handlers();
        kill_all_sessions();
        brush_library_host = BrushLibraryHost();
        brush_library_name.Empty();
        current_brush_category.Empty();
        variantKey.clear();
        BrushEngine_brush_terminate();
        // The per-thread pools hold tiles of this raster core.
        dispose_per_thread_buffers();
        RIP_terminate();
        ContentsManager::SetContentRoot(0, TZkStringUTF8());
        ContentsManager::SetContentRoot(3, TZkStringUTF8());
        Platform::SetPhysicalMemoryOverride(0);
        Platform::UseRealTicks();
        omp_set_num_threads(savedThreads);
        gParallelSpanPixels = savedSpan;
        hadCacheHome ? setenv("XDG_CACHE_HOME", savedCacheHome.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
        fs::remove_all(folder);
    }

    // The script's bytes, as the text reader makes them.
    std::vector<uint8_t> Tokens()
    {
        session_channel* ch = token_start(kMemoryChannel, 0);
        const std::string text = Script();
        FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        EXPECT_TRUE(text_stream_to_session(ch, f));
        std::fclose(f);
        rec_token_direct(ch, 0);
        const uint8_t* start = reinterpret_cast<const uint8_t*>(*ch->data);
        std::vector<uint8_t> bytes(start, static_cast<const uint8_t*>(ch->cursor));
        token_end(ch);
        session_free(ch);
        return bytes;
    }

    // Plays the script on a new white document; the document's pixels and
    // the new layer's.
    void Play(int threads, std::vector<uint32_t>& document, std::vector<uint32_t>& layerPixels)
    {
        seed.store(0x2468);
        eng_seed.store(0x1357);
        BuildEngineRandomTables();
        for (BERandomData* table : {&beRandomHelper, &jitterRandomHelper})
            for (int t = 0; t < table->CursorCount(); ++t)
                table->cursors[t] = table->values + (t % 4) * (RIP::RandomCursorTable::kTableSize / 4);
        omp_set_num_threads(threads);
        gParallelSpanPixels = threads > 1 ? 0 : 1 << 30;
        Halvane::Tavrin::CurrentColor::fore_rgb = 0x00204080;
        Halvane::Tavrin::CurrentColor::fore_hsv = rgb2hsv(0x00204080);
        Halvane::Tavrin::CurrentColor::back_rgb = 0x00F0E0D0;
        set_brush_state_cur_color(0x00204080);
        brush_library_name.Empty();
        current_brush_category.Empty();
        variantKey.clear();

        canvas* doc = make_picture(kSide, kSide, TZkStringUTF8("golden"), 0x00FFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
        const std::vector<uint8_t> bytes = Tokens();
        EXPECT_TRUE(playback_session(bytes.data(), int32_t(bytes.size()), TZkStringUTF8("golden"), false));
        EXPECT_EQ(std::string(brush_library_name.GetUTF8()), "Golden Brushes");
        EXPECT_EQ(variantKey, L"Soft Tilt");
        layer* made = dynamic_cast<layer*>(doc->selected_cruiser);
        EXPECT_NE(made, nullptr) << "create_floater made no layer";
        document = Pixels(doc);
        layerPixels = Pixels(made);
        clear_drawing_buffer();
        canvas_main_buffer = nullptr;
        doc->Dispose();
    }

    void Compare(const std::string& name, const std::vector<uint32_t>& pixels)
    {
        if (std::getenv("TAVRIN_REGENERATE_GOLDEN"))
        {
            EXPECT_TRUE(GoldenImage::WritePam(GoldenPath(name), kSide, kSide, pixels)) << name;
            return;
        }
        std::vector<uint32_t> golden;
        ASSERT_TRUE(GoldenImage::ReadPam(GoldenPath(name), kSide, kSide, golden))
            << "no golden image " << GoldenPath(name);
        size_t differ = 0;
        for (size_t i = 0; i < golden.size() && i < pixels.size(); ++i)
            differ += golden[i] != pixels[i];
        EXPECT_EQ(pixels.size(), golden.size());
        EXPECT_EQ(differ, 0u) << name << ": pixels differ from the golden image";
    }

    std::string folder, savedCacheHome;
    bool hadCacheHome = false;
    int savedThreads = omp_get_max_threads();
    int32_t savedSpan = gParallelSpanPixels;
};

TEST_F(ScriptGolden, VariantsStrokesAndANewLayer)
{
    const bool four = BrushEngineThreadCount() >= 4;
    for (int threads : {1, 4})
    {
        if (threads == 4 && !four)
            continue;
        SCOPED_TRACE(threads);
        std::vector<uint32_t> doc1, layer1, doc2, layer2;
        Play(threads, doc1, layer1);
        Play(threads, doc2, layer2);
        ASSERT_EQ(doc1.size(), size_t(kSide * kSide));
        ASSERT_EQ(layer1.size(), size_t(kSide * kSide));
        EXPECT_EQ(doc1, doc2) << "a second playback in the same process differs";
        EXPECT_EQ(layer1, layer2) << "a second playback in the same process differs";
        size_t paintedDoc = 0, paintedLayer = 0;
        for (size_t i = 0; i < doc1.size(); ++i)
        {
            paintedDoc += (doc1[i] & 0xFFFFFF) != 0xFFFFFF;
            paintedLayer += layer1[i] != layer1[0];
        }
        EXPECT_GT(paintedDoc, size_t(100)) << "the strokes hardly painted the document";
        EXPECT_GT(paintedLayer, size_t(40)) << "the stroke hardly painted the layer";
        const std::string suffix = threads == 1 ? "-t1" : "-t4";
        Compare("canvas" + suffix, doc1);
        Compare("layer" + suffix, layer1);
    }
    if (!four)
        GTEST_SKIP() << "the engine runs fewer than four threads here: only the one-thread playbacks ran";
}
} // namespace
