// The method choice: the tables between a variant's method and the user's
// category and sub-category, and applying a choice to the current variant.
#include "Source/BrushLibrary/CurrentBrush.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/BrushLibrary/MethodMenus.h"
#include "Source/UIUpdate/UpdateTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Halvane::Tavrin::DispatchCache;

struct Lookup
{
    short method, category, subcategory;
};

TEST(MethodMenus, MethodsShowAsTheirCategoryAndSubcategory)
{
    const Lookup cases[] = {
        {3, 0, 0},
        {10, 0, 4},
        {1, 1, 0},
        {5, 1, 3},
        {8, 1, 5},
        {15, 2, 0},
        {40, 2, 4},
        {17, 3, 0},
        {31, 3, 2},
        {33, 3, 3},
        {13, 5, 0},
        {18, 5, 4},
        {22, 6, 0},
        {30, 6, 8},
        {41, 7, 0},
        {42, 7, 2},
        {44, 8, 0},
        {45, 8, 1},
        {100, 9, 0},
        {137, 9, 37},
        // Mask methods show as their cover counterparts.
        {35, 1, 0},
        {34, 1, 1},
        {36, 1, 5},
        {37, 1, 4},
        {38, 1, 3},
        {39, 1, 0},
        // In no table.
        {0, 10, 2},
        {46, 10, 2},
        {99, 10, 2},
        {-7, 10, 2},
    };
    for (const Lookup& c : cases)
    {
        SCOPED_TRACE(c.method);
        short category = -1, subcategory = -1;
        type_to_method_indexes(c.method, category, subcategory);
        EXPECT_EQ(category, c.category);
        EXPECT_EQ(subcategory, c.subcategory);
    }
}

TEST(MethodMenus, EveryBuiltInMethodStandsInOneTableAndRoundTrips)
{
    std::vector<int> seen(46, 0);
    for (short m = 1; m <= 45; ++m)
    {
        SCOPED_TRACE(m);
        short category = 0, subcategory = 0;
        type_to_method_indexes(m, category, subcategory);
        ASSERT_GE(category, 0);
        ASSERT_LE(category, 8);
        const short chosen = method_of_choice(category, subcategory, -1);
        ASSERT_GE(chosen, 1);
        ++seen[chosen];
        if (m < 34 || m > 39)
            EXPECT_EQ(chosen, m);
    }
    // The six mask methods come back as cover methods.
    EXPECT_EQ(seen[1], 3); // 1, 35, 39
    EXPECT_EQ(seen[2], 2); // 2, 34
    for (short m : {34, 35, 36, 37, 38, 39})
    {
        EXPECT_EQ(seen[m], 0) << m;
    }
}

TEST(MethodMenus, ChoicesGiveTheirTablesEntryOrLeaveTheMethod)
{
    struct Choice
    {
        short category, subcategory, method;
    };
    const Choice cases[] = {
        {3, 2, 31},
        {4, 3, 5},
        {1, 3, 5},
        {4, 5, 8},
        {0, 4, 10},
        {6, 8, 30},
        {8, 1, 45},
        {9, 0, 100},
        {9, 7, 107},
        // Nothing to choose: the method stays (77).
        {10, 2, 77},
        {10, 0, 77},
        {0, 5, 77},
        {8, 2, 77},
        {4, 6, 77},
        {-1, 0, 77},
        {2, -1, 77},
        {9, -1, 77},
        {9, 32700, 77},
    };
    for (const Choice& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.category << "/" << c.subcategory);
        EXPECT_EQ(method_of_choice(c.category, c.subcategory, 77), c.method);
    }
}

class MethodChoice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = bdef;
        DispatchCache::instance()->clear();
        recorded.clear();
        pen_types = 0;
        record_method_change = [](short m) { recorded.push_back(m); };
        brush_library_host.set_pen_type = [] { ++pen_types; };
    }
    void TearDown() override
    {
        bdef = saved;
        record_method_change = nullptr;
        brush_library_host = BrushLibraryHost();
        set_methods_category(1);
        set_methods_subcategory(0);
        DispatchCache::instance()->clear();
    }
    static short Published(short id) { return DispatchCache::instance()->getShortValue(id); }

    BrushDefinition saved;
    static std::vector<short> recorded;
    static int pen_types;
};
std::vector<short> MethodChoice::recorded;
int MethodChoice::pen_types = 0;

TEST_F(MethodChoice, AMaskVariantShowsAsCoverAndBecomesItsCoverMethod)
{
    bdef.pen_type = 38;
    inval_method_popup();
    EXPECT_EQ(get_methods_category(), 1);
    EXPECT_EQ(get_methods_subcategory(), 3);
    EXPECT_EQ(Published(kBrushMethodUpdate), 1);
    EXPECT_EQ(Published(kBrushSubmethodUpdate), 3);
    EXPECT_EQ(bdef.pen_type, 5);
    EXPECT_EQ(pen_types, 1);
    EXPECT_EQ(recorded, std::vector<short>{5});
}

