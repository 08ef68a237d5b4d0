// The undo engine. Every change to a document becomes an entry that keeps
// one copy of what changed; undo and redo exchange that copy with the live
// state, so the same entry serves both directions and always holds the
// state that is not shown. Entries sit in the canvas's queues (newest
// first) or in a group's member list.
//
// Protocol: open an entry with an opener (init_undo, init_floating_undo,
// init_other_undo, init_operations_undo), record what will change
// (save_pixels_for_undo, touch_tile, the selection savers), change the
// document; the next opener or done_with_undo closes the entry.
//
// Main thread only.
#pragma once

#include "Source/Canvas/GuideSettings.h"
#include "Source/Canvas/UndoQueues.h"

#include "Source/Picture/PictureDatabaseHandle.h"
#include "Platform/MacTypes/MacTypes.h"
#include "Utility/queue.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class canvas;
class cruiser;
class cruiser_group;
class layer;
class cruiser_plugin;
class picture;
class IPictureDatabase;
class user_mask;
class mask_entry;
class layer_mask;
class mask_entry;
struct session_channel;
struct token_header;

// The undo kinds (the entry's `kind`); toggling kinds switch to a partner
// each time they are applied.
enum : int16_t
{
    undo_pixels = 1,
    undo_paths = 2,
    undo_layer_added = 3,
    undo_layer_removed = 4,
    undo_layer_moved = 5,
    undo_pixels_layer_added = 6,
    undo_pixels_layer_removed = 7,
    undo_layer_replaced = 8,
    undo_pixels_layers_kept = 9,
    undo_pixels_layers_dropped = 10,
    undo_group_absent = 12,
    undo_group_present = 13,
    undo_layer_attributes = 16,
    undo_layer_masking = 17,
    undo_layer_opacity = 18,
    undo_layer_feather = 19,
    undo_composite_method = 20,
    undo_canvas_trim = 21,
    undo_resample = 22,
    undo_resolution = 23,
    undo_mosaic_laid = 24,
    undo_mosaic_erased = 25,
    undo_mosaic_coloured = 26,
    undo_mosaic_pixels = 27,
    undo_mosaic_grout = 28,
    undo_layer_records = 30,
    undo_layer_records_undone = 31,
    undo_shape_attributes = 32,
    undo_channel_added = 33,
    undo_channel_removed = 34,
    undo_channel_attributes = 35,
    undo_layer_mask_added = 36,
    undo_layer_mask_removed = 37,
    undo_transparency_mask_removed = 38,
    undo_transparency_mask_added = 39,
    undo_layer_mask_applied = 40,
    undo_canvas_rotate = 41,
    undo_canvas_flip = 42,
};

// The kind a kind becomes after one application (itself for the
// symmetric ones, 0 outside 1 to 42).
int16_t undo_partner_kind(int16_t kind);

// One noted insertion: the layer and the list (a group or the document) it
// went into.
struct undo_insert_record
{
    cruiser* layer;
    picture* group;
};

// One change of a layer's place, in the order made. Each application
// exchanges the record with the tree: a move or a removal keeps the link
// the layer is to follow next time, an insertion becomes a removal and back.
// A translation's offset is in whole pixels.
struct undo_layer_change
{
    enum Kind : uint8_t
    {
        kInserted,
        kDeleted,
        kMoved,
        kTranslated,
    };
    Kind kind;
    cruiser* layer;
    queue* after;
    int16_t dh = 0;
    int16_t dv = 0;
    // A translation's layer-mask placement: its rectangle's top-left and
    // bottom-right (top or bottom in the low 16 bits), 0 and 0 without a
    // mask. Each application exchanges them with the mask's.
    int32_t mask_words[2] = {0, 0};
};

struct mask_parameters_to_save
{
    uint8_t polarity = 0;
    int16_t opacity = 0;
    int32_t colour = 0;
    TZkStringUTF8 name;
};

// The saved state of one picture or channel for whole-canvas operations.
struct picture_data_swap
{
    queue link;
    bool whole_document;
    picture* picture_saved;
    user_mask* channel;
    int16_t height;
    int16_t width;
    picture_database main_db, source_db, depth_db, media_db, wet_db;
    queue selection_paths;
    int16_t position_h;
    int16_t position_v;
    Rect bounds;
    // The offset the operation moved the picture's content by.
    int16_t move_h = 0;
    int16_t move_v = 0;
    // The document's grids, when the record keeps them (whole-document
    // records of operations that move the grids).
    uint8_t golden_grid_kept = 0;
    GoldenGridParam golden_grid;
    uint8_t layout_grid_kept = 0;
    LayoutGridParam layout_grid;
    // Kind 22: the picture's annotations, the document's mosaic tiles and
    // attributes (records owned by the record while they are here; a queue
    // whose head the saver left null was not kept), the marquee rectangle
    // and the edit area's view anchor.
    queue annotations = {nullptr, nullptr};
    queue mosaic_tiles = {nullptr, nullptr};
    queue mosaic_attributes = {nullptr, nullptr};
    Rect marquee_rect = {0, 0, 0, 0};
    int32_t view_anchor[2] = {0, 0};
};

