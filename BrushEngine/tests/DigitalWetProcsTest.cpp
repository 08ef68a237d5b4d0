// The digital-wet and marker procedures on spans built in code, their
// method rows, their store and the eraser's pass over wet paint.
#include "DigitalWetFixture.h"
#include "StrokeFixture.h"

#include "BrushEngine/DigitalWetProcs.h"
#include "BrushEngine/DigitalWetStore.h"
#include "BrushEngine/EraserStore.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/StoreContexts.h"
#include "BrushEngine/StrokeDriver.h"

#include <array>

namespace
{
using Proc = void (*)(VectorBrushMessage*, BrushStateRec*);

class WetProcsTest : public DigitalWetTest
{
protected:
    void SetUp() override
    {
        DigitalWetTest::SetUp();
        Full();
        pBSR->cur_color = 0x00000000; // black paint: absorbance 1023
        pBSR->grain = 0;
        pBSR->grain_u16 = 0;
        pBSR->wet_mode = 0;
        pBSR->layer_alpha = 0;
        Host().main_drawing_picture = nullptr; // the canvas itself
        Host().main_drawing_buffer = nullptr;
    }
    void Full()
    {
        pBSR->opacity_u16 = 65535;
        pBSR->opacity_k257 = 257;
    }
    // One pixel through proc: the new cell.
    uint32_t One(Proc proc, uint32_t cell, uint8_t cov = 255, int mode = 1, uint8_t selection = 255,
                 uint8_t grain = 128, uint32_t picturePixel = 0x00FFFFFF)
    {
        const uint32_t frisket = uint32_t(selection) << 24;
        VectorBrushMessage m{};
        m.mode = uint16_t(mode | 0xA000);
        m.count = 1;
        m.dest = &cell;
        m.coverage = &cov;
        m.grain = &grain;
        m.aux = &picturePixel;
        m.frisket = &frisket;
        proc(&m, pBSR);
        return cell;
    }
};

uint8_t Density(int absorbance)
{
    return Renderer::getDensityTable()[absorbance];
}

// Black paint on an empty cell at full strength: delta 1023 each channel,
// h = 383, D(1530) = 0; the control byte 255 with bit 1 cleared, or wet_mode.
TEST_F(WetProcsTest, BlackPaintOnAnEmptyCellAtFullStrength)
{
    EXPECT_EQ(Density(1530), 0);
    const struct
    {
        Proc proc;
        uint8_t wetMode;
        uint32_t expected;
    } cases[] = {
        {grain_digital_wet_subtractive, 0, 0xFD000000u},
        {grain_digital_wet_subtractive, 2, 0xFF000000u},
        // e = (127 x 257 + 65536) >> 8 = 383, h = (65535 x 383) >> 16 = 382: D(1526) = 0.
        {digital_wet_diffuse_subtractive, 0, 0xFD000000u},
        {digital_wet_diffuse_subtractive, 2, 0xFF000000u},
    };
    for (const auto& c : cases)
    {
        pBSR->wet_mode = c.wetMode;
        EXPECT_EQ(One(c.proc, 0), c.expected) << "wet mode " << int(c.wetMode);
    }
}

// With full grain and g = 128 the grain factor e is exactly 256: the
// absorbance moves toward the paint's by O16 / 65536 (half here: 0 to 512,
// the channel D(512) = 8, which absorbs 513); grain above 128 darkens
// beyond, below lightens.
TEST_F(WetProcsTest, GrainHeightScalesTheMix)
{
    pBSR->opacity_u16 = 32768;
    pBSR->opacity_k257 = 129;
    pBSR->grain = 0x10000;
    EXPECT_EQ(One(grain_digital_wet_subtractive, 0x41FFFFFF, 255, 1, 255, 128) & 0xFFFFFF, 0x080808u);
    int previous = 256;
    for (uint8_t g : {0, 64, 128, 192, 255})
    {
        const int channel = int(One(grain_digital_wet_subtractive, 0x41FFFFFF, 255, 1, 255, g) & 0xFF);
        EXPECT_LT(channel, previous) << "grain " << int(g);
        previous = channel;
    }
}

// The control byte: an empty cell takes the coverage; an odd byte keeps the
// smaller of itself and an odd coverage; an even byte takes an odd coverage
// or the larger even one. Then bit 1 cleared and wet_mode set.
TEST_F(WetProcsTest, ControlByteFollowsTheCoverageRules)
{
    const struct
    {
        uint32_t cell;
        uint8_t cov;
        uint32_t control; // with wet_mode 0
    } cases[] = {
        {0x00000000, 100, 100}, {0x41FFFFFF, 31, 29},   {0x41FFFFFF, 200, 65},
        {0x64FFFFFF, 31, 29},   {0x64FFFFFF, 150, 148}, {0x64FFFFFF, 50, 100},
    };
    pBSR->cur_color = 0x00FFFFFF; // white paint: only the control byte changes
    for (Proc proc : {grain_digital_wet_subtractive, digital_wet_diffuse_subtractive})
        for (const auto& c : cases)
            for (uint8_t wetMode : {0, 2})
            {
                SCOPED_TRACE(testing::Message() << std::hex << c.cell << " cov " << std::dec << int(c.cov));
                pBSR->wet_mode = wetMode;
                EXPECT_EQ(One(proc, c.cell, c.cov) >> 24, c.control | wetMode);
            }
}

TEST_F(WetProcsTest, SelectionAndTransparencyDecideWhatIsPainted)
{
    picture* layer = WetPicture(4, 4);
    const struct
    {
        const char* what;
        bool onLayer, layerAlpha;
        int mode;
        uint8_t selection;
        uint32_t cell, picturePixel;
        bool painted;
    } cases[] = {
        {"mode 2, outside the selection", false, false, 2, 0, 0, 0x00FFFFFF, false},
        {"mode 3, inside the selection", false, false, 3, 255, 0, 0x00FFFFFF, false},
        {"mode 2, inside", false, false, 2, 255, 0, 0x00FFFFFF, true},
        {"transparent pixel of a layer keeping transparency", true, false, 1, 255, 0, 0xFF000000, false},
        {"the same with paint already there", true, false, 1, 255, 0x41FFFFFF, 0xFF000000, true},
        {"the same with layer alpha", true, true, 1, 255, 0, 0xFF000000, true},
        {"the same on the canvas", false, false, 1, 255, 0, 0xFF000000, true},
        {"an opaque layer pixel", true, false, 1, 255, 0, 0x00000000, true},
    };
    for (Proc proc : {grain_digital_wet_subtractive, digital_wet_diffuse_subtractive, grain_marker_opacity})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            Host().main_drawing_picture = c.onLayer ? layer : nullptr;
            pBSR->layer_alpha = c.layerAlpha;
            const uint32_t got = One(proc, c.cell, 255, c.mode, c.selection, 128, c.picturePixel);
            EXPECT_EQ(got != c.cell, c.painted);
        }
    // Density removal weighs the selection but never skips on it, and has
    // no transparency test.
    Host().main_drawing_picture = layer;
    EXPECT_NE(One(digital_wet_remove_density, 0x41404040, 255, 1, 255, 0, 0xFF000000), 0x41404040u);
}

