// Diffusion of digital watercolour: each active wet pixel gives part of its
// absorption to one pixel two away, chosen by colour and grain; a stroke's
// end diffuses around it and settles the pixels, and a command re-diffuses
// the whole picture.
#include "DigitalWetFixture.h"

#include "BrushEngine/DigitalWetProcs.h"
#include "BrushEngine/DigitalWetStore.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/StoreContexts.h"
#include "Utility/tests/GoldenImage.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
int undoOpened = 0, undoClosed = 0;
void OpenUndo(canvas*, const Rect*, int32_t)
{
    ++undoOpened;
}
void CloseUndo()
{
    ++undoClosed;
}

class DiffusionTest : public DigitalWetTest
{
protected:
    void SetUp() override
    {
        DigitalWetTest::SetUp();
        undoOpened = undoClosed = 0;
        glbFunc.save_for_undo = OpenUndo;
        glbFunc.save_floating_for_undo = OpenUndo;
        glbFunc.done_with_undo = CloseUndo;
    }
    // One pass over the rectangle around (row, column).
    void DiffuseAround(picture* p, int row, int column)
    {
        Rect r{int16_t(row), int16_t(column), int16_t(row + 1), int16_t(column + 1)};
        p->digital_wet->wet_diffuse(p, nullptr, &r, 1, true, false);
    }
};

uint32_t Grey(int v, uint32_t control = 0x41000000u)
{
    return control | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
}

// On flat grain a centre among empty pixels scores 255 minus its smallest
// channel every way; up wins the orthogonal choice, up-left the diagonal
// one, and 4 s > 5 s is false, so the pixel two rows up receives. Each
// side closes 0.375 of the difference: absorption 102 of channel 128
// gives v = (102 x 6) >> 4 = 38; D(38) = 197 (the darker of 197 and 198,
// which both absorb 38) and D(102 - 38) = 166.
TEST_F(DiffusionTest, ALoneCentreGivesToThePixelTwoRowsUp)
{
    picture* p = WetPicture(20, 20);
    Put(p, 10, 10, Grey(128));
    DiffuseAround(p, 10, 10);
    const auto wet = WetPixels(p);
    ASSERT_EQ(wet.size(), 2u);
    EXPECT_EQ(Wet(p, 8, 10), Grey(197));
    EXPECT_EQ(Wet(p, 10, 10), Grey(166));
    EXPECT_EQ(undoOpened, 0) << "a stroke's rectangle opens no undo record";
}

