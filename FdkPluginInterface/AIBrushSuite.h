// The brush suite: one table of 35 procedures through which brush plug-ins
// reach the brush engine, offered under the name "Fdk Go Plugin Brush".
// Three members are the plug-in host's own (add_brush, track,
// fdkSetBrushEnables); the brush engine fills the others when the host asks
// it to (the engine installs that request at start-up). The host keeps two
// copies, each built on its first request and kept for the program's life:
// one for native plug-ins and one for the older kind, whose conversion has
// nothing to change on this platform.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class picture;
class canvas;
struct pen_header;
struct BrushStateRec;
struct BrushTrackingState;
struct BrushSavePnt;
struct VectorBrushMessage;
struct BrushParams;

inline constexpr const char* kAIBrushSuite = "Fdk Go Plugin Brush";

// Plug-in result codes of the suite.
inline constexpr int32_t kBrushSuiteNoDocument = 0x444F433F; // 'DOC?'

// The record of add_brush (2-byte packing): the menu name as 128 wide
// characters, null-terminated; at byte 512 the identifier as a Pascal
// string; at byte 552 the menu item's flags.
#pragma pack(push, 2)
struct AddBrushData
{
    int32_t menu_name[128];
    unsigned char identifier[40];
    uint32_t flags;
};
#pragma pack(pop)
static_assert(sizeof(AddBrushData) == 556, "the record's layout");

namespace AIBrushProcs
{
using Vector = void (*)(VectorBrushMessage* message, BrushStateRec* state);
using Store = void (*)(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);
using ColorModify = bool (*)(int16_t message, BrushTrackingState* state, uint32_t* colour);
using LocModify = void (*)(int32_t* position, void* trackingState);
using Point_ = void (*)(void* point);
using PictureUpdate = void (*)(canvas* document, const Rect* rect);
using SpanGetData = void* (*)(void* data);
using SpanRect = void (*)(const Rect* clipped, const Rect* penRelative, Point penTopLeft, int16_t hot_h,
                          int16_t hot_v, void* context);
using SpanRow = void (*)(int16_t row, void* context);
using Span = void (*)(const uint8_t* coverage, int16_t count, int16_t column, int16_t row, void* context);
using Symmetry = void (*)(picture* target, Point pt, int32_t* xy, void* data);
using SymmetryFixed = void (*)(picture* target, int32_t* xy, void* data);
using TrackFirstPoint = void (*)(BrushSavePnt* sample, int16_t modifiers);
using TrackNextPoint = void (*)(BrushSavePnt* sample);
using TrackEnd = void (*)();
} // namespace AIBrushProcs

