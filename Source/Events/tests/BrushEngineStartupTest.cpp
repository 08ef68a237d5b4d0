#include "Source/Events/BrushEngineStartup.h"
#include "BrushEngine/CloneMapping.h"
#include "Source/Startup/Preferences.h"
#include "Source/Cloning/CloneMarker.h"
#include "FdkPluginInterface/CloneScreenUpdate.h"
#include "Source/ColorPicker/Separations.h"
#include "Source/Contents/ColorSetLibrary.h"
#include "Source/DataSources/ApplicationDefaults.h"
#include "Source/Ghost/BrushGhost.h"
#include "Source/Tools/StraightLineStrokes.h"
#include "Utility/Random.h"

#include "BrushEngine/BrushState.h"
#include "BrushEngine/CoverProcs.h"
#include "BrushEngine/MethodTable.h"
#include "Source/BrushLibrary/CurrentBrush.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/BrushLibrary/MethodMenus.h"
#include "Source/BrushParameters/BrushParameterState.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Contents/ContentItems.h"
#include "Source/FileIO/MemoryPrep.h"
#include "Source/Ghost/BrushPanelTokens.h"
#include "Source/Resampling/CompositedPixels.h"
#include "Source/Resampling/PixelFetch.h"
#include "Source/Resampling/PixelReads.h"
#include "FdkPluginInterface/FdkHostCallbacks.h"
#include "Source/Document/DocWindow.h"
#include "Source/Layers/Combine/LayerCombine.h"
#include "Source/Cloning/CloneSetup.h"
#include "Source/CurrentColor/CurrentColor.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/MixerPad/MixerWells.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/StrokeDrawing.h"
#include "Source/Startup/ApplicationGlobals.h"
#include "Source/Thumbnails/Cursor.h"
#include "Utility/ColorOps.h"

#include "Source/UIUpdate/UpdateTable.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Variants/BrushInterfaceReset.h"
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
class BrushEngineStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        logPath = ::testing::TempDir() + "brush-startup-alerts.txt";
        AlertUtilities::SetLogPath(logPath);
        AlertUtilities::ClearLog();
        InitBrushEngine();
    }
    void TearDown() override
    {
        AlertUtilities::SetLogPath("");
        std::remove(logPath.c_str());
    }
    std::string logPath;
};

TEST_F(BrushEngineStartup, EverySlotIsFilledButTheReservedOnes)
{
    void* context[kTavrinContextSlots];
    std::memcpy(context, &glbTavrin, sizeof context);
    for (int slot = 0; slot < kTavrinContextSlots; ++slot)
        if (slot != 0 && slot != 1 && slot != 39)
        {
            EXPECT_NE(context[slot], nullptr) << "context slot " << slot;
        }

    void (*functions[kTavrinFunctionSlots])();
    std::memcpy(functions, &glbFunc, sizeof functions);
    for (int slot = 0; slot < kTavrinFunctionSlots; ++slot)
        EXPECT_NE(functions[slot], nullptr) << "callback slot " << slot;
}

TEST_F(BrushEngineStartup, ReservedSlotsAreZeroAndTheColourHookIsAFunction)
{
    void* context[kTavrinContextSlots];
    std::memcpy(context, &glbTavrin, sizeof context);
    for (int slot : {0, 1, 39})
        EXPECT_EQ(context[slot], nullptr) << slot;
    EXPECT_EQ(reinterpret_cast<void*>(glbTavrin.onColorVarialityChanged),
              reinterpret_cast<void*>(&Halvane::Tavrin::CurrentColor::onColorVarialityChanged));

    // The engine reads the current colour through its slots: a new colour
    // needs no new hand-off.
    const unsigned saved = Halvane::Tavrin::CurrentColor::fore_rgb;
    Halvane::Tavrin::CurrentColor::fore_rgb = 0x00123456;
    EXPECT_EQ(*glbTavrin.fore_rgb, 0x00123456u);
    Halvane::Tavrin::CurrentColor::fore_rgb = saved;
}

