// The subtractive, bandpass, eraser, colorize and density procedures: the
// fast forms against the plain forms pixel for pixel, and the worked values
// of their rules.
#include "TestBrushHost.h"

#include "BrushEngine/BERandomData.h"
#include "BrushEngine/ColorConverter.h"
#include "BrushEngine/CoverProcs.h"
#include "BrushEngine/EraserProcs.h"
#include "BrushEngine/MaskProcs.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/SubtractiveProcs.h"

#include "Platform/Renderer/PigmentTables.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
typedef void (*Proc)(VectorBrushMessage*, BrushStateRec*);
struct ProcPair
{
    const char* name;
    Proc fast, reference;
    bool clone;
};
const ProcPair kProcs[] = {
    {"pen_subtractive", pen_subtractive, SubtractiveReference::pen_subtractive, false},
    {"grain_pen_subtractive", grain_pen_subtractive, SubtractiveReference::grain_pen_subtractive, false},
    {"grain_bandpass_opacity", grain_bandpass_opacity, SubtractiveReference::grain_bandpass_opacity, false},
    {"grain_clone_bandpass_opacity", grain_clone_bandpass_opacity,
     SubtractiveReference::grain_clone_bandpass_opacity, true},
    {"grain_bandpass_subtractive", grain_bandpass_subtractive,
     SubtractiveReference::grain_bandpass_subtractive, false},
    {"bandpass_subtractive", bandpass_subtractive, SubtractiveReference::bandpass_subtractive, false},
    {"grain_threshold_subtractive", grain_threshold_subtractive,
     SubtractiveReference::grain_threshold_subtractive, false},
    {"pen_eraser", pen_eraser, EraserReference::pen_eraser, false},
    {"mask_colorize", mask_colorize, EraserReference::mask_colorize, false},
    {"grain_colorize", grain_colorize, EraserReference::grain_colorize, false},
    {"pen_remove_density", pen_remove_density, EraserReference::pen_remove_density, false},
    {"pen_increase_density", pen_increase_density, EraserReference::pen_increase_density, false},
};

struct Span
{
    std::vector<uint32_t> dest, clone, frisket;
    std::vector<uint8_t> coverage, grain;
};

// Every coverage, grain and mask byte meets the others over 256 pixels
// (each runs through all values at its own stride), then a ragged tail
// past the 64-pixel blocks.
Span MakeSpan(std::mt19937& rng, int shift)
{
    const int n = 256 + 75;
    Span s;
    s.dest.resize(n), s.clone.resize(n), s.frisket.resize(n), s.coverage.resize(n), s.grain.resize(n);
    for (int i = 0; i < n; ++i)
    {
        uint32_t top = uint32_t((i * 7 + shift) & 0xFF);
        if (i % 11 == 0)
            top = 0;
        if (i % 13 == 0)
            top = 255;
        s.dest[i] = top << 24 | (rng() & 0xFFFFFF);
        s.clone[i] = uint32_t((i + shift * 3) & 0xFF) << 24 | (rng() & 0xFFFFFF);
        s.frisket[i] = uint32_t((i * 5 + shift) & 0xFF) << 24 | (rng() & 0xFFFFFF);
        s.coverage[i] = uint8_t((i + shift) & 0xFF);
        s.grain[i] = uint8_t((i * 3 + shift * 5) & 0xFF);
    }
    for (int i = 32; i < 48; ++i)
        s.coverage[i] = 0;
    return s;
}

VectorBrushMessage MessageOf(Span& s, int mode)
{
    VectorBrushMessage m{};
    m.mode = uint16_t(mode | 0x8000);
    m.count = int16_t(s.dest.size());
    m.dest = s.dest.data();
    m.coverage = s.coverage.data();
    m.grain = s.grain.data();
    m.clone = s.clone.data();
    m.frisket = s.frisket.data();
    return m;
}

class PigmentProcsTest : public BrushEngineTest
{
protected:
    void SetUp() override
    {
        BrushEngineTest::SetUp();
        ColorConverter::Initialize();
        ASSERT_NE(ColorConverter::m_atab, nullptr);
        pBSR->absorbance_table = ColorConverter::m_atab;
        pBSR->density_table = ColorConverter::m_dtab;
        for (int i = 0; i < 256; ++i)
            ramp[size_t(i)] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2);
        pBSR->mask_table = ramp.data();
    }
    void TearDown() override
    {
        pBSR->mask_table = nullptr; // the test's own ramp
        BrushEngineTest::TearDown();
    }
    void SetTarget(bool canvasTarget)
    {
        static int fakeLayer;
        Host().main_drawing_buffer = nullptr;
        Host().main_drawing_picture = canvasTarget ? nullptr : reinterpret_cast<picture*>(&fakeLayer);
    }
    int D(int a) const { return ColorConverter::m_dtab[a]; }
    int A(int x) const { return ColorConverter::m_atab[x]; }
    std::vector<uint32_t> ramp = std::vector<uint32_t>(256);
};

