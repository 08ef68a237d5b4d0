#include "TestBrushHost.h"

#include "BrushEngine/BrushEngineInit.h"
#include "BrushEngine/ObjectBrushes.h"

#include "Platform/Bundles/Bundles.h"
#include "Platform/Events/Ticks.h"
#include "Platform/Memory/Memory.h"
#include "Platform/Resources/Resources.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/TileServerController.h"
#include "Utility/Random.h"

#include "Source/Picture/Picture.h"

#include <algorithm>
#include <cstdlib>

TestBrushHost& Host()
{
    static TestBrushHost* host = new TestBrushHost;
    return *host;
}

namespace
{
// Slots 0, 1 and 39 hold garbage: the engine must never read them.
void* const kGarbage = reinterpret_cast<void*>(uintptr_t(0xBAD0BAD0));

void TouchCanvas() {}
void TouchRect(const Rect*, picture*, int16_t) {}
// A picture that knows its size answers it; the host's own is 480 square.
void PictureSize(picture* target, int16_t* height, int16_t* width)
{
    *height = *width = 480;
    if (target && target->height > 0 && target->width > 0)
    {
        *height = target->height;
        *width = target->width;
    }
}
uint32_t HostPixel(int32_t x, int32_t y)
{
    uint32_t pixel = 0;
    if (Host().pixels && x >= 0 && y >= 0 && x < 480 && y < 480)
        Host().pixels->pb_get(int16_t(y), int16_t(x), 1, &pixel);
    return pixel;
}
void PicturePixel(picture*, int16_t, uint32_t* pixel, int32_t x, int32_t y)
{
    *pixel = HostPixel(x, y);
}
void PicturePixelInterp(picture*, int16_t, uint32_t* pixel, Fixed x, Fixed y)
{
    *pixel = HostPixel(x >> 16, y >> 16);
}
void PictureRow(picture*, int16_t, int16_t row, int16_t column, int16_t count, uint32_t* pixels)
{
    for (int i = 0; i < count; ++i)
        pixels[i] = HostPixel(column + i, row);
}
void PutPictureRow(picture*, int16_t, int16_t row, int16_t column, int16_t count, const uint32_t* pixels)
{
    if (Host().pixels)
        Host().pixels->pb_put(row, column, count, const_cast<uint32_t*>(pixels));
}
void ClonePoint(Point) {}
void MaskCombine(uint32_t*, const uint32_t*, int16_t) {}
uint32_t PixelLayer(picture*, int16_t, int32_t x, int32_t y)
{
    return HostPixel(x, y);
}
uint32_t Pixel(picture*, int32_t x, int32_t y)
{
    return HostPixel(x, y);
}
uint32_t Averaged(picture*, int32_t x, int32_t y, int32_t)
{
    return HostPixel(x, y);
}
uint32_t AveragedComposited(canvas*, int32_t x, int32_t y, int32_t)
{
    return HostPixel(x, y);
}
uint32_t PixelMask(picture*, void*, int16_t, int32_t, int32_t)
{
    return 0;
}
uint32_t Composited(canvas*, int32_t x, int32_t y)
{
    return HostPixel(x, y);
}
uint32_t CompositedBelow(canvas*, layer*, int32_t x, int32_t y)
{
    return HostPixel(x, y);
}
uint32_t MedianDye(picture*, int16_t, int32_t x, int32_t y, int32_t)
{
    return HostPixel(x, y);
}
// The layer's pixel over the one below, its mask byte m the transparency:
// c = (over (255 - m) + below m + 127) / 255 per channel, no mask kept.
void Combine(layer*, uint32_t* below, uint32_t* over, bool)
{
    const uint32_t m = *over >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const uint32_t o = (*over >> shift) & 0xFF, u = (*below >> shift) & 0xFF;
        out |= ((o * (255 - m) + u * m + 127) / 255) << shift;
    }
    *below = out;
}
void SavePixelLayer(picture*, int16_t, int32_t, int32_t, uint32_t) {}
uint32_t Tmap(picture*, Fixed x, Fixed y)
{
    return HostPixel(x >> 16, y >> 16);
}
uint32_t TmapComposited(canvas*, Fixed x, Fixed y)
{
    return HostPixel(x >> 16, y >> 16);
}
uint32_t TmapBelow(canvas*, layer*, Fixed x, Fixed y)
{
    return HostPixel(x >> 16, y >> 16);
}
void CompositedRowBelow(canvas*, layer*, int16_t row, int16_t column, int16_t count, uint32_t* pixels)
{
    PictureRow(nullptr, 0, row, column, count, pixels);
}
// The neighbourhood of (x - 0.5, y - 0.5) in the picture's own pixels,
// clamped to it (a pattern wraps), with 15-bit fractions.
void Neighborhood(picture* source, int16_t, Fixed x, Fixed y, uint32_t* upper, uint32_t* lower, int16_t* fh,
                  int16_t* fv, const Rect*, int16_t)
{
    const int32_t sx = x - 0x8000, sy = y - 0x8000;
    *fh = int16_t((sx & 0xFFFF) >> 1);
    *fv = int16_t((sy & 0xFFFF) >> 1);
    const int c = sx >> 16, r = sy >> 16;
    IPictureDatabase* d = source ? source->pd.database() : nullptr;
    const int W = source ? source->width : 0, H = source ? source->height : 0;
    auto at = [&](int row, int col) -> uint32_t
    {
        if (!d || W <= 0 || H <= 0)
            return 0;
        if (source->pattern_on)
            row = ((row % H) + H) % H, col = ((col % W) + W) % W;
        else
            row = std::clamp(row, 0, H - 1), col = std::clamp(col, 0, W - 1);
        return d->GetPixel(short(row), short(col));
    };
    upper[0] = at(r, c);
    upper[1] = at(r, c + 1);
    lower[0] = at(r + 1, c);
    lower[1] = at(r + 1, c + 1);
}
void CompositedRow(canvas*, int16_t row, int16_t column, int16_t count, uint32_t* pixels, bool, bool, bool)
{
    PictureRow(nullptr, 0, row, column, count, pixels);
}
// A layer's origin in its document.
int16_t OriginH(layer* which)
{
    return which ? which->origin_h : 0;
}
int16_t OriginV(layer* which)
{
    return which ? which->origin_v : 0;
}
void ArrowCursor()
{
    Host().cursors.push_back("arrow");
}
void WaitCursor()
{
    Host().cursors.push_back("wait");
}
void BristleGhost(int32_t, int32_t, int32_t, Point*, int32_t, int32_t) {}
void InvalRect(canvas*, const Rect* rect)
{
    Host().redraws.push_back(*rect);
}
void SaveForUndo(canvas*, const Rect*, int32_t) {}
void Nothing() {}
void AddCloneDest(Point) {}
bool SetDrawingBuffer()
{
    return true;
}
int16_t MethodsCategory()
{
    return Host().methodsCategory;
}
// Bilinear per byte with 15-bit fractions, rounded.
uint32_t Interpolate(const uint32_t* upper, const uint32_t* lower, int16_t fh, int16_t fv)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        auto ch = [shift](uint32_t p) { return int64_t((p >> shift) & 0xFF); };
        int64_t top = ch(upper[0]) * (32768 - fh) + ch(upper[1]) * fh;
        int64_t bottom = ch(lower[0]) * (32768 - fh) + ch(lower[1]) * fh;
        int64_t v = (top * (32768 - fv) + bottom * fv + (int64_t(1) << 29)) >> 30;
        out |= uint32_t(v) << shift;
    }
    return out;
}
bool Fraction(float fraction, bool)
{
    TestBrushHost& h = Host();
    size_t call = h.progress.size();
    h.progress.push_back(fraction);
    return call < h.cancelAnswers.size() && h.cancelAnswers[call];
}
void MeterStart(const wchar_t* title)
{
    Host().meterTitles.push_back(title);
}
void MeterDone()
{
    ++Host().metersEnded;
}
bool ReuseDab()
{
    ++Host().reuseDabRequests;
    return false;
}
void FloatCombineSetup(layer*, bool, bool) {}
void StopAlert(int16_t number)
{
    Host().alerts.push_back(number);
}
void Grain(int32_t, int32_t, int32_t, uint8_t*) {}
bool DirectionalGrain()
{
    return false;
}
// As the host does without undo: the tile is loaded for writing, so that the
// core knows it changed.
void TouchTile(IPictureDatabase* database, int16_t column, int16_t row, bool, IPictureDatabase*)
{
    if (database)
        database->load_tile(column, row, true, false, false);
}
void Error(const char*) {}
void DrawPicture(canvas*, const Rect* rect)
{
    Host().redraws.push_back(*rect);
}
void PrintableColor(uint32_t*) {}
bool DrawStyle()
{
    return false;
}
void InvalidateMixerWells()
{
    ++Host().mixerInvalidations;
}
void* MixerWells(int32_t)
{
    return nullptr;
}
void MixerCopy(void*, bool) {}
uint32_t MixerColor(void*, bool)
{
    return 0;
}
void MemoryPrep(uint64_t) {}
void OutputPointUpdate(const Rect* rect, int16_t, bool)
{
    Host().redraws.push_back(*rect);
}
double MappedTilt(double tilt)
{
    return tilt;
}
float* MaxBrushRadius()
{
    static float radius = 2000.0f;
    return &radius;
}
void* NoBuffer()
{
    return nullptr;
}
int32_t NoSize()
{
    return 0;
}
undo_stack_entry* NoUndo(canvas*)
{
    return nullptr;
}
bool RandomColor(uint32_t*)
{
    return false;
}
bool StrokePreview()
{
    return Host().strokePreview;
}
bool UseJitter()
{
    return Host().useJitter;
}
void ColorVariabilityChanged()
{
    ++Host().colorVariabilityChanges;
}
} // namespace

