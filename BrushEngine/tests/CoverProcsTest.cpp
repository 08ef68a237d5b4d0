// The cover procedures: the vector forms against the plain forms pixel for
// pixel and cursor for cursor, and the worked cases of the mixing rules.
#include "TestBrushHost.h"

#include "BrushEngine/BERandomData.h"
#include "BrushEngine/CoverProcs.h"
#include "BrushEngine/PenSpans.h"

#include <random>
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
    {"flat_overwrite", flat_overwrite, CoverReference::flat_overwrite, false},
    {"pen_opacity", pen_opacity, CoverReference::pen_opacity, false},
    {"grain_flat_opacity", grain_flat_opacity, CoverReference::grain_flat_opacity, false},
    {"grain_pen_opacity", grain_pen_opacity, CoverReference::grain_pen_opacity, false},
    {"grain_threshold_overwrite", grain_threshold_overwrite, CoverReference::grain_threshold_overwrite,
     false},
    {"clone_pen_opacity", clone_pen_opacity, CoverReference::clone_pen_opacity, true},
    {"grain_clone_opacity", grain_clone_opacity, CoverReference::grain_clone_opacity, true},
    {"clone_flat_overwrite", clone_flat_overwrite, CoverReference::clone_flat_overwrite, true},
    {"pen_opacity_SSE", pen_opacity_SSE, CoverReference::pen_opacity_SSE, false},
};

struct Span
{
    std::vector<uint32_t> dest, clone, frisket;
    std::vector<uint8_t> coverage, grain;
};

// 256 pixels where each input byte runs through every value (shifted
// against each other so that all pairs meet), then a ragged tail.
Span MakeSpan(std::mt19937& rng, int shift)
{
    const int n = 256 + 7;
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
    // Whole steps with no coverage, and single covered pixels.
    for (int i = 32; i < 48; ++i)
        s.coverage[i] = 0;
    s.coverage[50] = 1;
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

class CoverProcsTest : public BrushEngineTest
{
protected:
    void SetTarget(bool canvasTarget)
    {
        static int fakeLayer;
        Host().main_drawing_buffer = nullptr;
        Host().main_drawing_picture = canvasTarget ? nullptr : reinterpret_cast<picture*>(&fakeLayer);
    }
    int32_t* Cursor() { return beRandomHelper.cursors[0]; }
};

TEST_F(CoverProcsTest, VectorFormsEqualPlainFormsOverAllByteValues)
{
    for (bool avx512 : VectorFormChoice::Available())
    {
        SCOPED_TRACE(avx512 ? "AVX-512 forms" : "AVX2 forms");
        VectorFormChoice choice(avx512);
        std::mt19937 rng(7);
        const int32_t opacities[] = {0, 0x40, 0x3FFF, 0x8000, 0xC123, 0xFFFF, 0x10000};
        const int32_t grains[] = {0, 0x2000, 0x8000, 0x10000};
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
                                    pBSR->layer_alpha = uint8_t(alpha);
                                    Variant().clone_flags = uint8_t(flags);
                                    SetTarget(canvasTarget);
                                    Span a = MakeSpan(rng, int(rng() & 0xFF));
                                    Span b = a;
                                    int32_t* start = Cursor();
                                    VectorBrushMessage ma = MessageOf(a, mode);
                                    proc.fast(&ma, pBSR);
                                    int32_t* fastEnd = Cursor();
                                    beRandomHelper.cursors[0] = start;
                                    VectorBrushMessage mb = MessageOf(b, mode);
                                    proc.reference(&mb, pBSR);
                                    ASSERT_EQ(a.dest, b.dest);
                                    ASSERT_EQ(fastEnd, Cursor());
                                }
    }
}