TEST_F(WetProcsTest, RemovingDensityLightensTheCell)
{
    const struct
    {
        int mode;
        uint8_t selection, wetMode;
        uint32_t cell, expected;
    } cases[] = {
        // k = 0xFFFF - ((255 x 65535 x 257) >> 16) = 2: white, still wet.
        {1, 255, 0, 0x41102030, 0x41FFFFFF},
        {1, 255, 0, 0x43102030, 0x41FFFFFF}, // bit 1 cleared
        {1, 255, 2, 0x41102030, 0x43FFFFFF},
        {1, 255, 0, 0x01000000, 0x01FFFFFF},
        // s = 0 in mode 2 (or 255 in mode 3): k = 0xFFFF, each channel
        // D(a(c)): the same channel, but one lower where it shares its
        // absorption with the next darker (165 gives 164, 254 gives 253);
        // the control byte still takes wet_mode.
        {2, 0, 2, 0x41C7C864, 0x43C7C864},
        {2, 0, 0, 0x43A5A4FE, 0x41A4A4FD},
        {3, 255, 0, 0x43C7FE01, 0x41C7FD01},
        {1, 255, 0, 0x00000000, 0x00000000}, // empty stays empty
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.cell << " mode " << c.mode);
        pBSR->wet_mode = c.wetMode;
        EXPECT_EQ(One(digital_wet_remove_density, c.cell, 255, c.mode, c.selection), c.expected);
    }
}