TavrinGlobalContext TestBrushHost::Context()
{
    TavrinGlobalContext c;
    c.reserved0 = c.reserved1 = c.reserved39 = kGarbage;
    c.clone_src = clone_src;
    c.clone_dest = clone_dest;
    c.clone_awaiting = &clone_awaiting;
    c.clone_delta_h = &clone_delta_h;
    c.clone_delta_v = &clone_delta_v;
    c.clone_org_h = clone_org_h;
    c.clone_org_v = clone_org_v;
    c.clone_dest_h = clone_dest_h;
    c.clone_dest_v = clone_dest_v;
    c.master_clone_delta_h = &master_clone_delta_h;
    c.master_clone_delta_v = &master_clone_delta_v;
    c.clone_cnt = &clone_cnt;
    c.clone_max = &clone_max;
    c.clone_following = &clone_following;
    c.grain_x_offset = &grain_x_offset;
    c.grain_y_offset = &grain_y_offset;
    c.sGrainCols = &sGrainCols;
    c.sGrainRows = &sGrainRows;
    c.sGrainTiledCols = &sGrainTiledCols;
    c.sGrainRowOrg = &sGrainRowOrg;
    c.sGrainColOrg = &sGrainColOrg;
    c.sGrainMin = &sGrainMin;
    c.sGrainMax = &sGrainMax;
    c.sGrainMedian = &sGrainMedian;
    c.penpic_nrows = &penpic_nrows;
    c.penpic_ncols = &penpic_ncols;
    c.n_rad_steps = &n_rad_steps;
    c.n_ang_steps = &n_ang_steps;
    c.n_squeeze_steps = &n_squeeze_steps;
    c.clone_buf_height = &clone_buf_height;
    c.clone_buf_width = &clone_buf_width;
    c.wellbuf_rect = &wellbuf_rect;
    c.fore_hsv = &fore_hsv;
    c.fore_rgb = &fore_rgb;
    c.back_rgb = &back_rgb;
    c.nvector = &nvector;
    c.draw_extents_timestamp = &draw_extents_timestamp;
    c.main_rsrcid = &main_rsrcid;
    c.application_rsrcid = &application_rsrcid;
    c.preserve_transparency = &preserve_transparency;
    c.pick_up_underlying_color = &pick_up_underlying_color;
    c.cur_radius = &cur_radius;
    c.last_dab_color = &last_dab_color;
    c.stroke_direc = &stroke_direc;
    c.sample_ramp = &sample_ramp;
    c.standard_colormodifyproc = &standard_colormodifyproc;
    c.colormodifyproc = &colormodifyproc;
    c.onColorVarialityChanged = ColorVariabilityChanged;
    c.storeproc = &storeproc;
    c.fBrushGlobals = &fBrushGlobals;
    c.pen_vector = &pen_vector;
    c.sGrainBody = &sGrainBody;
    c.fBrushes = &fBrushes;
    c.clone_source = &clone_source;
    c.main_drawing_picture = &main_drawing_picture;
    c.main_drawing_buffer = &main_drawing_buffer;
    c.main_buffer = &main_buffer;
    c.main_drawing_mask = &main_drawing_mask;
    c.main_drawing_undo = &main_drawing_undo;
    c.BSR = &BSR;
    c.bdef = &bdef;
    c.built_bdef = &built_bdef;
    c.replaying_stroke = &replaying_stroke;
    c.vpower = &vpower;
    c.vscale = &vscale;
    c.gMulticoreEnabled = &gMulticoreEnabled;
    return c;
}

