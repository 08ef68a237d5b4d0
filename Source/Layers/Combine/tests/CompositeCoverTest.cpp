// Layers covered by an opaque layer above them are left out of a composited
// row where it covers them. The rows must not change by a bit: each case's
// rows are read twice, once as they are and once with an empty shape at the
// bottom of the stack (no renderer is installed, so it leaves no pixel, but
// no layer may be left out above a shape), in the four ways of keeping alpha
// and making opaque.
#include "CompositeFixture.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace
{
constexpr int kHeight = 250, kWidth = 530;

// A layer of the stack: its area, method and opacity; painted with noise
// unless fill says a constant colour.
struct StackLayer
{
    Rect area;
    int16_t method = 8;
    uint16_t opacity = 0xFFFF;
    bool constant = false;
    uint32_t fill = 0;
    bool masked = false;       // a layer mask of varying values
    bool hidden = false;       // its own hidden bit
    bool inGroup = false;      // a member of one group
    bool ignoresAlpha = false; // its transparency not used (max unmask_flat)
};

struct CoverCase
{
    const char* name;
    std::vector<StackLayer> stack; // bottom up
};

constexpr Rect kWhole{0, 0, kHeight, kWidth};
// An opaque constant layer at odd offsets, over parts of three tiles across
// and both tile rows.
constexpr Rect kCoverArea{3, 37, 247, 501};
constexpr uint32_t kOpaque = 0x00336699;

StackLayer Noise(Rect area, int16_t method = 8)
{
    StackLayer s;
    s.area = area;
    s.method = method;
    return s;
}

StackLayer Cover(Rect area = kCoverArea, uint32_t fill = kOpaque)
{
    StackLayer s;
    s.area = area;
    s.constant = true;
    s.fill = fill;
    return s;
}

const CoverCase kCases[] = {
    {"noise layers at offsets under a cover, one above",
     {Noise(Rect{0, 5, 250, 529}), Noise(Rect{11, 0, 240, 300}), Noise(Rect{1, 241, 249, 530}), Cover(),
      Noise(Rect{20, 100, 230, 400})}},
    {"other methods beneath: multiply, screen, darken, difference, none",
     {Noise(kWhole, 11), Noise(kWhole, 12), Noise(kWhole, 17), Noise(kWhole, 19), Noise(kWhole, 7), Cover()}},
    {"masked, hidden and partly showing layers beneath",
     {[]
      {
          StackLayer s = Noise(Rect{2, 30, 248, 510});
          s.masked = true;
          return s;
      }(),
      []
      {
          StackLayer s = Noise(kWhole);
          s.hidden = true;
          return s;
      }(),
      []
      {
          StackLayer s = Noise(kWhole);
          s.opacity = 0x7000;
          return s;
      }(),
      Cover()}},
    {"a group's members beneath, the cover in the group",
     {[]
      {
          StackLayer s = Noise(kWhole);
          s.inGroup = true;
          return s;
      }(),
      []
      {
          StackLayer s = Cover();
          s.inGroup = true;
          return s;
      }(),
      Noise(Rect{0, 0, 250, 260})}},
    {"two covers, the lower one wider",
     {Noise(kWhole), Cover(Rect{0, 1, 250, 529}, 0x00102030), Noise(kWhole), Cover(), Noise(kWhole, 11)}},
    {"a cover of noise ignoring its transparency",
     {Noise(kWhole), Noise(kWhole, 12),
      []
      {
          StackLayer s = Noise(Rect{7, 19, 243, 433});
          s.ignoresAlpha = true;
          return s;
      }()}},
    {"a cover at partial opacity covers nothing",
     {Noise(kWhole),
      []
      {
          StackLayer s = Cover();
          s.opacity = 0xC000;
          return s;
      }()}},
    {"a hue layer beneath ends the search", {Noise(kWhole), Noise(kWhole, 21), Noise(kWhole), Cover()}},
    {"a partly transparent constant layer covers nothing", {Noise(kWhole), Cover(kCoverArea, 0x40336699)}},
};

void PrintTo(const CoverCase& c, std::ostream* os)
{
    *os << c.name;
}

uint32_t Next(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state;
}

struct Span
{
    int row, column, count;
};
// Whole rows in both tile rows, tile edges, odd widths, single pixels.
const Span kSpans[] = {{5, 0, kWidth}, {246, 0, kWidth}, {17, 13, 461}, {120, 239, 3}, {239, 36, 2},
                       {60, 500, 30},  {0, 1, 1},        {241, 37, 1},  {100, 3, 499}};
} // namespace

