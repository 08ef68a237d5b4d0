// Dabs through the store procedure into a resident 1024 x 1024 layer: a
// circular one-step pen (radius 2: 8 x 8; radius 64: 132 x 132) in 4 x 4
// sub-pixel positions (and radius 160, 324 x 324, where forking may pay),
// its centres on a fixed path, methods "FlatOverwrite"
// (1) and "Opacity" (2), on one thread and on all the engine's threads.
// Each row times three passes of the same dabs per iteration, in rotating
// order: the store with the installed vector procedure (the subject),
// (a) memset-style stores over the same rows of the same tiles, and (b) the
// store with the plain form of the procedure. Counters: dabs_per_s and
// area_px_per_s (pen height x width per dab) of the subject; vs_fill (the
// subject's share of (a)'s speed) and vs_plain (its speed-up over (b)); a
// fourth pass stores the same dabs with a procedure that paints nothing
// (called row by row, as the plain form is): fixed_ns, its time a dab, is
// the cost of a dab whatever its pixels, and fixed_share its share of the
// subject's time.
// The "driver" row replays a recorded stroke (samples on the same kind of
// path) through the stroke driver with a plain circular one-step
// "FlatOverwrite" pen of radius 2 in 4 x 4 sub-pixel positions, on one
// thread: dabs_per_s counts the dabs the driver laid; vs_store is the time
// of storing the same dabs straight through the store procedure divided by
// the driver's, and driver_share the driver's added time per dab (spacing,
// expressions, well, placement) as a share of the store's.
// TAVRIN_DRIVER_SAMPLES sets the number of samples of the recorded stroke
// (1024 by default; more samples closer together cost more per dab).
// The pigment and mask rows: "Subtractive" (3), "BandpassSubtractive" (10),
// "Eraser" (15; with transparency preserved the colour eraser, else the
// eraser of the layer's top byte), "MaskColorize" (16), "RemoveDensity"
// (19), "IncreaseDensity" (20), "Frisket" (34) and "Linoleum" (39), the mask
// methods writing the layer pixels' top byte (their (a) fills the same
// pixels whole). The layer's top bytes are one value along the path (255,
// or what the mask rows before left), so "MaskColorize" looks up runs of
// one ramp index; "MaskColorizeVaried" paints a layer whose top bytes vary
// from pixel to pixel.
// The watercolour rows (22 to 30, radius 64) paint a second 1024 x 1024
// layer of watercolour kind with wet pigment, dried pigment and water
// cells on a paper of grain bytes; their (a) fills the wet pigment cells.
// "CloneOpacity" (11) rows paint the same dabs from a second 1024 x 1024
// picture: unwarped (an offset), under an affine and under a perspective
// clone mapping; compare their dabs_per_s with "Opacity" of the same dab.
// The impasto rows run the depth pass alone ("Pen", "PenLimit", "PenGrain",
// "PenOriginalLum", "PenWeaving" and the depth well) through the depth
// store into a resident 1024 x 1024 depth plane at depth 1.0 with
// smoothing 0.5; the grain, clone and well rows each span reads come from
// fixed 1024-wide rows handed over by a thin wrapper (one call per span for
// both forms). Their (a) fills the same depth cells.
// The buffered-store rows ("Drop" (17), "Comb" and "Random", radius 2 and
// 64) time each store beside flat overwrite (1) of the same dabs: vs_ref is
// the store's share of flat overwrite's speed, x_ref its time as a multiple
// of it. Their per-pixel samples and rows come from the layer's resident
// tiles through the host's pixel calls.
// The image hose rows place 2048 elements of 64 x 64 from a nozzle of 16
// along the same path through the element store, at full opacity: upright
// (copied row by row) and turned (a different angle each element, sampled
// bilinearly through the inverse map). Counters: elements_per_s and px_per_s
// (64 x 64 a placement), beside the reference of copying the same element
// rows into the same rectangles with pb_get and pb_put (vs_ref).
#include "BenchDabs.h"
#include "BenchSupport.h"

#include "BrushEngine/BERandomData.h"
#include "BrushEngine/Bristles.h"
#include "BrushEngine/MappedStroke.h"
#include "BrushEngine/BrushBuffers.h"
#include "BrushEngine/CloneMapping.h"
#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/ColorConverter.h"
#include "BrushEngine/CoverProcs.h"
#include "BrushEngine/DigitalWet.h"
#include "BrushEngine/DropStores.h"
#include "BrushEngine/CombStores.h"
#include "BrushEngine/DigitalWetProcs.h"
#include "BrushEngine/EraserProcs.h"
#include "BrushEngine/ImageHose.h"
#include "BrushEngine/ImpastoProcs.h"
#include "BrushEngine/MaskProcs.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/Pens.h"
#include "BrushEngine/StandardStores.h"
#include "BrushEngine/StoreContexts.h"
#include "BrushEngine/StrokeDriver.h"
#include "BrushEngine/PointOutput.h"
#include "BrushEngine/SubtractiveProcs.h"
#include "BrushEngine/WatercolorProcs.h"
#include "Platform/Memory/Memory.h"
#include "Source/Layers/Cruiser.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/RIPCombineKernels.h"

#include <omp.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kSide = 1024;

struct BenchHost
{
    BEStoreProc store = nullptr;
    BrushStateRec state;
    BrushDefinition variant, built;
    picture* target = nullptr;
    canvas* drawing = nullptr;
    mask_entry* mask = nullptr;
    IPictureDatabase* undo = nullptr;
    uint8_t multicore = 1;
    int16_t grainX = 0, grainY = 0, zero = 0;
    IPictureDatabase* pixels = nullptr;
    picture_database_holder holder{};
    // The clone set-up.
    picture* source = nullptr;
    IPictureDatabase* sourcePixels = nullptr;
    picture_database_holder sourceHolder{};
    double cloneSrc[8] = {}, cloneDest[8] = {};
    int16_t orgH[4] = {}, orgV[4] = {}, destH[4] = {}, destV[4] = {};
    int16_t deltaH = 0, deltaV = 0, masterH = 0, masterV = 0, count = 0, max = 0;
    int16_t bufHeight = 140, bufWidth = 140;
    Rect wellRect = {-70, -70, 70, 70};
    uint8_t following = 0;
    uint8_t preserve = 0;
    std::array<uint32_t, 256> ramp{};
    // The watercolour layer: pixels, water, dried and wet pigment cells.
    picture* wet = nullptr;
    IPictureDatabase* wetPlanes[4] = {};
    picture_database_holder wetHolders[4] = {};
    picture* pixelTarget = nullptr;
    // The paper: 256 x 256 grain bytes, each row continued for 249 more.
    int16_t grainRows = 256, grainCols = 256, grainTiled = 256 + 249;
    std::vector<char> grain;
    char* grainBody = nullptr;
    Handle grainHandle = nullptr;
    // The digital-wet methods' wet database (the marker rows paint the same cells).
    IPictureDatabase* digitalWet = nullptr;
    picture_database_holder digitalWetHolder{};
} gHost;

