// A picture over the host's pixels made the drawing target, for tests that
// paint through the stores.
#pragma once

#include "TestBrushHost.h"

#include "BrushEngine/PaintWell.h"
#include "BrushEngine/PixelWells.h"
#include "BrushEngine/PointOutput.h"
#include "BrushEngine/StrokeDriver.h"
#include "Platform/Events/Ticks.h"
#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <vector>

class DrawingPictureTest : public BrushEngineTest
{
protected:
    void SetUp() override
    {
        BrushEngineTest::SetUp();
        target = new picture;
        Host().pixels->valid = 1;
        // The picture shares the host's database (its handle is not ours to end).
        holder = {Host().pixels, 2};
        target->pd.holder = &holder;
        target->pd.attached = 1;
        Host().main_drawing_picture = target;
    }
    void TearDown() override
    {
        target->pd.holder = nullptr;
        delete target;
        Host().main_drawing_picture = nullptr;
        BrushEngineTest::TearDown();
    }

    picture* target = nullptr;
    picture_database_holder holder{};
};

// One stroke through the driver as the program lays it: the well filled at
// the first sample, a tick between samples, then the end (count mirror
// angles about centre).
inline void PlayStroke(const std::vector<BrushSavePnt>& samples, int count, const double* angles, double base,
                       const double* centre)
{
    StrokeParams params{};
    params.direction = &Host().stroke_direc;
    StructuredCloneParams clone;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        BrushSavePnt s = samples[i];
        if (i == 0)
        {
            const Point p = {int16_t(s.y >> 16), int16_t(s.x >> 16)};
            if (use_pixel_well())
                pixel_well_init(p, 0, 0);
            else
                Host().last_dab_color = well_init(&s, Host().fore_rgb, false, false);
            BrushEngine_brush_first_point(&s, params, clone, false, count, angles, base, centre);
        }
        else
            BrushEngine_brush_next_point(&s, params, clone, false, count, angles, base, centre);
        Platform::AdvanceVirtualTicks(1);
    }
    BrushEngine_brush_draw_end(count);
}
