// A picture over the host's pixels made the drawing target, for tests that
// paint through the stores.
#pragma once

#include "TestBrushHost.h"

#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"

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