TavrinGlobalFunctions TestBrushHost::Functions()
{
    return TavrinGlobalFunctions{
        TouchCanvas,
        TouchRect,
        PictureSize,
        PicturePixel,
        PicturePixelInterp,
        PictureRow,
        PutPictureRow,
        ClonePoint,
        MaskCombine,
        MaskCombine,
        MaskCombine,
        MaskCombine,
        MaskCombine,
        MaskCombine,
        PixelLayer,
        Pixel,
        Averaged,
        Averaged,
        AveragedComposited,
        PixelMask,
        Composited,
        CompositedBelow,
        MedianDye,
        Combine,
        SavePixelLayer,
        Tmap,
        Tmap,
        TmapComposited,
        TmapBelow,
        Tmap,
        Tmap,
        CompositedRowBelow,
        Neighborhood,
        CompositedRow,
        OriginH,
        OriginV,
        ArrowCursor,
        WaitCursor,
        BristleGhost,
        InvalRect,
        SaveForUndo,
        SaveForUndo,
        Nothing,
        Nothing,
        AddCloneDest,
        Nothing,
        SetDrawingBuffer,
        Nothing,
        MethodsCategory,
        Interpolate,
        Fraction,
        MeterStart,
        MeterDone,
        ReuseDab,
        FloatCombineSetup,
        Nothing,
        StopAlert,
        Grain,
        DirectionalGrain,
        TouchTile,
        Error,
        DrawPicture,
        PrintableColor,
        DrawStyle,
        InvalidateMixerWells,
        MixerWells,
        MixerCopy,
        MixerCopy,
        MixerCopy,
        MixerColor,
        MemoryPrep,
        Nothing,
        OutputPointUpdate,
        MappedTilt,
        MaxBrushRadius,
        NoBuffer,
        NoBuffer,
        NoBuffer,
        NoSize,
        NoBuffer,
        NoSize,
        NoUndo,
        NoUndo,
        RandomColor,
        StrokePreview,
        UseJitter,
    };
}