// At the picture's edges: paint moved past the top or the sides is not
// written back; at the bottom the reads repeat the last row, and a centre on
// a repeated row (20, a copy of row 19) gives into the real row 18.
TEST_F(DiffusionTest, PaintAtTheEdgesOfThePicture)
{
    const struct
    {
        const char* what;
        int row, column;
        std::vector<std::pair<std::pair<int, int>, uint32_t>> after;
    } cases[] = {
        // Row 1 gives up to row -1 (read as row 0, empty), which is not written.
        {"next to the top", 1, 10, {{{1, 10}, Grey(166)}}},
        // Rows above the picture repeat row 0: up scores 0, right 127.
        {"top row", 0, 10, {{{0, 10}, Grey(166)}, {{0, 12}, Grey(197)}}},
        {"bottom row", 19, 10, {{{17, 10}, Grey(197)}, {{18, 10}, Grey(197)}, {{19, 10}, Grey(166)}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        picture* p = WetPicture(20, 20);
        Put(p, c.row, c.column, Grey(128));
        DiffuseAround(p, c.row, c.column);
        EXPECT_EQ(WetPixels(p), c.after);
    }
}

// The neighbours at distance two hold the centre's colour minus the given
// step (settled, so that only the centre acts); the diagonal wins when
// 4 x its best > 5 x the orthogonal best.
TEST_F(DiffusionTest, DiagonalWinsWhenFourTimesItsScoreBeatsFiveTimesTheOrthogonal)
{
    const struct
    {
        int orthogonal, diagonal; // score of every orthogonal and diagonal neighbour
        int row, column;          // the target
    } cases[] = {
        {-10, -11, 8, 9},  // -44 > -50: up-left, its second knight target on flat grain
        {-10, -13, 8, 10}, // -52 > -50 is false: up
        {0, 0, 8, 10},     // equal positive or zero scores: the orthogonal
        {-10, -8, 8, 9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.orthogonal << " against " << c.diagonal);
        picture* p = WetPicture(20, 20);
        Put(p, 10, 10, Grey(128));
        for (auto [dr, dc] : {std::pair{-2, 0}, {0, 2}, {2, 0}, {0, -2}})
            Put(p, 10 + dr, 10 + dc, Grey(128 + c.orthogonal, 0x43000000u));
        for (auto [dr, dc] : {std::pair{-2, -2}, {-2, 2}, {2, 2}, {2, -2}})
            Put(p, 10 + dr, 10 + dc, Grey(128 + c.diagonal, 0x43000000u));
        const auto before = WetPixels(p);
        DiffuseAround(p, 10, 10);
        int changed = 0;
        for (const auto& [at, value] : WetPixels(p))
        {
            const bool target = at.first == c.row && at.second == c.column;
            const bool centre = at.first == 10 && at.second == 10;
            if (!target && !centre)
            {
                bool same = false;
                for (const auto& b : before)
                    same |= b.first == at && b.second == value;
                EXPECT_TRUE(same) << at.first << ", " << at.second << " changed";
            }
            changed += target;
        }
        EXPECT_EQ(changed, 1) << "the target became wet";
        EXPECT_EQ(Wet(p, c.row, c.column) >> 24, 0x41u);
    }
}

// The knight targets of a diagonal: the first when its grain is strictly
// higher, else the second (up-left: (-1, -2), else (-2, -1)).
TEST_F(DiffusionTest, KnightTargetFollowsTheGrain)
{
    const struct
    {
        uint8_t first, second; // grain at (9, 8) and (8, 9)
        int row, column;
    } cases[] = {{200, 0, 9, 8}, {0, 200, 8, 9}, {90, 90, 8, 9}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.first) << " against " << int(c.second));
        static uint8_t first, second;
        first = c.first, second = c.second;
        UseGrain(64, 64,
                 [](int r, int col) {
                     return uint8_t(r == 9 && col == 8 ? first : r == 8 && col == 9 ? second : 0);
                 });
        picture* p = WetPicture(20, 20);
        Put(p, 10, 10, Grey(128));
        // Orthogonal neighbours 10 darker, diagonal 11: up-left wins.
        for (auto [dr, dc] : {std::pair{-2, 0}, {0, 2}, {2, 0}, {0, -2}})
            Put(p, 10 + dr, 10 + dc, Grey(118, 0x43000000u));
        for (auto [dr, dc] : {std::pair{-2, -2}, {-2, 2}, {2, 2}, {2, -2}})
            Put(p, 10 + dr, 10 + dc, Grey(117, 0x43000000u));
        DiffuseAround(p, 10, 10);
        EXPECT_EQ(Wet(p, c.row, c.column) >> 24, 0x41u);
        EXPECT_EQ(Wet(p, c.row == 9 ? 8 : 9, c.row == 9 ? 9 : 8), 0u) << "the other target stays empty";
    }
}

TEST_F(DiffusionTest, AZeroTransferStillRewritesBothPixels)
{
    picture* p = WetPicture(20, 20);
    Put(p, 10, 10, Grey(128));
    for (auto [dr, dc] : {std::pair{-2, 0}, {0, 2}, {2, 0}, {0, -2}, {-2, -2}, {-2, 2}, {2, 2}, {2, -2}})
        Put(p, 10 + dr, 10 + dc, Grey(128, 0x43000000u));
    DiffuseAround(p, 10, 10);
    EXPECT_EQ(Wet(p, 8, 10), Grey(128)) << "settled bit cleared, control byte 0x41";
    EXPECT_EQ(Wet(p, 10, 10), Grey(128));
    EXPECT_EQ(Wet(p, 10, 12), Grey(128, 0x43000000u));
}