TEST_F(BrushEngineStartup, OwnersThatExistFillTheirCallbackSlots)
{
    EXPECT_EQ(glbFunc.inval_picture_rect, &inval_picture_rect);
    EXPECT_EQ(glbFunc.float_combine_setup, &float_combine_setup);
    EXPECT_EQ(glbFunc.draw_picture, &draw_picture);
    EXPECT_EQ(glbFunc.get_latest_undo, &get_latest_undo);
    EXPECT_EQ(glbFunc.get_latest_redo, &get_latest_redo);

    canvas doc{false};
    EXPECT_EQ(glbFunc.get_latest_undo(&doc), nullptr) << "empty undo queue";
    EXPECT_EQ(glbFunc.get_latest_redo(&doc), nullptr) << "empty redo queue";
    EXPECT_EQ(get_latest_undo(nullptr), nullptr);

    // The mask spans reach their owners: the maximum of the two masks.
    uint32_t destination[2] = {0x10000000, 0x80000000}, source[2] = {0x20000000, 0x40000000};
    glbFunc.fc_max_mask_flat(destination, source, 2);
    uint32_t expected[2] = {0x10000000, 0x80000000};
    fc_max_mask_flat(expected, source, 2);
    EXPECT_EQ(destination[0], expected[0]);
    EXPECT_EQ(destination[1], expected[1]);
}

// The newest entry of each queue is the one at its head.
TEST_F(BrushEngineStartup, TheLatestUndoAndRedoAreTheHeadsOfTheirQueues)
{
    canvas doc{false};
    undo_stack_entry older, newer, undone;
    insqueue(&doc.undo_queue, &older);
    insqueue(&doc.undo_queue, &newer);
    insqueue(&doc.redo_queue, &undone);
    EXPECT_EQ(glbFunc.get_latest_undo(&doc), &newer);
    EXPECT_EQ(glbFunc.get_latest_redo(&doc), &undone);
    remqueue(&newer);
    EXPECT_EQ(glbFunc.get_latest_undo(&doc), &older);
    remqueue(&older);
    remqueue(&undone);
    EXPECT_EQ(glbFunc.get_latest_undo(&doc), nullptr);
    EXPECT_EQ(glbFunc.get_latest_redo(&doc), nullptr);
}

TEST_F(BrushEngineStartup, ContextSlotsAreTheOwnersVariables)
{
    using Halvane::Tavrin::CurrentColor;
    struct Case
    {
        const char* name;
        const void* slot;
        const void* owner;
    };
    const Case cases[] = {
        {"clone_src", glbTavrin.clone_src, clone_src},
        {"clone_max", glbTavrin.clone_max, &clone_max},
        {"penpic_ncols", glbTavrin.penpic_ncols, &penpic_ncols},
        {"fore_hsv", glbTavrin.fore_hsv, &CurrentColor::fore_hsv},
        {"fore_rgb", glbTavrin.fore_rgb, &CurrentColor::fore_rgb},
        {"back_rgb", glbTavrin.back_rgb, &CurrentColor::back_rgb},
        {"draw_extents_timestamp", glbTavrin.draw_extents_timestamp, &draw_extents_timestamp},
        {"main_rsrcid", glbTavrin.main_rsrcid, &main_rsrcid},
        {"preserve_transparency", glbTavrin.preserve_transparency, &preserve_transparency},
        {"pick_up_underlying_color", glbTavrin.pick_up_underlying_color, &pick_up_underlying_color},
        {"cur_radius", glbTavrin.cur_radius, &cur_radius},
        {"colormodifyproc", glbTavrin.colormodifyproc, &colormodifyproc},
        {"storeproc", glbTavrin.storeproc, &storeproc},
        {"clone_source", glbTavrin.clone_source, &clone_source},
        {"main_drawing_picture", glbTavrin.main_drawing_picture, &main_drawing_picture},
        {"main_drawing_buffer", glbTavrin.main_drawing_buffer, &main_drawing_buffer},
        {"main_buffer", glbTavrin.main_buffer, &canvas_main_buffer},
        {"main_drawing_mask", glbTavrin.main_drawing_mask, &main_drawing_mask},
        {"BSR", glbTavrin.BSR, &BSR},
        {"bdef", glbTavrin.bdef, &bdef},
        {"built_bdef", glbTavrin.built_bdef, &built_bdef},
        {"replaying_stroke", glbTavrin.replaying_stroke, &replaying_stroke},
        {"gMulticoreEnabled", glbTavrin.gMulticoreEnabled, &gMulticoreEnabled},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.slot, c.owner) << c.name;
    EXPECT_EQ(pBSR, &BSR);
}

