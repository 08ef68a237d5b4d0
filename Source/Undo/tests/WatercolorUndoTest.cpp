#include "Source/Undo/UndoOperations.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "DataBinding/tests/TestServices.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A watercolour simulation of this test's own: its databases over the
// layer's size, and a log of the calls undo makes.
struct Simulation
{
    static inline int dab_type = 0;
    static inline int method = 25;
    static inline bool ready = true;
    static inline picture* oil = nullptr;
    static inline picture_database slots[17];
    static inline std::vector<std::string> log;
    static inline int created = 0;

    static void Install()
    {
        using hooks = undo_watercolor_hooks;
        hooks::brush = [](int* d, int* m)
        {
            *d = dab_type;
            *m = method;
        };
        hooks::database = [](int slot) -> picture_database*
        {
            if (slot == 12)
                return oil ? &oil->pd : nullptr;
            return slot >= 5 && slot <= 16 && slots[slot].present() ? &slots[slot] : nullptr;
        };
        hooks::simulation_layer = [] { return oil; };
        hooks::is_new_oil_layer = [] { return false; };
        hooks::databases_are_created = [] { return true; };
        hooks::is_ready = [](int, int, bool) { return ready; };
        hooks::finalize = [](bool, bool) { log.push_back("finalize"); };
        hooks::undo_wc_reset = [] { log.push_back("wc reset"); };
        hooks::undo_oil_reset = [] { log.push_back("oil reset"); };
        hooks::undo_temp_wc_layer = [] { log.push_back("temp layer"); };
        hooks::create_water_color_layer = [](canvas* d, picture*) -> picture*
        {
            ++created;
            Rect area{0, 0, 100, 100};
            auto* made = make_floating_picture(d, &area, 0xFF000000u, true, 0, 0, false);
            if (made)
                insqueue(d->members.prev, made);
            return made;
        };
    }
    static void Uninstall()
    {
        undo_watercolor_hooks::brush = nullptr;
        undo_watercolor_hooks::database = nullptr;
        undo_watercolor_hooks::simulation_layer = nullptr;
        undo_watercolor_hooks::is_new_oil_layer = nullptr;
        undo_watercolor_hooks::databases_are_created = nullptr;
        undo_watercolor_hooks::is_ready = nullptr;
        undo_watercolor_hooks::finalize = nullptr;
        undo_watercolor_hooks::undo_wc_reset = nullptr;
        undo_watercolor_hooks::undo_oil_reset = nullptr;
        undo_watercolor_hooks::undo_temp_wc_layer = nullptr;
        undo_watercolor_hooks::create_water_color_layer = nullptr;
        for (picture_database& slot : slots)
            slot.release();
        oil = nullptr;
    }
};

class WatercolorUndoTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        install_undo_hooks();
        doc = make_picture(300, 500, "/tmp/WatercolorUndo.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
        Simulation::Install();
        Simulation::dab_type = 0;
        Simulation::method = 25;
        Simulation::ready = true;
        Simulation::log.clear();
        Simulation::created = 0;
        wc_layer = Layer();
        ASSERT_NE(wc_layer, nullptr);
        for (int slot = 5; slot <= 16; ++slot)
        {
            if (slot == 12)
                continue;
            ASSERT_TRUE(Simulation::slots[slot].adopt(
                RIP_instance()->CreatePictureDatabase(wc_layer->width, wc_layer->height, 0, tile_data_pixels,
                                                      0, 0),
                doc));
        }
    }
    void TearDown() override
    {
        canvas_main_buffer = nullptr;
        doc->dispose_undo_redo();
        Simulation::Uninstall();
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }
    layer* Layer()
    {
        Rect area{0, 0, 100, 100};
        auto* l = static_cast<layer*>(make_floating_picture(doc, &area, 0xFF000000u, true, 0, 0, false));
        EXPECT_NE(l, nullptr);
        l->kind = kCruiserWaterColor;
        insqueue(doc->members.prev, l);
        return l;
    }
    // A stroke writes value at (5, 5) of the live database, saving the
    // tile into the entry's slot first.
    static void Write(IPictureDatabase* live, IPictureDatabase* saved, uint32_t value)
    {
        EXPECT_FALSE(touch_tile(live, 0, 0, true, saved));
        live->pb_put(5, 5, 1, &value);
    }
    static uint32_t Read(IPictureDatabase* db)
    {
        uint32_t v = 0;
        db->pb_get(5, 5, 1, &v);
        return v;
    }
    undo_stack_entry* OpenStroke()
    {
        EXPECT_TRUE(init_floating_undo(doc, wc_layer, false, 1, nullptr, true));
        undo_stack_entry* e = open_undo_entry(doc);
        if (e)
            e->painting_stroke = 1;
        return e;
    }

    canvas* doc = nullptr;
    layer* wc_layer = nullptr;
};
} // namespace