TEST_F(PigmentProcsTest, FastFormsEqualPlainFormsOverAllByteValues)
{
    for (bool avx512 : VectorFormChoice::Available())
    {
        SCOPED_TRACE(avx512 ? "AVX-512 forms" : "AVX2 forms");
        VectorFormChoice choice(avx512);
        std::mt19937 rng(29);
        const int32_t opacities[] = {0, 0x40, 0x3FFF, 0x8000, 0xC123, 0x10000};
        const int32_t grains[] = {0, 0x0101, 0x2000, 0x8000, 0x10000};
        for (const ProcPair& proc : kProcs)
            for (int32_t opacity : opacities)
                for (int32_t grain : grains)
                    for (int mode = 1; mode <= 3; ++mode)
                        for (int alpha = 0; alpha < 2; ++alpha)
                            for (int canvasTarget = 0; canvasTarget < 2; ++canvasTarget)
                                for (int flags = 0; flags < (proc.clone ? 4 : 1); ++flags)
                                {
                                    SCOPED_TRACE(::testing::Message()
                                                 << proc.name << " opacity " << opacity << " grain " << grain
                                                 << " mode " << mode << " alpha " << alpha << " canvas "
                                                 << canvasTarget << " clone flags " << flags);
                                    set_brush_state_opacity(opacity);
                                    set_brush_state_grain_direct(grain);
                                    pBSR->cur_color = rng() & 0xFFFFFF;
                                    pBSR->paper_color = rng() & 0xFFFFFF;
                                    pBSR->layer_alpha = uint8_t(alpha);
                                    Variant().clone_flags = uint8_t(flags);
                                    SetTarget(canvasTarget);
                                    Span a = MakeSpan(rng, int(rng() & 0xFF));
                                    Span b = a;
                                    VectorBrushMessage ma = MessageOf(a, mode);
                                    VectorBrushMessage mb = MessageOf(b, mode);
                                    proc.fast(&ma, pBSR);
                                    proc.reference(&mb, pBSR);
                                    ASSERT_EQ(a.dest, b.dest);
                                }
    }
}

// Over the rendering framework's tables, which painting installs, the
// procedures that read the tables: fast and plain forms agree there too.
TEST_F(PigmentProcsTest, FastFormsEqualPlainFormsOverTheRenderersTables)
{
    pBSR->absorbance_table = Renderer::getAbsorptionTable();
    pBSR->density_table = Renderer::getDensityTable();
    const char* const readers[] = {
        "pen_subtractive",      "grain_pen_subtractive",       "grain_bandpass_subtractive",
        "bandpass_subtractive", "grain_threshold_subtractive", "pen_remove_density",
        "pen_increase_density"};
    for (bool avx512 : VectorFormChoice::Available())
    {
        SCOPED_TRACE(avx512 ? "AVX-512 forms" : "AVX2 forms");
        VectorFormChoice choice(avx512);
        std::mt19937 rng(37);
        for (const ProcPair& proc : kProcs)
        {
            if (std::find_if(std::begin(readers), std::end(readers),
                             [&](const char* name)
                             { return std::string(name) == proc.name; }) == std::end(readers))
                continue;
            for (int32_t opacity : {0x3FFF, 0x10000})
                for (int32_t grain : {0x0102, 0x8000, 0x10000})
                    for (int mode = 1; mode <= 3; ++mode)
                        for (int alpha = 0; alpha < 2; ++alpha)
                        {
                            SCOPED_TRACE(::testing::Message()
                                         << proc.name << " opacity " << opacity << " grain " << grain
                                         << " mode " << mode << " alpha " << alpha);
                            set_brush_state_opacity(opacity);
                            set_brush_state_grain_direct(grain);
                            pBSR->cur_color = rng() & 0xFFFFFF;
                            pBSR->layer_alpha = uint8_t(alpha);
                            SetTarget(mode == 2);
                            Span a = MakeSpan(rng, int(rng() & 0xFF));
                            Span b = a;
                            VectorBrushMessage ma = MessageOf(a, mode), mb = MessageOf(b, mode);
                            proc.fast(&ma, pBSR);
                            proc.reference(&mb, pBSR);
                            ASSERT_EQ(a.dest, b.dest);
                        }
        }
    }
}