TEST_F(BrushEngineStartup, AnAlertThroughItsSlotLandsInTheAlertLog)
{
    SetNoAlerts(true);
    glbFunc.stop_alert(11);
    SetNoAlerts(false);
    const std::vector<std::string>& lines = AlertUtilities::LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Alert: ", 0), 0u) << lines[0];
}

TEST_F(BrushEngineStartup, TheProgressMeterFollowsTheEnginesCalls)
{
    int started = ProgressMeter::Current().started;
    glbFunc.wk_start(L"Building brush");
    EXPECT_TRUE(ProgressMeter::Current().shown);
    EXPECT_EQ(ProgressMeter::Current().title, "Building brush");
    EXPECT_EQ(ProgressMeter::Current().started, started + 1);

    EXPECT_FALSE(glbFunc.wk_fraction(0.5f, true));
    EXPECT_EQ(ProgressMeter::Current().fraction, 0x8000);
    // Fractions outside 0 .. 1 are held to it.
    EXPECT_FALSE(glbFunc.wk_fraction(7.0f, false));
    EXPECT_EQ(ProgressMeter::Current().fraction, 0x10000);

    ProgressMeter::RequestCancel();
    EXPECT_TRUE(glbFunc.wk_fraction(0.75f, true));
    glbFunc.wk_done();
    EXPECT_FALSE(ProgressMeter::Current().shown);
}

TEST_F(BrushEngineStartup, CallsReachTheirOwners)
{
    glbFunc.set_wait_cursor();
    EXPECT_EQ(CCursor::current(), CCursor::kBusy);
    glbFunc.set_arrow_cursor();
    EXPECT_EQ(CCursor::current(), CCursor::kArrow);

    BeginStrokePreview();
    EXPECT_TRUE(glbFunc.IsDoingStrokePreview());
    EndStrokePreview();
    EXPECT_FALSE(glbFunc.IsDoingStrokePreview());

    set_methods_category(kCloningMethodsCategory);
    EXPECT_EQ(glbFunc.get_methods_category(), kCloningMethodsCategory);
    set_methods_category(0);

    set_clone_type(1);
    clone_awaiting = 1;
    glbFunc.add_clone_dest_cp(Point{12, 34});
    EXPECT_EQ(clone_dest_h[0], 34);
    EXPECT_EQ(clone_awaiting, 0);

    mixer_sample_color = 0x00ABCDEF;
    void* wells = glbFunc.GetMixerBrushWells(2);
    glbFunc.InvalidateMixerWells();
    glbFunc.ChargeWellFromMixer(wells, false);
    EXPECT_EQ(glbFunc.MixerWellColor(wells, false), 0x00ABCDEFu);

    // No document open: no drawing target.
    canvas_main_buffer = nullptr;
    EXPECT_FALSE(glbFunc.set_drawing_buffer());

    static std::vector<Rect> redrawn;
    redrawn.clear();
    canvas doc{false};
    canvas_main_buffer = &doc;
    stroke_drawing_host.redraw = [](canvas*, const Rect& area) { redrawn.push_back(area); };
    ASSERT_TRUE(glbFunc.set_drawing_buffer());
    EXPECT_EQ(*glbTavrin.main_drawing_picture, static_cast<picture*>(&doc));
    const Rect painted = {1, 2, 3, 4};
    glbFunc.output_point_update(&painted, 0, true);
    glbFunc.finish_batch_draw();
    ASSERT_EQ(redrawn.size(), 1u);
    EXPECT_EQ(redrawn[0].right, 4);
    stroke_drawing_host = StrokeDrawingHost();
    canvas_main_buffer = nullptr;
    main_drawing_buffer = nullptr;
    main_drawing_picture = nullptr;

    // The engine's colour change is shown by the current-colour model.
    auto model = std::make_unique<Halvane::Tavrin::CurrentColor>();
    *glbTavrin.fore_rgb = 0x00010203;
    glbTavrin.onColorVarialityChanged();
    EXPECT_EQ(model->currentRGB(), 0x00010203u);
}