TEST_F(DiffusionTest, SettledAndEmptyCentresDoNothing)
{
    picture* p = WetPicture(20, 20);
    Put(p, 10, 10, Grey(128, 0x43000000u));
    Put(p, 4, 4, 0xFFFFFFFFu); // reads as empty
    DiffuseAround(p, 10, 10);
    DiffuseAround(p, 4, 4);
    EXPECT_EQ(WetPixels(p).size(), 2u);
    EXPECT_EQ(Wet(p, 10, 10), Grey(128, 0x43000000u));
}

// With grain, a neighbour whose grain lies lower scores less:
// (g - g0) >> 1 rounds toward minus infinity. A black centre on white
// surroundings scores 255 - 0 = 255 everywhere; grain 0 around a centre of
// grain 255 brings every neighbour to 255 - 128 = 127 and still moves paint,
// while a black neighbourhood (score 0 - 0 = 0) minus 128 keeps the centre's
// paint where scores fall to -256 or less only with grain and colour together.
TEST_F(DiffusionTest, GrainSteersThePaint)
{
    // Grain 200 on column 12, 0 elsewhere: right (2) beats up (0).
    UseGrain(64, 64, [](int, int c) { return uint8_t(c == 12 ? 200 : 0); });
    picture* p = WetPicture(20, 20);
    Put(p, 10, 10, Grey(128));
    DiffuseAround(p, 10, 10);
    EXPECT_EQ(Wet(p, 10, 12), Grey(197));
    EXPECT_EQ(Wet(p, 8, 10), 0u);

    // Every neighbour black and lower: scores (0 - 0) + (0 - 255) >> 1 = -128
    // each way... with the centre white-ish none gives: colour -255 and grain
    // -128 make -383, no transfer.
    UseGrain(64, 64, [](int r, int c) { return uint8_t(r == 10 && c == 10 ? 255 : 0); });
    picture* q = WetPicture(20, 20);
    Put(q, 10, 10, Grey(255));
    for (auto [dr, dc] : {std::pair{-2, 0}, {0, 2}, {2, 0}, {0, -2}, {-2, -2}, {-2, 2}, {2, 2}, {2, -2}})
        Put(q, 10 + dr, 10 + dc, Grey(0, 0x43000000u));
    const auto before = WetPixels(q);
    DiffuseAround(q, 10, 10);
    EXPECT_EQ(WetPixels(q), before);
}

TEST_F(DiffusionTest, ARectangleEmptyAfterClampingOpensNoUndo)
{
    picture* p = WetPicture(20, 20);
    Put(p, 10, 10, Grey(128));
    Rect outside{30, 30, 40, 40};
    p->digital_wet->wet_diffuse(p, nullptr, &outside, 1, false, false);
    EXPECT_EQ(undoOpened, 0);
    EXPECT_EQ(outside.top, 28);
    EXPECT_EQ(outside.bottom, 20) << "the clamped rectangle is handed back";
    Rect all{0, 0, 20, 20};
    p->digital_wet->wet_diffuse(p, nullptr, &all, 1, false, false);
    EXPECT_EQ(undoOpened, 1);
    EXPECT_EQ(undoClosed, 1);
}