void Nothing() {}
void PictureSize(picture*, int16_t* height, int16_t* width)
{
    *height = *width = kSide;
}
int16_t Origin(layer*)
{
    return 0;
}
bool NoDirectionalGrain()
{
    return false;
}
// The host's touch with undo off: the tile loaded for writing.
void TouchTile(IPictureDatabase* database, int16_t column, int16_t row, bool, IPictureDatabase*)
{
    if (database)
        database->load_tile(column, row, true, false, false);
}
undo_stack_entry* NoUndo(canvas*)
{
    return nullptr;
}
void NoPoint(Point) {}
int16_t PlainCategory()
{
    return 0;
}
void NoAlert(int16_t) {}
// The 2 x 2 neighbourhood of (x - 0.5, y - 0.5), clamped to the picture,
// with 15-bit fractions; and its bilinear blend.
void Neighborhood(picture* source, int16_t, Fixed x, Fixed y, uint32_t* upper, uint32_t* lower, int16_t* fh,
                  int16_t* fv, const Rect*, int16_t)
{
    const int32_t sx = x - 0x8000, sy = y - 0x8000;
    *fh = int16_t((sx & 0xFFFF) >> 1);
    *fv = int16_t((sy & 0xFFFF) >> 1);
    const int c = std::clamp(sx >> 16, 0, kSide - 2), r = std::clamp(sy >> 16, 0, kSide - 2);
    IPictureDatabase* d = source->pd.database();
    d->pb_get(int16_t(r), int16_t(c), 2, upper);
    d->pb_get(int16_t(r + 1), int16_t(c), 2, lower);
}
uint32_t Interpolate(const uint32_t* upper, const uint32_t* lower, int16_t fh, int16_t fv)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        auto ch = [shift](uint32_t p) { return int64_t((p >> shift) & 0xFF); };
        int64_t top = ch(upper[0]) * (32768 - fh) + ch(upper[1]) * fh;
        int64_t bottom = ch(lower[0]) * (32768 - fh) + ch(lower[1]) * fh;
        out |= uint32_t((top * (32768 - fv) + bottom * fv + (int64_t(1) << 29)) >> 30) << shift;
    }
    return out;
}

void StartEngine()
{
    IRIP* core = RIP_instance();
    core->SetTileServerToMemorySwap(true);
    if (!core->init())
    {
        std::fprintf(stderr, "the raster core did not start\n");
        std::exit(1);
    }
    Platform::SetPhysicalMemoryOverride(uint64_t(4) << 30);
    core->SetPhysicalMemoryUsage(80);

    TavrinGlobalContext context = {};
    context.storeproc = &gHost.store;
    context.BSR = &gHost.state;
    context.bdef = &gHost.variant;
    context.built_bdef = &gHost.built;
    context.main_drawing_picture = &gHost.target;
    context.main_drawing_buffer = &gHost.drawing;
    context.main_buffer = &gHost.drawing;
    context.main_drawing_mask = &gHost.mask;
    context.main_drawing_undo = &gHost.undo;
    context.gMulticoreEnabled = &gHost.multicore;
    context.grain_x_offset = &gHost.grainX;
    context.grain_y_offset = &gHost.grainY;
    context.sGrainColOrg = &gHost.zero;
    context.sGrainRowOrg = &gHost.zero;
    context.clone_awaiting = &gHost.zero;
    context.clone_src = gHost.cloneSrc;
    context.clone_dest = gHost.cloneDest;
    context.clone_org_h = gHost.orgH;
    context.clone_org_v = gHost.orgV;
    context.clone_dest_h = gHost.destH;
    context.clone_dest_v = gHost.destV;
    context.clone_delta_h = &gHost.deltaH;
    context.clone_delta_v = &gHost.deltaV;
    context.master_clone_delta_h = &gHost.masterH;
    context.master_clone_delta_v = &gHost.masterV;
    context.clone_cnt = &gHost.count;
    context.clone_max = &gHost.max;
    context.clone_following = &gHost.following;
    context.clone_source = &gHost.source;
    context.clone_buf_height = &gHost.bufHeight;
    context.clone_buf_width = &gHost.bufWidth;
    context.wellbuf_rect = &gHost.wellRect;
    context.preserve_transparency = &gHost.preserve;
    context.sGrainRows = &gHost.grainRows;
    context.sGrainCols = &gHost.grainCols;
    context.sGrainTiledCols = &gHost.grainTiled;
    gHost.grain.resize(size_t(gHost.grainRows) * size_t(gHost.grainTiled));
    for (int r = 0; r < gHost.grainRows; ++r)
        for (int c = 0; c < gHost.grainTiled; ++c)
            gHost.grain[size_t(r * gHost.grainTiled + c)] = char(((c % 256) * 7 + r * 13) & 0xFF);
    gHost.grainBody = gHost.grain.data();
    gHost.grainHandle = &gHost.grainBody;
    context.sGrainBody = &gHost.grainHandle;
    TavrinGlobalFunctions functions = {};
    functions.clone_screen_update = NoPoint;
    functions.get_methods_category = PlainCategory;
    functions.composite_start = Nothing;
    functions.stop_alert = NoAlert;
    functions.pb_get_tmap_neighborhood = Neighborhood;
    functions.interpolate_neighborhood = Interpolate;
    functions.fdkTouchCanvas = Nothing;
    functions.fdkGetPictureSize = PictureSize;
    functions.GetOrgX = Origin;
    functions.GetOrgY = Origin;
    functions.GetDirectionalGrain = NoDirectionalGrain;
    functions.touch_tile = TouchTile;
    functions.get_latest_undo = NoUndo;
    BEInit(context, functions);
    if (!allocate_store_contexts())
    {
        std::fprintf(stderr, "no memory for the store contexts\n");
        std::exit(1);
    }
    BuildEngineRandomTables();

    // The layer, every tile resident and written once.
    gHost.pixels = core->CreatePictureDatabase(kSide, kSide, 0xFF336699u, tile_data_type(0), 0, 0);
    if (!gHost.pixels)
    {
        std::fprintf(stderr, "no layer\n");
        std::exit(1);
    }
    gHost.pixels->valid = 1;
    for (int row = 0; row < gHost.pixels->tilesDown; ++row)
        for (int column = 0; column < gHost.pixels->tilesAcross; ++column)
            if (!gHost.pixels->load_tile(int16_t(column), int16_t(row), true, false, false))
            {
                std::fprintf(stderr, "a tile did not load\n");
                std::exit(1);
            }
    gHost.target = new picture;
    gHost.holder = {gHost.pixels, 2};
    gHost.target->pd.holder = &gHost.holder;
    gHost.target->pd.attached = 1;
    // Its wet database, every tile resident, and the record that says so.
    gHost.digitalWet = core->CreatePictureDatabase(kSide, kSide, 0, tile_data_type(0), 0, 0);
    if (!gHost.digitalWet)
    {
        std::fprintf(stderr, "no wet database\n");
        std::exit(1);
    }
    for (int row = 0; row < gHost.digitalWet->tilesDown; ++row)
        for (int column = 0; column < gHost.digitalWet->tilesAcross; ++column)
            gHost.digitalWet->load_tile(int16_t(column), int16_t(row), true, false, false);
    {
        // Paint everywhere, so that density removal has cells to lighten.
        std::vector<uint32_t> wetRow(kSide, 0x41A08060u);
        for (int y = 0; y < kSide; ++y)
            gHost.digitalWet->pb_put(int16_t(y), 0, kSide, wetRow.data());
    }
    gHost.digitalWetHolder = {gHost.digitalWet, 2};
    gHost.target->fd.holder = &gHost.digitalWetHolder;
    gHost.target->fd.attached = 1;
    gHost.target->td.holder = &gHost.digitalWetHolder; // the marker rows paint the same cells
    gHost.target->td.attached = 1;
    gHost.target->digital_wet = new DigitalWet(nullptr, kDigitalWetUndoOperation, false);

    // The clone source: a second picture with a pattern of its own.
    gHost.sourcePixels = core->CreatePictureDatabase(kSide, kSide, 0, tile_data_type(0), 0, 0);
    if (!gHost.sourcePixels || !allocate_brush_buffers())
    {
        std::fprintf(stderr, "no clone source or clone buffers\n");
        std::exit(1);
    }
    gHost.sourcePixels->valid = 1;
    std::vector<uint32_t> row(kSide);
    for (int y = 0; y < kSide; ++y)
    {
        for (int x = 0; x < kSide; ++x)
            row[size_t(x)] =
                uint32_t((x * 3) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
        gHost.sourcePixels->pb_put(int16_t(y), 0, kSide, row.data());
    }
    gHost.source = new picture;
    gHost.source->height = gHost.source->width = kSide;
    gHost.sourceHolder = {gHost.sourcePixels, 2};
    gHost.source->pd.holder = &gHost.sourceHolder;
    gHost.source->pd.attached = 1;

    // The watercolour layer, its four planes resident.
    gHost.wet = new picture;
    gHost.wet->kind = kCruiserWaterColor;
    gHost.wet->height = gHost.wet->width = kSide;
    picture_database* handles[4] = {&gHost.wet->pd, &gHost.wet->wd, &gHost.wet->dd, &gHost.wet->fd};
    const tile_data_type types[4] = {tile_data_type(0), tile_data_floats, tile_data_dye, tile_data_dye};
    for (int i = 0; i < 4; ++i)
    {
        IPictureDatabase* plane = core->CreatePictureDatabase(kSide, kSide, 0, types[i], 0, 0);
        if (!plane)
        {
            std::fprintf(stderr, "no watercolour layer\n");
            std::exit(1);
        }
        plane->valid = 1;
        for (int row = 0; row < plane->tilesDown; ++row)
            for (int column = 0; column < plane->tilesAcross; ++column)
                if (!plane->load_tile(int16_t(column), int16_t(row), true, false, false))
                {
                    std::fprintf(stderr, "a watercolour tile did not load\n");
                    std::exit(1);
                }
        gHost.wetPlanes[i] = plane;
        gHost.wetHolders[i] = {plane, 2};
        handles[i]->holder = &gHost.wetHolders[i];
        handles[i]->attached = 1;
    }
    gHost.pixelTarget = gHost.target;

    gHost.variant.dab_type = kDabCircular;
    gHost.variant.use_multicore = 1;
    ColorConverter::Initialize();
    gHost.state.absorbance_table = ColorConverter::m_atab;
    gHost.state.density_table = ColorConverter::m_dtab;
    for (int i = 0; i < 256; ++i)
        gHost.ramp[size_t(i)] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2);
    set_brush_state_cur_color(0xFFC04020u);
    set_brush_state_opacity(0x8000);
    set_brush_state_grain_direct(0x8000); // the bandpass level
}