// Short spans at an offset inside a guarded row: nothing outside the span
// changes, and the tails of the blocks agree with the plain forms.
TEST_F(PigmentProcsTest, EverySpanLengthStaysInside)
{
    for (bool avx512 : VectorFormChoice::Available())
    {
        SCOPED_TRACE(avx512 ? "AVX-512 forms" : "AVX2 forms");
        VectorFormChoice choice(avx512);
        std::mt19937 rng(31);
        const uint32_t kGuard = 0x5A5A5A5Au;
        for (const ProcPair& proc : kProcs)
            for (int mode = 1; mode <= 3; ++mode)
                for (int length : {1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 130})
                {
                    SCOPED_TRACE(::testing::Message()
                                 << proc.name << " mode " << mode << " length " << length);
                    set_brush_state_opacity(0x10000);
                    set_brush_state_grain_direct(0x8000);
                    pBSR->cur_color = rng() & 0xFFFFFF;
                    pBSR->layer_alpha = 0;
                    SetTarget(false);
                    Span a = MakeSpan(rng, int(rng() & 0xFF));
                    const int offset = 3;
                    for (int i = 0; i < offset; ++i)
                        a.dest[size_t(i)] = kGuard;
                    for (size_t i = size_t(offset + length); i < a.dest.size(); ++i)
                        a.dest[i] = kGuard;
                    Span b = a;
                    VectorBrushMessage ma = MessageOf(a, mode), mb = MessageOf(b, mode);
                    for (VectorBrushMessage* m : {&ma, &mb})
                    {
                        m->count = int16_t(length);
                        m->dest = static_cast<uint32_t*>(m->dest) + offset;
                        m->coverage += offset, m->grain += offset, m->clone += offset, m->frisket += offset;
                    }
                    proc.fast(&ma, pBSR);
                    proc.reference(&mb, pBSR);
                    ASSERT_EQ(a.dest, b.dest);
                    for (int i = 0; i < offset; ++i)
                        ASSERT_EQ(a.dest[size_t(i)], kGuard);
                    for (size_t i = size_t(offset + length); i < a.dest.size(); ++i)
                        ASSERT_EQ(a.dest[i], kGuard);
                }
    }
}

