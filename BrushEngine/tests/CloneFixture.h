// Small sources, targets and pens built in code for the clone and well
// tests: a picture over its own raster-core database whose pixels follow a
// formula, and a round or square pen.
#pragma once

#include "TestBrushHost.h"

#include "BrushEngine/Pens.h"
#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// A distinct colour for every (row, column) of a source.
inline uint32_t SourcePixel(int row, int column)
{
    return uint32_t((row * 7 + 3) & 0xFF) << 16 | uint32_t((column * 5 + 11) & 0xFF) << 8 |
           uint32_t((row * 3 + column * 13) & 0xFF);
}

// The 16-bit copies of a reference point, held to the word's range.
inline int16_t Short(double v)
{
    return int16_t(std::clamp(v, -32768.0, 32767.0));
}

struct PenDeleter
{
    void operator()(pen_header* p) const { delete[] reinterpret_cast<uint8_t*>(p); }
};
using PenPtr = std::unique_ptr<pen_header, PenDeleter>;

// A pen of height x width with its hot spot in the middle; round keeps the
// cells within the inscribed circle, with coverage varying by cell.
inline PenPtr MakeTestPen(int height, int width, bool round, uint8_t value = 255)
{
    pen_header* p = reinterpret_cast<pen_header*>(new uint8_t[sizeof(pen_header) + height * width]());
    p->height = int16_t(height), p->width = int16_t(width);
    p->hot_v = int16_t(height / 2), p->hot_h = int16_t(width / 2);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
        {
            double dy = r - (height - 1) / 2.0, dx = c - (width - 1) / 2.0;
            bool in = !round || dx * dx + dy * dy <= (width / 2.0) * (width / 2.0);
            PenMask(p)[r * width + c] = in ? value : 0;
        }
    return PenPtr(p);
}

class CloneTest : public BrushEngineTest
{
protected:
    void SetUp() override
    {
        BrushEngineTest::SetUp();
        Host().pixels->valid = 1;
    }
    void TearDown() override
    {
        Host().clone_source = nullptr;
        Host().main_drawing_picture = nullptr;
        for (picture* p : pictures)
            delete p;
        pictures.clear();
        BrushEngineTest::TearDown();
    }
    // A picture of height x width whose pixel (r, c) is f(r, c).
    picture* MakePicture(int height, int width, const std::function<uint32_t(int, int)>& f)
    {
        picture* p = new picture;
        pictures.push_back(p);
        p->height = int16_t(height);
        p->width = int16_t(width);
        IPictureDatabase* d = RIP_instance()->CreatePictureDatabase(int16_t(width), int16_t(height), 0,
                                                                    tile_data_type(0), 0, 0);
        EXPECT_TRUE(p->pd.adopt(d, p));
        d->valid = 1;
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int r = 0; r < height; ++r)
        {
            for (int c = 0; c < width; ++c)
                row[size_t(c)] = f(r, c);
            d->pb_put(int16_t(r), 0, int16_t(width), row.data());
        }
        return p;
    }
    picture* MakeSource(int height, int width) { return MakePicture(height, width, SourcePixel); }
    uint32_t At(picture* p, int row, int column)
    {
        return p->pd.database()->GetPixel(short(row), short(column));
    }
    // Reference points of an n-point clone type, destination first.
    void SetPoints(int type, int max, std::initializer_list<std::pair<double, double>> dest,
                   std::initializer_list<std::pair<double, double>> src)
    {
        TestBrushHost& h = Host();
        Variant().clone_type = uint8_t(type);
        h.clone_max = int16_t(max);
        h.clone_cnt = int16_t(dest.size());
        h.clone_awaiting = 0;
        int i = 0;
        for (auto [x, y] : dest)
        {
            h.clone_dest[2 * i] = x, h.clone_dest[2 * i + 1] = y;
            h.clone_dest_h[i] = Short(x), h.clone_dest_v[i] = Short(y);
            ++i;
        }
        i = 0;
        for (auto [x, y] : src)
        {
            h.clone_src[2 * i] = x, h.clone_src[2 * i + 1] = y;
            h.clone_org_h[i] = Short(x), h.clone_org_v[i] = Short(y);
            ++i;
        }
    }
    std::vector<picture*> pictures;
};