TEST_F(WatercolorUndoTest, TheVariantDecidesWhichSimulationSlotsAreSaved)
{
    layer* oil_layer = Layer();
    struct Case
    {
        const char* name;
        int dab_type, method;
        bool simulation, mask, oil;
        uint8_t a, b, c;
    } cases[] = {
        {"a simulated watercolour", 0, 25, true, false, false, 1, 1, 0},
        {"dab type 3, method 29", 3, 29, true, false, false, 1, 1, 0},
        {"watercolour oil with its layer", 27, 30, true, false, true, 1, 0, 1},
        {"watercolour oil without one", 0, 30, true, false, false, 1, 0, 0},
        {"dab type 4 is not simulated", 4, 25, true, false, false, 0, 0, 0},
        {"method 31 is not simulated", 0, 31, true, false, false, 0, 0, 0},
        {"method 24 is not simulated", 0, 24, true, false, false, 0, 0, 0},
        {"the opener does not ask for it", 0, 25, false, false, false, 0, 0, 0},
        {"a mask save", 0, 25, true, true, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        Simulation::dab_type = c.dab_type;
        Simulation::method = c.method;
        Simulation::oil = c.oil ? oil_layer : nullptr;
        ASSERT_TRUE(init_floating_undo(doc, wc_layer, c.mask, 1, nullptr, c.simulation)) << c.name;
        undo_stack_entry* e = open_undo_entry(doc);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->has_sim_a, c.a) << c.name;
        EXPECT_EQ(e->has_sim_b, c.b) << c.name;
        EXPECT_EQ(e->has_sim_c, c.c) << c.name;
        EXPECT_EQ(e->sim_picture, c.c ? oil_layer : nullptr) << c.name;
        for (int slot = 5; slot <= 16; ++slot)
        {
            const bool held = slot <= 7 ? c.a : slot <= 11 ? c.b : c.c;
            EXPECT_EQ(e->saved_db(slot).present(), held) << c.name << " slot " << slot;
            if (held)
            {
                EXPECT_EQ(e->saved_db(slot).database()->tilesAcross, wc_layer->pd.database()->tilesAcross)
                    << c.name;
                EXPECT_EQ(e->saved_db(slot).database()->dataType,
                          slot <= 7 || slot == 9 || slot == 11 ? tile_data_floats : tile_data_pixels)
                    << c.name << " slot " << slot;
            }
        }
        done_with_undo(doc);
    }
    // Destroying the entries frees their slots (the sanitizer sees leaks).
    doc->dispose_undo_redo();
}