struct AIBrushSuite
{
    int32_t (*add_brush)(int32_t number, const AddBrushData* data);
    int32_t (*get_vector_proc)(AIBrushProcs::Vector* out);
    int32_t (*set_vector_proc)(AIBrushProcs::Vector proc, uint8_t otherProcs);
    int32_t (*get_store_proc)(AIBrushProcs::Store* out);
    int32_t (*set_store_proc)(AIBrushProcs::Store proc);
    int32_t (*get_color_modify_proc)(AIBrushProcs::ColorModify* out);
    int32_t (*set_color_modify_proc)(AIBrushProcs::ColorModify proc);
    int32_t (*get_loc_modify_proc)(AIBrushProcs::LocModify* out);
    int32_t (*set_loc_modify_proc)(AIBrushProcs::LocModify proc);
    int32_t (*get_general_procs)(AIBrushProcs::Point_* first, AIBrushProcs::Point_* next,
                                 AIBrushProcs::Point_* end);
    int32_t (*set_general_procs)(AIBrushProcs::Point_ first, AIBrushProcs::Point_ next,
                                 AIBrushProcs::Point_ end);
    void (*get_pen_rect)(const pen_header* pen, Point anchor, Rect* rect);
    int32_t (*set_wet_undo_context)(void* context);
    int32_t (*get_clone_info)(picture** source, int16_t* deltaH, int16_t* deltaV, bool* pattern);
    int32_t (*get_brush_buffers)(uint32_t** buffer, int16_t* height, int16_t* width, uint8_t** composite,
                                 int16_t* compositeWidth, int16_t index);
    const uint8_t* (*brush_get_grain)(int16_t x, int16_t y, int16_t count);
    int32_t (*get_brush_radius)();
    int32_t (*get_stroke_direction)();
    void (*clone_screen_update)(Point point);
    void (*update_grain_offsets)();
    void (*update_clone_offsets)(Point anchor, bool withJitter);
    void (*for_all_pen_spans)(void* pen, Point anchor, const Rect* clip, void* data,
                              AIBrushProcs::SpanRect rectProc, AIBrushProcs::SpanRow rowProc,
                              AIBrushProcs::Span spanProc, AIBrushProcs::SpanGetData getData);
    void (*animation_start)();
    int32_t (*get_animation_fraction)(int8_t animator, bool invert, float direction, int8_t treatment,
                                      const BrushTrackingState* state, int8_t controller);
    uint32_t (*well_init)(const BrushSavePnt* sample, uint32_t colour, bool fromClone, bool mapClone);
    int32_t (*well_preproc)(Point p, int32_t radius, uint32_t wellColour, float strokeResat,
                            const BrushTrackingState* state);
    uint32_t (*well_postproc)(const BrushTrackingState* state);
    int32_t (*clone_sample_color)(const int32_t* position);
    int16_t (*enumerate_pattern_symmetries)(picture* target, Point pt, int32_t* xy, void* data,
                                            AIBrushProcs::Symmetry proc);
    int16_t (*enumerate_pattern_symmetries_fixed)(picture* target, int32_t* xy, void* data,
                                                  AIBrushProcs::SymmetryFixed proc);
    int32_t (*track)(void* event, canvas* document, AIBrushProcs::TrackFirstPoint first,
                     AIBrushProcs::TrackNextPoint next, AIBrushProcs::TrackEnd end);
    int32_t (*fdkGetBrushParams)(BrushParams* params);
    int32_t (*fdkSetBrushEnables)(void* brush, int32_t value);
    int32_t (*fdkGetPictureUpdateProc)(AIBrushProcs::PictureUpdate* out);
    int32_t (*fdkSetPictureUpdateProc)(AIBrushProcs::PictureUpdate proc);
};
static_assert(sizeof(AIBrushSuite) == 35 * sizeof(void (*)()), "35 procedures");

// What the host reaches above this library: the engine's filling of its
// members, the stroke-tracking loop, the "not implemented" note and the
// registration of a plug-in's brush. Each is installed by its owner; a
// missing one is a part that is not there.
struct BrushSuiteHost
{
    static inline void (*engine_init)(AIBrushSuite* suite) = nullptr;
    static inline int32_t (*track_stroke)(void* event, canvas* document, AIBrushProcs::TrackFirstPoint first,
                                          AIBrushProcs::TrackNextPoint next,
                                          AIBrushProcs::TrackEnd end) = nullptr;
    static inline void (*unimplemented)(const char* function) = nullptr;
};

// A brush a plug-in registered through add_brush.
struct RegisteredPluginBrush
{
    int32_t number = 0;
    std::u32string menu_name;
    std::string identifier;
    uint32_t flags = 0;
};
const std::vector<RegisteredPluginBrush>& RegisteredPluginBrushes();

// The two copies of the suite (native, and the older kind's), each built
// on its first request: the host's three members, then the engine's. Null
// while the engine has not installed its filling.
AIBrushSuite* fdkBrushInit();
AIBrushSuite* fdkBrushInitCFM();

// The host's own members.
int32_t add_brush(int32_t number, const AddBrushData* data);
int32_t track(void* event, canvas* document, AIBrushProcs::TrackFirstPoint first,
              AIBrushProcs::TrackNextPoint next, AIBrushProcs::TrackEnd end);
int32_t fdkSetBrushEnables(void* brush, int32_t value);