// A variant that keeps its colours paints in them: the colour the dabs are
// laid in follows, not only the colour the panels show.
TEST_F(BrushEngineStartup, AVariantsOwnColoursBecomeThePaintingColours)
{
    using Halvane::Tavrin::CurrentColor;
    ASSERT_NE(brush_library_host.set_fg_bg_colors, nullptr);
    ASSERT_NE(pBSR, nullptr);
    const uint32_t colours[][2] = {{0x00B5402A, 0x00FFFFFF}, {0x002A63B5, 0x00102030}, {0, 0x00FFFFFF}};
    for (const auto& c : colours)
    {
        SCOPED_TRACE(c[0]);
        set_brush_state_cur_color(0x00777777);
        brush_library_host.set_fg_bg_colors(c[0], c[1]);
        EXPECT_EQ(CurrentColor::fore_rgb, c[0]);
        EXPECT_EQ(CurrentColor::fore_hsv, rgb2hsv(c[0]));
        EXPECT_EQ(CurrentColor::back_rgb, c[1]);
        EXPECT_EQ(pBSR->cur_color, c[0]);
        EXPECT_EQ(pBSR->bkg_color, c[1]);
    }
}

// The clone marker follows a dab through the hand-off: mapped to the
// source (a layer's position moved by its origin first), and not at all
// while the preference is off or a stroke is replayed.
TEST_F(BrushEngineStartup, TheCloneMarkerFollowsTheDabToItsSourcePosition)
{
    EXPECT_EQ(clone_screen_host.map_clone_point, &map_clone_point);
    const uint8_t savedByte = prefs.raw[1];
    const uint8_t savedReplay = replaying_stroke;
    picture* const savedTarget = main_drawing_picture;
    // A mapping that moves every point 100 pixels right and 7 down.
    clone_screen_host.map_clone_point = [](const Point* in, Point* out) {
        *out = Point{int16_t(in->v + 7), int16_t(in->h + 100)};
    };
    layer L;
    L.origin_h = 20;
    L.origin_v = 30;
    main_drawing_picture = &L;
    init_clone_marker();

    prefs.raw[1] &= uint8_t(~0x01);
    glbFunc.clone_screen_update(Point{5, 6});
    EXPECT_EQ(clone_marker_onscreen, 0) << "marker preference off";
    prefs.raw[1] |= 0x01;
    replaying_stroke = 1;
    glbFunc.clone_screen_update(Point{5, 6});
    EXPECT_EQ(clone_marker_onscreen, 0) << "a stroke is replayed";
    replaying_stroke = 0;
    glbFunc.clone_screen_update(Point{5, 6});
    EXPECT_EQ(clone_marker_onscreen, 1);
    EXPECT_EQ(last_clone_marker_ps.h, 6 + 20 + 100);
    EXPECT_EQ(last_clone_marker_ps.v, 5 + 30 + 7);

    prefs.raw[1] = savedByte;
    replaying_stroke = savedReplay;
    main_drawing_picture = savedTarget;
    clone_screen_host.map_clone_point = map_clone_point;
    remove_clone_marker();
}

// A variant made current shows its method in the popups: the choices are
// derived from its method, and applying them again keeps a built-in method;
// a mask method is shown, and so becomes, its cover counterpart.
TEST_F(BrushEngineStartup, ANewlyCurrentVariantShowsItsMethod)
{
    const BrushDefinition saved = bdef;
    struct Case
    {
        int16_t method, category, subcategory, after;
    } cases[] = {
        {21, 0, 2, 21},   // GrainThresholdSubtractive
        {18, 5, 4, 18},   // CloneDrop
        {37, 1, 4, 7},    // GrainThresholdOverwriteMask shown as GrainThresholdOverwrite
        {105, 9, 5, 105}, // a plug-in method
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        bdef.pen_type = c.method;
        update_brush_globals();
        EXPECT_EQ(get_methods_category(), c.category);
        EXPECT_EQ(get_methods_subcategory(), c.subcategory);
        EXPECT_EQ(bdef.pen_type, c.after);
    }
    bdef = saved;
    update_brush_globals();
}