// Frees one saved picture record and what it owns.
void dispose_picture_data_swaps(picture_data_swap* record);

class undo_stack_entry : public base_undo_stack_entry
{
public:
    undo_stack_entry();
    ~undo_stack_entry() override;
    undo_stack_entry(const undo_stack_entry&) = delete;
    undo_stack_entry& operator=(const undo_stack_entry&) = delete;

    void clean();
    void undo(bool dispose, queue* destination, queue* context, bool* wet_done) override;
    void redo(queue* destination, queue* context, bool* wet_done) override;
    void done_with_undo() override;
    void undo_redo_inner(bool undoing, queue* context, bool* wet_done) override;

    // Exchanges the target's databases with the saved slots; true when the
    // watercolour simulation still has to be finalised.
    bool UndoRedoSwapFloatingDatabases(queue* context);

    // Fillers of a freshly constructed entry: link it at the front of stack
    // and set it up. Each returns true.
    bool init_stack_entry(canvas* document, queue* stack, bool mask, int16_t operation, mask_entry* channel);
    bool init_floating_stack_entry(canvas* document, queue* stack, layer* target_layer, bool mask,
                                   int16_t operation, mask_entry* channel, bool simulation);
    bool init_other_stack_entry(canvas* document, queue* stack, int16_t entry_kind, int16_t operation,
                                bool wet);

    // Saved database slot 0 to 16: 0 pixels, 1 media, 2 depth, 3 wet paint,
    // 4 wet state (the picture's own five, by the same names), 5 to 16 the
    // watercolour simulation's.
    picture_database& saved_db(int slot);
    static constexpr int kSavedSlots = 17;

    uint32_t open_ticks = 0;
    uint8_t layer_entry = 0;
    uint8_t painting_stroke = 0;
    uint8_t saved_item_protect = 0;
    uint8_t saved_item_inverted = 0;
    uint8_t mask_entry_flag = 0;
    uint8_t saving = 0;
    uint8_t has_media_db = 0;
    uint8_t has_depth_db = 0;
    uint8_t has_wet_db = 0;
    uint8_t has_wet_state_db = 0;
    uint8_t cleanup_pending = 0;
    int16_t kind = 0;
    int16_t operation = 0;
    Handle saved_handle = nullptr;
    canvas* document = nullptr;
    picture* target = nullptr;
    int16_t saved_height = 0;
    int16_t saved_width = 0;
    int16_t saved_extent_c = 0;
    int16_t saved_extent_d = 0;
    int16_t saved_left = 0;
    int16_t saved_top = 0;
    // Slots 0 to 4, named as the picture's databases they save.
    picture_database pd, wd, dd, fd, td;
    picture_database sim_db[12]; // slots 5 to 16
    uint8_t has_sim_a = 0;
    uint8_t has_sim_b = 0;
    uint8_t has_sim_c = 0;
    uint8_t new_oil_layer = 0;
    picture* sim_picture = nullptr;
    user_mask* saved_mask = nullptr;
    // Channel kinds: the channel's node in the document's channel list
    // (mask_entry records), or, while it is out (kind 34), the node it
    // follows, which may be the list's head.
    queue* mask_entry_ref = nullptr;
    // The channel while it is out of the document; the entry owns it then.
    mask_entry* removed_mask = nullptr;
    uint32_t rubber_rect[2] = {0, 0};
    queue saved_paths = {nullptr, nullptr};
    cruiser* saved_layer = nullptr;
    cruiser* reference_layer = nullptr;
    // Kinds 12 and 13: the current layer of the other state, when the
    // opener noted one; exchanged with the document's at each restore.
    cruiser* other_current = nullptr;
    Rect saved_bounds = {0, 0, 0, 0};
    Rect saved_doc_rect = {0, 0, 0, 0};
    // saved_doc_rect holds the marquee rectangle, even an empty one.
    uint8_t marquee_rect_saved = 0;
    Rect saved_sel_rect = {0, 0, 0, 0};
    queue owned_layers = {nullptr, nullptr};
    queue layer_pairs = {nullptr, nullptr};
    queue data_swaps = {nullptr, nullptr};
    queue layer_changes = {nullptr, nullptr};
    queue shape_data_swaps = {nullptr, nullptr};
    queue shape_attr_swaps = {nullptr, nullptr};
    TZkStringUTF8 saved_name;
    TZkStringUTF8 saved_note;
    // saved_note holds the layer's note from before the operation (which
    // may be empty).
    uint8_t note_saved = 0;
    int16_t saved_value_a = 0;
    int16_t saved_value_b = 0;
    int16_t saved_pencil = 0;
    int32_t saved_value_c = 0;
    // Kind 16: the layer's composite method before the change, exchanged
    // like the name when the opener kept it.
    int16_t saved_composite_method = 0;
    uint8_t composite_method_saved = 0;
    double saved_real = 0.0;
    queue mosaic_moves = {nullptr, nullptr};
    queue mosaic_colours = {nullptr, nullptr};
    mask_parameters_to_save saved_mask_params;
    // The channel whose attributes were saved (kind 35), unless mask_layer.
    mask_entry* attr_mask = nullptr;
    uint16_t layer_mask_opacity = 0;
    uint32_t layer_mask_colour = 0;
    uint8_t layer_mask_enabled = 0;
    layer_mask* saved_layer_mask = nullptr;
    layer_mask* mask_layer = nullptr;
    picture_database extra_db;
    std::wstring description;

