// Composited rows against a straightforward per-pixel reference: the canvas
// row, then each visible normal layer in turn, masked and mixed pixel by
// pixel with the normal method's formula. Documents span several tiles both
// ways, with layers at odd offsets, tiles never painted (constant and
// transparent), constant opaque tiles and painted noise.
#include "CompositeFixture.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/RIPColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace
{
constexpr int kHeight = 250, kWidth = 530;

struct ReferenceCase
{
    const char* name;
    int layers;
    uint16_t opacity; // of every other layer; the rest are at full opacity
    bool masks;       // every third layer gets a mask
};

const ReferenceCase kCases[] = {
    {"one layer", 1, 0xFFFF, false},
    {"one layer at partial opacity", 1, 0x9000, false},
    {"three layers", 3, 0xFFFF, false},
    {"three layers, masks", 3, 0x4000, true},
    {"ten layers", 10, 0xFFFF, false},
    {"ten layers at partial opacity", 10, 0xC000, false},
    {"ten layers, none showing at half of them", 10, 0, false},
    {"ten layers, masks", 10, 0xFFFF, true},
};

void PrintTo(const ReferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

uint32_t Noise(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state;
}

// The normal method over a flat destination, transparency in the top byte
// (255: none of the source shows): weight 65535 - 257 t scaled by the
// opacity, a source without transparency taking the full opacity; the
// destination's top byte stays.
uint32_t NormalOver(uint32_t d, uint32_t s, uint16_t opacity)
{
    const uint32_t t = s >> 24;
    uint32_t w;
    if (opacity == 0)
        return d;
    if (opacity == 0xFFFF)
        w = 65535 - t * 257;
    else
        w = t == 0 ? opacity : ((65535 - t * 257) * opacity) >> 16;
    return (d & 0xFF000000u) | (RIP_mix_colors(d, s, uint16_t(w)) & 0x00FFFFFFu);
}

// A layer's transparency under mask value m: 255 - ((m (255 - t)) >> 8),
// untouched under a full mask.
uint32_t Masked(uint32_t s, uint8_t m)
{
    const uint32_t t = s >> 24;
    if (m == 255)
        return s;
    const uint32_t shown = (uint32_t(m) * (255 - t)) >> 8;
    return (s & 0x00FFFFFFu) | ((255 - shown) << 24);
}

struct LayerRecord
{
    layer* item;
    Rect area;
};
} // namespace

class CompositeReference : public CompositeTest, public ::testing::WithParamInterface<ReferenceCase>
{
protected:
    // Layer k: its own area (some reaching past the canvas' edges is cut by
    // its bounds), painted with noise over part of it so that whole tiles
    // stay unpainted; every fourth is a constant, partly transparent colour.
    void Build(const ReferenceCase& c)
    {
        ASSERT_NE(MakeDocument(kHeight, kWidth, 0x00FFFFFF), nullptr);
        uint32_t state = 7;
        std::vector<uint32_t> row(kWidth);
        for (int y = 0; y < kHeight; ++y)
        {
            for (auto& p : row)
                p = Noise(state) & 0x00FFFFFFu;
            ASSERT_TRUE(doc->pd.database()->pb_put(int16_t(y), 0, kWidth, row.data()));
        }
        for (int k = 0; k < c.layers; ++k)
        {
            const Rect area{int16_t(3 * k), int16_t(17 * k), int16_t(kHeight - 2 * k),
                            int16_t(kWidth - 5 * k)};
            const bool constant = k % 4 == 3;
            layer* l = AddLayer(area, constant ? 0x40000000u + uint32_t(k) * 0x151515u : 0xFF000000u);
            ASSERT_NE(l, nullptr);
            l->opacity = k % 2 == 1 ? c.opacity : 0xFFFF;
            if (!constant)
            {
                // Painted: the columns from 250 on, and on even layers rows
                // 100-103 across; the rest of the first tiles stays
                // unpainted (constant).
                for (int y = area.top; y < area.bottom; ++y)
                {
                    const bool across = k % 2 == 0 && y >= 100 && y < 104;
                    const int from = across ? area.left : std::max<int>(area.left, 250);
                    std::vector<uint32_t> paint(size_t(area.right - from));
                    for (auto& p : paint)
                    {
                        const uint32_t n = Noise(state);
                        // Transparencies of 0 and 255 as well as between.
                        const uint32_t t = (n >> 30) == 0 ? 0u : (n >> 30) == 1 ? 255u : (n >> 8) & 0xFF;
                        p = (t << 24) | (Noise(state) & 0x00FFFFFFu);
                    }
                    Put(l, y, from, paint);
                }
            }
            if (c.masks && k % 3 == 0)
            {
                l->layer_mask = make_layer_mask(area, 255);
                ASSERT_NE(l->layer_mask, nullptr);
                for (int y = area.top; y < area.bottom; ++y)
                {
                    std::vector<uint8_t> m(size_t(area.right - area.left));
                    for (size_t i = 0; i < m.size(); ++i)
                        m[i] = uint8_t((i * 7 + size_t(y) * 3) & 0xFF);
                    ASSERT_TRUE(l->layer_mask->pd.database()->pb_put_mask_packed(
                        int16_t(y - area.top), 0, int16_t(m.size()), m.data()));
                }
            }
            layers.push_back({l, area});
        }
    }

    std::vector<uint32_t> Reference(int y, int x, int count)
    {
        std::vector<uint32_t> out(static_cast<size_t>(count));
        doc->pd.database()->pb_get(int16_t(y), int16_t(x), int16_t(count), out.data());
        for (const LayerRecord& r : layers)
        {
            if (y < r.area.top || y >= r.area.bottom)
                continue;
            for (int i = 0; i < count; ++i)
            {
                const int px = x + i;
                if (px < r.area.left || px >= r.area.right)
                    continue;
                uint32_t s =
                    r.item->pd.database()->GetPixel(int16_t(y - r.area.top), int16_t(px - r.area.left));
                if (r.item->layer_mask)
                {
                    uint8_t m = 0;
                    EXPECT_TRUE(r.item->layer_mask->read_row(y, px, 1, &m))
                        << "mask read at " << y << "," << px;
                    s = Masked(s, m);
                }
                out[size_t(i)] = NormalOver(out[size_t(i)], s, r.item->opacity);
            }
        }
        return out;
    }

    std::vector<LayerRecord> layers;
};

TEST_P(CompositeReference, RowsEqualTheReference)
{
    ASSERT_NO_FATAL_FAILURE(Build(GetParam()));
    struct Span
    {
        int row, column, count;
    };
    // Whole rows, tile edges both ways, runs starting and ending inside tiles.
    const Span spans[] = {{0, 0, kWidth}, {1, 0, kWidth},   {239, 0, kWidth}, {240, 0, kWidth},
                          {235, 13, 460}, {249, 0, kWidth}, {120, 239, 2},    {241, 480, 50},
                          {30, 250, 1},   {100, 5, 230}};
    for (const Span& s : spans)
    {
        SCOPED_TRACE("row " + std::to_string(s.row) + " from " + std::to_string(s.column));
        const std::vector<uint32_t> expected = Reference(s.row, s.column, s.count);
        const std::vector<uint32_t> actual = Row(s.row, s.column, s.count);
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            ASSERT_EQ(actual[i], expected[i])
                << "pixel " << i << std::hex << ": " << actual[i] << " vs " << expected[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Stacks, CompositeReference, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info)
                         {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });
