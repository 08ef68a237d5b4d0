// The brush suite as a plug-in sees it: the host's two copies filled by the
// engine, the vector-procedure installer's table, the brush parameters,
// and a plug-in linked in-process that paints a dab through the suite
// alone with its own vector procedure.
#include "CloneFixture.h"

#include "BrushEngine/BrushSuite.h"
#include "BrushEngine/CloneStores.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/StandardStores.h"
#include "BrushEngine/WetStore.h"

namespace
{
void OtherVector(VectorBrushMessage*, BrushStateRec*) {}

class BrushSuiteTest : public CloneTest
{
};

TEST_F(BrushSuiteTest, BothCopiesAreFilledOnce)
{
    AIBrushSuite* native = fdkBrushInit();
    AIBrushSuite* older = fdkBrushInitCFM();
    ASSERT_NE(native, nullptr);
    ASSERT_NE(older, nullptr);
    EXPECT_NE(native, older);
    EXPECT_EQ(fdkBrushInit(), native);
    for (AIBrushSuite* s : {native, older})
    {
        // Every one of the 35 slots holds a procedure.
        const auto* slots = reinterpret_cast<void (*const*)()>(s);
        for (int i = 0; i < 35; ++i)
            EXPECT_NE(slots[i], nullptr) << "slot " << i;
        EXPECT_EQ(s->add_brush, &add_brush);
        EXPECT_EQ(s->track, &track);
        EXPECT_EQ(s->fdkSetBrushEnables, &fdkSetBrushEnables);
        EXPECT_EQ(s->set_vector_proc, &set_vector_proc);
        EXPECT_EQ(s->get_pen_rect, &get_pen_rect);
    }
    EXPECT_EQ(native->track(nullptr, nullptr, nullptr, nullptr, nullptr), kBrushSuiteNoDocument);
}

TEST_F(BrushSuiteTest, SetVectorProcInstallsByType)
{
    struct Case
    {
        const char* what;
        BEVectorProc proc;
        uint8_t type;
        int32_t result;
        BEStoreProc store;
        BETileProc tile;
        BEVectorProc vector;
    };
    const BEStoreProc kStore = store_nop;
    const BETileProc kTile = tile_nop;
    const Case cases[] = {
        {"type 8 installs only the vector", OtherVector, 8, 0, kStore, kTile, OtherVector},
        {"type 0 is refused", OtherVector, 0, kPluginParamError, kStore, kTile, vector_nop},
        {"type 9 is refused", OtherVector, 9, kPluginParamError, kStore, kTile, vector_nop},
        {"type 3 without a procedure", nullptr, 3, kPluginParamError, clone_store, regular_clone_tile,
         vector_nop},
        {"type 1", OtherVector, 1, 0, pen_store, regular_tile, OtherVector},
        {"type 2", OtherVector, 2, 0, pen_store, grain_tile, OtherVector},
        {"type 4", OtherVector, 4, 0, clone_store, grain_clone_tile, OtherVector},
        {"type 6", OtherVector, 6, 0, pen_mask_store, regular_mask_tile, OtherVector},
        {"type 7", OtherVector, 7, 0, pen_mask_store, grain_mask_tile, OtherVector},
        {"type 5", OtherVector, 5, 0, wet_store, grain_wet_tile, OtherVector},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Host().storeproc = kStore;
        tileproc = kTile;
        vectorproc = vector_nop;
        EXPECT_EQ(set_vector_proc(c.proc, c.type), c.result);
        EXPECT_EQ(Host().storeproc, c.store);
        EXPECT_EQ(tileproc, c.tile);
        EXPECT_EQ(vectorproc, c.vector);
    }
}

TEST_F(BrushSuiteTest, BrushParamsConvertResatAndBleed)
{
    struct Case
    {
        float resat, bleed;
        uint16_t wantResat, wantBleed;
    };
    const Case cases[] = {
        {0.25f, 0.5f, 49152, 32768},   {0.0f, 1.0f, 0xFFFF, 0xFFFF}, {1.0f, 0.0f, 0, 0},
        {-2.0f, 7.0f, 0xFFFF, 0xFFFF}, {1e-9f, -1.0f, 0xFFFF, 0}, // held to the field, never wrapped
    };
    for (const Case& c : cases)
    {
        Variant().resat = c.resat;
        Variant().bleed = c.bleed;
        BrushParams p{};
        EXPECT_EQ(fdkGetBrushParams(&p), 0);
        EXPECT_EQ(int(p.resat), int(c.wantResat)) << c.resat;
        EXPECT_EQ(int(p.bleed), int(c.wantBleed)) << c.bleed;
    }
    Variant().thinness = 0.5f;
    Variant().stroke_type = 3;
    pBSR->mask_mode = 2;
    BrushParams p{};
    fdkGetBrushParams(&p);
    EXPECT_EQ(int32_t(p.thinness), 0x8000);
    EXPECT_EQ(int(p.stroke_type), 3);
    EXPECT_EQ(int(p.mask_mode), 2);
}

// The pen rectangle: its hot spot on the anchor, its size below and right.
TEST_F(BrushSuiteTest, PenRectangleHangsFromTheHotSpot)
{
    const struct
    {
        pen_header pen;
        Point anchor;
        Rect expected;
    } cases[] = {
        {{5, 7, 2, 3}, Point{10, 20}, Rect{8, 17, 13, 24}},
        {{1, 1, 0, 0}, Point{-4, 0}, Rect{-4, 0, -3, 1}},
    };
    AIBrushSuite* suite = fdkBrushInit();
    for (const auto& c : cases)
    {
        Rect r{};
        suite->get_pen_rect(const_cast<pen_header*>(&c.pen), c.anchor, &r);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        EXPECT_EQ(r.right, c.expected.right);
    }
}

void OtherStore(pen_header*, Point, int32_t*, void*, BrushStateRec*) {}
bool OtherColour(int16_t, BrushTrackingState*, uint32_t*)
{
    return false;
}
void OtherLocation(int32_t*, void*) {}
void OtherFirst(void*) {}
void OtherNext(void*) {}
void OtherEnd(void*) {}
void OtherUpdate(canvas*, const Rect*) {}

// What a setter installs its getter reads back, where the engine uses it.
TEST_F(BrushSuiteTest, GettersReadWhatTheSettersInstalled)
{
    AIBrushSuite* s = fdkBrushInit();
    const BEStoreProc oldStore = Host().storeproc;
    const BEColorModifyProc oldColour = Host().colormodifyproc;
    const BEUpdateProc oldUpdate = updateproc;

    EXPECT_EQ(s->set_store_proc(OtherStore), 0);
    BEStoreProc store = nullptr;
    EXPECT_EQ(s->get_store_proc(&store), 0);
    EXPECT_EQ(store, OtherStore);
    EXPECT_EQ(Host().storeproc, OtherStore);

    EXPECT_EQ(s->set_color_modify_proc(OtherColour), 0);
    BEColorModifyProc colour = nullptr;
    EXPECT_EQ(s->get_color_modify_proc(&colour), 0);
    EXPECT_EQ(colour, OtherColour);
    EXPECT_EQ(Host().colormodifyproc, OtherColour);

    EXPECT_EQ(s->set_loc_modify_proc(OtherLocation), 0);
    BELocModifyProc location = nullptr;
    EXPECT_EQ(s->get_loc_modify_proc(&location), 0);
    EXPECT_EQ(location, OtherLocation);
    EXPECT_EQ(locmodifyproc, OtherLocation);

    EXPECT_EQ(s->set_general_procs(OtherFirst, OtherNext, OtherEnd), 0);
    BEPointProc first = nullptr, next = nullptr, end = nullptr;
    EXPECT_EQ(s->get_general_procs(&first, &next, &end), 0);
    EXPECT_EQ(first, OtherFirst);
    EXPECT_EQ(next, OtherNext);
    EXPECT_EQ(end, OtherEnd);

    EXPECT_EQ(s->fdkSetPictureUpdateProc(OtherUpdate), 0);
    BEUpdateProc update = nullptr;
    EXPECT_EQ(s->fdkGetPictureUpdateProc(&update), 0);
    EXPECT_EQ(update, OtherUpdate);

    EXPECT_EQ(s->set_wet_undo_context(&update), 0);
    Host().cur_radius = 0x38000;
    Host().stroke_direc = -0x1921F;
    EXPECT_EQ(s->get_brush_radius(), 0x38000);
    EXPECT_EQ(s->get_stroke_direction(), -0x1921F);

    Host().storeproc = oldStore;
    Host().colormodifyproc = oldColour;
    s->set_loc_modify_proc(nullptr);
    s->set_general_procs(nullptr, nullptr, nullptr);
    updateproc = oldUpdate;
}

// The plug-in: it knows the engine only through the suite it acquired.
struct TestPlugin
{
    static inline AIBrushSuite* suite = nullptr;
    static inline int spans = 0;
    // Paints every covered pixel pure red.
    static void Vector(VectorBrushMessage* m, BrushStateRec*)
    {
        ++spans;
        auto* d = static_cast<uint32_t*>(m->dest);
        for (int i = 0; i < m->count; ++i)
            if (m->coverage[i])
                d[i] = 0x00FF0000;
    }
    static bool Paint(pen_header* pen, Point anchor, picture* target)
    {
        if (suite->set_vector_proc(Vector, 1) != 0)
            return false;
        AIBrushProcs::Store store = nullptr;
        suite->get_store_proc(&store);
        if (!store)
            return false;
        Rect r;
        suite->get_pen_rect(pen, anchor, &r);
        store(pen, anchor, nullptr, target, pBSR);
        return true;
    }
};

TEST_F(BrushSuiteTest, APluginPaintsADabThroughTheSuiteAlone)
{
    picture* layer = MakePicture(48, 48, [](int, int) { return 0x00FFFFFFu; });
    Host().main_drawing_picture = layer;
    set_brush_state_opacity(0x10000);
    pBSR->mask_mode = 1;
    TestPlugin::suite = fdkBrushInit();
    ASSERT_NE(TestPlugin::suite, nullptr);
    PenPtr pen = MakeTestPen(5, 5, false);
    TestPlugin::spans = 0;
    ASSERT_TRUE(TestPlugin::Paint(pen.get(), Point{20, 20}, layer));
    EXPECT_EQ(TestPlugin::spans, 5);
    for (int r = 16; r < 25; ++r)
        for (int c = 16; c < 25; ++c)
        {
            const bool in = r >= 18 && r < 23 && c >= 18 && c < 23;
            EXPECT_EQ(At(layer, r, c) & 0xFFFFFF, in ? 0xFF0000u : 0xFFFFFFu) << r << "," << c;
        }
}
} // namespace
