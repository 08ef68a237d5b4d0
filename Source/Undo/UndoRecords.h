// The small records layer, shape, text and plug-in layer changes add to the
// entry of the operation now running, beside the place changes of
// UndoOperations.h. Each keeps what swapping the change back needs; the
// entry frees them with itself.
//
// Every function writes only into the open entry of the current document
// (open_undo_entry): with undo suspended, or the opener refused, nothing is
// recorded, never into a closed entry of an earlier operation.
//
// Main thread only.
#pragma once

#include "UndoOperations.h"

#include "Source/Picture/PictureDatabaseHandle.h"

#include "Platform/MacTypes/MacTypes.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class CFont;
class cruiser;
class cruiser_group;
class cruiser_plugin;
class picture;
class shape;
class text_cruiser;

// Record types of the entry's layer_changes queue (types 0 to 3 are the
// place changes the entry keeps in `changes`).
enum : int16_t
{
    kChangeTranslateFixed = 4,
    kChangeReferenceTransform = 5,
    kChangeGroupBounds = 6,
    kChangePluginPicture = 7,
    kChangePluginState = 8,
    kChangeTextInsert = 9,
    kChangeTextDelete = 10,
    kChangeTextParameters = 11,
    kChangeTextCurveParameters = 12,
};

// One record of layer_changes; the link comes first.
struct layer_change_record : queue
{
    layer_change_record(int16_t type, cruiser* layer) : queue{nullptr, nullptr}, type(type), layer(layer) {}
    virtual ~layer_change_record() = default;
    int16_t type;
    cruiser* layer;
};

struct translate_fixed_record : layer_change_record
{
    using layer_change_record::layer_change_record;
    int32_t dh = 0; // 16.16
    int32_t dv = 0; // 16.16
};

struct reference_transform_record : layer_change_record
{
    using layer_change_record::layer_change_record;
    int32_t transform[12] = {};
    uint8_t reference_flag = 0;
    int16_t state = 0;
    int16_t render = 0;
};

// Type 6: only the group is kept; the restore recomputes its bounds.
using group_bounds_record = layer_change_record;

struct text_change_record : layer_change_record
{
    using layer_change_record::layer_change_record;
    int16_t start = 0;
    int16_t end = -1; // -1 for an insertion
    TZkStringUTF8 text;
};

struct plugin_picture_record : layer_change_record
{
    using layer_change_record::layer_change_record;
    picture_database main_db, depth_db, wet_db;
    bool main_saved = false;
    bool wet_saved = false;
    bool depth_saved = false;
    bool size_saved = false;
    int16_t height = 0;
    int16_t width = 0;
    uint16_t h_margin = 0;
    uint16_t v_margin = 0;
    int16_t position_h = 0;
    int16_t position_v = 0;
    Rect bounds = {0, 0, 0, 0};
};

// The plug-in suite's control-undo request: the plug-in layer, a value
// handed through to the plug-in, the layer's pack data before the change,
// a rectangle, the step's name (at most 255 bytes) and a byte handed
// through.
struct PFloaterControlUndo
{
    cruiser_plugin* layer = nullptr;
    int32_t value = 0;
    Handle pack_data = nullptr;
    Rect rect = {0, 0, 0, 0};
    const char* caption = nullptr;
    uint8_t flag = 0;
};

// Type 8: a plug-in layer's state before a control change. The request's
// third word, then its second, fourth and fifth, then its last byte.
struct plugin_state_record : layer_change_record
{
    using layer_change_record::layer_change_record;
    ~plugin_state_record() override;
    Handle data = nullptr; // the pack data the layer does not hold, owned
    int32_t value = 0;
    Rect rect = {0, 0, 0, 0};
    uint8_t rerender = 0; // undo and redo redraw through the plug-in
};

// Type 11: a text layer's parameters, in the order of the text parameter
// token's fields.
struct text_parameters : layer_change_record
{
    using layer_change_record::layer_change_record;
    float center_x = 0, center_y = 0;
    CFont* font = nullptr;
    int32_t justification = 0;
    float point_size = 0, ratio = 0, angle = 0, slant = 0, tracking = 0, leading = 0;
    int32_t shadow_method = 0, curve_mode = 0;
    float text_offset = 0;
    uint32_t color = 0;
    float opacity = 0;
    int16_t composite_method = 0;
    float blur_amount = 0;
    int32_t blur_method = 0;
    float blur_direction = 0;
    uint32_t shadow_color = 0;
    float shadow_opacity = 0;
    int16_t shadow_composite_method = 0;
    float shadow_blur_amount = 0;
    int32_t shadow_blur_method = 0;
    float shadow_blur_direction = 0;
    float shadow_offset_x = 0, shadow_offset_y = 0;
};

// Type 12: a text layer's baseline curve in its packed form (null when it
// could not be kept) and the text's centre.
struct text_curve_parameters : layer_change_record
{
    using layer_change_record::layer_change_record;
    ~text_curve_parameters() override;
    Ptr curve = nullptr; // owned
    float center_x = 0, center_y = 0;
};

// The plug-in suite's picture-undo request: the layer, the rectangle to
// keep, and what to keep of it.
struct PFloaterPictureUndo
{
    picture* layer = nullptr;
    Rect rect = {0, 0, 0, 0};
    uint8_t copy_now = 0;
    uint8_t save_size = 0;
    uint8_t save_pixels = 0;
    uint8_t save_wet = 0;
    uint8_t save_depth = 0;
};

