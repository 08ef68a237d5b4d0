// The two records through which the brush engine reaches its host. At
// start-up the host fills the context record (the addresses of its own
// variables, in a fixed slot order) and the callback table (its functions,
// in a fixed slot order) and hands both to BEInit. The engine never names a
// host global or function otherwise: every read or write of host state
// goes through a slot of glbTavrin, every call through a slot of glbFunc.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstddef>
#include <cstdint>

struct BrushStateRec;
struct BrushDefinition;
struct aa_pen;
struct pen_header;
class picture;
class canvas;
class mask_entry;
class layer;
class IPictureDatabase;
class CBrush;
class CBrushGlobals;
class undo_stack_entry;

// The store procedure of the current method: paints one dab (pen, anchor
// point, the caller's position pair, target picture, brush state).
typedef void (*BEStoreProc)(pen_header* pen, Point anchor, int32_t* position, void* target,
                            BrushStateRec* state);
struct BrushTrackingState;
// A colour procedure: answers a message about the dab colour (1: works on
// the packed HSV word?; 2: active?; 3: modify the colour of the dab of
// state in place, true when it wrote one).
typedef bool (*BEColorModifyProc)(int16_t message, BrushTrackingState* state, uint32_t* colour);

// Host context record: 69 slots of one pointer each. Slots 0, 1 and 39 are
// reserved: the host does not fill them and the engine never reads them.
struct TavrinGlobalContext
{
    void* reserved0;
    void* reserved1;
    double* clone_src;  // 8 doubles: up to four (h, v) points on the source
    double* clone_dest; // and on the document
    int16_t* clone_awaiting;
    int16_t* clone_delta_h;
    int16_t* clone_delta_v;
    int16_t* clone_org_h; // 4 values each
    int16_t* clone_org_v;
    int16_t* clone_dest_h;
    int16_t* clone_dest_v;
    int16_t* master_clone_delta_h;
    int16_t* master_clone_delta_v;
    int16_t* clone_cnt;
    int16_t* clone_max;
    uint8_t* clone_following;
    int16_t* grain_x_offset;
    int16_t* grain_y_offset;
    int16_t* sGrainCols;
    int16_t* sGrainRows;
    int16_t* sGrainTiledCols;
    int16_t* sGrainRowOrg;
    int16_t* sGrainColOrg;
    int16_t* sGrainMin;
    int16_t* sGrainMax;
    int16_t* sGrainMedian;
    int16_t* penpic_nrows;
    int16_t* penpic_ncols;
    int16_t* n_rad_steps;
    int16_t* n_ang_steps;
    int16_t* n_squeeze_steps;
    int16_t* clone_buf_height;
    int16_t* clone_buf_width;
    Rect* wellbuf_rect;
    uint32_t* fore_hsv;
    uint32_t* fore_rgb;
    uint32_t* back_rgb;
    int16_t* nvector;
    uint32_t* draw_extents_timestamp;
    void* reserved39;
    int16_t* main_rsrcid;
    int16_t* application_rsrcid;
    uint8_t* preserve_transparency;
    uint8_t* pick_up_underlying_color;
    int32_t* cur_radius; // 16.16 pixels
    uint32_t* last_dab_color;
    int32_t* stroke_direc; // 16.16 radians
    void** sample_ramp;
    BEColorModifyProc* standard_colormodifyproc;
    BEColorModifyProc* colormodifyproc;
    void (*onColorVarialityChanged)(); // a function, not a variable
    BEStoreProc* storeproc;
    CBrushGlobals** fBrushGlobals;
    aa_pen*** pen_vector;
    Handle* sGrainBody;
    CBrush**** fBrushes; // 24 rows of 22 object brushes
    picture** clone_source;
    picture** main_drawing_picture;
    canvas** main_drawing_buffer;
    canvas** main_buffer;
    mask_entry** main_drawing_mask;
    IPictureDatabase** main_drawing_undo;
    BrushStateRec* BSR;
    BrushDefinition* bdef;
    BrushDefinition* built_bdef;
    uint8_t* replaying_stroke;
    int32_t* vpower;
    int32_t* vscale;
    uint8_t* gMulticoreEnabled;
};

