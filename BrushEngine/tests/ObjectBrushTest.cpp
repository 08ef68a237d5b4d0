// The object-brush base: the factory and its table, the tracked-point
// conversion, wrap-around aliases, the paint-well helpers, the screen
// update, the per-thread generators and the choice of current brushes.
#include "TestBrushHost.h"

#include "BrushEngine/BrushClasses.h"
#include "BrushEngine/BrushEngineInit.h"
#include "BrushEngine/BrushExpressions.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/DeformableMedia/WeightsGrid.h"
#include "BrushEngine/ObjectBrushes.h"
#include "Source/BrushParameters/BrushParameterState.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <typeinfo>
#include <vector>

namespace
{
class ObjectBrushTest : public BrushEngineTest
{
protected:
    void SetUp() override
    {
        BrushEngineTest::SetUp();
        savedFunctions = glbFunc;
    }
    void TearDown() override
    {
        glbFunc = savedFunctions;
        Host().main_drawing_buffer = nullptr;
        Host().main_drawing_picture = nullptr;
        Host().main_drawing_mask = nullptr;
        BrushEngineTest::TearDown();
    }
    TavrinGlobalFunctions savedFunctions{};
};

// The class the factory must make for each brush type.
const char* ExpectedClass(int type)
{
    switch (type)
    {
    case 0:
    case 1:
    case 9:
    case 10:
    case 14:
    case 15:
        return typeid(CBristleBrush).name();
    case 2:
    case 3:
    case 8:
    case 13:
    case 18:
        return typeid(CSpatterBrush).name();
    case 4:
        return typeid(CPureAirbrush).name();
    case 5:
        return typeid(CRenderedBrush).name();
    case 6:
    case 11:
    case 16:
        return typeid(CKnifeBrush).name();
    case 7:
    case 12:
    case 17:
        return typeid(CSprayBrush).name();
    case 19:
    case 20:
        return typeid(CBristleBlendBrush).name();
    default:
        return typeid(CDigitalOilTool).name();
    }
}

int gOutputs = 0, gTouches = 0;
void CountOutput(const Rect*, int16_t, bool)
{
    ++gOutputs;
}
void CountTouch()
{
    ++gTouches;
}

uint32_t MaskValue77(picture*, void*, int16_t, int32_t, int32_t)
{
    return 77u << 24;
}

// A brush that counts its set-ups.
class CountingBrush : public CObjectBrushCommon
{
public:
    CountingBrush(CBrushGlobals* g) : CObjectBrushCommon(kBrushCamelHair, g) {}
    void SetUp() override { ++setUps; }
    int setUps = 0;
};
} // namespace