// A shape's outline before a change: its control points and bounds.
struct shape_data_record : queue
{
    shape_data_record() : queue{nullptr, nullptr} {}
    ~shape_data_record();
    shape* item = nullptr;
    uint32_t flags = 0;
    int16_t last_point = 0;
    Handle points = nullptr; // (last_point + 1) control points, owned
    Rect bounds = {0, 0, 0, 0};
    int32_t path_bounds[4] = {0, 0, 0, 0};
};

// A shape's attributes before a change.
struct shape_attr_record : queue
{
    shape_attr_record() : queue{nullptr, nullptr} {}
    shape* item = nullptr;
    uint32_t flags = 0;
    TZkStringUTF8 name;
    uint8_t cap_join = 0;
    uint8_t shape_byte = 0;
    uint32_t fill_color = 0;
    uint32_t stroke_color = 0;
    int32_t stroke_width = 0; // 16.16
    int32_t miter_limit = 0;  // 16.16
    int16_t flatness = 0;
    uint16_t fill_opacity = 0;
    uint16_t stroke_opacity = 0;
};

// The bytes of one control point in a shape's point handle.
constexpr int32_t kControlPointBytes = 40;

void add_undo_trans_fixed(cruiser* layer, int32_t dh, int32_t dv);
void add_ref_trans_swap(cruiser* layer);
void add_undo_group_bounds(cruiser_group* group);
void add_undo_text_insert(cruiser* layer, int16_t position, const TZkStringUTF8& text);
void add_undo_text_delete(cruiser* layer, int16_t start, int16_t end, const TZkStringUTF8& text);
// Point-data records go in front (newest first), attribute records at the
// end (oldest first).
void add_shape_data_swap(shape* item);
void add_shape_attr_swap(shape* item);
// True without a record for an empty rectangle; false when no entry is open
// or memory runs out.
bool add_undo_plugin_floater_picture(PFloaterPictureUndo* request);
// Keeps the request's values; the record takes the pack data handle over.
// False, with the handle the caller's, without a plug-in layer, an open
// entry or memory.
bool add_undo_plugin_floater(PFloaterControlUndo* request);
void add_undo_text_parameters(cruiser* layer);
void add_undo_text_curve_parameters(cruiser* layer);

// A text layer's parameters into a record, and exchanged with it: each
// value the record holds is set through the text's setter, the layer's
// goes into the record. Neither redraws.
void save_text_parameters(text_cruiser* layer, text_parameters& record);
void swap_text_parameters(text_cruiser* layer, text_parameters& record);
// The curve is packed into a new block; without memory the record keeps
// no curve. The exchange changes nothing when the record has no curve or
// the layer's curve cannot be packed.
void save_text_curve_parameters(text_cruiser* layer, text_curve_parameters& record);
void swap_text_curve_parameters(text_cruiser* layer, text_curve_parameters& record);

// The records of a queue of the entry, in queue order (tests and restores).
template <class Record, class Visit> void for_each_record(queue& head, Visit visit)
{
    if (!head.prev)
        return;
    for (queue* q = head.next; q != &head; q = q->next)
        visit(*static_cast<Record*>(q));
}

// What replaying the records asks of parts above the undo library; a
// missing entry is a part that is not there.
struct undo_record_hooks
{
    static inline void (*shape_trans_fixed)(shape* item, int32_t dh, int32_t dv) = nullptr;
    // A reference layer renders again after its transform changed.
    static inline void (*redo_reference)(cruiser* layer) = nullptr;
    // Deletes count characters from position of a text layer, or inserts
    // text there; then the layer's name follows its text.
    static inline void (*text_delete)(cruiser* layer, int16_t position, int16_t count) = nullptr;
    static inline void (*text_insert)(cruiser* layer, int16_t position, const TZkStringUTF8& text) = nullptr;
    static inline void (*mask_list_reset)() = nullptr;
    // Hands a plug-in state record to the layer's plug-in ("Plugin Floater
    // Undo", or "Plugin Floater Redo" when redo); the plug-in may replace
    // the record's data.
    static inline void (*pf_private_undo)(cruiser_plugin* layer, plugin_state_record& record, bool redo) =
        nullptr;
};

// Replays the shape records and the layer_changes records of a closed
// entry: backward newest first, forward oldest first. Each record keeps the
// state it replaced.
void replay_change_records(undo_stack_entry* entry, bool backward);
// Exchanges each shape data record with its shape, oldest first (the
// resample restore, both ways).
void exchange_shape_data_records(undo_stack_entry* entry);
// The steps after a replay of a layer-operation entry: the layer selected
// when it was opened becomes current again (its outermost closed group),
// its group's bounds follow, a moved layer mask goes back, and the layer
// controls and channel list reload. membership: the replay took layers out
// of or into the tree.
void finish_layer_replay(undo_stack_entry* entry, bool backward, bool membership);
// The layer itself, or the outermost closed group around it in document;
// null when the layer is not in the document's tree.
cruiser* get_outmost_closed_enclosing_group(canvas* document, cruiser* layer);

// Ends the aliasing of the plug-in picture records' saved tiles; the
// number of tiles that could not be had.
int32_t cleanup_change_records(undo_stack_entry* entry);

// Frees every record of the entry's three record queues.
void dispose_change_records(undo_stack_entry* entry);