// Host callback table: 86 function pointers.
struct TavrinGlobalFunctions
{
    void (*fdkTouchCanvas)();
    void (*fdkTouchRect)(const Rect* rect, picture* target, int16_t mode);
    void (*fdkGetPictureSize)(picture* target, int16_t* height, int16_t* width);
    void (*fdkGetPicturePixel)(picture* target, int16_t layerKind, uint32_t* pixel, int32_t x, int32_t y);
    void (*fdkGetPicturePixelInterp)(picture* target, int16_t layerKind, uint32_t* pixel, Fixed x, Fixed y);
    void (*fdkGetPictureRow)(picture* target, int16_t layerKind, int16_t row, int16_t column, int16_t count,
                             uint32_t* pixels);
    void (*fdkPutPictureRow)(picture* target, int16_t layerKind, int16_t row, int16_t column, int16_t count,
                             const uint32_t* pixels);
    void (*clone_screen_update)(Point point);
    void (*fc_max_mask_flat)(uint32_t* destination, const uint32_t* source, int16_t count);
    void (*fc_max_mask_norm)(uint32_t* destination, const uint32_t* source, int16_t count);
    void (*fc_max_mask_inv)(uint32_t* destination, const uint32_t* source, int16_t count);
    void (*fc_opacity_mask_flat)(uint32_t* destination, const uint32_t* source, int16_t count);
    void (*fc_opacity_mask_norm)(uint32_t* destination, const uint32_t* source, int16_t count);
    void (*fc_opacity_mask_inv)(uint32_t* destination, const uint32_t* source, int16_t count);
    uint32_t (*load_pixel_layer)(picture* target, int16_t layerKind, int32_t x, int32_t y);
    uint32_t (*load_pixel)(picture* target, int32_t x, int32_t y);
    uint32_t (*load_averaged_pixel)(picture* target, int32_t x, int32_t y, int32_t radius);
    uint32_t (*load_averaged_pixel_depth)(picture* target, int32_t x, int32_t y, int32_t radius);
    uint32_t (*load_averaged_pixel_composited)(canvas* document, int32_t x, int32_t y, int32_t radius);
    uint32_t (*load_pixel_mask)(picture* target, void* mask, int16_t maskKind, int32_t x, int32_t y);
    uint32_t (*load_pixel_composited)(canvas* document, int32_t x, int32_t y);
    uint32_t (*load_pixel_composited_below_floater)(canvas* document, layer* floater, int32_t x, int32_t y);
    uint32_t (*load_median_dye_pixel)(picture* target, int16_t layerKind, int32_t x, int32_t y,
                                      int32_t radius);
    // Composites *over (the layer's pixel) onto *below with the layer's
    // method; the result is written through below.
    void (*pixel_combine)(layer* target, uint32_t* below, uint32_t* over, bool flag);
    void (*save_pixel_layer)(picture* target, int16_t layerKind, int32_t x, int32_t y, uint32_t pixel);
    uint32_t (*pb_get_tmap)(picture* target, Fixed x, Fixed y);
    uint32_t (*pb_get_tmap_alpha)(picture* target, Fixed x, Fixed y);
    uint32_t (*pb_get_tmap_composited)(canvas* document, Fixed x, Fixed y);
    uint32_t (*pb_get_tmap_composited_below_floater)(canvas* document, layer* floater, Fixed x, Fixed y);
    uint32_t (*pb_get_tmap_dd)(picture* target, Fixed x, Fixed y);
    uint32_t (*pb_get_cubic_tmap_alpha)(picture* target, Fixed x, Fixed y);
    void (*pb_get_composited_below_floater)(canvas* document, layer* floater, int16_t row, int16_t column,
                                            int16_t count, uint32_t* pixels);
    // The 2 x 2 neighbourhood of (x - 0.5, y - 0.5) (pixel centres at
    // half-integers, 16.16) as an upper and a lower pair, and its 15-bit
    // fractions; pattern pictures wrap, others clamp.
    void (*pb_get_tmap_neighborhood)(picture* target, int16_t layerKind, Fixed x, Fixed y, uint32_t* upper,
                                     uint32_t* lower, int16_t* fractionH, int16_t* fractionV,
                                     const Rect* rect, int16_t mode);
    void (*pb_get_composited)(canvas* document, int16_t row, int16_t column, int16_t count, uint32_t* pixels,
                              bool flag1, bool flag2, bool flag3);
    int16_t (*GetOrgX)(layer* which);
    int16_t (*GetOrgY)(layer* which);
    void (*set_arrow_cursor)();
    void (*set_wait_cursor)();
    // The deformable head's bristle positions for the brush ghost; all
    // zero clears it.
    void (*SetRealBristleGhost)(int32_t a, int32_t b, int32_t c, Point* points, int32_t d, int32_t e);
    void (*inval_picture_rect)(canvas* document, const Rect* rect);
    void (*save_for_undo)(canvas* document, const Rect* rect, int32_t id);
    void (*save_floating_for_undo)(canvas* document, const Rect* rect, int32_t id);
    void (*done_with_undo)();
    void (*rec_dry)();
    void (*add_clone_dest_cp)(Point point);
    void (*composite_start)();
    bool (*set_drawing_buffer)();
    void (*test_update_ramp)();
    int16_t (*get_methods_category)();
    // The bilinear blend of a neighbourhood the fetch above gave.
    uint32_t (*interpolate_neighborhood)(const uint32_t* upper, const uint32_t* lower, int16_t fractionH,
                                         int16_t fractionV);
    bool (*wk_fraction)(float fraction, bool redraw); // true: the user asked to cancel
    void (*wk_start)(const wchar_t* title);
    void (*wk_done)();
    bool (*try_reuse_dab_from_current_variant)();
    void (*float_combine_setup)(layer* target, bool flag1, bool flag2);
    void (*start_undo_stroke_start)();
    void (*stop_alert)(int16_t number);
    void (*GetGrain)(int32_t x, int32_t y, int32_t rows, uint8_t* bytes);
    bool (*GetDirectionalGrain)();
    void (*touch_tile)(IPictureDatabase* database, int16_t column, int16_t row, bool save,
                       IPictureDatabase* undo);
    void (*error)(const char* text);
    void (*draw_picture)(canvas* document, const Rect* rect);
    void (*printable_color_check)(uint32_t* pixel);
    bool (*get_draw_style_brush_value)(); // true: straight-line segments
    void (*InvalidateMixerWells)();
    void* (*GetMixerBrushWells)(int32_t slot);
    void (*CopyToMixerBrushWells)(void* wells, bool flag);
    void (*CopyTo2DMixerBrushWells)(void* wells, bool flag);
    void (*ChargeWellFromMixer)(void* wells, bool flag);
    uint32_t (*MixerWellColor)(void* wells, bool flag);
    void (*RIP_memory_prep)(uint64_t bytes);
    void (*finish_batch_draw)();
    void (*output_point_update)(const Rect* rect, int16_t mode, bool flag);
    double (*GetMappedTiltHelper)(double tilt);
    float* (*ValueForMaxBrushRadius)(); // the largest brush radius, pixels
    void* (*getRowVal1)();
    void* (*getRowVal2)();
    void* (*getScanBuf)();
    int32_t (*getRowSize)();
    void* (*getSoftenBuf)();
    int32_t (*getSoftenBufSize)();
    undo_stack_entry* (*get_latest_undo)(canvas* document);
    undo_stack_entry* (*get_latest_redo)(canvas* document);
    bool (*getRandomColor)(uint32_t* pixel);
    bool (*IsDoingStrokePreview)();
    bool (*UseJitter)();
};