// Spans of every length up to a few steps, starting anywhere, inside a row
// whose pixels beyond the span must stay as they are: the vector forms' last
// partial step writes only the span's covered pixels.
TEST_F(CoverProcsTest, EverySpanLengthMatchesThePlainFormAndStaysInside)
{
    for (bool avx512 : VectorFormChoice::Available())
    {
        SCOPED_TRACE(avx512 ? "AVX-512 forms" : "AVX2 forms");
        VectorFormChoice choice(avx512);
        std::mt19937 rng(11);
        const uint32_t kGuard = 0x5A5A5A5Au;
        for (const ProcPair& proc : kProcs)
            for (int32_t opacity : {0x3FFF, 0x10000})
                for (int mode = 1; mode <= 3; ++mode)
                    for (int alpha = 0; alpha < 2; ++alpha)
                        for (int length = 1; length <= 40; ++length)
                            for (int offset : {0, 3})
                            {
                                SCOPED_TRACE(::testing::Message()
                                             << proc.name << " opacity " << opacity << " mode " << mode
                                             << " alpha " << alpha << " length " << length << " offset "
                                             << offset);
                                set_brush_state_opacity(opacity);
                                set_brush_state_grain_direct(0x8000);
                                pBSR->cur_color = rng() & 0xFFFFFF;
                                pBSR->layer_alpha = uint8_t(alpha);
                                Variant().clone_flags = 0;
                                SetTarget(false);
                                Span a = MakeSpan(rng, int(rng() & 0xFF));
                                // Some zero coverage inside short spans too.
                                for (size_t i = 0; i < a.coverage.size(); i += 5)
                                    a.coverage[i] = 0;
                                for (int i = 0; i < offset; ++i)
                                    a.dest[size_t(i)] = kGuard;
                                for (size_t i = size_t(offset + length); i < a.dest.size(); ++i)
                                    a.dest[i] = kGuard;
                                Span b = a;
                                int32_t* start = Cursor();
                                VectorBrushMessage ma = MessageOf(a, mode);
                                VectorBrushMessage mb = MessageOf(b, mode);
                                for (VectorBrushMessage* m : {&ma, &mb})
                                {
                                    m->count = int16_t(length);
                                    m->dest = static_cast<uint32_t*>(m->dest) + offset;
                                    m->coverage += offset, m->grain += offset, m->clone += offset,
                                        m->frisket += offset;
                                }
                                proc.fast(&ma, pBSR);
                                int32_t* fastEnd = Cursor();
                                beRandomHelper.cursors[0] = start;
                                proc.reference(&mb, pBSR);
                                ASSERT_EQ(a.dest, b.dest);
                                ASSERT_EQ(fastEnd, Cursor());
                                for (int i = 0; i < offset; ++i)
                                    ASSERT_EQ(a.dest[size_t(i)], kGuard);
                                for (size_t i = size_t(offset + length); i < a.dest.size(); ++i)
                                    ASSERT_EQ(a.dest[i], kGuard);
                            }
    }
}

TEST_F(CoverProcsTest, FullOpacityAndCoverageGiveExactlyTheColour)
{
    SetTarget(true);
    set_brush_state_opacity(0x10000);
    pBSR->cur_color = 0x123456;
    for (Proc proc : {Proc(pen_opacity), Proc(CoverReference::pen_opacity), Proc(flat_overwrite)})
    {
        std::vector<uint32_t> dest(21, 0xFFEDCBA9u);
        std::vector<uint8_t> cov(21, 255);
        VectorBrushMessage m{};
        m.mode = 1, m.count = 21, m.dest = dest.data(), m.coverage = cov.data(), m.frisket = dest.data();
        proc(&m, pBSR);
        for (uint32_t p : dest)
            EXPECT_EQ(p, 0xFF123456u);
    }
}