// A random colour through the hand-off is a swatch of the current colour
// set, index (FixRand x n) >> 16; none without a current set or swatches.
TEST_F(BrushEngineStartup, RandomColoursComeFromTheCurrentColourSet)
{
    using Halvane::Tavrin::Content::ColorSetLibrary;
    ColorSetLibrary::Finalize();
    uint32_t pixel = 0x123456;
    EXPECT_FALSE(glbFunc.getRandomColor(&pixel));
    ColorSetLibrary* set = ColorSetLibrary::Add(std::make_unique<ColorSetLibrary>("Empty"));
    ASSERT_TRUE(ColorSetLibrary::SwitchTo("Empty"));
    EXPECT_FALSE(glbFunc.getRandomColor(&pixel));
    EXPECT_EQ(pixel, 0x123456u);
    for (uint32_t c : {0x00FF0000u, 0x0000FF00u, 0x000000FFu})
        set->Swatches().push_back({"swatch", c, false});
    for (int i = 0; i < 8; ++i)
    {
        const int32_t saved = seed.load();
        const uint32_t index = (uint32_t(FixRand()) * 3u) >> 16;
        seed.store(saved);
        ASSERT_TRUE(glbFunc.getRandomColor(&pixel));
        EXPECT_EQ(pixel, set->Swatches()[index].color);
    }
    ColorSetLibrary::Finalize();
}

// The printable-colours mode brings a colour to what the device prints,
// through the set-up in force; off, or without a set-up, nothing changes.
TEST_F(BrushEngineStartup, PrintableColoursGoThroughTheSeparationSetUp)
{
    uint32_t pixel = 0x00123456;
    glbFunc.printable_color_check(&pixel);
    EXPECT_EQ(pixel, 0x00123456u) << "mode off";
    printable_colors = true;
    glbFunc.printable_color_check(&pixel);
    EXPECT_EQ(pixel, 0x00123456u) << "no set-up in force";
    static int conversions = 0;
    conversions = 0;
    separation_conversions.to_inks = [](uint32_t rgb)
    {
        ++conversions;
        return (~rgb & 0xFFFFFF) << 8; // cyan, magenta, yellow; no black
    };
    // A device whose inks print a little lighter: each channel + 1, at most
    // 255.
    separation_conversions.printed_color = [](uint32_t inks)
    {
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8)
        {
            const uint32_t c = 255 - ((inks >> (shift + 8)) & 0xFF);
            out |= std::min(c + 1, 255u) << shift;
        }
        return out;
    };
    reset_separation_cache();
    pixel = 0xFF123456;
    glbFunc.printable_color_check(&pixel);
    EXPECT_EQ(pixel, 0x00133557u);
    pixel = 0x00123456;
    glbFunc.printable_color_check(&pixel);
    EXPECT_EQ(pixel, 0x00133557u);
    EXPECT_EQ(conversions, 1) << "a repeated colour reuses its inks";
    printable_colors = false;
    separation_conversions = SeparationConversions{};
    reset_separation_cache();
}

TEST_F(BrushEngineStartup, DrawStyleRadiusAndBristleGhostReachTheirOwners)
{
    external_set_draw_style_brush(true);
    EXPECT_TRUE(glbFunc.get_draw_style_brush_value());
    external_set_draw_style_brush(false);
    EXPECT_FALSE(glbFunc.get_draw_style_brush_value());

    // The radius slot hands a pointer to the application default.
    using Halvane::Tavrin::Framework::ApplicationDefaults;
    ApplicationDefaults::Instance().Reset();
    ApplicationDefaults::Instance().LoadText(
        "<defaults><default key=\"max-brush-radius\" value=\" 2500.5 px\"/></defaults>");
    float* radius = glbFunc.ValueForMaxBrushRadius();
    ASSERT_NE(radius, nullptr);
    EXPECT_FLOAT_EQ(*radius, 2500.5f);
    EXPECT_EQ(radius, &ApplicationDefaults::ValueForMaxBrushRadius());

    // The bristle positions reach the ghost of the current edit area only.
    using Halvane::Tavrin::Document::EditArea;
    canvas doc(false);
    EditArea area(nullptr, &doc), other(nullptr, &doc);
    CBrushGhost ghost(&area);
    glbFunc.SetRealBristleGhost(3, 4, 5, nullptr, 6, 7); // no current edit area
    EXPECT_EQ(ghost.mRealBristleOffsetX, 0);
    EditArea::SetCurrent(&other); // an edit area without a ghost
    glbFunc.SetRealBristleGhost(3, 4, 5, nullptr, 6, 7);
    EXPECT_EQ(ghost.mRealBristleOffsetX, 0);
    EditArea::SetCurrent(&area);
    glbFunc.SetRealBristleGhost(3, 4, 5, nullptr, 6, 7);
    EXPECT_EQ(ghost.mRealBristleOffsetX, 3);
    EXPECT_EQ(ghost.mRealBristleOffsetY, 4);
    glbFunc.SetRealBristleGhost(0, 0, 0, nullptr, 0, 0);
    EXPECT_EQ(ghost.mRealBristleOffsetX, 0);
    EditArea::SetCurrent(nullptr);
}