TEST_F(WatercolorUndoTest, UndoAndRedoExchangeTheWaterAndPigmentWithTheLayer)
{
    IPictureDatabase* water = Simulation::slots[5].database();
    IPictureDatabase* pigment = Simulation::slots[9].database();
    const uint32_t water_before = Read(water), pigment_before = Read(pigment),
                   pixel_before = Read(wc_layer->pd.database());
    undo_stack_entry* e = OpenStroke();
    ASSERT_NE(e, nullptr);
    Write(water, e->saved_db(5).database(), 0x11111111u);
    Write(pigment, e->saved_db(9).database(), 0x22222222u);
    Write(wc_layer->pd.database(), e->pd.database(), 0x00333333u);
    done_with_undo(doc);

    undo(false);
    EXPECT_EQ(Read(water), water_before);
    EXPECT_EQ(Read(pigment), pigment_before);
    EXPECT_EQ(Read(wc_layer->pd.database()), pixel_before);
    EXPECT_EQ(Simulation::log, std::vector<std::string>{"wc reset"}) << "the brush is still simulated";

    // With another brush the simulation is finalised instead.
    Simulation::method = 3;
    redo();
    EXPECT_EQ(Read(water), 0x11111111u);
    EXPECT_EQ(Read(pigment), 0x22222222u);
    EXPECT_EQ(Read(wc_layer->pd.database()), 0x00333333u);
    EXPECT_EQ(Simulation::log, (std::vector<std::string>{"wc reset", "finalize"}));
}

TEST_F(WatercolorUndoTest, NothingOfTheSimulationIsExchangedUntilItIsReady)
{
    IPictureDatabase* water = Simulation::slots[6].database();
    const uint32_t before = Read(water);
    undo_stack_entry* e = OpenStroke();
    ASSERT_NE(e, nullptr);
    Write(water, e->saved_db(6).database(), 0x44444444u);
    done_with_undo(doc);
    Simulation::ready = false;
    undo(false);
    EXPECT_EQ(Read(water), 0x44444444u);
    EXPECT_NE(Read(water), before);
    EXPECT_TRUE(Simulation::log.empty()) << "neither reset nor finalised";
}

TEST_F(WatercolorUndoTest, TheOilLayerAndItsPairsComeBackWithTheStroke)
{
    layer* oil_layer = Layer();
    Simulation::dab_type = 27;
    Simulation::method = 30;
    Simulation::oil = oil_layer;
    undo_stack_entry* e = OpenStroke();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->has_sim_c);
    const uint32_t oil_before = Read(oil_layer->pd.database()),
                   pair_before = Read(Simulation::slots[15].database());
    Write(oil_layer->pd.database(), e->saved_db(12).database(), 0x00555555u);
    Write(Simulation::slots[15].database(), e->saved_db(15).database(), 0x66666666u);
    done_with_undo(doc);
    undo(false);
    EXPECT_EQ(Read(oil_layer->pd.database()), oil_before);
    EXPECT_EQ(Read(Simulation::slots[15].database()), pair_before);
    EXPECT_EQ(Simulation::log, std::vector<std::string>{"oil reset"});
    // Another brush: the exchange leaves the simulation to be finalised,
    // which a stroke's restore does at once.
    Simulation::method = 25;
    redo();
    EXPECT_EQ(Read(oil_layer->pd.database()), 0x00555555u);
    EXPECT_EQ(Simulation::log, (std::vector<std::string>{"oil reset", "finalize"}));
}

TEST_F(WatercolorUndoTest, ADeletedOilLayerComesBackOnceForEveryEntryWaitingForIt)
{
    layer* oil_layer = Layer();
    Simulation::dab_type = 0;
    Simulation::method = 30;
    Simulation::oil = oil_layer;
    std::vector<undo_stack_entry*> entries;
    for (int i = 0; i < 3; ++i)
    {
        undo_stack_entry* e = OpenStroke();
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->has_sim_c);
        entries.push_back(e);
    }
    done_with_undo(doc);
    // The oldest keeps its layer: the walk stops there.
    entries[1]->target = nullptr;
    entries[2]->target = nullptr;
    undo(false);
    EXPECT_EQ(Simulation::created, 1);
    ASSERT_NE(entries[2]->target, nullptr);
    EXPECT_EQ(entries[1]->target, entries[2]->target);
    EXPECT_EQ(entries[0]->target, wc_layer);
    undo(false);
    EXPECT_EQ(Simulation::created, 1) << "made once";
}