// A circular pen of radius r, (2r + 4) square, centred at a sub-pixel
// offset (fx, fy) in quarters; coverage falls off over one pixel.
pen_header* CircularPen(int r, int fx, int fy)
{
    int side = 2 * r + 4;
    auto* p = reinterpret_cast<pen_header*>(new uint8_t[sizeof(pen_header) + side * side]);
    p->height = p->width = int16_t(side);
    p->hot_v = p->hot_h = int16_t(side / 2);
    double cx = side / 2.0 + fx / 4.0, cy = side / 2.0 + fy / 4.0;
    uint8_t* mask = PenMask(p);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            double c = std::clamp(r + 0.5 - d, 0.0, 1.0);
            mask[y * side + x] = uint8_t(std::lround(c * 255));
        }
    return p;
}

using TavrinBench::Dab;
using TavrinBench::DabSet;

// The path: a Lissajous figure over the layer, count dabs, sub-pixel
// positions from the fractional parts.
std::unique_ptr<DabSet> MakeDabs(int radius, int count)
{
    auto set = std::make_unique<DabSet>();
    for (int i = 0; i < 16; ++i)
        set->pens[i] = CircularPen(radius, i % 4, i / 4);
    for (int i = 0; i < count; ++i)
    {
        double t = double(i) / count * 2 * M_PI;
        double x = 512 + 440 * std::sin(3 * t + 0.3), y = 512 + 440 * std::sin(2 * t);
        int fx = int(std::floor(x * 4)) & 3, fy = int(std::floor(y * 4)) & 3;
        Dab d;
        d.pen = set->pens[fy * 4 + fx];
        d.anchor.h = int16_t(std::floor(x));
        d.anchor.v = int16_t(std::floor(y));
        set->dabs.push_back(d);
        set->areaPerPass += int64_t(d.pen->height) * d.pen->width;
    }
    return set;
}

void StorePass(const DabSet& set)
{
    TavrinBench::StoreDabs(set, gHost.store, gHost.target, &gHost.state);
}

// (a): the colour stored over the rows of the same tiles the dab touches,
// its rows shared among threads as the store shares them.
void FillPass(const DabSet& set, IPictureDatabase* d, uint32_t colour)
{
    const int team = BrushEngineTeamSize();
    for (const Dab& dab : set.dabs)
    {
        Rect r;
        get_pen_rect(dab.pen, dab.anchor, &r);
        int top = std::max<int>(r.top, 0), left = std::max<int>(r.left, 0);
        int bottom = std::min<int>(r.bottom, kSide), right = std::min<int>(r.right, kSide);
        for (int tr = top / 240; tr <= (bottom - 1) / 240; ++tr)
            for (int tc = left / 240; tc <= (right - 1) / 240; ++tc)
            {
                ITile* tile = d->GetSlot(tc, tr)->RGetTile(false);
                if (!tile)
                    continue;
                int y0 = std::max(top, tr * 240) - tr * 240, y1 = std::min(bottom, tr * 240 + 240) - tr * 240;
                int x0 = std::max(left, tc * 240) - tc * 240, x1 = std::min(right, tc * 240 + 240) - tc * 240;
                int area = (y1 - y0) * (x1 - x0);
                if (team > 1 && area >= gParallelSpanPixels)
                {
#pragma omp parallel for schedule(static) num_threads(team)
                    for (int y = y0; y < y1; ++y)
                        std::fill_n(tile->Row(y) + x0, x1 - x0, colour);
                }
                else
                    for (int y = y0; y < y1; ++y)
                        std::fill_n(tile->Row(y) + x0, x1 - x0, colour);
            }
    }
}

void Install(int method, int threads)
{
    omp_set_num_threads(threads);
    // Code 115: the eraser with transparency preserved.
    gHost.preserve = method == 115;
    if (method == 115)
        method = 15;
    gHost.variant.pen_type = int16_t(method);
    gHost.target = method >= 22 && method <= 30 ? gHost.wet : gHost.pixelTarget;
    gHost.variant.wetness = 0.5f;
    gHost.variant.lbm_wetness = 0.5f;
    gHost.variant.concentration = 0.8f;
    gHost.variant.grain = 0.5f;
    SelectBrushEngineProcessorOptions(false, false);
    set_pen_type();
    // The colorize ramp: the bench's own, not build_mask_table's.
    gHost.state.mask_table = gHost.ramp.data();
}