// The clone flags on single pixels, both forms: "CloneObeySourceSelection"
// stops clone_flat_overwrite where the source's top byte is 128 or more;
// "CloneCopySourceSelection" mixes by the plain rule on a layer with
// layer_alpha set and keeps the smaller top byte.
TEST_F(CoverProcsTest, CloneFlagsWorkedValues)
{
    set_brush_state_opacity(0x10000);
    struct Case
    {
        const char* what;
        uint8_t flags;
        bool canvasTarget, layerAlpha;
        int mode;
        uint32_t dest, source, frisket, expected;
    } cases[] = {
        {"obey: source top byte 128 leaves the pixel", 1, true, false, 1, 0x00102030u, 0x80A0B0C0u, 0,
         0x00102030u},
        {"obey: source top byte 127 paints it", 1, true, false, 1, 0x00102030u, 0x7FA0B0C0u, 0, 0x00A0B0C0u},
        {"copy: the smaller top byte, mode 1", 2, false, true, 1, 0x60102030u, 0x20A0B0C0u, 0, 0x20A0B0C0u},
        {"copy: the destination's when it is smaller", 2, false, true, 1, 0x10102030u, 0x90A0B0C0u, 0,
         0x10A0B0C0u},
        {"copy: the smaller top byte, mode 2", 2, false, true, 2, 0x60102030u, 0x20A0B0C0u, 0xFF000000u,
         0x20A0B0C0u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetTarget(c.canvasTarget);
        pBSR->layer_alpha = c.layerAlpha;
        Variant().clone_flags = c.flags;
        for (Proc proc : {Proc(clone_flat_overwrite), Proc(CoverReference::clone_flat_overwrite)})
        {
            uint32_t dest = c.dest, source = c.source, frisket = c.frisket;
            uint8_t cov = 255;
            VectorBrushMessage m{};
            m.mode = uint16_t(c.mode), m.count = 1, m.dest = &dest, m.coverage = &cov, m.clone = &source;
            m.frisket = c.canvasTarget ? &dest : &frisket;
            proc(&m, pBSR);
            EXPECT_EQ(dest, c.expected);
        }
    }
    Variant().clone_flags = 0;
    pBSR->layer_alpha = 0;
}

TEST_F(CoverProcsTest, TransparentPixelAtHalfCoverage)
{
    // k = 128 over a fully transparent pixel: transparency 255 - 128 = 127,
    // or less where a mixed channel is below it.
    SetTarget(false);
    set_brush_state_opacity(0x10000);
    pBSR->layer_alpha = 1;
    for (uint32_t colour : {0xFFFFFFu, 0x000000u, 0x80C020u})
    {
        pBSR->cur_color = colour;
        uint32_t dest = 0xFF000000u | 0x445566;
        uint8_t cov = 128; // x = 16447 x 128 + 64: k = 128
        VectorBrushMessage m{};
        m.mode = 1, m.count = 1, m.dest = &dest, m.coverage = &cov, m.frisket = &dest;
        pen_opacity(&m, pBSR);
        EXPECT_LE(dest >> 24, 127u);
        if (colour == 0xFFFFFF)
        {
            EXPECT_EQ(dest >> 24, 127u);
        }
    }
}

// The worked cases of the cover procedures, each on the vector and the plain
// form: what a pixel becomes, and how far the thread's random cursor moves.
TEST_F(CoverProcsTest, CoverWorkedCases)
{
    struct Case
    {
        const char* what;
        Proc fast, reference;
        bool canvasTarget, layerAlpha;
        int mode;
        uint32_t paint;
        int32_t opacity, grain;
        std::vector<uint8_t> coverage, grainBytes;
        std::vector<uint32_t> dest, expected;
        int draws; // random values consumed
    };
    const Case cases[] = {
        {"mode 2 on the canvas over selection 0: unchanged, one draw per covered pixel",
         pen_opacity,
         CoverReference::pen_opacity,
         true,
         false,
         2,
         0x123456,
         0x10000,
         0,
         {255, 0, 128, 1},
         {0, 0, 0, 0},
         {0x00808080u, 0x00808080u, 0x00A0B0C0u, 0x00010203u},
         {0x00808080u, 0x00808080u, 0x00A0B0C0u, 0x00010203u},
         3},
        {"fully transparent pixel at full opacity and coverage: opaque paint",
         pen_opacity,
         CoverReference::pen_opacity,
         false,
         true,
         1,
         0x123456,
         0x10000,
         0,
         {255, 255},
         {0, 0},
         {0xFF000000u, 0xFFABCDEFu},
         {0x00123456u, 0x00123456u},
         2},
        {"k = 0 with layer_alpha set: the pixel is left and draws nothing",
         pen_opacity,
         CoverReference::pen_opacity,
         false,
         true,
         1,
         0xFFFFFF,
         0x100,
         0,
         {250},
         {0},
         {0x40000000u},
         {0x40000000u},
         0},
        {"the same pixel with layer_alpha clear is mixed by its small u (1 for any random term)",
         pen_opacity,
         CoverReference::pen_opacity,
         false,
         false,
         1,
         0xFFFFFF,
         0x100,
         0,
         {250},
         {0},
         {0x40000000u},
         {0x40010101u},
         1},
        {"flat_overwrite: coverage 1 and 255 paint alike",
         flat_overwrite,
         CoverReference::flat_overwrite,
         true,
         false,
         1,
         0x123456,
         0x8000,
         0,
         {1, 255, 0},
         {0, 0, 0},
         {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu},
         {0x00899AABu, 0x00899AABu, 0x00FFFFFFu},
         0},
        {"grain_threshold_overwrite with no grain: only grain byte 0",
         grain_threshold_overwrite,
         CoverReference::grain_threshold_overwrite,
         true,
         false,
         1,
         0x123456,
         0x10000,
         0,
         {255, 255, 255, 255},
         {0, 1, 128, 255},
         {0x7F000000u, 0x7F000000u, 0x7F000000u, 0x7F000000u},
         {0x7F123456u, 0x7F000000u, 0x7F000000u, 0x7F000000u},
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetTarget(c.canvasTarget);
        pBSR->layer_alpha = c.layerAlpha;
        pBSR->cur_color = c.paint;
        set_brush_state_opacity(c.opacity);
        set_brush_state_grain_direct(c.grain);
        for (Proc proc : {c.fast, c.reference})
        {
            std::vector<uint32_t> dest = c.dest;
            std::vector<uint8_t> coverage = c.coverage, grain = c.grainBytes;
            int32_t* start = Cursor();
            VectorBrushMessage m{};
            m.mode = uint16_t(c.mode), m.count = int16_t(dest.size()), m.dest = dest.data();
            m.coverage = coverage.data(), m.grain = grain.data(), m.frisket = dest.data();
            proc(&m, pBSR);
            EXPECT_EQ(dest, c.expected);
            int moved = int(Cursor() - start);
            EXPECT_EQ((moved + 191) % 191, c.draws);
            beRandomHelper.cursors[0] = start;
        }
    }
    pBSR->layer_alpha = 0;
}

TEST_F(CoverProcsTest, ZeroCoverageCostsNoRandomValue)
{
    SetTarget(true);
    set_brush_state_opacity(0x8000);
    std::vector<uint32_t> dest(40, 0x00808080);
    std::vector<uint8_t> cov(40, 0);
    for (Proc proc : {Proc(pen_opacity), Proc(CoverReference::pen_opacity), Proc(pen_opacity_SSE)})
    {
        int32_t* before = Cursor();
        VectorBrushMessage m{};
        m.mode = 1, m.count = 40, m.dest = dest.data(), m.coverage = cov.data(), m.frisket = dest.data();
        proc(&m, pBSR);
        EXPECT_EQ(Cursor(), before);
        EXPECT_EQ(dest, std::vector<uint32_t>(40, 0x00808080));
    }
}

TEST_F(CoverProcsTest, SSEVariantShiftsTheCursorOverAPixelOfNoTransparencyWeight)
{
    // Coverage 255, 1, 255, 255 at an opacity where k is 0 at coverage 1.
    SetTarget(false);
    set_brush_state_opacity(0x4000); // k16447 = 4112: k(1) = 0, k(255) = 64
    pBSR->layer_alpha = 1;
    pBSR->cur_color = 0x102030;
    const uint8_t cov[4] = {255, 1, 255, 255};
    uint32_t a[4], b[4];
    for (int i = 0; i < 4; ++i)
        a[i] = b[i] = 0x80A0B0C0u;
    int32_t* start = Cursor();
    int index = int(start - beRandomHelper.values);
    VectorBrushMessage m{};
    m.mode = 1, m.count = 4, m.dest = a, m.coverage = cov, m.frisket = a;
    pen_opacity_SSE(&m, pBSR);
    int sseAdvance = int(Cursor() - beRandomHelper.values) - index;
    beRandomHelper.cursors[0] = start;
    m.dest = b, m.frisket = b;
    pen_opacity(&m, pBSR);
    int plainAdvance = int(Cursor() - beRandomHelper.values) - index;
    EXPECT_EQ((sseAdvance + 191) % 191, 4);
    EXPECT_EQ((plainAdvance + 191) % 191, 3);
    EXPECT_EQ(a[1], 0x80A0B0C0u);
    EXPECT_EQ(b[1], 0x80A0B0C0u);
    EXPECT_EQ(a[0], b[0]);
}

// pen_opacity_SSE on a layer whose transparency it mixes: short spans are
// all tail and equal pen_opacity; in a whole block every covered pixel uses
// up its random value, the k = 0 ones too, and the painted ones get theirs in
// pixel order.
TEST_F(CoverProcsTest, SSEVariantDrawsForEveryCoveredPixelOfABlock)
{
    SetTarget(false);
    pBSR->layer_alpha = 1;
    pBSR->cur_color = 0x102030;
    int32_t* start = Cursor();
    const int index = int(start - beRandomHelper.values);
    auto run = [&](Proc proc, int32_t* cursor, std::vector<uint32_t>& dest, const std::vector<uint8_t>& cov)
    {
        beRandomHelper.cursors[0] = cursor;
        VectorBrushMessage m{};
        m.mode = 1, m.count = int16_t(dest.size()), m.dest = dest.data(), m.coverage = cov.data();
        m.frisket = dest.data();
        proc(&m, pBSR);
        return (int(Cursor() - beRandomHelper.values) - index + 191) % 191;
    };

    set_brush_state_opacity(0x4000); // k is 0 at coverage 1, 64 at 255
    for (const std::vector<uint8_t>& cov :
         {std::vector<uint8_t>{255}, std::vector<uint8_t>{1, 255}, std::vector<uint8_t>{255, 1, 200}})
    {
        SCOPED_TRACE(cov.size());
        std::vector<uint32_t> a(cov.size(), 0x80A0B0C0u), b = a;
        EXPECT_EQ(run(pen_opacity_SSE, start, a, cov), run(pen_opacity, start, b, cov));
        EXPECT_EQ(a, b);
    }

    // Coverage 255, 1, 255, 255: the fourth pixel takes the fourth value,
    // as pen_opacity gives it to a pixel when the cursor is three on.
    const std::vector<uint8_t> block = {255, 1, 255, 255};
    std::vector<uint32_t> a(4, 0x80A0B0C0u);
    EXPECT_EQ(run(pen_opacity_SSE, start, a, block), 4);
    const int size = RIP::RandomCursorTable::kTableSize;
    for (int i : {0, 2, 3})
    {
        std::vector<uint32_t> one(1, 0x80A0B0C0u);
        run(pen_opacity, beRandomHelper.values + (index + i) % size, one, {255});
        EXPECT_EQ(a[size_t(i)], one[0]) << "pixel " << i;
    }
    EXPECT_EQ(a[1], 0x80A0B0C0u);

    // Opacity 0: nothing changes; a whole block of covered pixels still
    // draws four values, the two tail pixels none.
    set_brush_state_opacity(0);
    std::vector<uint32_t> dest(6, 0x80A0B0C0u);
    EXPECT_EQ(run(pen_opacity_SSE, start, dest, std::vector<uint8_t>(6, 255)), 4);
    EXPECT_EQ(dest, std::vector<uint32_t>(6, 0x80A0B0C0u));
    beRandomHelper.cursors[0] = start;
    pBSR->layer_alpha = 0;
}

TEST(TransMaskLoad, NoWeightWritesNothingAndOpaquePixelsStay)
{
    int t = -1, r = -1, g = -1, b = -1;
    EXPECT_FALSE(trans_mask_load(0x80112233u, 0, t, r, g, b));
    EXPECT_EQ(t, -1);
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(trans_mask_load(0x00112233u, 100, t, r, g, b));
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 0x11);
    EXPECT_EQ(g, 0x22);
    EXPECT_EQ(b, 0x33);
}
} // namespace