// The marker lays its deposit at the dab's strength: an empty cell always
// takes it, a darker deposit (control byte below the new mean) stays, a
// lighter one is replaced. Full black makes channels 0 and a mean of 0,
// kept as control byte 1 so that the deposit does not read as no paint.
TEST_F(WetProcsTest, MarkerKeepsTheDarkerDeposit)
{
    pBSR->cur_color = 0x00406080;
    const uint32_t fresh = One(grain_marker_opacity, 0);
    // m = (255 x 257 x 255) >> 8 = 65279: each channel D((a x 65279) >> 16).
    const auto& A = Renderer::getAbsorptionTable();
    const uint32_t r = Density((A[0x40] * 65279) >> 16), g = Density((A[0x60] * 65279) >> 16),
                   b = Density((A[0x80] * 65279) >> 16);
    EXPECT_EQ(fresh, ((r + g + b) / 3) << 24 | r << 16 | g << 8 | b);
    EXPECT_EQ(One(grain_marker_opacity, 0x10101010), 0x10101010u) << "darker stays";
    EXPECT_EQ(One(grain_marker_opacity, 0xF0F0F0F0), fresh) << "lighter is replaced";
    EXPECT_EQ(One(grain_marker_opacity, fresh), fresh);
    pBSR->cur_color = 0;
    EXPECT_EQ(One(grain_marker_opacity, 0), 0x01000000u);
    EXPECT_EQ(One(grain_marker_opacity, 0x01000000u), 0x01000000u);
}

TEST_F(WetProcsTest, ZeroCoverLeavesTheSpanUnchanged)
{
    std::array<uint32_t, 6> cells = {0, 0x41102030, 0x43FFFFFF, 0x01000000, 0xFD808080, 0x00FFFFFF};
    const std::array<uint8_t, 6> zero{}, grain = {0, 50, 100, 150, 200, 255};
    const std::array<uint32_t, 6> frisket = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u}, pixels{};
    for (Proc proc : {grain_digital_wet_subtractive, digital_wet_remove_density,
                      digital_wet_diffuse_subtractive, grain_marker_opacity})
        for (int mode : {1, 2, 3})
        {
            std::array<uint32_t, 6> span = cells;
            VectorBrushMessage m{};
            m.mode = uint16_t(mode | 0xA000);
            m.count = 6;
            m.dest = span.data();
            m.coverage = zero.data();
            m.grain = grain.data();
            m.aux = const_cast<uint32_t*>(pixels.data());
            m.frisket = frisket.data();
            proc(&m, pBSR);
            EXPECT_EQ(span, cells) << "mode " << mode;
            m.count = 0;
            m.coverage = grain.data();
            proc(&m, pBSR);
            EXPECT_EQ(span, cells) << "count 0";
        }
}

