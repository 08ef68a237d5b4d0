// A headless host of the brush engine for tests: its own variables behind
// every slot of the context record and a recording function in every slot
// of the callback table, over a real raster core. It records alerts,
// progress, cursors and redraws, answers cancel from a table, and runs on
// the virtual clock.
#pragma once

#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/CoverProcs.h"
#include "BrushEngine/BrushState.h"
#include "Source/Variants/BrushDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class IPictureDatabase;

struct TestBrushHost
{
    // The host's variables, one for each context slot.
    double clone_src[8] = {}, clone_dest[8] = {};
    int16_t clone_awaiting = 0, clone_delta_h = 0, clone_delta_v = 0;
    int16_t clone_org_h[4] = {}, clone_org_v[4] = {}, clone_dest_h[4] = {}, clone_dest_v[4] = {};
    int16_t master_clone_delta_h = 0, master_clone_delta_v = 0, clone_cnt = 0, clone_max = 0;
    uint8_t clone_following = 0;
    int16_t grain_x_offset = 0, grain_y_offset = 0;
    int16_t sGrainCols = 0, sGrainRows = 0, sGrainTiledCols = 0, sGrainRowOrg = 0, sGrainColOrg = 0;
    int16_t sGrainMin = 0, sGrainMax = 255, sGrainMedian = 128;
    int16_t penpic_nrows = 0, penpic_ncols = 0;
    int16_t n_rad_steps = 0, n_ang_steps = 0, n_squeeze_steps = 0;
    int16_t clone_buf_height = 0, clone_buf_width = 0;
    Rect wellbuf_rect = {0, 0, 0, 0};
    uint32_t fore_hsv = 0, fore_rgb = 0, back_rgb = 0xFFFFFF;
    int16_t nvector = 0;
    uint32_t draw_extents_timestamp = 0;
    int16_t main_rsrcid = 0, application_rsrcid = 0;
    uint8_t preserve_transparency = 0, pick_up_underlying_color = 0;
    int32_t cur_radius = 0;
    uint32_t last_dab_color = 0;
    int32_t stroke_direc = 0;
    void* sample_ramp = nullptr;
    BEColorModifyProc standard_colormodifyproc = nullptr, colormodifyproc = nullptr;
    BEStoreProc storeproc = nullptr;
    CBrushGlobals* fBrushGlobals = nullptr;
    aa_pen** pen_vector = nullptr;
    Handle sGrainBody = nullptr;
    CBrush*** fBrushes = nullptr;
    picture* clone_source = nullptr;
    picture* main_drawing_picture = nullptr;
    canvas* main_drawing_buffer = nullptr;
    canvas* main_buffer = nullptr;
    mask_entry* main_drawing_mask = nullptr;
    IPictureDatabase* main_drawing_undo = nullptr;
    BrushStateRec BSR;
    BrushDefinition bdef;
    BrushDefinition built_bdef;
    uint8_t replaying_stroke = 0;
    int32_t vpower = 0x10000, vscale = 0x10000;
    uint8_t gMulticoreEnabled = 1;

    // What the engine did through the callbacks.
    std::vector<int16_t> alerts;
    std::vector<float> progress;
    std::vector<std::wstring> meterTitles;
    int metersEnded = 0;
    std::vector<std::string> cursors; // "wait", "arrow"
    std::vector<Rect> redraws;
    int mixerInvalidations = 0;
    int reuseDabRequests = 0;
    int colorVariabilityChanges = 0;
    bool strokePreview = false;
    int16_t methodsCategory = 0; // get_methods_category's answer
    bool useJitter = false;      // UseJitter's answer
    // wk_fraction answers: the n-th call answers cancelAnswers[n] (false
    // beyond the table).
    std::vector<bool> cancelAnswers;
    // The host's pixels: a real raster-core database that the pixel
    // callbacks read and write, whatever picture they are handed.
    IPictureDatabase* pixels = nullptr;

    TavrinGlobalContext Context();
    static TavrinGlobalFunctions Functions();
    void ClearRecords();
};

// The one host of the test program (the callbacks are plain functions).
TestBrushHost& Host();

// A started engine over a started raster core: BEInit with the host's
// records, the application's resources loaded from the build tree,
// BrushEngine_brush_init; the virtual clock. Torn down in reverse.
class BrushEngineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    BrushDefinition& Variant() { return Host().bdef; }

private:
    std::string folder, savedCacheHome;
    bool hadCacheHome = false;
};

// The vector forms this processor can run: the AVX2 ones always, the
// AVX-512 ones where it has them; the choice is restored on exit.
class VectorFormChoice
{
public:
    static std::vector<bool> Available()
    {
        std::vector<bool> forms{false};
        if (BrushEngineCpuHasAVX512())
            forms.push_back(true);
        return forms;
    }
    explicit VectorFormChoice(bool avx512) : was(BrushEngineUsesAVX512()) { BrushEngineUseAVX512(avx512); }
    ~VectorFormChoice() { BrushEngineUseAVX512(was); }

private:
    bool was;
};