// The pixel, grain and memory slots hold their owners' functions: the
// engine's call reaches the owner and gets its values.
TEST_F(BrushEngineStartup, PixelGrainAndMemorySlotsReachTheirOwners)
{
    using Read = uint32_t (*)(picture*, Fixed, Fixed);
    const std::pair<Read, Read> reads[] = {
        {glbFunc.pb_get_tmap, pb_get_tmap},
        {glbFunc.pb_get_tmap_alpha, pb_get_tmap_alpha},
        {glbFunc.pb_get_tmap_dd, pb_get_tmap_dd},
        {glbFunc.pb_get_cubic_tmap_alpha, pb_get_cubic_tmap_alpha},
    };
    for (const auto& [slot, owner] : reads)
        EXPECT_EQ(slot, owner);
    EXPECT_EQ(glbFunc.load_pixel, &load_pixel);
    EXPECT_EQ(glbFunc.load_pixel_layer, &load_pixel_layer);
    EXPECT_EQ(glbFunc.save_pixel_layer, &save_pixel_layer);
    EXPECT_EQ(glbFunc.load_averaged_pixel, &load_averaged_pixel);
    EXPECT_EQ(glbFunc.load_averaged_pixel_depth, &load_averaged_pixel_depth);
    EXPECT_EQ(glbFunc.load_averaged_pixel_composited, &load_averaged_pixel_composited);
    EXPECT_EQ(glbFunc.load_pixel_composited, &load_pixel_composited);
    EXPECT_EQ(glbFunc.pb_get_tmap_composited, &pb_get_tmap_composited);
    EXPECT_EQ(glbFunc.fdkTouchRect, &fdkTouchRect);
    EXPECT_EQ(glbFunc.fdkGetPicturePixel, &fdkGetPicturePixel);
    EXPECT_EQ(glbFunc.fdkGetPicturePixelInterp, &fdkGetPicturePixelInterp);
    EXPECT_EQ(glbFunc.fdkGetPictureRow, &fdkGetPictureRow);
    EXPECT_EQ(glbFunc.fdkPutPictureRow, &fdkPutPictureRow);
    EXPECT_EQ(glbFunc.RIP_memory_prep, &RIP_memory_prep);
    EXPECT_EQ(glbFunc.rec_dry, &rec_dry);
    EXPECT_EQ(glbFunc.GetDirectionalGrain, &Halvane::Tavrin::Content::Paper::GetDirectionalGrain);

    // The grain statics the engine reaches by address are the current
    // paper's: a run read through the slot comes from them.
    char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Ptr pointer = bytes;
    const Handle savedBody = sGrainBody;
    const int16_t saved[3] = {sGrainCols, sGrainRows, sGrainTiledCols};
    sGrainBody = &pointer;
    sGrainCols = 4, sGrainRows = 2, sGrainTiledCols = 4;
    uint8_t run[3] = {};
    glbFunc.GetGrain(1, 3, 3, run);
    EXPECT_EQ(run[0], 8);
    EXPECT_EQ(run[1], 5);
    EXPECT_EQ(run[2], 6);
    sGrainBody = savedBody;
    sGrainCols = saved[0], sGrainRows = saved[1], sGrainTiledCols = saved[2];

    // The gradient ramp the engine looks graduated colours up in is built
    // by the slot's owner from the current colours.
    using Halvane::Tavrin::CurrentColor;
    const unsigned savedColours[2] = {CurrentColor::fore_rgb, CurrentColor::back_rgb};
    CurrentColor::fore_rgb = 0x00FF0000, CurrentColor::back_rgb = 0x000000FF;
    glbFunc.test_update_ramp();
    const auto* ramp = static_cast<const uint32_t*>(*glbTavrin.sample_ramp);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp[0], 0x000000FFu);
    EXPECT_EQ(ramp[4096], 0x00FF0000u);
    CurrentColor::fore_rgb = savedColours[0], CurrentColor::back_rgb = savedColours[1];
}
TEST_F(BrushEngineStartup, MethodTwoRunsItsBlockFormUnlessTheProcessorOptionIsOff)
{
    const bool saved = emmx;
    const int16_t savedMethod = glbTavrin.bdef->pen_type;
    for (bool option : {true, false})
    {
        emmx = option;
        InitBrushEngine();
        EXPECT_EQ(g_BrushEngine_SSE, option);
        EXPECT_FALSE(g_BrushEngine_MMX);
        glbTavrin.bdef->pen_type = 2; // "Opacity"
        set_pen_type();
        EXPECT_EQ(vectorproc, option ? &pen_opacity_SSE : &pen_opacity) << "option " << option;
    }
    emmx = saved;
    glbTavrin.bdef->pen_type = savedMethod;
    SelectBrushEngineProcessorOptions(false, emmx);
}
// The liquid ink's work buffers reach the engine through its slots: every
// thread its own whole set, as
// large as the slots say (the sanitizer checks every byte written).
TEST_F(BrushEngineStartup, TheEngineGetsEachThreadsOwnLiquidInkBuffers)
{
    struct Set
    {
        void *row1 = nullptr, *row2 = nullptr, *scan = nullptr, *soften = nullptr;
        int32_t rowSize = 0, softenSize = 0;
    };
    const auto take = []
    {
        Set s{glbFunc.getRowVal1(),   glbFunc.getRowVal2(), glbFunc.getScanBuf(),
              glbFunc.getSoftenBuf(), glbFunc.getRowSize(), glbFunc.getSoftenBufSize()};
        if (s.row1 && s.row2 && s.scan && s.soften)
        {
            std::memset(s.row1, 1, size_t(s.rowSize) * 4);
            std::memset(s.row2, 2, size_t(s.rowSize) * 4);
            std::memset(s.scan, 3, size_t(s.rowSize) * 4);
            std::memset(s.soften, 4, size_t(s.softenSize));
        }
        return s;
    };
    Set here = take(), there;
    std::thread([&] { there = take(); }).join();
    for (const Set* s : {&here, &there})
    {
        ASSERT_NE(s->row1, nullptr);
        ASSERT_NE(s->row2, nullptr);
        ASSERT_NE(s->scan, nullptr);
        ASSERT_NE(s->soften, nullptr);
        EXPECT_GE(s->rowSize, 32767) << "a row of the widest picture";
        EXPECT_GT(s->softenSize, 0);
    }
    EXPECT_NE(here.row1, here.row2);
    EXPECT_NE(here.row1, there.row1);
    EXPECT_NE(here.scan, there.scan);
    EXPECT_NE(here.soften, there.soften);
    EXPECT_EQ(glbFunc.getRowVal1(), here.row1) << "a thread keeps its buffers";
}

