// Small pictures with a wet database built in code, for the wet layer,
// diffusion and the digital-wet procedures.
#pragma once

#include "CloneFixture.h"

#include "BrushEngine/DigitalWet.h"
#include "BrushEngine/MethodTable.h"

#include "Platform/Renderer/PigmentTables.h"

#include <utility>
#include <vector>

class DigitalWetTest : public CloneTest
{
protected:
    void SetUp() override
    {
        CloneTest::SetUp();
        saved = glbFunc;
        savedStore = Host().storeproc, savedTile = tileproc, savedVector = vectorproc;
        pBSR->absorbance_table = Renderer::getAbsorptionTable();
        pBSR->density_table = Renderer::getDensityTable();
        Variant().pen_type = 41;
        Variant().post_diffuse = 0;
        Host().sGrainBody = nullptr;
        Host().sGrainCols = Host().sGrainRows = Host().sGrainTiledCols = 0;
        Host().grain_x_offset = Host().grain_y_offset = 0;
    }
    void TearDown() override
    {
        glbFunc = saved;
        // The procedures installed here are not left to the next test.
        Host().storeproc = savedStore, tileproc = savedTile, vectorproc = savedVector;
        Host().sGrainBody = nullptr;
        CloneTest::TearDown();
    }

    // A picture of the given size over a white pixel database, with an empty
    // wet database and a record (no marker database).
    picture* WetPicture(int height, int width, uint32_t paper = 0x00FFFFFF)
    {
        picture* p = MakePicture(height, width, [paper](int, int) { return paper; });
        IPictureDatabase* d = RIP_instance()->CreatePictureDatabase(int16_t(width), int16_t(height), 0,
                                                                    tile_data_type(0), 0, 0);
        EXPECT_TRUE(p->fd.adopt(d, p));
        p->digital_wet = make_digital_wet();
        return p;
    }
    static void Put(picture* p, int row, int column, uint32_t value)
    {
        p->fd.database()->pb_put(short(row), short(column), 1, &value);
    }
    static uint32_t Wet(picture* p, int row, int column)
    {
        return p->fd.database()->GetPixel(short(row), short(column));
    }
    // Every non-zero wet pixel as (row, column, value).
    static std::vector<std::pair<std::pair<int, int>, uint32_t>> WetPixels(picture* p)
    {
        std::vector<std::pair<std::pair<int, int>, uint32_t>> out;
        for (int r = 0; r < p->height; ++r)
            for (int c = 0; c < p->width; ++c)
                if (uint32_t v = Wet(p, r, c))
                    out.push_back({{r, c}, v});
        return out;
    }

    // A grain of the given rows x columns whose bytes follow f, each row
    // continuing the grain for 250 bytes past its last column.
    void UseGrain(int rows, int cols, uint8_t (*f)(int, int))
    {
        const int stride = cols + 250;
        grain.assign(size_t(rows * stride), 0);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < stride; ++c)
                grain[size_t(r * stride + c)] = f(r, c % cols);
        master = reinterpret_cast<Ptr>(grain.data());
        Host().sGrainBody = &master;
        Host().sGrainRows = int16_t(rows), Host().sGrainCols = int16_t(cols),
        Host().sGrainTiledCols = int16_t(stride);
    }
    std::vector<uint8_t> grain;
    Ptr master = nullptr;
    TavrinGlobalFunctions saved{};
    BEStoreProc savedStore = nullptr;
    BETileProc savedTile = nullptr;
    BEVectorProc savedVector = nullptr;
};