    // Still taking saves: the entry of the operation now running. Savers
    // write only into an open entry.
    bool open = true;
    // Layers inserted by a layer operation (kind 30).
    std::vector<undo_insert_record> inserted;
    // Every change of place of a layer operation, insertions included.
    std::vector<undo_layer_change> changes;

    // Replays the changes of a closed entry: backward (newest first) takes
    // the tree back to before the operation, forward (oldest first) to after
    // it. Each call leaves the records holding the state it replaced. False,
    // with nothing changed, while the entry is open.
    bool replay_layer_changes(bool backward);

private:
    void PixelRestore(bool undoing, queue* context, bool* wet_done);
    void PathsRestore();
    // Exchanges saved_doc_rect, when not empty, with the document's marquee
    // rectangle, whose window copy follows.
    void ExchangeMarqueeRect();
    void ExchangePlace(picture* target);
    void RedisplayAndRecord(short token);
};

// Several entries undone and redone as one: members newest first.
class group_undo_stack_entry : public base_undo_stack_entry
{
public:
    explicit group_undo_stack_entry(int16_t operation);
    ~group_undo_stack_entry() override;
    void undo(bool dispose, queue* destination, queue* context, bool* wet_done) override;
    void redo(queue* destination, queue* context, bool* wet_done) override;
    void done_with_undo() override;
    void undo_redo_inner(bool undoing, queue* context, bool* wet_done) override;

    queue members;
    int16_t operation;
};

// Frees the layers the entry's layer changes hold out of the document.
void dispose_layer_changes(undo_stack_entry* entry);

bool undo_frame_has_ud(undo_stack_entry* entry);
bool undo_frame_has_allocated_saved_picture(undo_stack_entry* entry);

// Globals of the engine.
extern Rect undo_redraw;
extern bool do_pf_rerender;
extern undo_stack_entry* undo_plugin_limit;
extern undo_stack_entry* redo_plugin_limit;
// Save requests of the current operation that found no open entry.
extern int32_t undo_errors_in_operation;
extern uint32_t rubberlast[2];

// The top-level member of document whose tree holds layer (a group, or a
// pixel layer holding items); null for a top-level layer or one not found.
// Uses the list walk's ocg_pic, flt_aborted and flt_outermost_pic.
cruiser_group* undo_outermost_enclosing_group(cruiser_group* document, cruiser* layer);
// Its recursive step: searches group's members, depth counting from 1 at
// the top level.
void floater_traverse(cruiser_group* group, short depth);

// Exchanges the entry's saved selection paths with its target's and draws
// the selection again: traced from the mask bytes when trace_mask is set or
// the entry is a layer entry that is not a stroke, else rendered from the
// paths. capture first keeps the document's selection_active and path
// drawing byte in the entry, so that the entry holds the other state after.
// The selection_active value restored.
bool undo_friskets(undo_stack_entry* entry, bool trace_mask, bool capture);

// Installs the canvas's meta-undo hooks (done on first use of an opener
// too; start-up calls it once).
void install_undo_hooks();

// Openers. True when an entry was opened.
bool init_undo(canvas* document, bool mask, int16_t operation, mask_entry* channel);
bool init_floating_undo(canvas* document, layer* target, bool mask, int16_t operation, mask_entry* channel,
                        bool simulation);