inline constexpr int kTavrinContextSlots = 69;
inline constexpr int kTavrinFunctionSlots = 86;
static_assert(sizeof(TavrinGlobalContext) == kTavrinContextSlots * sizeof(void*), "69 context slots");
static_assert(sizeof(TavrinGlobalFunctions) == kTavrinFunctionSlots * sizeof(void (*)()),
              "86 callback slots");
static_assert(offsetof(TavrinGlobalContext, clone_src) == 2 * sizeof(void*));
static_assert(offsetof(TavrinGlobalContext, grain_x_offset) == 16 * sizeof(void*));
static_assert(offsetof(TavrinGlobalContext, penpic_nrows) == 26 * sizeof(void*));
static_assert(offsetof(TavrinGlobalContext, reserved39) == 39 * sizeof(void*));
static_assert(offsetof(TavrinGlobalContext, storeproc) == 51 * sizeof(void*));
static_assert(offsetof(TavrinGlobalContext, BSR) == 62 * sizeof(void*));
static_assert(offsetof(TavrinGlobalContext, gMulticoreEnabled) == 68 * sizeof(void*));
static_assert(offsetof(TavrinGlobalFunctions, clone_screen_update) == 7 * sizeof(void*));
static_assert(offsetof(TavrinGlobalFunctions, set_arrow_cursor) == 36 * sizeof(void*));
static_assert(offsetof(TavrinGlobalFunctions, wk_fraction) == 50 * sizeof(void*));
static_assert(offsetof(TavrinGlobalFunctions, stop_alert) == 56 * sizeof(void*));
static_assert(offsetof(TavrinGlobalFunctions, RIP_memory_prep) == 70 * sizeof(void*));
static_assert(offsetof(TavrinGlobalFunctions, get_latest_undo) == 81 * sizeof(void*));
static_assert(offsetof(TavrinGlobalFunctions, UseJitter) == 85 * sizeof(void*));