BEVectorProc PlainOf(int method)
{
    switch (method)
    {
    case 1:
        return CoverReference::flat_overwrite;
    case 11:
        return CoverReference::clone_pen_opacity;
    case 3:
        return SubtractiveReference::pen_subtractive;
    case 10:
        return SubtractiveReference::bandpass_subtractive;
    case 15:
        return MaskReference::mask_eraser;
    case 115:
        return EraserReference::pen_eraser;
    case 16:
        return EraserReference::mask_colorize;
    case 19:
        return EraserReference::pen_remove_density;
    case 20:
        return EraserReference::pen_increase_density;
    case 34:
        return MaskReference::pen_mask;
    case 22:
        return WatercolorReference::grain_wet_subtractive;
    case 23:
        return WatercolorReference::wet_remove_density;
    case 24:
        return WatercolorReference::wet_subtractive;
    case 25:
        return WatercolorReference::wet_LBM_buildup;
    case 26:
        return WatercolorReference::wet_LBM_cover;
    case 27:
        return WatercolorReference::wet_LBM_replace;
    case 28:
        return WatercolorReference::wet_LBM_add_dried_buildup;
    case 29:
        return WatercolorReference::wet_LBM_add_dried_cover;
    case 30:
        return WatercolorReference::wet_LBM_oil;
    case 39:
        return MaskReference::pen_zbuf_mask;
    case 41:
    case 44:
        return DigitalWetReference::grain_digital_wet_subtractive;
    case 42:
        return DigitalWetReference::digital_wet_remove_density;
    case 43:
        return DigitalWetReference::digital_wet_diffuse_subtractive;
    case 45:
        return DigitalWetReference::grain_marker_opacity;
    default:
        return CoverReference::pen_opacity;
    }
}

// The clone mappings of the clone rows: 0 an offset, 1 affine (a turn and
// a scale), 2 perspective (a quadrilateral of the layer onto the whole
// source).
void SetCloneMapping(int warp)
{
    struct Points
    {
        int type, max;
        double dest[8], src[8];
    };
    static const Points kPoints[] = {
        {1, 1, {600, 500}, {500, 400}},
        {2, 2, {512, 512, 612, 512}, {500, 500, 590, 540}},
        {8, 4, {100, 100, 900, 120, 880, 900, 120, 880}, {0, 0, 1023, 0, 1023, 1023, 0, 1023}},
    };
    const Points& p = kPoints[warp];
    gHost.variant.clone_type = uint8_t(p.type);
    gHost.max = int16_t(p.max);
    gHost.count = int16_t(p.max);
    for (int i = 0; i < 4; ++i)
    {
        gHost.cloneDest[2 * i] = p.dest[2 * i], gHost.cloneDest[2 * i + 1] = p.dest[2 * i + 1];
        gHost.cloneSrc[2 * i] = p.src[2 * i], gHost.cloneSrc[2 * i + 1] = p.src[2 * i + 1];
        gHost.destH[i] = int16_t(p.dest[2 * i]), gHost.destV[i] = int16_t(p.dest[2 * i + 1]);
        gHost.orgH[i] = int16_t(p.src[2 * i]), gHost.orgV[i] = int16_t(p.src[2 * i + 1]);
    }
    refigure_clone_mapping();
}

// Times the fast form (0), the flat fill of the same cells (1) and the plain
// form (2) in rotation, with (3) the same store painting nothing where asked,
// the fast form as the iteration time, and reports the fast form's rates and
// the ratios.
template <class Pass>
void InterleaveFastFillPlain(benchmark::State& state, const DabSet& set, Pass&& timed, int passes = 3)
{
    double seconds[4] = {0, 0, 0, 0};
    auto pass = [&](int which)
    {
        double s = timed(which);
        seconds[which] += s;
        return s;
    };
    for (int which = 0; which < passes; ++which)
        pass(which), seconds[which] = 0; // warm
    int rotation = 0;
    for (auto _ : state)
    {
        for (int k = 0; k < passes; ++k)
        {
            int which = (k + rotation) % passes;
            double s = pass(which);
            if (which == 0)
                state.SetIterationTime(s);
        }
        rotation = (rotation + 1) % passes;
    }
    double n = double(state.iterations());
    if (seconds[0] > 0)
    {
        state.counters["dabs_per_s"] = double(set.dabs.size()) * n / seconds[0];
        state.counters["area_px_per_s"] = double(set.areaPerPass) * n / seconds[0];
        state.counters["vs_fill"] = seconds[1] / seconds[0];
        state.counters["vs_plain"] = seconds[2] / seconds[0];
        if (passes > 3)
        {
            state.counters["fixed_ns"] = seconds[3] * 1e9 / (double(set.dabs.size()) * n);
            state.counters["fixed_share"] = seconds[3] / seconds[0];
        }
    }
    state.counters["threads"] = BrushEngineTeamSize();
    state.counters["load"] = TavrinBench::LoadAverage();
}

// The procedure of pass (3): paints nothing, so that the pass times what
// every dab costs whatever its pixels (the store's checks, the tile's pin,
// its undo touch, the row calls).
void PaintNothing(VectorBrushMessage*, BrushStateRec*) {}

// Code 216: "MaskColorize" over a layer whose top bytes (the ramp's
// indices) vary from pixel to pixel, set again before each pass of the
// procedure (untimed: (a) fills them with one value).
constexpr int kVariedColorize = 216;

// The layer's top bytes varied, or (after the row) the layer as it was made.
void VaryTopBytes(bool varied = true)
{
    std::vector<uint32_t> row(kSide);
    for (int y = 0; y < kSide; ++y)
    {
        for (int x = 0; x < kSide; ++x)
            row[size_t(x)] =
                varied ? uint32_t((x * x * 31 + y * 17 + x * y) & 0xFF) << 24 | 0x336699u : 0xFF336699u;
        gHost.pixels->pb_put(int16_t(y), 0, kSide, row.data());
    }
}