bool init_other_undo(canvas* document, int16_t kind, int16_t operation, bool wet);
// A layer-operation entry (kind 30) on document (the current one for null).
bool init_operations_undo(int16_t operation, canvas* document);
// A layer-mask entry (kind 40) holding a full copy of the layer's pixels;
// false (and no entry) when either is null or the copy cannot be made.
bool init_layer_mask_undo(canvas* document, picture* target, int16_t operation);
// Channel entries. Kind 33: channel was just added to document's list.
// Kind 34: channel is taken out of the list into the entry, which keeps it
// (with no entry opened the caller still owns it, linked). Kind 35: the
// attributes of channel, or of mask_layer when given, before a change.
// False when no entry was opened.
bool init_channel_undo(canvas* document, int16_t kind, int16_t operation, mask_entry* channel,
                       layer_mask* mask_layer);
// The transform tool's undo: a meta-undo group holding a whole-layer pixel
// entry for each listed pixel-kind layer (each made current in turn; the
// bool is not read) and a document entry with the selection. A cancel on
// the progress meter stops the walk of the layers.
void initialize_transform_undo(canvas* document, const std::vector<std::pair<cruiser*, bool>>& layers,
                               int16_t operation, float progress, float progress_step);
// Closes the entry left open when the transform's group opens.
int16_t finalize_transform_undo(canvas* document);
int16_t cancel_transform_undo(canvas* document);

// Notes in the open entry of document (the current one for null) that layer
// was inserted into group (the document for null). False when no entry is
// open or memory is short.
bool add_undo_insert(cruiser* layer, picture* group, canvas* document);

// Unlinks layer from the list holding it and notes it in the open entry of
// document (the current one for null), which keeps it. With no entry open
// (undo suspended, or the opener refused) the layer is still taken out, the
// change made without undo, and it is disposed when the operation closes
// (done_with_undo or dispose_unrecorded_deletes). Either way the layer is
// no longer the caller's once this returns true. False, with nothing
// changed, when layer is not linked or memory is short.
bool add_undo_delete(cruiser* layer, canvas* document);
// Disposes the layers add_undo_delete took out while no entry was open;
// done_with_undo calls it, and so does an operation that opened nothing.
void dispose_unrecorded_deletes();
// The same, unless an entry of document (the current one for null) is still
// open, whose close then does it: for the end of an operation that may not
// have opened one.
void release_unrecorded_deletes(canvas* document);
// How many layers wait for that.
size_t unrecorded_delete_count();
// Notes in the open entry that layer, still linked where it is, is about to
// move; undo puts it back there. False when no entry is open, layer is not
// linked or memory is short.
bool add_undo_move(cruiser* layer, canvas* document);
// Notes in the open entry that layer (with its members, when it holds any)
// was moved by (dh, dv) pixels. False as for add_undo_delete.
bool add_undo_trans(cruiser* layer, int16_t dh, int16_t dv, canvas* document);
// Undoes the newest closed entry of document and moves it to the redo
// queue. False when there is nothing to undo.
bool undo_layer_operations(canvas* document);
// A collapse of several layers, noted as a grouping and a collapse in the
// open group-present entry, becomes that entry's exchange: the collapsed
// layer in saved_layer, the members' places as pairs, the removed group kept
// by the entry. current is the current layer before the grouping. Anything
// the exchange cannot carry turns the entry into a records entry instead
// (false).
bool undo_keep_collapse_as_group_present(canvas* document, cruiser* collapsed, cruiser* current);

// The entry of the operation now running on document (the current one for
// null): the newest of its current undo stack while open, else null.
undo_stack_entry* open_undo_entry(canvas* document);

// Levels: clamped to 1..255; the current document loses its oldest entries
// (undo first, then redo) down to the new limit.
void update_undo_levels(int16_t levels);
// The raster core's free-memory request: drops the current document's
// oldest undo (else redo) entry; false when there was none.
bool dispose_oldest_undo();

// Pixel saves.
// The tiles a rectangle covers after clamping it to width x height: rows
// top / 240 to (bottom - 1) / 240, columns by 240 (by 960 for a channel,
// four values to a cell). False when nothing is left.
struct undo_tile_range
{
    int first_row, first_column, last_row, last_column;
};
bool undo_tiles_of_rect(const Rect& rect, int width, int height, bool channel, undo_tile_range& range);
void save_pixels_for_undo(canvas* document, picture* target, Rect* rect, bool mask);
void save_for_undo(canvas* document, Rect* rect, int16_t operation);
void save_for_undo_inner(canvas* document, Rect* rect, bool mask, int16_t operation);
void background_undo_save(canvas* document, Rect* rect, bool mask);
void save_floating_for_undo(canvas* document, Rect* rect, int16_t operation);
void save_floating_for_undo_inner(canvas* document, Rect* rect, bool mask, int16_t operation);
void save_floating_for_undo(canvas* document, cruiser* target, Rect* rect, int16_t operation);
void save_floating_for_undo_inner(canvas* document, cruiser* target, Rect* rect, bool mask,
                                  int16_t operation);
