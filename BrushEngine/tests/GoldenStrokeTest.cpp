// Golden strokes: recorded sample tables replayed through the driver onto
// a layer across its tile borders, compared with checked-in images. Each
// replay runs twice in one process and must repeat bit for bit, on one
// thread and on four.
//
// The images are in tests/golden/ (PAM, RGBA: the layer's colour and its
// top byte). To regenerate them after a deliberate change of the painting,
// run the test program with TAVRIN_REGENERATE_GOLDEN=1 in the environment
// and look at the images before committing them.
#include "DrawingPictureTest.h"

#include "BrushEngine/BERandomData.h"
#include "BrushEngine/BrushBuild.h"
#include "BrushEngine/ColorVariability.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PaintWell.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/Pens.h"
#include "BrushEngine/PixelWells.h"
#include "BrushEngine/PointOutput.h"
#include "BrushEngine/StrokeDriver.h"

#include "Platform/Events/Ticks.h"
#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "Utility/ColorOps.h"
#include "Utility/Random.h"
#include "Utility/tests/GoldenImage.h"

#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// x, y in pixels; pressure, tilt, bearing, rotation 16.16.
struct RecordedSample
{
    double x, y;
    int32_t pressure, tilt, bearing;
};

std::vector<BrushSavePnt> Samples(const std::vector<RecordedSample>& table)
{
    std::vector<BrushSavePnt> out;
    int32_t time = 0;
    for (const RecordedSample& r : table)
    {
        BrushSavePnt s{};
        s.x = int32_t(std::lround(r.x * 65536)), s.y = int32_t(std::lround(r.y * 65536));
        s.time = time++;
        s.pressure = r.pressure, s.tilt = r.tilt, s.bearing = r.bearing;
        out.push_back(s);
    }
    return out;
}

// A wavy stroke from (x0, y0) to (x1, y1) with pressure, tilt and bearing
// varying along it, and one repeated sample.
std::vector<RecordedSample> Wave(double x0, double y0, double x1, double y1, int n)
{
    std::vector<RecordedSample> t;
    for (int i = 0; i < n; ++i)
    {
        const double f = double(i) / (n - 1);
        t.push_back({x0 + (x1 - x0) * f + 0.37 * std::sin(i * 0.9),
                     y0 + (y1 - y0) * f + 3.0 * std::sin(f * 6.3),
                     int32_t(0x3000 + 0xC000 * std::sin(f * 3.1)), int32_t(0x4000 + 0x2000 * f),
                     int32_t(0x10000 * f * 1.5) & 0xFFFF});
        if (i == n / 2)
            t.push_back(t.back());
    }
    return t;
}

struct Scenario
{
    const char* name;
    std::vector<RecordedSample> samples;
    int count = 0;             // mirror angles
    double angles[2] = {0, 0}; // radians
    int16_t regionTop = 216, regionLeft = 216;
    std::function<void(BrushDefinition&)> variant = nullptr;
    std::function<void(picture*)> layer = nullptr; // after the variant's build
};

constexpr int kRegion = 48;

std::string GoldenPath(const std::string& name)
{
    return std::string(TAVRIN_BRUSH_GOLDEN_DIR) + "/" + name + ".pam";
}

class GoldenStrokeTest : public DrawingPictureTest
{
protected:
    void SetUp() override
    {
        DrawingPictureTest::SetUp();
        target->height = target->width = 480;
    }
    void TearDown() override
    {
        dispose_brush();
        Host().colormodifyproc = nullptr;
        locmodifyproc = nullptr;
        omp_set_num_threads(savedThreads);
        gParallelSpanPixels = savedSpan;
        DrawingPictureTest::TearDown();
    }

    // A background with colour everywhere, so wells and bleed pick up
    // something that varies.
    void PaintBackground()
    {
        std::vector<uint32_t> row(480);
        for (int r = 0; r < 480; ++r)
        {
            for (int c = 0; c < 480; ++c)
                row[size_t(c)] =
                    uint32_t((r * 3) & 0xFF) << 16 | uint32_t((c * 2) & 0xFF) << 8 | uint32_t((r + c) & 0xFF);
            Host().pixels->pb_put(int16_t(r), 0, 480, row.data());
        }
    }