TEST_F(DiffusionTest, StrokeEndWithoutPostDiffuseKeepsEffectsPending)
{
    picture* p = WetPicture(40, 40);
    canvas* document = reinterpret_cast<canvas*>(p); // only compared, never read
    Put(p, 10, 10, Grey(128));
    DigitalWet& wet = *p->digital_wet;
    wet.effectsPending = true;
    wet.allDry = true;
    Host().redraws.clear();
    Variant().post_diffuse = 0;
    wet.ApplyEffects(p, document, Rect{8, 8, 12, 12}, true, true, false);
    EXPECT_TRUE(wet.effectsPending);
    EXPECT_FALSE(wet.AllDry());
    EXPECT_EQ(Wet(p, 10, 10), Grey(128)) << "neither diffused nor settled";
    EXPECT_EQ(wet.wetRect.top, 8);
    EXPECT_EQ(wet.wetRect.right, 12);
    ASSERT_EQ(Host().redraws.size(), 1u);

    // With one pass: diffused in the rectangle grown by two, settled, not
    // pending; the wet rectangle grows to enclose both.
    Variant().post_diffuse = 1;
    wet.ApplyEffects(p, document, Rect{10, 10, 11, 11}, true, true, false);
    EXPECT_FALSE(wet.effectsPending);
    EXPECT_EQ(Wet(p, 8, 10), Grey(197, 0x43000000u));
    EXPECT_EQ(Wet(p, 10, 10), Grey(166, 0x43000000u));
    EXPECT_EQ(wet.wetRect.top, 8);
    EXPECT_EQ(wet.wetRect.bottom, 13);
    EXPECT_EQ(wet.wetRect.right, 13);

    wet.ApplyEffects(nullptr, document, Rect{0, 0, 1, 1}, true, true, false);
    wet.ApplyEffects(p, nullptr, Rect{0, 0, 1, 1}, true, true, false);
}

TEST_F(DiffusionTest, PostDiffuseActivatesAndDiffusesTheWholePicture)
{
    picture* p = WetPicture(30, 30);
    p->bounds = Rect{0, 0, 30, 30};
    canvas* document = reinterpret_cast<canvas*>(p);
    Put(p, 20, 20, Grey(128, 0x43000000u)); // settled by an earlier stroke
    Variant().post_diffuse = 1;
    p->digital_wet->PostDiffuse(p, document, false);
    EXPECT_EQ(Wet(p, 18, 20), Grey(197, 0x43000000u));
    EXPECT_EQ(Wet(p, 20, 20), Grey(166, 0x43000000u));
    EXPECT_EQ(undoOpened, 1);
    EXPECT_EQ(undoClosed, 1);
}

// Golden diffusion: three strokes of method 41 with a fixed paper grain and
// grain offsets, diffused by the stroke ends, compared with a checked-in
// image of the wet database (PAM, RGB_ALPHA: transmittance and control
// byte). To regenerate after a deliberate change, run the test program with
// TAVRIN_REGENERATE_GOLDEN=1 and look at the image before committing it.
std::string GoldenPath()
{
    return std::string(TAVRIN_BRUSH_GOLDEN_DIR) + "/digital-wet-diffusion.pam";
}