// The rows forms (several rows of one width in one call, as the dab walk
// hands them over) against the plain forms row by row: rows of a 240-wide
// tile, the selection the destination row itself, every width from one
// pixel to past two steps of sixteen, around four steps (the colorize
// pair's batches of 64) and a dab's 132, coverage holes, soft
// edges and full runs, every mode, both transparency paths, canvas and
// layer, several opacities, both vector forms; the pixels around the rows
// stay as they were.
TEST_F(PigmentProcsTest, RowsFormsEqualPlainFormsRowByRow)
{
    struct RowsPair
    {
        const char* name;
        Proc fast, reference;
    };
    const RowsPair pairs[] = {{"flat_overwrite", flat_overwrite, CoverReference::flat_overwrite},
                              {"pen_eraser", pen_eraser, EraserReference::pen_eraser},
                              {"mask_colorize", mask_colorize, EraserReference::mask_colorize},
                              {"pen_opacity", pen_opacity, CoverReference::pen_opacity},
                              {"pen_opacity_SSE", pen_opacity_SSE, CoverReference::pen_opacity_SSE}};
    const uint32_t kGuard = 0xA5A5A5A5u;
    constexpr int kStride = 240, kRows = 9, kLeft = 5;
    for (bool avx512 : VectorFormChoice::Available())
    {
        SCOPED_TRACE(avx512 ? "AVX-512 forms" : "AVX2 forms");
        VectorFormChoice choice(avx512);
        std::mt19937 rng(41);
        for (const RowsPair& pair : pairs)
        {
            ASSERT_NE(VectorRowsFormOf(pair.fast), nullptr) << pair.name;
            for (int width : {1, 7, 8, 9, 15, 16, 17, 33, 63, 64, 65, 100, 132})
                for (int32_t opacity : {0x40, 0x8000, 0xC123, 0x10000})
                    for (int mode = 1; mode <= 3; ++mode)
                        for (int alpha = 0; alpha < 2; ++alpha)
                            for (int canvasTarget = 0; canvasTarget < 2; ++canvasTarget)
                                // The colorize ramp's indices (the top bytes) at random, then
                                // in runs of one value whose steps repeat the step before.
                                for (int runs = 0; runs < (pair.fast == mask_colorize ? 2 : 1); ++runs)
                                {
                                    SCOPED_TRACE(::testing::Message()
                                                 << pair.name << " width " << width << " opacity " << opacity
                                                 << " mode " << mode << " alpha " << alpha << " canvas "
                                                 << canvasTarget << " runs " << runs);
                                    set_brush_state_opacity(opacity);
                                    pBSR->cur_color = rng() & 0xFFFFFF;
                                    pBSR->paper_color = rng() & 0xFFFFFF;
                                    pBSR->layer_alpha = uint8_t(alpha);
                                    SetTarget(canvasTarget);
                                    std::vector<uint32_t> a(size_t(kStride * (kRows + 1)), kGuard);
                                    std::vector<uint8_t> coverage(size_t(width * kRows));
                                    for (int r = 0; r < kRows; ++r)
                                        for (int i = 0; i < width; ++i)
                                        {
                                            a[size_t(r * kStride + kLeft + i)] = rng();
                                            if (runs)
                                            {
                                                const uint32_t tops[] = {255, 0, 128, 127};
                                                a[size_t(r * kStride + kLeft + i)] =
                                                    (a[size_t(r * kStride + kLeft + i)] & 0xFFFFFFu) |
                                                    tops[(i / 37 + r / 3) % 4] << 24;
                                            }
                                            // Full runs, holes and soft pixels, a row of nothing.
                                            uint32_t pick = rng() % 8;
                                            uint8_t v = pick < 5    ? 255
                                                        : pick == 5 ? 0
                                                                    : uint8_t(rng() & 0xFF);
                                            coverage[size_t(r * width + i)] = r == 4 ? 0 : v;
                                        }
                                    std::vector<uint32_t> b = a;
                                    VectorBrushMessage m{};
                                    m.mode = uint16_t(mode);
                                    m.count = int16_t(width);
                                    m.dest = a.data() + kLeft;
                                    m.frisket = a.data() + kLeft;
                                    m.coverage = coverage.data();
                                    m.h = 100;
                                    m.v = 200;
                                    // The prefetch reaches one row below the last.
                                    const VectorRows rows{kRows, kStride, width, kRows + 1};
                                    // The random procedures draw from the same place
                                    // and leave the cursor at the same place.
                                    int32_t* const cursorAtStart = beRandomHelper.cursors[0];
                                    VectorRowsFormOf(pair.fast)(&m, rows, pBSR);
                                    int32_t* const cursorAfterRows = beRandomHelper.cursors[0];
                                    beRandomHelper.cursors[0] = cursorAtStart;
                                    for (int r = 0; r < kRows; ++r)
                                    {
                                        VectorBrushMessage n{};
                                        n.mode = uint16_t(mode);
                                        n.count = int16_t(width);
                                        n.dest = b.data() + r * kStride + kLeft;
                                        n.frisket = b.data() + r * kStride + kLeft;
                                        n.coverage = coverage.data() + r * width;
                                        n.h = 100;
                                        n.v = int16_t(200 + r);
                                        pair.reference(&n, pBSR);
                                    }
                                    ASSERT_EQ(a, b);
                                    ASSERT_EQ(cursorAfterRows, beRandomHelper.cursors[0]);
                                }
        }
    }
    // The mask procedures that read no grain: one byte of each 32-bit pixel
    // (the layer's top byte, and the other places), or bytes one apart as
    // in a channel row, from an odd byte.
    const RowsPair maskPairs[] = {
        {"pen_mask", pen_mask, MaskReference::pen_mask},
        {"flat_mask_overwrite", flat_mask_overwrite, MaskReference::flat_mask_overwrite},
        {"mask_eraser", mask_eraser, MaskReference::mask_eraser},
        {"pen_subtractive_mask", pen_subtractive_mask, MaskReference::pen_subtractive_mask},
        {"bandpass_subtractive_mask", bandpass_subtractive_mask, MaskReference::bandpass_subtractive_mask},
        {"pen_zbuf_mask", pen_zbuf_mask, MaskReference::pen_zbuf_mask}};
    struct Layout
    {
        int step, offset, start; // start: the first byte's place in the row
    };
    const Layout layouts[] = {
        {4, 3, 4 * kLeft + 3}, {4, 0, 4 * kLeft}, {4, 1, 4 * kLeft + 1}, {1, 0, 4 * kLeft + 1}};
    for (bool avx512 : VectorFormChoice::Available())
    {
        SCOPED_TRACE(avx512 ? "AVX-512 forms" : "AVX2 forms");
        VectorFormChoice choice(avx512);
        std::mt19937 rng(43);
        for (const RowsPair& pair : maskPairs)
        {
            ASSERT_NE(VectorRowsFormOf(pair.fast), nullptr) << pair.name;
            for (const Layout& layout : layouts)
                for (int width : {1, 7, 8, 9, 15, 16, 17, 33, 132})
                    for (int32_t opacity : {0x40, 0x8000, 0xC123, 0x10000})
                        for (int mode = 1; mode <= 3; ++mode)
                        {
                            SCOPED_TRACE(::testing::Message()
                                         << pair.name << " step " << layout.step << " offset "
                                         << layout.offset << " width " << width << " opacity " << opacity
                                         << " mode " << mode);
                            set_brush_state_opacity(opacity);
                            pBSR->cur_color = rng() & 0xFFFFFF;
                            pBSR->mask_step = int16_t(layout.step);
                            pBSR->mask_offset = int16_t(layout.offset);
                            std::vector<uint32_t> a(size_t(kStride * (kRows + 1)), kGuard);
                            std::vector<uint8_t> coverage(size_t(width * kRows));
                            for (int r = 0; r < kRows; ++r)
                            {
                                for (int i = 0; i < width + 2; ++i)
                                    a[size_t(r * kStride + kLeft + i)] = rng();
                                for (int i = 0; i < width; ++i)
                                {
                                    uint32_t pick = rng() % 8;
                                    uint8_t v = pick < 5 ? 255 : pick == 5 ? 0 : uint8_t(rng() & 0xFF);
                                    coverage[size_t(r * width + i)] = r == 4 ? 0 : v;
                                }
                            }
                            std::vector<uint32_t> b = a;
                            VectorBrushMessage m{};
                            m.mode = uint16_t(mode);
                            m.count = int16_t(width);
                            m.dest = reinterpret_cast<uint8_t*>(a.data()) + layout.start;
                            m.frisket = a.data() + kLeft;
                            m.coverage = coverage.data();
                            m.h = 100;
                            m.v = 200;
                            const VectorRows rows{kRows, kStride, width, kRows + 1};
                            VectorRowsFormOf(pair.fast)(&m, rows, pBSR);
                            for (int r = 0; r < kRows; ++r)
                            {
                                VectorBrushMessage n{};
                                n.mode = uint16_t(mode);
                                n.count = int16_t(width);
                                n.dest = reinterpret_cast<uint8_t*>(b.data() + r * kStride) + layout.start;
                                n.frisket = b.data() + r * kStride + kLeft;
                                n.coverage = coverage.data() + r * width;
                                n.h = 100;
                                n.v = int16_t(200 + r);
                                pair.reference(&n, pBSR);
                            }
                            ASSERT_EQ(a, b);
                            // One span alone through the fast form, as a grain-free visit
                            // that shares its rows hands it over.
                            std::vector<uint32_t> c = b;
                            VectorBrushMessage one = m;
                            one.dest = reinterpret_cast<uint8_t*>(c.data() + 2 * kStride) + layout.start;
                            one.frisket = c.data() + 2 * kStride + kLeft;
                            one.coverage = coverage.data() + 2 * width;
                            pair.fast(&one, pBSR);
                            one.dest = reinterpret_cast<uint8_t*>(b.data() + 2 * kStride) + layout.start;
                            one.frisket = b.data() + 2 * kStride + kLeft;
                            pair.reference(&one, pBSR);
                            ASSERT_EQ(c, b);
                        }
        }
    }
    pBSR->mask_step = 4;
    pBSR->mask_offset = 3;
    // A procedure without a rows form is called row by row; so are the
    // ones that read a grain row for each row.
    EXPECT_EQ(VectorRowsFormOf(pen_subtractive), nullptr);
    EXPECT_EQ(VectorRowsFormOf(grain_pen_opacity_mask), nullptr);
}