    std::vector<uint32_t> Region(const Scenario& s)
    {
        std::vector<uint32_t> region;
        for (int r = 0; r < kRegion; ++r)
        {
            std::vector<uint32_t> line(kRegion);
            Host().pixels->pb_get(int16_t(s.regionTop + r), s.regionLeft, kRegion, line.data());
            region.insert(region.end(), line.begin(), line.end());
        }
        return region;
    }

    std::vector<uint32_t> Replay(const Scenario& s, int threads)
    {
        PaintBackground();
        background = Region(s);
        // The seeds, and the random cursors placed as for four threads
        // whatever the machine's count.
        seed.store(0x2468);
        eng_seed.store(0x1357);
        BuildEngineRandomTables();
        for (BERandomData* table : {&beRandomHelper, &jitterRandomHelper})
            for (int t = 0; t < table->CursorCount(); ++t)
                table->cursors[t] = table->values + (t % 4) * (RIP::RandomCursorTable::kTableSize / 4);
        omp_set_num_threads(threads);
        gParallelSpanPixels = threads > 1 ? 0 : 1 << 30;
        Host().fore_rgb = 0x00204080;
        Host().fore_hsv = rgb2hsv(Host().fore_rgb);
        set_brush_state_cur_color(Host().fore_rgb);
        Host().back_rgb = 0x00F0E0D0;
        const double centre[2] = {240, 240};
        PlayStroke(Samples(s.samples), s.count, s.angles, 0, centre);
        return Region(s);
    }

    void Check(const Scenario& s)
    {
        BrushDefinition& v = Variant();
        v = BrushDefinition();
        v.radius = 4;
        v.pen_type = 2;
        v.opacity_animator = kAnimatorPressure;
        v.advance = 0.3f;
        s.variant(v);
        ASSERT_EQ(build_brush(nullptr, nullptr), kBuildDone) << s.name;
        set_pen_type();
        set_standard_store_level_procs();
        update_transform();
        pBSR->layer_alpha = 1;
        if (s.layer)
            s.layer(target);
        const bool four = BrushEngineThreadCount() >= 4;
        for (int threads : {1, 4})
        {
            if (threads == 4 && !four)
                continue;
            const std::string name = std::string(s.name) + (threads == 1 ? "-t1" : "-t4");
            std::vector<uint32_t> first = Replay(s, threads), second = Replay(s, threads);
            EXPECT_EQ(first, second) << name << ": a second replay in the same process differs";
            size_t painted = 0;
            for (size_t i = 0; i < first.size(); ++i)
                painted += first[i] != background[i];
            EXPECT_GT(painted, size_t(kRegion * kRegion / 20))
                << name << ": the stroke hardly painted the region";
            if (std::getenv("TAVRIN_REGENERATE_GOLDEN"))
            {
                EXPECT_TRUE(GoldenImage::WritePam(GoldenPath(name), kRegion, kRegion, first)) << name;
                continue;
            }
            std::vector<uint32_t> golden;
            ASSERT_TRUE(GoldenImage::ReadPam(GoldenPath(name), kRegion, kRegion, golden))
                << "no golden image " << GoldenPath(name);
            size_t differ = 0;
            for (size_t i = 0; i < golden.size(); ++i)
                differ += golden[i] != first[i];
            EXPECT_EQ(differ, 0u) << name << ": pixels differ from the golden image";
        }
        if (!four)
            GTEST_SKIP() << "the engine runs fewer than four threads here: only the one-thread replays ran";
    }

    std::vector<uint32_t> background;
    int savedThreads = omp_get_max_threads();
    int32_t savedSpan = gParallelSpanPixels;
};