// The installed forms against the plain ones, pixel for pixel, over spans
// of every kind of cell, coverage, selection and grain, in every mode, on
// the canvas and on a layer with and without layer alpha.
TEST_F(WetProcsTest, FastFormsMatchThePlainFormsPixelForPixel)
{
    const struct
    {
        const char* name;
        Proc fast, plain;
    } procs[] = {
        {"grain_digital_wet_subtractive", grain_digital_wet_subtractive,
         DigitalWetReference::grain_digital_wet_subtractive},
        {"digital_wet_remove_density", digital_wet_remove_density,
         DigitalWetReference::digital_wet_remove_density},
        {"digital_wet_diffuse_subtractive", digital_wet_diffuse_subtractive,
         DigitalWetReference::digital_wet_diffuse_subtractive},
        {"grain_marker_opacity", grain_marker_opacity, DigitalWetReference::grain_marker_opacity},
    };
    picture* layer = WetPicture(4, 4);
    constexpr int kCount = 150; // more than one block of 64
    uint32_t seed = 12345;
    auto next = [&seed]
    {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    std::vector<uint32_t> cells(kCount), pixels(kCount), frisket(kCount);
    std::vector<uint8_t> cov(kCount), grain(kCount);
    for (int round = 0; round < 24; ++round)
    {
        for (int i = 0; i < kCount; ++i)
        {
            const uint32_t r = next();
            cells[size_t(i)] = r % 5 == 0 ? 0 : next() | (r % 7 == 0 ? 0 : 0x01000000u);
            pixels[size_t(i)] = next() | (r % 3 == 0 ? 0xFF000000u : 0);
            frisket[size_t(i)] = r % 4 == 0 ? 0 : r % 4 == 1 ? 0xFF000000u : next() << 8;
            cov[size_t(i)] = uint8_t(r % 6 == 0 ? 0 : next());
            grain[size_t(i)] = uint8_t(next());
        }
        pBSR->cur_color = next();
        pBSR->opacity_u16 = uint16_t(next());
        pBSR->opacity_k257 = uint16_t(next() % 258);
        pBSR->grain = int32_t(next() % 0x10001);
        pBSR->grain_u16 = uint16_t(next());
        pBSR->wet_mode = round % 2 ? 2 : 0;
        pBSR->layer_alpha = uint8_t(round % 3 == 0);
        Host().main_drawing_picture = round % 4 < 2 ? layer : nullptr;
        for (const auto& p : procs)
            for (int mode : {1, 2, 3})
            {
                SCOPED_TRACE(testing::Message() << p.name << " round " << round << " mode " << mode);
                std::vector<uint32_t> fast = cells, plain = cells;
                for (int which = 0; which < 2; ++which)
                {
                    VectorBrushMessage m{};
                    m.mode = uint16_t(mode | 0xA000);
                    m.count = kCount;
                    m.dest = which ? plain.data() : fast.data();
                    m.coverage = cov.data();
                    m.grain = grain.data();
                    m.aux = pixels.data();
                    m.frisket = frisket.data();
                    (which ? p.plain : p.fast)(&m, pBSR);
                }
                EXPECT_EQ(fast, plain);
            }
    }
}

TEST_F(WetProcsTest, MethodsFortyOneToFortyFiveSelectTheDigitalWetProcedures)
{
    const struct
    {
        int16_t code;
        Proc vector;
    } rows[] = {
        {41, grain_digital_wet_subtractive},
        {42, digital_wet_remove_density},
        {43, digital_wet_diffuse_subtractive},
        {44, grain_digital_wet_subtractive},
        {45, grain_marker_opacity},
    };
    Variant().dab_type = 0;
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.code);
        Variant().pen_type = 2;
        set_pen_type();
        Variant().pen_type = r.code;
        set_pen_type();
        EXPECT_EQ(Host().storeproc, &digital_wet_store);
        EXPECT_EQ(tileproc, &grain_digital_wet_tile);
        EXPECT_EQ(vectorproc, r.vector);
        EXPECT_EQ(impastovectorproc, nullptr);
    }
}

class DigitalWetStoreTest : public WetProcsTest
{
protected:
    // A 9 x 9 square dab at (20, 20) of the current method on a 48 x 48
    // canvas picture of paper 0x00C0C0C0.
    picture* Dab(int16_t method, int16_t postDiffuse, picture* p = nullptr)
    {
        if (!p)
            p = WetPicture(48, 48, 0x00C0C0C0);
        UseGrain(16, 16, [](int, int) { return uint8_t(200); });
        Host().main_drawing_picture = p;
        Host().main_drawing_buffer = reinterpret_cast<canvas*>(p);
        Variant().pen_type = method;
        Variant().post_diffuse = postDiffuse;
        set_pen_type();
        pBSR->mask_mode = 1;
        pBSR->cur_color = 0x00204080;
        PenPtr pen = MakeTestPen(9, 9, false);
        Host().storeproc(pen.get(), Point{20, 20}, nullptr, p, pBSR);
        return p;
    }
    void TearDown() override
    {
        Variant().dab_type = 0;
        Host().main_drawing_buffer = nullptr;
        WetProcsTest::TearDown();
    }
};

TEST_F(DigitalWetStoreTest, DigitalWetDabsGoIntoTheWetDatabaseOnly)
{
    const struct
    {
        int16_t postDiffuse;
        uint8_t wetMode;
    } cases[] = {{0, 2}, {-1, 2}, {3, 0}};
    for (const auto& c : cases)
    {
        picture* p = Dab(41, c.postDiffuse);
        EXPECT_EQ(pBSR->wet_mode, c.wetMode);
        EXPECT_TRUE(p->digital_wet->effectsPending);
        EXPECT_EQ(p->pd.database()->GetPixel(20, 20), 0x00C0C0C0u) << "the pixels are only read";
        const uint32_t wet = Wet(p, 20, 20);
        EXPECT_NE(wet & 0xFFFFFF, 0u);
        EXPECT_EQ((wet >> 24) & 2, c.wetMode) << "settled from the start without diffusion";
        EXPECT_EQ(WetPixels(p).size(), 81u);
        EXPECT_EQ(Wet(p, 15, 20), 0u);
    }
}