// Runs of full coverage, as inside a dab: the fast forms take whole steps of
// eight such pixels through tables made for the full-coverage weight and
// kept between spans. Every destination byte value meets them, the runs
// start and end at every place in a step, and the paint, opacity and
// tables change between spans so that a table kept from the span before
// would show.
TEST_F(PigmentProcsTest, FullCoverageRunsEqualPlainForms)
{
    for (bool avx512 : VectorFormChoice::Available())
    {
        SCOPED_TRACE(avx512 ? "AVX-512 forms" : "AVX2 forms");
        VectorFormChoice choice(avx512);
        std::mt19937 rng(37);
        // A second pair of tables at other addresses, the absorbances shifted.
        std::vector<int16_t> otherA(ColorConverter::m_atab, ColorConverter::m_atab + 256);
        for (int16_t& a : otherA)
            a = int16_t(std::min(a + 40, 3000));
        std::vector<uint8_t> otherD(ColorConverter::m_dtab,
                                    ColorConverter::m_dtab + ColorConverter::kDensityEntries);
        std::reverse(otherD.begin(), otherD.begin() + 4000);
        for (const ProcPair& proc : kProcs)
            for (int32_t opacity : {0x40, 0x8000, 0xC123, 0x10000})
                for (int mode = 1; mode <= 3; ++mode)
                    for (int alpha = 0; alpha < 2; ++alpha)
                        for (int tables = 0; tables < 2; ++tables)
                            for (int repeat = 0; repeat < 2; ++repeat)
                            {
                                SCOPED_TRACE(::testing::Message()
                                             << proc.name << " opacity " << opacity << " mode " << mode
                                             << " alpha " << alpha << " tables " << tables << " repeat "
                                             << repeat);
                                set_brush_state_opacity(opacity);
                                set_brush_state_grain_direct(0x8000);
                                pBSR->absorbance_table = tables ? otherA.data() : ColorConverter::m_atab;
                                pBSR->density_table = tables ? otherD.data() : ColorConverter::m_dtab;
                                // The same paint twice, then another.
                                if (repeat == 0)
                                    pBSR->cur_color = rng() & 0xFFFFFF;
                                pBSR->layer_alpha = uint8_t(alpha);
                                SetTarget(false);
                                Span a = MakeSpan(rng, int(rng() & 0xFF));
                                const int n = int(a.dest.size());
                                for (int i = 0; i < n; ++i)
                                {
                                    a.dest[size_t(i)] =
                                        (a.dest[size_t(i)] & 0xFF000000u) | uint32_t(i & 0xFF) << 16 |
                                        uint32_t((i * 7 + 3) & 0xFF) << 8 | uint32_t((i * 13 + 5) & 0xFF);
                                    a.coverage[size_t(i)] = 255;
                                }
                                // Holes and soft pixels at every place of a step.
                                for (int i = 40; i < n; i += 37)
                                    a.coverage[size_t(i)] = uint8_t(i % 3 == 0 ? 0 : 128 + i % 100);
                                Span b = a;
                                for (int start : {0, 5})
                                {
                                    VectorBrushMessage ma = MessageOf(a, mode), mb = MessageOf(b, mode);
                                    for (VectorBrushMessage* m : {&ma, &mb})
                                    {
                                        m->count = int16_t(n - start - 3);
                                        m->dest = static_cast<uint32_t*>(m->dest) + start;
                                        m->coverage += start, m->grain += start, m->frisket += start,
                                            m->clone += start;
                                    }
                                    proc.fast(&ma, pBSR);
                                    proc.reference(&mb, pBSR);
                                    ASSERT_EQ(a.dest, b.dest);
                                }
                            }
    }
    pBSR->absorbance_table = ColorConverter::m_atab;
    pBSR->density_table = ColorConverter::m_dtab;
}