void RunRow(benchmark::State& state, int method, int threads, const DabSet& set)
{
    using Clock = std::chrono::steady_clock;
    const bool varied = method == kVariedColorize;
    if (varied)
        method = 16;
    Install(method, threads);
    const BEVectorProc fast = vectorproc, plain = PlainOf(method);
    auto pass = [&](int which)
    {
        if (varied && which != 1)
            VaryTopBytes();
        auto start = Clock::now();
        if (which == 1)
            FillPass(set, gHost.target == gHost.wet ? gHost.wetPlanes[3] : gHost.pixels,
                     gHost.state.cur_color);
        else
        {
            vectorproc = which == 0 ? fast : which == 2 ? plain : PaintNothing;
            StorePass(set);
        }
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    InterleaveFastFillPlain(state, set, pass, 4);
    vectorproc = fast;
    if (varied)
        VaryTopBytes(false);
}

std::unique_ptr<DabSet> gSmall, gLarge, gHuge;

// The stroke driver's host variables and the recorded stroke.
struct DriverHost
{
    int16_t one = 1;
    int16_t nvector = 1;
    aa_pen step{};
    aa_pen* vector[1] = {&step};
    aa_pen** penVector = vector;
    Ptr masks[16] = {};
    int32_t radius = 0, direction = 0;
    uint32_t lastDab = 0, foreHsv = 0, foreRgb = 0xC04020, stamp = 0;
    BEColorModifyProc colour = nullptr;
    std::vector<BrushSavePnt> samples;
    DabSet laid; // the dabs of one replay, for the store-only pass (pens not owned)
} gDriver;

void RecordDab(pen_header* pen, Point anchor, int32_t*, void*, BrushStateRec*)
{
    gDriver.laid.dabs.push_back({pen, anchor});
}

void DriverPass()
{
    StrokeParams params{};
    params.direction = &gDriver.direction;
    StructuredCloneParams clone;
    const double centre[2] = {0, 0};
    BrushSavePnt s = gDriver.samples[0];
    BrushEngine_brush_first_point(&s, params, clone, false, 0, nullptr, 0, centre);
    for (size_t i = 1; i < gDriver.samples.size(); ++i)
    {
        s = gDriver.samples[i];
        BrushEngine_brush_next_point(&s, params, clone, false, 0, nullptr, 0, centre);
    }
    BrushEngine_brush_draw_end(0);
}

void SetUpDriver()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (int i = 0; i < 16; ++i)
    {
        gDriver.masks[i] = reinterpret_cast<Ptr>(gSmall->pens[size_t(i)]);
        gDriver.step.pens[i] = &gDriver.masks[i];
    }
    // The placement clips to the picture's size.
    gHost.target->height = gHost.target->width = kSide;
    gDriver.step.radius = 2 << 16;
    gDriver.step.grid = 4;
    gDriver.step.backwards[0] = gDriver.step.backwards[3] = 0x10000;
    glbTavrin.n_rad_steps = glbTavrin.n_ang_steps = glbTavrin.n_squeeze_steps = &gDriver.one;
    glbTavrin.nvector = &gDriver.nvector;
    glbTavrin.pen_vector = &gDriver.penVector;
    glbTavrin.cur_radius = &gDriver.radius;
    glbTavrin.last_dab_color = &gDriver.lastDab;
    glbTavrin.fore_hsv = &gDriver.foreHsv;
    glbTavrin.fore_rgb = &gDriver.foreRgb;
    glbTavrin.stroke_direc = &gDriver.direction;
    glbTavrin.draw_extents_timestamp = &gDriver.stamp;
    glbTavrin.colormodifyproc = &gDriver.colour;
    // 1024 samples on the Lissajous path (about 6.5 pixels apart, a quick
    // stroke of a 200 Hz tablet) with pressure varying; "advance"
    // 0.5 of radius 2: a dab every pixel.
    const int count =
        std::getenv("TAVRIN_DRIVER_SAMPLES") ? std::atoi(std::getenv("TAVRIN_DRIVER_SAMPLES")) : 1024;
    for (int i = 0; i < std::max(count, 2); ++i)
    {
        const double t = double(i) / std::max(count, 2) * 2 * M_PI;
        BrushSavePnt p{};
        p.x = int32_t((512 + 440 * std::sin(3 * t + 0.3)) * 65536);
        p.y = int32_t((512 + 440 * std::sin(2 * t)) * 65536);
        p.time = i;
        p.pressure = int32_t(0x8000 + 0x7000 * std::sin(5 * t));
        gDriver.samples.push_back(p);
    }
}