// Applying a method reaches the cloning controls, whose 4-point tiling
// control follows only while four clone points are in use, and the caution
// icon (also recomputed when the brush controls are reset).
TEST_F(BrushEngineStartup, MethodsReachTheCloningControlsAndTheCautionIcon)
{
    EXPECT_EQ(brush_library_host.display_brush_caution_icon, &display_brush_caution_icon);
    EXPECT_EQ(brush_interface_hooks().display_brush_caution_icon, &display_brush_caution_icon);
    ASSERT_NE(brush_library_host.enable_disable_clone_controls, nullptr);
    const int16_t savedMax = clone_max;
    struct Case
    {
        bool enable;
        int16_t points;
        bool tiling;
    } cases[] = {{true, 3, false}, {true, 4, true}, {false, 4, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.enable << " / " << c.points);
        Halvane::Tavrin::DispatchCache::instance()->clear();
        clone_max = c.points;
        brush_library_host.enable_disable_clone_controls(c.enable, false);
        const Halvane::Tavrin::DispatchCache* cache = Halvane::Tavrin::DispatchCache::instance();
        for (short id : {short(98), short(97), short(100), short(99), short(101), short(242), short(113)})
            EXPECT_EQ(cache->getEnableValue(id), c.enable) << id;
        EXPECT_EQ(cache->getEnableValue(0), c.tiling);
    }
    clone_max = savedMax;
    Halvane::Tavrin::DispatchCache::instance()->clear();
}
} // namespace