// One covered pixel through one procedure; the result for each form.
struct OnePixel
{
    uint32_t dest, frisket = 0;
    uint8_t coverage = 255, grain = 0;
    int mode = 1;
};

class PigmentWorkedValues : public PigmentProcsTest
{
protected:
    uint32_t Run(Proc proc, OnePixel p)
    {
        uint32_t d = p.dest;
        VectorBrushMessage m{};
        m.mode = uint16_t(p.mode);
        m.count = 1;
        m.dest = &d;
        m.coverage = &p.coverage;
        m.grain = &p.grain;
        m.frisket = &p.frisket;
        proc(&m, pBSR);
        return d;
    }
    // Both forms must agree; the fast form's answer.
    uint32_t Both(const ProcPair& pair, OnePixel p)
    {
        uint32_t fast = Run(pair.fast, p);
        EXPECT_EQ(fast, Run(pair.reference, p)) << pair.name;
        return fast;
    }
    const ProcPair& Pair(const char* name)
    {
        for (const ProcPair& p : kProcs)
            if (std::string(p.name) == name)
                return p;
        ADD_FAILURE() << name;
        return kProcs[0];
    }
    uint32_t Sub(uint32_t x, uint32_t p, uint32_t h, uint32_t top)
    {
        auto ch = [&](int s) {
            return uint32_t(D(A(int(x >> s) & 0xFF) + int((uint32_t(A(int(p >> s) & 0xFF)) * h) >> 16))) << s;
        };
        return top << 24 | ch(16) | ch(8) | ch(0);
    }
};

TEST_F(PigmentWorkedValues, SubtractiveFullOpacityUsesH65534)
{
    SetTarget(true);
    set_brush_state_opacity(0x10000);
    ASSERT_EQ(pBSR->opacity_u16, 0xFFFF);
    pBSR->cur_color = 0x4080C0;
    // h = (65535 x 255 x 257) >> 16 = 65534, not 65535.
    uint32_t got = Both(Pair("pen_subtractive"), {0x12E0B0A0u});
    EXPECT_EQ(got, Sub(0x12E0B0A0u, 0x4080C0, 65534, 0x12));
    // With k = 255 a fully transparent layer pixel becomes opaque.
    SetTarget(false);
    pBSR->layer_alpha = 1;
    got = Both(Pair("pen_subtractive"), {0xFF102030u});
    EXPECT_EQ(got >> 24, 0u);
    EXPECT_EQ(got, Sub(0x00FFFFFFu, 0x4080C0, 65534, 0));
}