extern TavrinGlobalContext glbTavrin;
extern TavrinGlobalFunctions glbFunc;

// Copies both records whole into glbTavrin and glbFunc and points pBSR at
// the brush state of context slot 62. The first call also fixes the
// engine's thread count (BrushEngineThreadCount). Nothing in the engine may
// run before it.
void BEInit(const TavrinGlobalContext& context, const TavrinGlobalFunctions& functions);

// The one thread count of the engine: every per-thread array (random
// cursors, clone and grain buffers) has this many entries, and no parallel
// region of the engine runs a larger team. Fixed once, by the first BEInit,
// from the OpenMP runtime's maximum at that moment.
int BrushEngineThreadCount();
// The team for one of the engine's parallel regions: the runtime's current
// maximum, never more than BrushEngineThreadCount.
int BrushEngineTeamSize();

// The engine's own current-procedure pointers (storeproc and the colour
// procedures are the host's, reached through glbTavrin). The procedure
// types are those of the Parts that install them; they stay untyped here.
struct tileinfo;
struct VectorBrushMessage;
typedef void (*BETileProc)(pen_header* pen, Point corner, tileinfo* tile, void* target, BrushStateRec* state);
typedef void (*BEVectorProc)(VectorBrushMessage* message, BrushStateRec* state);
typedef void (*BELocModifyProc)(int32_t* position, void* trackingState);
typedef void (*BEUpdateProc)(canvas* document, const Rect* rect);
typedef void (*BEPointProc)(void* point);

extern BETileProc tileproc;
extern BEVectorProc vectorproc;
extern BEStoreProc impastostoreproc;
extern BETileProc impastotileproc;
extern BEVectorProc impastovectorproc;
extern BEVectorProc warpproc;
extern BELocModifyProc locmodifyproc;
extern BEUpdateProc updateproc;
extern BEPointProc firstpointproc;
extern BEPointProc nextpointproc;
extern BEPointProc endproc;