class CompositeCover : public CompositeTest, public ::testing::WithParamInterface<CoverCase>
{
protected:
    void Build(const CoverCase& c)
    {
        ASSERT_NE(MakeDocument(kHeight, kWidth, 0x00FFFFFF), nullptr);
        uint32_t state = 11;
        std::vector<uint32_t> row(kWidth);
        for (int y = 0; y < kHeight; ++y)
        {
            // The canvas's top bytes vary too: they are what the row keeps.
            for (auto& p : row)
                p = Next(state);
            ASSERT_TRUE(doc->pd.database()->pb_put(int16_t(y), 0, kWidth, row.data()));
        }
        // An empty shape at the bottom, hidden until the full walk is wanted.
        blocker = new shape();
        blocker->kind = kCruiserShape;
        blocker->bounds = kWhole;
        blocker->flags = kCruiserHidden;
        insqueue(&doc->members, static_cast<queue*>(blocker));
        cruiser_group* group = nullptr;
        for (const StackLayer& s : c.stack)
        {
            if (s.inGroup && !group)
            {
                group = make_empty_cruiser_group();
                ASSERT_NE(group, nullptr);
                group->bounds = kWhole;
                insqueue(doc->members.prev, static_cast<queue*>(group));
            }
            layer* l = AddLayer(s.area, s.constant ? s.fill : 0xFF000000u, s.inGroup ? group : nullptr);
            ASSERT_NE(l, nullptr);
            l->composite_method = s.method;
            l->opacity = s.opacity;
            l->transparency_masked = s.ignoresAlpha ? 0 : 1;
            if (s.hidden)
                l->flags |= kCruiserHidden;
            if (!s.constant)
                for (int y = s.area.top; y < s.area.bottom; ++y)
                {
                    std::vector<uint32_t> paint(size_t(s.area.right - s.area.left));
                    for (auto& p : paint)
                    {
                        const uint32_t n = Next(state);
                        const uint32_t t = (n >> 30) == 0 ? 0u : (n >> 30) == 1 ? 255u : (n >> 8) & 0xFF;
                        p = (t << 24) | (Next(state) & 0x00FFFFFFu);
                    }
                    Put(l, y, s.area.left, paint);
                }
            if (s.masked)
            {
                l->layer_mask = make_layer_mask(s.area, 255);
                ASSERT_NE(l->layer_mask, nullptr);
                for (int y = s.area.top; y < s.area.bottom; ++y)
                {
                    std::vector<uint8_t> m(size_t(s.area.right - s.area.left));
                    for (size_t i = 0; i < m.size(); ++i)
                        m[i] = uint8_t((i * 5 + size_t(y) * 3) & 0xFF);
                    ASSERT_TRUE(l->layer_mask->pd.database()->pb_put_mask_packed(
                        int16_t(y - s.area.top), 0, int16_t(m.size()), m.data()));
                }
            }
        }
    }

    std::vector<std::vector<uint32_t>> Rows(bool keep_alpha, bool opaque)
    {
        std::vector<std::vector<uint32_t>> rows;
        for (const Span& s : kSpans)
            rows.push_back(Row(s.row, s.column, s.count, keep_alpha, opaque));
        return rows;
    }

    shape* blocker = nullptr;
};

TEST_P(CompositeCover, RowsEqualTheFullWalk)
{
    ASSERT_NO_FATAL_FAILURE(Build(GetParam()));
    for (bool keep_alpha : {false, true})
        for (bool opaque : {false, true})
        {
            SCOPED_TRACE(std::string("keep alpha ") + (keep_alpha ? "on" : "off") + ", opaque " +
                         (opaque ? "on" : "off"));
            blocker->flags |= kCruiserHidden;
            const auto actual = Rows(keep_alpha, opaque);
            blocker->flags &= ~kCruiserHidden;
            const auto expected = Rows(keep_alpha, opaque);
            for (size_t k = 0; k < std::size(kSpans); ++k)
            {
                SCOPED_TRACE("row " + std::to_string(kSpans[k].row) + " from " +
                             std::to_string(kSpans[k].column));
                for (size_t i = 0; i < actual[k].size(); ++i)
                    ASSERT_EQ(actual[k][i], expected[k][i])
                        << "pixel " << i << std::hex << ": " << actual[k][i] << " vs " << expected[k][i];
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Stacks, CompositeCover, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CoverCase>& info)
                         {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Where the cover is, the row is its colour under the canvas's top byte,
// whatever the layers beneath; beside it they show.
TEST_F(CompositeTest, CoveredPixelsTakeTheCoversColourUnderTheCanvasTop)
{
    ASSERT_NE(MakeDocument(4, 300, 0x40FFFFFF), nullptr);
    AddLayer(Rect{0, 0, 4, 300}, 0x00102030)->composite_method = 11;
    AddLayer(Rect{0, 0, 4, 300}, 0x00A0B0C0);
    AddLayer(Rect{1, 5, 3, 251}, 0x00336699);
    const std::vector<uint32_t> out = Row(2, 0, 300);
    for (int x : {5, 6, 239, 240, 250})
        EXPECT_EQ(out[size_t(x)], 0x40336699u) << "at " << x;
    for (int x : {0, 4, 251, 299})
        EXPECT_EQ(out[size_t(x)], 0x40A0B0C0u) << "at " << x;
}