TEST_F(PigmentWorkedValues, ZeroAbsorbancePaintStillRewritesThroughTheTables)
{
    SetTarget(true);
    set_brush_state_opacity(0x10000);
    pBSR->cur_color = 0xFFFFFF; // A[255] = 0
    ASSERT_EQ(A(255), 0);
    for (uint32_t x : {0x00010203u, 0x00808080u, 0x00FEFDFCu})
        EXPECT_EQ(Both(Pair("pen_subtractive"), {x}), Sub(x, 0xFFFFFF, 0, 0));
}

TEST_F(PigmentWorkedValues, BandpassLevels)
{
    SetTarget(true);
    set_brush_state_opacity(0x10000);
    pBSR->cur_color = 0x000000;
    struct Case
    {
        int32_t grain;
        uint8_t grainByte;
        bool painted;
    };
    // L = (grain_u16 x 255) >> 16: grain_u16 257 gives L = 0 (nothing
    // painted); grain byte 255 (q = 31) needs L >= 32; grain 0 needs L >= 1.
    const Case cases[] = {{0x0101, 0, false},   {0x0202, 0, true},   {0x2000, 255, false},
                          {0x2020, 255, false}, {0x2121, 255, true}, {0x10000, 255, true}};
    for (const Case& c : cases)
    {
        set_brush_state_grain_direct(c.grain);
        SCOPED_TRACE(::testing::Message() << "grain_u16 " << pBSR->grain_u16 << " byte " << int(c.grainByte));
        const uint32_t x = 0x00C0C0C0u;
        for (const char* name : {"grain_bandpass_subtractive", "grain_bandpass_opacity"})
            EXPECT_EQ(Both(Pair(name), {x, 0, 255, c.grainByte}) != x, c.painted) << name;
        if (c.grainByte == 0)
        {
            EXPECT_EQ(Both(Pair("bandpass_subtractive"), {x}) != x, c.painted);
        }
    }
    // bandpass_subtractive: nothing at any coverage while grain_u16 <= 257.
    set_brush_state_grain_direct(0x0101);
    ASSERT_LE(pBSR->grain_u16, 257);
    for (int v = 1; v < 256; ++v)
        EXPECT_EQ(Both(Pair("bandpass_subtractive"), {0x00C0C0C0u, 0, uint8_t(v)}), 0x00C0C0C0u);
}

TEST_F(PigmentWorkedValues, ThresholdSubtractiveStoresOpaqueAndReadsFrisketInMode3)
{
    SetTarget(false);
    set_brush_state_opacity(0x10000);
    set_brush_state_grain_direct(0x10000);
    pBSR->cur_color = 0x804020;
    pBSR->layer_alpha = 1;
    uint32_t got = Both(Pair("grain_threshold_subtractive"), {0xC0102030u, 0, 255, 10});
    EXPECT_EQ(got >> 24, 0u);
    // Mode 3 on a layer: the frisket's top byte 255 deselects the pixel,
    // whatever the destination's own byte.
    pBSR->layer_alpha = 0;
    EXPECT_EQ(Both(Pair("grain_threshold_subtractive"), {0x00102030u, 0xFF000000u, 255, 10, 3}), 0x00102030u);
    EXPECT_NE(Both(Pair("grain_threshold_subtractive"), {0xFF102030u, 0x00000000u, 255, 10, 3}), 0xFF102030u);
}

TEST_F(PigmentWorkedValues, DensityAtFullStrength)
{
    SetTarget(true);
    set_brush_state_opacity(0x10000);
    // Remove: f = 1, every channel becomes D[0].
    uint32_t d0 = uint32_t(D(0));
    EXPECT_EQ(Both(Pair("pen_remove_density"), {0x7F102030u}), 0x7F000000u | d0 << 16 | d0 << 8 | d0);
    // Increase: f = 65535, A almost doubles: D[(65535 A) >> 15].
    uint32_t x = 0x00406080u;
    auto inc = [&](int c) { return uint32_t(D(int((65535u * uint32_t(A(c))) >> 15))); };
    EXPECT_EQ(Both(Pair("pen_increase_density"), {x}), inc(0x40) << 16 | inc(0x60) << 8 | inc(0x80));
    // Mode 2 with selection 0: remove leaves it, increase rewrites D[A[X]].
    uint32_t y = 0x00FEFEFEu;
    EXPECT_EQ(Both(Pair("pen_remove_density"), {y, 0, 255, 0, 2}), y);
    uint32_t same = uint32_t(D(A(0xFE)));
    EXPECT_EQ(Both(Pair("pen_increase_density"), {y, 0, 255, 0, 2}), same << 16 | same << 8 | same);
}