TEST_F(MethodChoice, ANewCategoryStartsAtItsFirstSubcategory)
{
    bdef.pen_type = 1;
    set_methods_subcategory(4);
    set_brush_method(3);
    methods_respond_proc_2();
    EXPECT_EQ(get_methods_subcategory(), 0);
    EXPECT_EQ(Published(kBrushSubmethodUpdate), 0);
    EXPECT_EQ(Published(kBrushMethodUpdate), 3);
    EXPECT_EQ(bdef.pen_type, 17);
}

TEST_F(MethodChoice, AnUnknownMethodStaysAndPreviewsAreNotRecorded)
{
    bdef.pen_type = 60;
    BeginStrokePreview();
    inval_method_popup();
    EndStrokePreview();
    EXPECT_EQ(get_methods_category(), 10);
    EXPECT_EQ(bdef.pen_type, 60);
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(pen_types, 1);
}
} // namespace

namespace
{
// Applying a method enables the controls it needs: the wet group for wet
// variants and watercolour dabs (not a simple dab on a lattice method), the
// grain controls when the variant uses grain (direction grain only under the
// Angle animator), the nozzle rank inversions for image-hose strokes.
TEST_F(MethodChoice, ApplyingAMethodEnablesTheControlsItNeeds)
{
    struct Case
    {
        const char* what;
        int32_t dab;
        bool wet;
        short method;
        int8_t grainAnimator;
        uint8_t stroke;
        bool wetOn, grainOn, directionOn, hoseOn;
    } cases[] = {
        {"watercolour dab", 19, false, 3, 1, 0, true, false, false, false},
        {"wet variant", 5, true, 3, 1, 0, true, false, false, false},
        {"simple dab, lattice method", 0, true, 25, 1, 0, false, true, false, false},
        {"dry simple dab", 0, false, 3, 1, 0, false, false, false, false},
        {"grain, Angle animator", 26, false, 1, 3, 0, false, true, true, false},
        {"grain, other animator", 26, false, 1, 1, 0, false, true, false, false},
        {"image hose", 5, false, 1, 1, 3, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DispatchCache::instance()->clear();
        bdef.dab_type = c.dab;
        bdef.wet = c.wet;
        bdef.pen_type = c.method;
        bdef.grain_animator = c.grainAnimator;
        bdef.stroke_type = c.stroke;
        set_methods_category(10); // keeps the method
        methods_respond_proc();
        const DispatchCache* cache = DispatchCache::instance();
        EXPECT_EQ(cache->getEnableValue(89), c.wetOn); // first of the wet group
        EXPECT_EQ(cache->getEnableValue(22), c.wetOn); // last of the wet group
        EXPECT_EQ(cache->getEnableValue(167), c.grainOn);
        EXPECT_EQ(cache->getEnableValue(168), c.grainOn);
        EXPECT_EQ(cache->getEnableValue(47), c.grainOn);
        EXPECT_EQ(cache->getEnableValue(48), c.grainOn);
        EXPECT_EQ(cache->getEnableValue(32), c.directionOn);
        for (short id : {short(237), short(239), short(241)})
            EXPECT_EQ(cache->getEnableValue(id), c.hoseOn) << id;
    }
}

// Applying a choice also brings in line, in this order, the impasto draw-to
// popup, the cloning controls (on for the cloning category or a sampling
// variant), the plug-in brush's state in the variant and the caution icon.
TEST_F(MethodChoice, ApplyingAMethodUpdatesDrawToCloningPlugInAndCautionIcon)
{
    static std::vector<std::string> calls;
    brush_library_host.impasto_drawto_popup_check = [] { calls.push_back("draw-to"); };
    brush_library_host.enable_disable_clone_controls = [](bool enable, bool)
    { calls.push_back(enable ? "clone on" : "clone off"); };
    brush_library_host.plugin_brush_variant_save = [] { calls.push_back("plug-in"); };
    brush_library_host.display_brush_caution_icon = [] { calls.push_back("caution"); };
    struct Case
    {
        short category;
        bool cloneSample;
        const char* clone;
    } cases[] = {{5, false, "clone on"}, {1, true, "clone on"}, {1, false, "clone off"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.category);
        calls.clear();
        bdef.clone_sample = c.cloneSample;
        set_methods_category(c.category);
        set_methods_subcategory(0);
        methods_respond_proc();
        EXPECT_EQ(calls, (std::vector<std::string>{"draw-to", c.clone, "plug-in", "caution"}));
    }
}
} // namespace