TEST_F(DigitalWetStoreTest, MarkerDabsGoIntoTheMarkerDatabaseAndDryAtTheStrokeEnd)
{
    picture* p = WetPicture(48, 48, 0x00C0C0C0);
    p->digital_wet->effectsPending = true;
    Variant().pen_type = 45;
    prepare_digital_wet(p); // the marker database for the record there is
    ASSERT_TRUE(p->td.database() && p->td.database()->valid);
    Dab(45, 0, p);
    EXPECT_FALSE(p->digital_wet->effectsPending);
    EXPECT_NE(p->td.database()->GetPixel(20, 20), 0u);
    EXPECT_TRUE(WetPixels(p).empty());
    EndStroke();
    EXPECT_EQ(p->td.database()->GetPixel(20, 20), 0u);
    EXPECT_NE(p->pd.database()->GetPixel(20, 20), 0x00C0C0C0u) << "dried into the pixels";
    EXPECT_EQ(p->pd.database()->GetPixel(10, 10), 0x00C0C0C0u);
}

TEST_F(DigitalWetStoreTest, StrokeStartGivesThePictureItsWetLayer)
{
    picture* p = MakePicture(30, 30, [](int, int) { return 0x00FFFFFFu; });
    Variant().pen_type = 42;
    prepare_digital_wet(p);
    ASSERT_NE(p->digital_wet, nullptr);
    ASSERT_TRUE(p->fd.database() && p->fd.database()->valid);
    DigitalWet* record = p->digital_wet;
    p->fd.database()->valid = 0; // a database whose creation failed
    prepare_digital_wet(p);
    EXPECT_EQ(p->digital_wet, record);
    EXPECT_TRUE(p->fd.database() && p->fd.database()->valid);
    prepare_digital_wet(nullptr);
}

TEST_F(DigitalWetStoreTest, TheEraserLightensWetPaintButNotTheMarker)
{
    for (int16_t method : {2, 44})
    {
        SCOPED_TRACE(method);
        picture* p = WetPicture(48, 48, 0x00C0C0C0);
        for (int r = 10; r < 30; ++r)
            for (int c = 10; c < 30; ++c)
                Put(p, r, c, 0x41304050);
        Variant().dab_type = 4;
        Host().preserve_transparency = 1;
        set_brush_state_opacity(0x10000);
        pBSR->wet_mode = 0; // the eraser keeps the one it finds
        Dab(method, 0, p);
        EXPECT_EQ(vectorproc, &vector_nop) << "restored after each tile";
        const uint32_t erased = method == 44 ? 0x41304050u : 0x41FFFFFFu;
        EXPECT_EQ(Wet(p, 20, 20), erased);
        EXPECT_EQ(Wet(p, 12, 12), 0x41304050u) << "outside the dab";
        Variant().dab_type = 0;
        Host().preserve_transparency = 0;
    }
}
// The stroke start gives the picture its wet layer: the record with the
// database the method paints into, or that database again when it is not
// valid.
TEST_F(StrokeTest, DigitalWetStrokesStartWithTheirWetLayer)
{
    const struct
    {
        int16_t method;
        bool wet, marker;
    } cases[] = {{41, true, false}, {43, true, false}, {44, false, true}, {2, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.method);
        picture* p = MakePicture(60, 60, [](int, int) { return 0x00FFFFFFu; });
        Host().main_drawing_picture = p;
        Variant().pen_type = c.method;
        First(Sample(10, 10));
        BrushEngine_brush_draw_end(0);
        EXPECT_EQ(p->digital_wet != nullptr, c.wet || c.marker);
        EXPECT_EQ(p->fd.database() && p->fd.database()->valid, c.wet);
        EXPECT_EQ(p->td.database() && p->td.database()->valid, c.marker);
        if (c.wet)
        {
            DigitalWet* record = p->digital_wet;
            p->fd.database()->valid = 0;
            First(Sample(10, 10));
            BrushEngine_brush_draw_end(0);
            EXPECT_EQ(p->digital_wet, record);
            EXPECT_TRUE(p->fd.database() && p->fd.database()->valid) << "made again";
        }
    }
    Variant().pen_type = 1;
}
} // namespace