TEST_F(DiffusionTest, GoldenStrokesDiffuseTheSameEveryRun)
{
    UseGrain(32, 48, [](int r, int c) { return uint8_t((r * 37 + c * 91 + (r * c) % 13 * 17) & 0xFF); });
    Host().sGrainRowOrg = 5, Host().sGrainColOrg = 11;
    constexpr int kSize = 64;
    std::vector<uint32_t> runs[2];
    for (std::vector<uint32_t>& run : runs)
    {
        picture* p = WetPicture(kSize, kSize);
        canvas* document = reinterpret_cast<canvas*>(p);
        Host().main_drawing_picture = p;
        Host().main_drawing_buffer = document;
        Variant().pen_type = 41;
        Variant().dab_type = 0;
        Variant().post_diffuse = 2;
        set_pen_type();
        set_brush_state_opacity(0xC000);
        set_brush_state_grain_direct(0x8000);
        pBSR->mask_mode = 1;
        PenPtr pen = MakeTestPen(7, 7, true);
        const struct
        {
            uint32_t colour;
            int fromV, fromH, toV, toH;
        } strokes[] = {
            {0x00203080, 12, 8, 12, 50}, {0x00C04010, 8, 30, 50, 30}, {0x00106010, 40, 10, 55, 55}};
        for (const auto& s : strokes)
        {
            set_brush_state_cur_color(s.colour);
            Rect touched{int16_t(std::min(s.fromV, s.toV) - 4), int16_t(std::min(s.fromH, s.toH) - 4),
                         int16_t(std::max(s.fromV, s.toV) + 4), int16_t(std::max(s.fromH, s.toH) + 4)};
            for (int k = 0; k <= 12; ++k)
            {
                Point at{int16_t(s.fromV + (s.toV - s.fromV) * k / 12),
                         int16_t(s.fromH + (s.toH - s.fromH) * k / 12)};
                Host().storeproc(pen.get(), at, nullptr, p, pBSR);
            }
            ASSERT_TRUE(p->digital_wet->effectsPending);
            p->digital_wet->ApplyEffects(p, document, touched, true, true, false);
        }
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c)
                run.push_back(Wet(p, r, c));
    }
    EXPECT_EQ(runs[0], runs[1]) << "the same strokes diffuse the same";
    size_t wet = 0;
    for (uint32_t v : runs[0])
        wet += v != 0;
    EXPECT_GT(wet, 500u);
    if (std::getenv("TAVRIN_REGENERATE_GOLDEN"))
    {
        ASSERT_TRUE(GoldenImage::WritePam(GoldenPath(), kSize, kSize, runs[0]));
    }
    std::vector<uint32_t> golden;
    ASSERT_TRUE(GoldenImage::ReadPam(GoldenPath(), kSize, kSize, golden))
        << "no golden image " << GoldenPath();
    size_t differ = 0;
    for (size_t i = 0; i < golden.size(); ++i)
        differ += golden[i] != runs[0][i];
    EXPECT_EQ(differ, 0u);
    Variant().post_diffuse = 0;
    Host().main_drawing_buffer = nullptr;
}

// A wet database may hold any words (a document's wet layer, a plug-in):
// every control byte and channel, with a rough paper and pass counts from
// a variant, negative ones included. Diffusion keeps to the picture and
// drying empties the wet database whatever it held.
TEST_F(DiffusionTest, ArbitraryWetWordsDiffuseAndDry)
{
    UseGrain(64, 64, [](int r, int c) { return uint8_t((r * 37 + c * 101) & 0xFF); });
    for (int16_t passes : {int16_t(-5), int16_t(0), int16_t(1), int16_t(4)})
    {
        SCOPED_TRACE(passes);
        picture* p = WetPicture(37, 29);
        p->bounds = Rect{0, 0, 37, 29};
        canvas* document = reinterpret_cast<canvas*>(p); // only compared, never read
        uint32_t x = 0x9E3779B9u;
        for (int r = 0; r < 37; ++r)
            for (int c = 0; c < 29; ++c)
            {
                x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                Put(p, r, c, (r + c) % 5 ? x : 0);
            }
        Variant().post_diffuse = passes;
        p->digital_wet->effectsPending = true;
        p->digital_wet->ApplyEffects(p, document, Rect{-3, -3, 40, 40}, true, true, false);
        p->digital_wet->PostDiffuse(p, document, false);
        p->digital_wet->SetWetRect(p);
        const Rect& wet = *p->digital_wet->GetWetRect();
        EXPECT_GE(wet.top, 0);
        EXPECT_GE(wet.left, 0);
        EXPECT_LE(wet.bottom, 239);
        EXPECT_LE(wet.right, 239);
        p->digital_wet->DryAll(p, 0x8000);
        EXPECT_TRUE(WetPixels(p).empty());
        EXPECT_TRUE(p->digital_wet->AllDry());
    }
    Variant().post_diffuse = 0;
}
} // namespace