void TestBrushHost::ClearRecords()
{
    alerts.clear();
    progress.clear();
    meterTitles.clear();
    metersEnded = 0;
    cursors.clear();
    redraws.clear();
    mixerInvalidations = 0;
    reuseDabRequests = 0;
    colorVariabilityChanges = 0;
    cancelAnswers.clear();
}

void BrushEngineTest::SetUp()
{
    std::string pattern = ::testing::TempDir() + "brush-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    if (const char* value = std::getenv("XDG_CACHE_HOME"))
        savedCacheHome = value, hadCacheHome = true;
    setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    Platform::UseVirtualTicks(1000);

    IRIP* core = RIP_instance();
    core->SetSystemPreferences("");
    core->SetTileServerToMemorySwap(true);
    TileServerController::SetServerClientFactory(nullptr);
    ASSERT_TRUE(core->init());
    Platform::SetPhysicalMemoryOverride(uint64_t(2048) << 20);
    core->SetPhysicalMemoryUsage(80);

    // The application's resources as the build tree holds them.
    ASSERT_GE(Platform::LoadApplicationResourceFolder(Platform::BundleResourcesFolder() + "/Resources"), 1)
        << "no resources under " << Platform::BundleResourcesFolder();

    TestBrushHost& h = Host();
    h.ClearRecords();
    h.bdef = BrushDefinition();
    h.methodsCategory = 0;
    h.useJitter = false;
    h.strokePreview = false;
    h.built_bdef = BrushDefinition();
    h.BSR = BrushStateRec();
    h.pixels = core->CreatePictureDatabase(480, 480, 0xFFFFFF, tile_data_type(0), 0, 0);
    seed.store(0x1234567);
    random_going.store(true);
    BEInit(h.Context(), TestBrushHost::Functions());
    ASSERT_TRUE(BrushEngine_brush_init(*core));
    h.ClearRecords();
}

void BrushEngineTest::TearDown()
{
    BrushEngine_brush_terminate();
    TestBrushHost& h = Host();
    if (h.pixels && !h.pixels->dispose_database())
        delete h.pixels;
    h.pixels = nullptr;
    delete[] h.BSR.mask_table;
    h.BSR.mask_table = nullptr;
    RIP_terminate();
    Platform::SetPhysicalMemoryOverride(0);
    Platform::UseRealTicks();
    hadCacheHome ? setenv("XDG_CACHE_HOME", savedCacheHome.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
    std::system(("rm -rf '" + folder + "'").c_str());
}