void RunDriverRow(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    SetUpDriver();
    Install(1, 1);
    gHost.variant.advance = 0.5f;
    gHost.variant.min_advance = 0;
    update_transform();
    const BEStoreProc store = gHost.store;
    gHost.store = RecordDab;
    gDriver.laid.dabs.clear();
    DriverPass();
    gHost.store = store;
    const double dabs = double(gDriver.laid.dabs.size());
    double driver = 0, direct = 0;
    DriverPass(), StorePass(gDriver.laid); // warm
    for (auto _ : state)
    {
        auto start = Clock::now();
        DriverPass();
        benchmark::ClobberMemory();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        driver += s;
        state.SetIterationTime(s);
        start = Clock::now();
        StorePass(gDriver.laid);
        benchmark::ClobberMemory();
        direct += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double n = double(state.iterations());
    if (driver > 0 && direct > 0)
    {
        state.counters["dabs_per_s"] = dabs * n / driver;
        state.counters["vs_store"] = direct / driver;
        state.counters["driver_share"] = (driver - direct) / direct;
    }
    state.counters["dabs_per_pass"] = dabs;
    state.counters["threads"] = BrushEngineTeamSize();
    state.counters["load"] = TavrinBench::LoadAverage();
}

// ---- The impasto depth pass.
IPictureDatabase* gDepth = nullptr;
picture_database_holder gDepthHolder{};
uint8_t gGrainRow[kSide];
uint32_t gSourceRow[kSide];

uint32_t FlatAverage(picture*, int32_t, int32_t, int32_t)
{
    return 0x8000;
}

void SetUpDepth()
{
    if (gDepth)
        return;
    gDepth = RIP_instance()->CreatePictureDatabase(kSide, kSide, 0x8000, tile_data_integers, 0.0, 65535.0);
    if (!gDepth)
    {
        std::fprintf(stderr, "no depth plane\n");
        std::exit(1);
    }
    gDepth->valid = 1;
    for (int row = 0; row < gDepth->tilesDown; ++row)
        for (int column = 0; column < gDepth->tilesAcross; ++column)
            if (!gDepth->load_tile(int16_t(column), int16_t(row), true, false, false))
            {
                std::fprintf(stderr, "a depth tile did not load\n");
                std::exit(1);
            }
    gDepthHolder = {gDepth, 2};
    gHost.pixelTarget->dd.holder = &gDepthHolder;
    gHost.pixelTarget->dd.attached = 1;
    glbFunc.load_averaged_pixel_depth = FlatAverage;
    for (int x = 0; x < kSide; ++x)
    {
        gGrainRow[x] = uint8_t((x * 37) ^ (x >> 3));
        gSourceRow[x] =
            uint32_t((x * 3) & 0xFF) << 16 | uint32_t((x * 5) & 0xFF) << 8 | uint32_t((x * 7) & 0xFF);
    }
}

// The grain, clone and well rows of a span, then the procedure.
template <BEVectorProc Proc> void WithRows(VectorBrushMessage* m, BrushStateRec* s)
{
    m->grain = gGrainRow + m->h;
    m->clone = gSourceRow + m->h;
    Proc(m, s);
}

#define TAVRIN_IMPASTO_PAIR(name)                                                                            \
    {                                                                                                        \
        WithRows<name>, WithRows<ImpastoReference::name>                                                     \
    }
struct DepthForms
{
    BEVectorProc fast, plain;
};
const DepthForms kDepthForms[] = {TAVRIN_IMPASTO_PAIR(vp_pen),       TAVRIN_IMPASTO_PAIR(vp_pen_limit),
                                  TAVRIN_IMPASTO_PAIR(vp_pen_grain), TAVRIN_IMPASTO_PAIR(vp_clone),
                                  TAVRIN_IMPASTO_PAIR(vp_weaving),   TAVRIN_IMPASTO_PAIR(vp_vector)};
#undef TAVRIN_IMPASTO_PAIR

void DepthPass(const DabSet& set)
{
    for (const Dab& d : set.dabs)
        pen_depth_store(d.pen, d.anchor, nullptr, gHost.target, &gHost.state);
}

void RunDepthRow(benchmark::State& state, int form, int threads, const DabSet& set)
{
    using Clock = std::chrono::steady_clock;
    Install(1, threads); // the pixel layer, which carries the depth plane
    SetUpDepth();
    gHost.variant.radius = 64;
    impastotileproc = regular_tile;
    gHost.state.depth = 0x10000;
    gHost.state.depth_8_8 = 0x100;
    gHost.state.smoothing = 0x8000;
    gHost.state.smoothing_8_8 = 0x80;
    gHost.state.z_drawing_mask = 0;
    const DepthForms forms = kDepthForms[form];
    auto pass = [&](int which)
    {
        auto start = Clock::now();
        if (which == 1)
            FillPass(set, gDepth, 0x8000);
        else
        {
            impastovectorproc = which == 0 ? forms.fast : forms.plain;
            DepthPass(set);
        }
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    InterleaveFastFillPlain(state, set, pass);
    impastovectorproc = nullptr;
}

void RegisterDepthRows(int all)
{
    const char* names[] = {"Pen", "PenLimit", "PenGrain", "PenOriginalLum", "PenWeaving", "DepthWell"};
    for (int form = 0; form < 6; ++form)
        for (int threads : {1, all})
        {
            std::string name = std::string("dabs/impasto/") + names[form] + "/radius64" +
                               (threads == 1 ? "/one_thread" : "/all_threads");
            const DabSet* set = gLarge.get();
            TavrinBench::BesideReference(name, benchmark::kMicrosecond,
                                         [form, threads, set](benchmark::State& state)
                                         { RunDepthRow(state, form, threads, *set); });
        }
}

// A 30-bristle rake over the recorded stroke: every bristle that touches
// lays its own dab train of the same pen through the same store.
void RunRakeRow(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    SetUpDriver();
    Install(1, 1);
    if (!init_bristles())
    {
        state.SkipWithError("no memory for the bristles");
        return;
    }
    BrushDefinition& v = gHost.variant;
    const BrushDefinition kept = v;
    v.stroke_type = kStrokeRake;
    v.njitter = 30;
    v.radius = 2;
    v.bristle_scale = 6;
    v.contact_angle = 1.2f;
    v.turn = 0.5f;
    v.advance = 0.5f;
    v.min_advance = 0;
    update_transform();
    const BEStoreProc store = gHost.store;
    gHost.store = RecordDab;
    gDriver.laid.dabs.clear();
    DriverPass();
    gHost.store = store;
    const double dabs = double(gDriver.laid.dabs.size());
    double seconds = 0;
    DriverPass(); // warm
    for (auto _ : state)
    {
        const auto start = Clock::now();
        DriverPass();
        benchmark::ClobberMemory();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += s;
        state.SetIterationTime(s);
    }
    if (seconds > 0)
        state.counters["dabs_per_s"] = dabs * double(state.iterations()) / seconds;
    state.counters["dabs_per_pass"] = dabs;
    state.counters["load"] = TavrinBench::LoadAverage();
    v = kept;
    update_transform();
}

// A mapped stroke of radius 8 along the recorded stroke's path ("Linear"
// profile, a colour ramp): every segment drawn as two warped
// quadrilaterals and its joins.
struct PixelCount
{
    int64_t pixels = 0;
    static void Count(void* self, uint32_t*, float, float, int16_t, int16_t, int16_t, int16_t, picture*, bool)
    {
        ++static_cast<PixelCount*>(self)->pixels;
    }
    static void Count8(void* self, uint8_t*, float, float, int16_t, int16_t, int16_t, int16_t, picture*, bool)
    {
        ++static_cast<PixelCount*>(self)->pixels;
    }
};

void MappedPass(CMappedStroke& stroke)
{
    CRect changed;
    const uint32_t a = 0x00C04020, b = 0x002040C0;
    for (size_t i = 1; i < gDriver.samples.size(); ++i)
    {
        const BrushSavePnt &p = gDriver.samples[i - 1], &q = gDriver.samples[i];
        CPoint2D p0, p1;
        p0.x = float(p.x / 65536.0), p0.y = float(p.y / 65536.0);
        p1.x = float(q.x / 65536.0), p1.y = float(q.y / 65536.0);
        stroke.RenderLine(p0, p1, 8, 8, 1, 1, a, b, changed, false);
    }
    stroke.RenderLineEnd(changed, false);
}

void RunMappedStrokeRow(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    SetUpDriver();
    Install(2, 1);
    gHost.variant.profile = kProfileLinear;
    gHost.variant.brush_source = 0;
    std::unique_ptr<CMappedStroke> stroke(CMappedStroke::Create(gHost.target, nullptr, nullptr, 0));
    if (!stroke)
    {
        state.SkipWithError("no memory for the stroke");
        return;
    }
    PixelCount count;
    stroke->Renderer()->SetPixelProc(&count, PixelCount::Count, PixelCount::Count8);
    const int64_t trianglesBefore = stroke->Renderer()->trianglesOutput;
    MappedPass(*stroke);
    const double triangles = double(stroke->Renderer()->trianglesOutput - trianglesBefore);
    stroke->Renderer()->SetPixelProc(stroke.get(), CMappedStroke::WritePixel, CMappedStroke::WritePixel8);
    const double pixels = double(count.pixels), segments = double(gDriver.samples.size() - 1);
    double seconds = 0;
    MappedPass(*stroke); // warm
    for (auto _ : state)
    {
        const auto start = Clock::now();
        MappedPass(*stroke);
        benchmark::ClobberMemory();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += s;
        state.SetIterationTime(s);
    }
    const double n = double(state.iterations());
    if (seconds > 0)
    {
        state.counters["px_per_s"] = pixels * n / seconds;
        state.counters["segments_per_s"] = segments * n / seconds;
    }
    state.counters["px_per_pass"] = pixels;
    state.counters["triangles_per_pass"] = triangles;
    state.counters["load"] = TavrinBench::LoadAverage();
}

// The image hose: a nozzle of 4 x 4 elements of 64 x 64 with noise colours
// and a transparent rim, placed along the path.
constexpr int kElement = 64;

struct HoseSet
{
    picture* nozzle = nullptr;
    IPictureDatabase* pixels = nullptr;
    picture_database_holder holder{};
    StructuredCloneParams params;
    int16_t bufferWidth = 0, last[3] = {0, 0, 0};
    void *buf = nullptr, *buf_2 = nullptr, *buf_3 = nullptr;
    struct Place
    {
        int32_t xy[2];
        int32_t rank;
        uint32_t angle;
    };
    std::vector<Place> places;
};
std::unique_ptr<HoseSet> gHose;

// Bilinear nozzle sample at (x - 0.5, y - 0.5), clamped to the nozzle.
uint32_t NozzleSample(picture* p, Fixed x, Fixed y)
{
    const int32_t sx = x - 0x8000, sy = y - 0x8000;
    const int side = 4 * kElement;
    const int c = std::clamp(sx >> 16, 0, side - 2), r = std::clamp(sy >> 16, 0, side - 2);
    uint32_t upper[2], lower[2];
    IPictureDatabase* d = p->pd.database();
    d->pb_get(int16_t(r), int16_t(c), 2, upper);
    d->pb_get(int16_t(r + 1), int16_t(c), 2, lower);
    return Interpolate(upper, lower, int16_t((sx & 0xFFFF) >> 1), int16_t((sy & 0xFFFF) >> 1));
}

void MaxFlat(uint32_t* d, const uint32_t* s, int16_t n)
{
    RIP_fc_max_mask_flat(d, const_cast<uint32_t*>(s), n);
}
void OpacityFlat(uint32_t* d, const uint32_t* s, int16_t n)
{
    RIP_fc_opacity_mask_flat(d, const_cast<uint32_t*>(s), n);
}

std::unique_ptr<HoseSet> MakeHose(int count)
{
    auto set = std::make_unique<HoseSet>();
    const int side = 4 * kElement;
    set->pixels = RIP_instance()->CreatePictureDatabase(side, side, 0, tile_data_type(0), 0, 0);
    if (!set->pixels)
    {
        std::fprintf(stderr, "no nozzle\n");
        std::exit(1);
    }
    set->pixels->valid = 1;
    std::vector<uint32_t> row(static_cast<size_t>(side));
    uint32_t noise = 0x2545F491u;
    for (int y = 0; y < side; ++y)
    {
        TavrinBench::FillNoise(row.data(), row.size(), noise);
        for (int x = 0; x < side; ++x)
        {
            const int ex = x % kElement, ey = y % kElement;
            const bool rim = ex < 4 || ey < 4 || ex >= kElement - 4 || ey >= kElement - 4;
            row[size_t(x)] = (row[size_t(x)] & 0xFFFFFF) | (rim ? 0xFF000000u : 0u);
        }
        set->pixels->pb_put(int16_t(y), 0, int16_t(side), row.data());
    }
    set->nozzle = new picture;
    set->nozzle->height = set->nozzle->width = int16_t(side);
    set->holder = {set->pixels, 2};
    set->nozzle->pd.holder = &set->holder;
    set->nozzle->pd.attached = 1;
    // The element store reads the target's own size.
    gHost.target->height = gHost.target->width = int16_t(kSide);
    StructuredCloneParams& p = set->params;
    p.source = set->nozzle;
    p.cols = 4;
    p.item_width = p.item_height = kElement;
    p.rank_1_items = 16;
    p.index_rank = 1;
    p.buffer_width = &set->bufferWidth;
    p.buf = &set->buf, p.buf_2 = &set->buf_2, p.buf_3 = &set->buf_3;
    p.last_rank_1 = &set->last[0], p.last_rank_2 = &set->last[1], p.last_rank_3 = &set->last[2];
    for (int i = 0; i < count; ++i)
    {
        double t = double(i) / count * 2 * M_PI;
        double x = 512 + 440 * std::sin(3 * t + 0.3), y = 512 + 440 * std::sin(2 * t);
        set->places.push_back({{int32_t(x * 65536), int32_t(y * 65536)},
                               int32_t((uint32_t(i) * 0x9E3779B9u) >> 16),
                               uint32_t(i * 0x0A3D + 0x0123) & 0xFFFF});
    }
    return set;
}

void HosePass(bool turned)
{
    Rect out;
    for (const HoseSet::Place& e : gHose->places)
    {
        int32_t xy[2] = {e.xy[0], e.xy[1]};
        structured_clone_store(gHost.target, xy, e.rank, 0, 0, turned ? (e.angle ? e.angle : 1) : 0, 0x10000,
                               &out, true, &gHose->params);
    }
}

// The reference: the same element rows copied into the same rectangles.
void HoseCopyPass()
{
    std::vector<uint32_t> row(kElement);
    IPictureDatabase* nozzle = gHose->pixels;
    IPictureDatabase* target = gHost.pixels;
    for (const HoseSet::Place& e : gHose->places)
    {
        const int index = (e.rank * 16) >> 16;
        const int top = ((e.xy[1] + 0x8000) >> 16) - kElement / 2,
                  left = ((e.xy[0] + 0x8000) >> 16) - kElement / 2;
        for (int r = 0; r < kElement; ++r)
        {
            nozzle->pb_get(int16_t((index / 4) * kElement + r), int16_t((index % 4) * kElement), kElement,
                           row.data());
            target->pb_put(int16_t(top + r), int16_t(left), kElement, row.data());
        }
    }
}

void RunHoseRow(benchmark::State& state, bool turned)
{
    glbFunc.pb_get_tmap_alpha = NozzleSample;
    glbFunc.fc_max_mask_flat = MaxFlat;
    glbFunc.fc_opacity_mask_flat = OpacityFlat;
    set_brush_state_opacity(0x10000);
    gHost.state.grain_u16 = 0xFFFF;
    gHost.state.mask_mode = 1;
    gHost.state.layer_alpha = gHost.state.masked_target = 0;
    const TavrinBench::PairedTimes t = TavrinBench::RunBesideReference(
        state, [turned] { HosePass(turned); }, HoseCopyPass);
    set_brush_state_opacity(0x8000);
    set_brush_state_grain_direct(0x8000);
    if (t.subjectSeconds > 0)
    {
        const double elements = double(gHose->places.size()) * double(t.passes);
        state.counters["elements_per_s"] = elements / t.subjectSeconds;
        state.counters["px_per_s"] = elements * kElement * kElement / t.subjectSeconds;
    }
}

// ---- The buffered stores (drop, comb, random) beside flat overwrite of the
// same dabs. Their samples go through the host's pixel and row reads, here
// straight from the layer's resident tiles: no lock, no copy of a tile.
uint32_t ResidentPixel(int32_t x, int32_t y)
{
    x = std::clamp(x, 0, kSide - 1);
    y = std::clamp(y, 0, kSide - 1);
    ITile* tile = gHost.pixels->GetSlot(int16_t(x / 240), int16_t(y / 240))->RGetTile(false);
    return tile ? tile->Row(y % 240)[x % 240] : 0xFF000000u;
}
void HostPixel(picture*, int16_t, uint32_t* pixel, int32_t x, int32_t y)
{
    *pixel = ResidentPixel(x, y);
}
// Bilinear between the four pixels around (x - 0.5, y - 0.5), 16.16.
void HostPixelInterpolated(picture*, int16_t, uint32_t* pixel, Fixed x, Fixed y)
{
    const int32_t sx = x - 0x8000, sy = y - 0x8000;
    const int c = sx >> 16, r = sy >> 16;
    const uint32_t upper[2] = {ResidentPixel(c, r), ResidentPixel(c + 1, r)};
    const uint32_t lower[2] = {ResidentPixel(c, r + 1), ResidentPixel(c + 1, r + 1)};
    *pixel = Interpolate(upper, lower, int16_t((sx & 0xFFFF) >> 1), int16_t((sy & 0xFFFF) >> 1));
}
// A row's pixels tile by tile; outside the layer a read gives 0xFF000000
// and a write nothing.
template <bool Put, class Pixels> void ResidentRow(int16_t row, int16_t column, int16_t count, Pixels* pixels)
{
    for (int x = column, end = column + count; x < end;)
    {
        if (row < 0 || row >= kSide || x < 0 || x >= kSide)
        {
            if constexpr (!Put)
                pixels[x - column] = 0xFF000000u;
            ++x;
            continue;
        }
        const int n = std::min({end, (x / 240 + 1) * 240, kSide}) - x;
        ITile* tile = gHost.pixels->GetSlot(int16_t(x / 240), int16_t(row / 240))->RGetTile(false);
        if (tile)
        {
            uint32_t* at = tile->Row(row % 240) + x % 240;
            if constexpr (Put)
                std::copy_n(pixels + (x - column), n, at);
            else
                std::copy_n(at, n, pixels + (x - column));
        }
        x += n;
    }
}
void HostGetRow(picture*, int16_t, int16_t row, int16_t column, int16_t count, uint32_t* pixels)
{
    ResidentRow<false>(row, column, count, pixels);
}
void HostPutRow(picture*, int16_t, int16_t row, int16_t column, int16_t count, const uint32_t* pixels)
{
    ResidentRow<true>(row, column, count, pixels);
}
void HostTouchRect(const Rect*, picture*, int16_t) {} // undo off, every tile resident

struct DabProcedures
{
    BEStoreProc store;
    BETileProc tile;
    BEVectorProc vector;
    static DabProcedures Now() { return {gHost.store, tileproc, vectorproc}; }
    void Install() const { gHost.store = store, tileproc = tile, vectorproc = vector; }
};

// kind: 0 drop (method 17), 1 comb, 2 random. A fixed stroke direction
// (half a radian), the radius of the set's pens.
void RunBufferedRow(benchmark::State& state, int kind, int threads, const DabSet& set, int radius)
{
    const TavrinGlobalFunctions savedFunctions = glbFunc;
    int32_t* const savedDirection = glbTavrin.stroke_direc;
    int32_t* const savedRadius = glbTavrin.cur_radius;
    int32_t direction = 0x8000, radius16 = radius << 16;
    glbTavrin.stroke_direc = &direction;
    glbTavrin.cur_radius = &radius16;
    glbFunc.fdkGetPicturePixel = HostPixel;
    glbFunc.fdkGetPicturePixelInterp = HostPixelInterpolated;
    glbFunc.fdkGetPictureRow = HostGetRow;
    glbFunc.fdkPutPictureRow = HostPutRow;
    glbFunc.fdkTouchRect = HostTouchRect;
    Install(1, threads);
    const DabProcedures flat = DabProcedures::Now();
    if (kind == 0)
        Install(17, threads);
    else if (kind == 1)
        set_comb_brush_type();
    else
        set_random_brush_type();
    const DabProcedures subject = DabProcedures::Now();
    const TavrinBench::PairedTimes t = TavrinBench::RunBesideReference(
        state,
        [&]
        {
            subject.Install();
            StorePass(set);
        },
        [&]
        {
            flat.Install();
            StorePass(set);
        });
    if (t.subjectSeconds > 0)
    {
        state.counters["dabs_per_s"] = double(set.dabs.size()) * double(t.passes) / t.subjectSeconds;
        state.counters["area_px_per_s"] = double(set.areaPerPass) * double(t.passes) / t.subjectSeconds;
    }
    state.counters["threads"] = BrushEngineTeamSize();
    flat.Install();
    glbFunc = savedFunctions;
    glbTavrin.stroke_direc = savedDirection;
    glbTavrin.cur_radius = savedRadius;
}

void RegisterRows()
{
    StartEngine();
    // The forking threshold may be set for a run, to find where forking pays.
    if (const char* pixels = std::getenv("TAVRIN_PARALLEL_SPAN_PIXELS"))
        gParallelSpanPixels = std::atoi(pixels);
    benchmark::AddCustomContext("parallel_span_pixels", std::to_string(gParallelSpanPixels));
    gSmall = MakeDabs(2, 8192);
    gLarge = MakeDabs(64, 256);
    gHuge = MakeDabs(160, 64);
    const int all = BrushEngineThreadCount();
    struct Method
    {
        const char* name;
        int code;
    };
    const Method methods[] = {{"FlatOverwrite", 1}, {"Opacity", 2}};
    for (const Method& m : methods)
        for (int radius : {2, 64, 160})
            for (int threads : {1, all})
            {
                std::string name = std::string("dabs/") + m.name + "/radius" + std::to_string(radius) +
                                   (threads == 1 ? "/one_thread" : "/all_threads");
                const DabSet* set = radius == 2 ? gSmall.get() : radius == 64 ? gLarge.get() : gHuge.get();
                int code = m.code;
                TavrinBench::BesideReference(name, benchmark::kMicrosecond,
                                             [code, threads, set](benchmark::State& state)
                                             { RunRow(state, code, threads, *set); });
            }
    TavrinBench::BesideReference("dabs/driver/FlatOverwrite/radius2/one_thread", benchmark::kMicrosecond,
                                 [](benchmark::State& state) { RunDriverRow(state); });
    TavrinBench::BesideReference("dabs/rake30/FlatOverwrite/radius2/one_thread", benchmark::kMicrosecond,
                                 [](benchmark::State& state) { RunRakeRow(state); });
    TavrinBench::BesideReference("rendered/mapped_stroke/radius8/one_thread", benchmark::kMicrosecond,
                                 [](benchmark::State& state) { RunMappedStrokeRow(state); });
    const Method pigment[] = {{"Subtractive", 3},      {"BandpassSubtractive", 10},
                              {"Eraser", 115},         {"EraserTopByte", 15},
                              {"MaskColorize", 16},    {"RemoveDensity", 19},
                              {"IncreaseDensity", 20}, {"Frisket", 34},
                              {"Linoleum", 39},        {"MaskColorizeVaried", kVariedColorize}};
    for (const Method& m : pigment)
        for (int radius : {2, 64})
            for (int threads : {1, all})
            {
                std::string name = std::string("dabs/") + m.name + "/radius" + std::to_string(radius) +
                                   (threads == 1 ? "/one_thread" : "/all_threads");
                const DabSet* set = radius == 2 ? gSmall.get() : gLarge.get();
                int code = m.code;
                TavrinBench::BesideReference(name, benchmark::kMicrosecond,
                                             [code, threads, set](benchmark::State& state)
                                             { RunRow(state, code, threads, *set); });
            }
    const Method watercolour[] = {{"GrainWetSubtractive", 22},
                                  {"WetRemoveDensity", 23},
                                  {"WetDiffuseSubtractive", 24},
                                  {"WetLBMBuildup", 25},
                                  {"WetLBMCover", 26},
                                  {"WetLBMReplace", 27},
                                  {"WetLBMAddDriedBuildup", 28},
                                  {"WetLBMAddDriedCover", 29},
                                  {"WetLBMOil", 30},
                                  // Digital watercolour and marker: into the wet database of the pixel layer.
                                  {"GrainDigitalWetSubtractive", 41},
                                  {"DigitalWetRemoveDensity", 42},
                                  {"DigitalWetDiffuseSubtractive", 43},
                                  {"GrainMarkerSubtractive", 44},
                                  {"GrainMarkerOpacity", 45}};
    for (const Method& m : watercolour)
        for (int threads : {1, all})
        {
            std::string name =
                std::string("dabs/") + m.name + "/radius64" + (threads == 1 ? "/one_thread" : "/all_threads");
            const DabSet* set = gLarge.get();
            int code = m.code;
            TavrinBench::BesideReference(name, benchmark::kMicrosecond,
                                         [code, threads, set](benchmark::State& state)
                                         { RunRow(state, code, threads, *set); });
        }
    gHose = MakeHose(2048);
    for (bool turned : {false, true})
        TavrinBench::BesideReference(
            std::string("dabs/ImageHose/element64/") + (turned ? "turned" : "upright"),
            benchmark::kMicrosecond, [turned](benchmark::State& state) { RunHoseRow(state, turned); });
    const char* warps[] = {"unwarped", "affine", "perspective"};
    for (int warp = 0; warp < 3; ++warp)
        for (int radius : {2, 64})
            for (int threads : {1, all})
            {
                std::string name = std::string("dabs/CloneOpacity/") + warps[warp] + "/radius" +
                                   std::to_string(radius) + (threads == 1 ? "/one_thread" : "/all_threads");
                const DabSet* set = radius == 2 ? gSmall.get() : gLarge.get();
                TavrinBench::BesideReference(name, benchmark::kMicrosecond,
                                             [warp, threads, set](benchmark::State& state)
                                             {
                                                 SetCloneMapping(warp);
                                                 RunRow(state, 11, threads, *set);
                                             });
            }
    RegisterDepthRows(all);
    const char* buffered[] = {"Drop", "Comb", "Random"};
    for (int kind = 0; kind < 3; ++kind)
        for (int radius : {2, 64})
            for (int threads : {1, all})
            {
                std::string name = std::string("dabs/") + buffered[kind] + "/radius" +
                                   std::to_string(radius) + (threads == 1 ? "/one_thread" : "/all_threads");
                const DabSet* set = radius == 2 ? gSmall.get() : gLarge.get();
                TavrinBench::BesideReference(name, benchmark::kMicrosecond,
                                             [kind, threads, set, radius](benchmark::State& state)
                                             { RunBufferedRow(state, kind, threads, *set, radius); });
            }
}
} // namespace

int main(int argc, char** argv)
{
    return TavrinBench::Main(argc, argv, RegisterRows);
}