TEST_F(GoldenStrokeTest, PressureSizeAndOpacity)
{
    Scenario s{"pressure", Wave(200, 230, 280, 250, 24)};
    s.variant = [](BrushDefinition& v)
    {
        v.radius = 6;
        v.min_radius_fraction = 0.3f;
        v.radius_animator = kAnimatorPressure;
    };
    Check(s);
}

TEST_F(GoldenStrokeTest, TwoMirrorAngles)
{
    Scenario s{"symmetry", Wave(214, 226, 262, 236, 16)};
    s.count = 2;
    s.angles[0] = 0;
    s.angles[1] = M_PI / 3;
    s.variant = [](BrushDefinition& v) { v.pen_type = 1; };
    Check(s);
}

TEST_F(GoldenStrokeTest, WrapAroundAcrossTheRightEdge)
{
    Scenario s{"wrap", Wave(462, 228, 500, 252, 16)};
    s.regionLeft = 0;
    s.variant = [](BrushDefinition&) {};
    s.layer = [](picture* p)
    {
        p->pattern_on = 1;
        p->pattern_type = 1;
    };
    Check(s);
}

TEST_F(GoldenStrokeTest, ColourAndLocationJitter)
{
    Scenario s{"jitter", Wave(205, 240, 275, 238, 20)};
    s.variant = [](BrushDefinition& v)
    {
        v.jitter = 0.8f;
        v.color_variability_type = 0;
        v.h_jitter = 0.3f, v.s_jitter = 0.4f, v.v_jitter = 0.2f;
    };
    Host().useJitter = true;
    Check(s);
}

TEST_F(GoldenStrokeTest, ResaturationAndBleed)
{
    Scenario s{"well", Wave(206, 236, 276, 244, 20)};
    s.variant = [](BrushDefinition& v)
    {
        v.resat = 0.3f;
        v.bleed = 0.6f;
    };
    Check(s);
}

TEST_F(GoldenStrokeTest, PixelWell)
{
    Scenario s{"pixelwell", Wave(210, 232, 270, 248, 18)};
    s.variant = [](BrushDefinition& v)
    {
        v.resat = 0.2f;
        v.bleed = 0.5f;
        v.behavior_flags |= kTwoDimensionalWell;
    };
    Check(s);
}

TEST_F(GoldenStrokeTest, SeveralAngleStepsFollowTheBearing)
{
    Scenario s{"angles", Wave(204, 226, 272, 254, 20)};
    s.variant = [](BrushDefinition& v)
    {
        v.radius = 7;
        v.thinness = 0.3f;
        v.angle_animator = kAnimatorBearing;
        v.delta_angle = float(2 * M_PI);
        v.min_angle = 0.4f;
    };
    Check(s);
}
TEST_F(GoldenStrokeTest, RakeTurningHalfwayWithFadedEdges)
{
    Scenario s{"rake", Wave(200, 226, 280, 254, 24)};
    s.variant = [](BrushDefinition& v)
    {
        v.stroke_type = kStrokeRake;
        v.radius = 2;
        v.njitter = 12;
        v.bristle_scale = 4;
        v.contact_angle = 1.2f;
        v.turn = 0.5f;
        v.behavior_flags |= 1 << 5;
        v.advance = 0.5f;
    };
    Check(s);
}

TEST_F(GoldenStrokeTest, RakeWithPressureWidthColourJitterAndPickUp)
{
    Scenario s{"rake-pickup", Wave(204, 232, 276, 246, 20)};
    s.variant = [](BrushDefinition& v)
    {
        v.stroke_type = kStrokeRake;
        v.radius = 2;
        v.njitter = 16;
        v.bristle_scale = 5;
        v.contact_angle = float(M_PI / 2);
        v.pressure_radius = true;
        v.turn = 1.0f;
        v.resat = 0.4f;
        v.h_jitter = 0.2f, v.v_jitter = 0.3f;
        v.advance = 1.0f;
    };
    Host().useJitter = true;
    Check(s);
}
} // namespace