TEST_F(PigmentWorkedValues, ColorizeRampAndEraser)
{
    SetTarget(false);
    set_brush_state_opacity(0x10000);
    // Mode 1, full strength: mask byte 0 takes ramp[0], 255 takes ramp[255].
    EXPECT_EQ(Both(Pair("mask_colorize"), {0x00777777u}) & 0xFFFFFF, ramp[0]);
    EXPECT_EQ(Both(Pair("mask_colorize"), {0xFF777777u}) & 0xFFFFFF, ramp[255]);
    // Mode 2: the pixel's own byte 0 leaves it, even with the frisket selecting it.
    EXPECT_EQ(Both(Pair("mask_colorize"), {0x00777777u, 0xFF000000u, 255, 0, 2}), 0x00777777u);
    // No ramp: nothing changes.
    pBSR->mask_table = nullptr;
    EXPECT_EQ(Both(Pair("mask_colorize"), {0x00777777u}), 0x00777777u);
    EXPECT_EQ(Both(Pair("grain_colorize"), {0x00777777u}), 0x00777777u);
    // The eraser on the canvas in mode 3 erases only below selection 255.
    SetTarget(true);
    pBSR->paper_color = 0xFFFFFF;
    EXPECT_EQ(Both(Pair("pen_eraser"), {0xFF102030u, 0, 255, 0, 3}), 0xFF102030u);
    EXPECT_EQ(Both(Pair("pen_eraser"), {0x00102030u, 0, 255, 0, 3}), 0x00FFFFFFu);
}

// The same procedures over the rendering framework's tables, which
// load_colormix_tables installs for painting: absorption
// round(1024 / 3 log10(255 / c)), black 1023, and the channel of the
// nearest absorption back (the darker where 164 and 165, 253 and 254 share
// one).
class RendererTableWorkedValues : public PigmentWorkedValues
{
protected:
    void SetUp() override
    {
        PigmentWorkedValues::SetUp();
        pBSR->absorbance_table = Renderer::getAbsorptionTable();
        pBSR->density_table = Renderer::getDensityTable();
    }
};

TEST_F(RendererTableWorkedValues, EachProcedureOnOnePixel)
{
    SetTarget(true);
    pBSR->layer_alpha = 0;
    const struct
    {
        const char* what;
        const char* proc;
        int32_t opacity, grain;
        uint32_t paint;
        OnePixel pixel;
        uint32_t expected;
    } cases[] = {
        // h = 65534: white takes 204 of 64's 205, nearest to 64 (and 65's 203:
        // the darker); black paint leaves 1022, nearest black's 1023.
        {"subtractive onto white", "pen_subtractive", 0x10000, 0, 0x40FF00, {0x7FFFFFFF}, 0x7F40FF00},
        // Paint that absorbs nothing still rewrites D[A[X]]: 165 and 254 come
        // back one lower, 128 and 1 as they were.
        {"subtractive with white paint", "pen_subtractive", 0x10000, 0, 0xFFFFFF, {0x05A5FE80}, 0x05A4FD80},
        {"subtractive with white paint, dark",
         "pen_subtractive",
         0x10000,
         0,
         0xFFFFFF,
         {0x00010080},
         0x00010080},
        // grain_u16 257: L = (257 x 255) >> 16 = 0, nothing painted.
        {"bandpass at grain 257", "bandpass_subtractive", 0x10000, 257, 0x000000, {0x00FFFFFF}, 0x00FFFFFF},
        // grain_u16 258: L = 1, b = 8, h = 257 x 8 = 2056: black adds
        // (1023 x 2056) >> 16 = 32 to white, shared by 205 and 206.
        {"bandpass at grain 258", "bandpass_subtractive", 0x10000, 258, 0x000000, {0x00FFFFFF}, 0x00CDCDCD},
        // Full strength: f = 1, every channel D[0] = 255; the mask byte stays.
        {"remove density", "pen_remove_density", 0x10000, 0, 0, {0x7F102030}, 0x7FFFFFFF},
        // Selection 0 in mode 2: remove leaves the pixel, increase rewrites
        // D[A[X]] (f = 32768).
        {"remove density, unselected",
         "pen_remove_density",
         0x10000,
         0,
         0,
         {0x00A5FE80, 0, 255, 0, 2},
         0x00A5FE80},
        {"increase density, unselected",
         "pen_increase_density",
         0x10000,
         0,
         0,
         {0x00A5FE80, 0, 255, 0, 2},
         0x00A4FD80},
        // f = 65535: 128 absorbs 102, (65535 x 102) >> 15 = 203 is 65's.
        {"increase density", "pen_increase_density", 0x10000, 0, 0, {0x00808080}, 0x00414141},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        set_brush_state_opacity(c.opacity);
        set_brush_state_grain_direct(c.grain);
        pBSR->cur_color = c.paint;
        EXPECT_EQ(Both(Pair(c.proc), c.pixel), c.expected);
    }
}
} // namespace