// Prepares one tile for writing (marked changed on every touch); saved
// null: slot 0 of the current document's open entry. True when saving was asked for but there was no
// open entry to save into.
bool touch_tile(IPictureDatabase* live, int16_t column, int16_t row, bool save, IPictureDatabase* saved);
void touch_wet_undo(IPictureDatabase* live, int16_t column, int16_t row);

// Selection and whole-canvas saves.
void save_selection_undo(canvas* document, Rect* rect, int16_t operation);
void save_frisket_undo(canvas* document);
void save_frisket_only_undo(canvas* document, int16_t operation);
void save_flip_undo(canvas* document);
// Every channel of the document, before a canvas-wide change: each goes on
// with a copy and the entry keeps its database.
void save_user_masks_for_undo(canvas* document);
// Exchanges the whole-canvas and channel records of an entry with the
// document (the restore of flips, rotations and size changes).
void exchange_picture_data_swaps(undo_stack_entry* entry);

// Commands on the current document. Each first asks the current tool
// whether it may end its state for this change; a refusal cancels it.
constexpr uint32_t kUndoRedoStateChange = 849;
void undo(bool dispose);
void redo();
void done_with_undo();
void done_with_undo(canvas* document);
bool check_last_undo(int16_t kind, int16_t operation);
undo_stack_entry* get_undo_checkpoint();
bool revert_to_undo_checkpoint(undo_stack_entry* checkpoint);
void update_undo_redo_state();

// Script handlers of "undo" (35) and "redo" (154).
bool proc_undo(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_redo(short mode, session_channel* channel, token_header* header, char** text, bool flag);
void bind_undo_script_handlers();

// The watercolour simulation as undo sees it: its databases, kept in the
// entry's slots 5 to 16 by a stroke of a simulated variant, and the calls
// that bring it back in step after an exchange. The simulation installs
// them; without it (a missing entry) no simulation slot is ever filled.
struct undo_watercolor_hooks
{
    // The current brush variant's dab type and method.
    static inline void (*brush)(int* dab_type, int* method) = nullptr;
    // The simulation's database kept in slot 5 to 16 (slot 12: the
    // watercolour-oil layer's pixels), or null when it has none there.
    static inline picture_database* (*database)(int slot) = nullptr;
    // The simulation's watercolour-oil layer, or null.
    static inline picture* (*simulation_layer)() = nullptr;
    static inline bool (*is_new_oil_layer)() = nullptr;
    static inline bool (*databases_are_created)() = nullptr;
    static inline bool (*is_ready)(int width, int height, bool flag) = nullptr;
    static inline void (*finalize)(bool a, bool b) = nullptr;
    static inline void (*undo_wc_reset)() = nullptr;
    static inline void (*undo_oil_reset)() = nullptr;
    static inline void (*undo_temp_wc_layer)() = nullptr;
    // A new watercolour layer in document made from the simulation's
    // picture (a watercolour-oil layer that no longer exists), or null.
    static inline picture* (*create_water_color_layer)(canvas* document, picture* simulation) = nullptr;
};
// Whether the brush's variant is simulated: a dab type below 4 or 27 with a
// method from 25 to 30.
bool undo_variant_is_simulated(int dab_type, int method);

// What the commands refresh after an entry (the layer list, thumbnails),
// installed by the panels above; none by default.
struct undo_refresh_hooks
{
    static inline void (*layer_list)(canvas* document) = nullptr;
    static inline void (*thumbnails)(canvas* document) = nullptr;
    // Reloads the layer controls from the current layer.
    static inline void (*flo_reset)(bool rebuild_list) = nullptr;
    // The current layer's masking value, refreshing the panel's mirrors.
    static inline short (*item_mask_value)() = nullptr;
};
// What redisplaying after one entry's undo or redo asks of the layers above
// the engine; none by default.
struct undo_redisplay_hooks
{
    // Renders a plug-in layer again over area, in the layer's own
    // coordinates.
    static inline void (*pf_render)(cruiser_plugin* item, const Rect& area) = nullptr;
    static inline void (*menu_update)() = nullptr;
};
// The refresh class of an entry: 0 none, 1 thumbnails, 2 layer list.
int undo_refresh_class(base_undo_stack_entry* entry);
