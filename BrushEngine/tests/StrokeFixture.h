// A layer to paint and a hand-made pen vector for the stroke tests: every
// radius step is a square pen of one sub-pixel position, so the tests see
// where the driver put each dab and what the brush state held.
#pragma once

#include "CloneFixture.h"

#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/PointOutput.h"
#include "BrushEngine/StrokeDriver.h"

#include <vector>

struct StoredDab
{
    Point anchor;
    int32_t x, y;
    uint32_t colour;
    int32_t opacity;
};

class StrokeTest : public CloneTest
{
public:
    static std::vector<StoredDab>& stored()
    {
        static std::vector<StoredDab> dabs;
        return dabs;
    }

protected:
    void SetUp() override
    {
        CloneTest::SetUp();
        target = MakePicture(480, 480, [](int, int) { return 0x00FFFFFFu; });
        Host().main_drawing_picture = target;
        savedStore = Host().storeproc; // the next test finds the store it would have found
        Host().storeproc = &Record;
        stored().clear();
        gStrokeDriverHooks = StrokeDriverHooks();
        Variant().pen_type = 1;
        UsePens(1, 1);
        update_transform();
        params = StrokeParams{};
        params.direction = &Host().stroke_direc;
    }
    void TearDown() override
    {
        Host().pen_vector = nullptr;
        Host().nvector = 0;
        Host().storeproc = savedStore;
        gStrokeDriverHooks = StrokeDriverHooks();
        CloneTest::TearDown();
    }
    // nr radius steps (step r has radius r + 1 pixels) times na angle steps,
    // each a 3 x 3 pen.
    void UsePens(int nr, int na)
    {
        steps.assign(size_t(nr * na), aa_pen{});
        vector.assign(steps.size(), nullptr);
        pen = MakeTestPen(3, 3, false);
        penPtr = reinterpret_cast<Ptr>(pen.get());
        for (size_t i = 0; i < steps.size(); ++i)
        {
            steps[i].radius = Fixed((i % size_t(nr) + 1) << 16);
            steps[i].grid = 1;
            steps[i].backwards[0] = steps[i].backwards[3] = 0x10000;
            steps[i].pens[0] = &penPtr;
            vector[i] = &steps[i];
        }
        Host().pen_vector = vector.data();
        Host().nvector = int16_t(steps.size());
        Host().n_rad_steps = int16_t(nr);
        Host().n_ang_steps = int16_t(na);
        Host().n_squeeze_steps = 1;
    }
    static BrushSavePnt Sample(double x, double y, int32_t pressure = 0x10000)
    {
        BrushSavePnt s{};
        s.x = int32_t(x * 65536), s.y = int32_t(y * 65536), s.pressure = pressure;
        return s;
    }
    void First(BrushSavePnt s, int count = 0, const double* angles = nullptr, const double* center = nullptr)
    {
        static const double origin[2] = {0, 0};
        BrushEngine_brush_first_point(&s, params, clone, false, count, angles, 0, center ? center : origin);
    }
    void Next(BrushSavePnt s, int count = 0, const double* angles = nullptr, const double* center = nullptr)
    {
        static const double origin[2] = {0, 0};
        BrushEngine_brush_next_point(&s, params, clone, false, count, angles, 0, center ? center : origin);
    }
    static void Record(pen_header*, Point anchor, int32_t* xy, void*, BrushStateRec* s)
    {
        stored().push_back({anchor, xy[0], xy[1], s->cur_color, s->opacity});
    }

    picture* target = nullptr;
    BEStoreProc savedStore = nullptr;
    StrokeParams params{};
    StructuredCloneParams clone;
    std::vector<aa_pen> steps;
    std::vector<aa_pen*> vector;
    PenPtr pen;
    Ptr penPtr = nullptr;
};