TEST_F(ObjectBrushTest, FactoryMakesOneObjectPerSlotAndTypeOfTheTablesClass)
{
    CBrushGlobals* globals = Host().fBrushGlobals;
    CBrush*** table = Host().fBrushes;
    ASSERT_NE(globals, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(globals->initFlag);
    EXPECT_EQ(globals->color, 0u);
    ASSERT_NE(globals->random, nullptr);
    for (int slot = 0; slot < kBrushCopies; ++slot)
        EXPECT_EQ(globals->currentBrush[slot], nullptr);
    std::vector<CBrush*> seen;
    for (int slot = 0; slot < kBrushCopies; ++slot)
    {
        ASSERT_NE(table[slot], nullptr);
        for (int type = 0; type < kBrushTypeCount; ++type)
        {
            CBrush* brush = table[slot][type];
            ASSERT_NE(brush, nullptr) << slot << " " << type;
            EXPECT_EQ(brush->type, type);
            EXPECT_EQ(brush->globals, globals);
            EXPECT_EQ(brush->targetPicture, nullptr);
            EXPECT_STREQ(typeid(*brush).name(), ExpectedClass(type)) << type;
            seen.push_back(brush);
        }
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "528 distinct objects";
    EXPECT_EQ(seen.size(), 528u);
}

TEST_F(ObjectBrushTest, TerminateReleasesTheBrushesAndAStartMakesThemAgain)
{
    // Before, every start-up made 528 objects that nothing ever freed: the
    // engine now releases them at shut-down and clears the host's cells.
    BrushEngine_brush_terminate();
    EXPECT_EQ(Host().fBrushGlobals, nullptr);
    EXPECT_EQ(Host().fBrushes, nullptr);
    BrushEngine_brush_terminate(); // a second shut-down has nothing to free
    ASSERT_TRUE(CBrushInit());
    ASSERT_NE(Host().fBrushes, nullptr);
    EXPECT_EQ(Host().fBrushes[23][21]->type, kBrushDigitalOilTool);
    // A second start-up while they exist keeps them.
    CBrush* kept = Host().fBrushes[0][0];
    ASSERT_TRUE(CBrushInit());
    EXPECT_EQ(Host().fBrushes[0][0], kept);
}

TEST_F(ObjectBrushTest, TerminateBeforeTheHostHandedItsRecordsOverFreesNothing)
{
    // A shut-down that follows a failed or skipped start-up finds the
    // host's cells not handed over yet.
    BrushEngine_brush_terminate();
    const TavrinGlobalContext kept = glbTavrin;
    glbTavrin = TavrinGlobalContext{};
    BrushEngine_brush_terminate();
    glbTavrin = kept;
    ASSERT_TRUE(CBrushInit());
}

TEST_F(ObjectBrushTest, DeformableWeightsGridHasFiveWeightsAndHalfExtentTen)
{
    InitDeformableMediaWeights();
    EXPECT_EQ(glbDeformableMedia.weightCount, 5);
    EXPECT_EQ(glbDeformableMedia.gridHalfExtent, 10);
}

TEST_F(ObjectBrushTest, BrushTypesOfDabTypes)
{
    const struct
    {
        int32_t dab;
        int type;
    } cases[] = {{kDabCircular, -1},       {kDabEraser, -1},
                 {kDabCamelHair, 0},       {kDabFlat, 1},
                 {kDabPaletteKnife, 6},    {kDabBristleSpray, 7},
                 {kDabAirbrush, 2},        {kDabPixelAirbrush, 3},
                 {kDabLineAirbrush, 8},    {kDabProjection, 4},
                 {kDabRendered, 5},        {kDabLiquidInkAirbrush, 13},
                 {kDabWaterColorFlat, 15}, {kDabBlendFlat, 20},
                 {kDabDigitalOilTool, 21}, {kDabComputedElliptic, -1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(BrushTypeOfDabType(c.dab), c.type) << c.dab;
        EXPECT_EQ(IsObjectBrushDabType(c.dab), c.type >= 0) << c.dab;
    }
}

TEST_F(ObjectBrushTest, ConvertTrackingStateKeepsBearingsInOneTurnOnARotatedView)
{
    canvas document(false);
    Host().main_drawing_buffer = &document;
    CBrush* brush = Host().fBrushes[0][0];
    BrushSavePnt p{};
    p.x = 10 << 16;
    p.y = 20 << 16;
    p.pressure = 0x8000;
    p.tilt = 0x10000;
    p.bearing = 0;
    p.rotation = 0xC000; // three quarters of a turn
    p.wheel = 0x4000;
    BrushTrackingState state{&p, 0, 0, 0};
    CStrokeData out;

    document.view_rotation = 0;
    brush->ConvertTrackingState(&state, &out);
    EXPECT_FLOAT_EQ(out.x, 10.0f);
    EXPECT_FLOAT_EQ(out.y, 20.0f);
    EXPECT_FLOAT_EQ(out.pressure, 0.5f);
    EXPECT_FLOAT_EQ(out.pressureCubed, 0.125f);
    EXPECT_FLOAT_EQ(out.bearing, 0.0f);
    EXPECT_FLOAT_EQ(out.rotation, float(0.75 * 2 * M_PI));
    EXPECT_FLOAT_EQ(out.tilt, float(M_PI / 2));
    EXPECT_FLOAT_EQ(out.wheel, 0.25f);

    for (int32_t view : {1, 0x1000, 0x10000, 0x60000, -0x20000})
    {
        document.view_rotation = view;
        brush->ConvertTrackingState(&state, &out);
        EXPECT_GE(out.bearing, 0.0f) << view;
        EXPECT_LT(out.bearing, 6.2831855f) << view;
        EXPECT_GE(out.rotation, 0.0f) << view;
        EXPECT_LT(out.rotation, 6.2831855f) << view;
    }
    document.view_rotation = 0x1000; // 1/16 radian
    brush->ConvertTrackingState(&state, &out);
    EXPECT_NEAR(out.bearing, 6.2831855f - 0.0625f, 1e-5);

    // A null state leaves the output as it was.
    out.x = 99;
    brush->ConvertTrackingState(nullptr, &out);
    EXPECT_EQ(out.x, 99);
}

TEST_F(ObjectBrushTest, WrapAroundAliasesFollowTheTableOfEachMode)
{
    picture pic;
    pic.width = 100;
    pic.height = 50;
    int16_t step = 0;
    float x = 3, y = 4;
    EXPECT_FALSE(CBrush::NextWrapAroundAlias(step, x, y, &pic)) << "no wrap-around: paint once";
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);

    const float W = 100, H = 50, S = 7;
    const float expected[3][8][2] = {
        {{W, 0}, {W, H}, {0, H}, {-W, H}, {-W, 0}, {-W, -H}, {0, -H}, {W, -H}},
        {{W, 0}, {W + S, H}, {S, H}, {S - W, H}, {-W, 0}, {-W - S, -H}, {-S, -H}, {W - S, -H}},
        {{0, H}, {W, H + S}, {W, S}, {W, S - H}, {0, -H}, {-W, -H - S}, {-W, -S}, {-W, H - S}}};
    pic.pattern_on = 1;
    pic.pattern_offset = 7;
    for (int mode = 1; mode <= 3; ++mode)
    {
        pic.pattern_type = int16_t(mode);
        step = 0;
        x = 3;
        y = 4;
        for (int i = 0; i < 8; ++i)
        {
            ASSERT_TRUE(CBrush::NextWrapAroundAlias(step, x, y, &pic)) << mode << " " << i;
            EXPECT_EQ(step, i + 1);
            EXPECT_EQ(x - 3, expected[mode - 1][i][0]) << mode << " " << i;
            EXPECT_EQ(y - 4, expected[mode - 1][i][1]) << mode << " " << i;
        }
        EXPECT_FALSE(CBrush::NextWrapAroundAlias(step, x, y, &pic));
        EXPECT_EQ(step, 8);
    }
    // Mode 2 with shift 0 visits mode 1's offsets.
    pic.pattern_offset = 0;
    for (int i = 0; i < 8; ++i)
    {
        int16_t s1 = 0, s2 = 0;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        for (int k = 0; k <= i; ++k)
        {
            pic.pattern_type = 1;
            CBrush::NextWrapAroundAlias(s1, x1, y1, &pic);
            pic.pattern_type = 2;
            CBrush::NextWrapAroundAlias(s2, x2, y2, &pic);
        }
        EXPECT_EQ(x1, x2);
        EXPECT_EQ(y1, y2);
    }
    pic.pattern_type = 4;
    step = 0;
    EXPECT_FALSE(CBrush::NextWrapAroundAlias(step, x, y, &pic));
}

TEST_F(ObjectBrushTest, WellHelpers)
{
    CBrush* brush = Host().fBrushes[0][0];
    // resat 1.0 gives the brush colour even when the expression is 0.
    Variant().resat_animator = 4; // "Pressure"
    BrushSavePnt p{};
    BrushTrackingState state{&p, 0, 0, 0};
    EXPECT_EQ(brush->WellPreprocess(0x00112233, 0x00AABBCC, 1.0f, &state), 0x00112233u);
    // resat 0 leaves the well colour.
    Variant().resat_animator = 1;
    EXPECT_EQ(brush->WellPreprocess(0x00112233, 0x00AABBCC, 0.0f, &state), 0x00AABBCCu);
    // No bleed: the paint colour.
    Variant().bleed = 0;
    EXPECT_EQ(brush->WellPostprocess(0x00102030, 0x00FFFFFF, &state), 0x00102030u);

    // A layer-mask target starts the well at the grey of the mask value.
    canvas document(false);
    mask_entry entry;
    entry.mask_type = 4;
    Host().main_drawing_buffer = &document;
    brush->targetPicture = &document;
    brush->targetCanvas = &document;
    brush->targetMask = &entry;
    glbFunc.load_pixel_mask = MaskValue77;
    Variant().resat = 0;
    p.x = 5 << 16;
    p.y = 6 << 16;
    EXPECT_EQ(brush->WellStrokeInitialize(&p, 0x00FF0000, false, false), 77u * 65793u);
    Variant().resat = 1.0f;
    EXPECT_EQ(brush->WellStrokeInitialize(&p, 0x00FF0000, false, false), 0x00FF0000u);
    brush->targetMask = nullptr;
    brush->targetPicture = nullptr;
    brush->targetCanvas = nullptr;
}

TEST_F(ObjectBrushTest, UpdateOfAnEmptyRectangleCallsNothing)
{
    glbFunc.output_point_update = CountOutput;
    glbFunc.fdkTouchCanvas = CountTouch;
    gOutputs = gTouches = 0;
    CBrush* brush = Host().fBrushes[3][5];
    CRect empty;
    empty.Nullify();
    brush->Update(empty, true);
    CRect inverted(10, 10, 5, 20);
    brush->Update(inverted, true);
    EXPECT_EQ(gOutputs, 0);
    EXPECT_EQ(gTouches, 0);
    CRect r(1, 2, 3, 4);
    brush->Update(r, true);
    EXPECT_EQ(gOutputs, 1);
    EXPECT_EQ(gTouches, 1);
}

TEST_F(ObjectBrushTest, ThreadGeneratorsAreSeededInOrderAndIndependentOfTheSchedule)
{
    // Before, the parallel bristle loops drew from the one shared generator:
    // a data race, and numbers that depended on which thread came first.
    CBrushGlobals* globals = Host().fBrushGlobals;
    CBrush* a = Host().fBrushes[0][0];
    CBrush* b = Host().fBrushes[1][0];
    const int n = BrushEngineThreadCount();
    ASSERT_GE(n, 1);
    auto draws = [&](CBrush* brush, bool parallel)
    {
        std::vector<int32_t> out(size_t(n) * 16);
#pragma omp parallel num_threads(n) if (parallel)
        {
            const int t = parallel ? omp_get_thread_num() : 0;
            for (int thread = parallel ? t : 0; thread < (parallel ? t + 1 : n); ++thread)
            {
                CRandom& r = brush->ThreadRandom(thread);
                EXPECT_NE(&r, globals->random);
                for (int i = 0; i < 16; ++i)
                    out[size_t(thread) * 16 + size_t(i)] = r.Random();
            }
        }
        return out;
    };
    globals->random->SetSeed(12345);
    ASSERT_TRUE(a->SeedThreadRandoms());
    EXPECT_EQ(a->ThreadRandomCount(), n);
    const std::vector<int32_t> serial = draws(a, false);
    globals->random->SetSeed(12345);
    ASSERT_TRUE(b->SeedThreadRandoms());
    const std::vector<int32_t> parallel = draws(b, true);
    EXPECT_EQ(serial, parallel);
    if (n > 1)
    {
        EXPECT_NE(std::vector<int32_t>(serial.begin(), serial.begin() + 16),
                  std::vector<int32_t>(serial.begin() + 16, serial.begin() + 32));
    }
    // Out of range: the shared generator (the main thread's).
    EXPECT_EQ(&a->ThreadRandom(n), globals->random);
    EXPECT_EQ(&a->ThreadRandom(-1), globals->random);
}

TEST_F(ObjectBrushTest, RenderedBrushUpdatePicksTheBrushesOfTheDabType)
{
    Host().fore_rgb = 0x00ABCDEF;
    Variant().dab_type = kDabCircular;
    rendered_brush_update();
    for (int slot = 0; slot < kBrushCopies; ++slot)
        EXPECT_EQ(Host().fBrushGlobals->currentBrush[slot], nullptr);
    Variant().dab_type = kDabPaletteKnife;
    rendered_brush_update();
    for (int slot = 0; slot < kBrushCopies; ++slot)
        EXPECT_EQ(Host().fBrushGlobals->currentBrush[slot], Host().fBrushes[slot][kBrushPaletteKnife]);
    EXPECT_EQ(Host().fBrushGlobals->color, 0x00ABCDEFu);
    EXPECT_EQ(Host().fBrushGlobals->currentBrush[4]->GetColor(), 0x00ABCDEFu);
    for (int slot = 0; slot < kBrushCopies; ++slot)
        Host().fBrushGlobals->currentBrush[slot] = nullptr;
    Variant().dab_type = kDabCircular;
}

TEST_F(ObjectBrushTest, ColourChangeSetsTheSharedColourAndSetsUpCurrentBrushes)
{
    CountingBrush counting(Host().fBrushGlobals);
    Host().fBrushGlobals->currentBrush[2] = &counting;
    Host().fore_rgb = 0x00010203;
    Variant().dab_type = kDabCircular;
    brush_color_change();
    EXPECT_EQ(Host().fBrushGlobals->color, 0x00010203u);
    EXPECT_EQ(counting.setUps, 0);
    Variant().dab_type = kDabFlat;
    brush_color_change();
    EXPECT_EQ(counting.setUps, 1);
    Host().fBrushGlobals->currentBrush[2] = nullptr;
    Variant().dab_type = kDabCircular;
}

TEST_F(ObjectBrushTest, SetUpStrokeStoresTheTargetAndMakesOneLinePerThread)
{
    canvas document(false);
    document.width = 300;
    document.height = 200;
    layer L;
    L.kind = kCruiserLiquidInk;
    CBristleBrush* bristle = static_cast<CBristleBrush*>(Host().fBrushes[0][kBrushLiquidInkCamelHair]);
    bristle->SetUpStroke(&L, &document, nullptr);
    EXPECT_EQ(bristle->targetPicture, &L);
    EXPECT_EQ(bristle->targetCanvas, &document);
    EXPECT_EQ(bristle->liquidInkLayer, &L);
    ASSERT_EQ(bristle->LineCount(), BrushEngineThreadCount());
    for (int i = 0; i < bristle->LineCount(); ++i)
    {
        EXPECT_EQ(bristle->Line(i)->targetPicture, &L);
        EXPECT_EQ(bristle->Line(i)->targetCanvas, &document);
    }
    CBristleBrush* plain = static_cast<CBristleBrush*>(Host().fBrushes[0][kBrushCamelHair]);
    plain->SetUpStroke(&document, &document, nullptr);
    EXPECT_EQ(plain->liquidInkLayer, nullptr);
    EXPECT_EQ(plain->Line(0)->bounds.right, 300);
    EXPECT_EQ(plain->Line(0)->bounds.bottom, 200);
    CRect changed(1, 1, 2, 2);
    plain->EndStroke(changed);
    EXPECT_TRUE(changed.IsEmpty());
}

TEST_F(ObjectBrushTest, RandomExpressionOnWorkersLeavesTheSharedSeedAlone)
{
    // Before, the "Random" input drew from the shared FixRand seed on every
    // thread of a parallel bristle loop: a race, and numbers in the order
    // the threads happened to run.
    CBrush* brush = Host().fBrushes[0][kBrushCamelHair];
    Host().fBrushGlobals->random->SetSeed(777);
    ASSERT_TRUE(brush->SeedThreadRandoms());
    const int n = std::min(4, BrushEngineThreadCount());
    BrushSavePnt p{};
    BrushTrackingState state{&p, 0, 0, 0};
    auto draws = [&](bool parallel)
    {
        std::vector<int32_t> out(size_t(n) * 8);
        const int32_t sharedBefore = seed.load();
#pragma omp parallel num_threads(n) if (parallel)
        {
            const int t = omp_get_thread_num();
            for (int i = 0; i < 8; ++i)
                out[size_t(t) * 8 + size_t(i)] =
                    get_animation_fraction(kAnimatorRandom, false, 0, 0, &state, kControllerBleed);
        }
        if (parallel)
        {
            EXPECT_EQ(seed.load(), sharedBefore) << "workers never touch the shared seed";
        }
        return out;
    };
    const std::vector<int32_t> first = draws(true);
    Host().fBrushGlobals->random->SetSeed(777);
    ASSERT_TRUE(brush->SeedThreadRandoms());
    EXPECT_EQ(draws(true), first) << "the same seeds give the same numbers whatever the schedule";
    for (int32_t v : first)
    {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 0x10000);
    }
}

namespace
{
// A well starting on a half-transparent layer pixel that picks up the
// underlying colour: the layer's pixel lies over the composite below it,
// read at the layer's origin, and the blend is the well's colour.
TEST_F(ObjectBrushTest, WellPickingUpTheUnderlyingColourLaysTheLayerPixelOverTheComposite)
{
    Host().pixels->valid = 1;
    const uint32_t layerPixel = 0x80FF0000, below = 0x000000FF;
    Host().pixels->pb_put(6, 5, 1, &layerPixel);
    Host().pixels->pb_put(6, 105, 1, &below);
    canvas document(false);
    layer L;
    L.origin_h = 100;
    CBrush* brush = Host().fBrushes[0][0];
    brush->targetPicture = &L;
    brush->targetCanvas = &document;
    brush->targetMask = nullptr;
    pBSR->pick_up_underlying = 1;
    Variant().resat = 0;
    BrushSavePnt p{};
    p.x = 5 << 16;
    p.y = 6 << 16;
    // red (255 x 127 + 127) / 255 = 127, blue (255 x 128 + 127) / 255 = 128.
    EXPECT_EQ(brush->WellStrokeInitialize(&p, 0x00FFFFFF, false, false), 0x007F0080u);
    pBSR->pick_up_underlying = 0;
    brush->targetPicture = nullptr;
    brush->targetCanvas = nullptr;
}
} // namespace
