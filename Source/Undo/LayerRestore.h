// The restores of the undo kinds that change the layer tree and layer
// attributes, and of those that change the whole canvas, a layer's mask or
// the resolution. Each exchanges what the entry holds with the live
// document, so that the entry afterwards holds what the other direction
// needs; the engine switches the toggling kinds to their partners.
//
// A layer's place is remembered as the link it follows: the member below it
// or its list's head. Entries keep that link in a layer field
// (place_as_layer); it is only ever read back as a link (layer_as_place).
//
// Main thread only.
#pragma once

#include "UndoOperations.h"

#include "Platform/Memory/Memory.h"

#include <cstdint>

class canvas;
class cruiser;
class cruiser_group;
class picture;
class shape;
struct mosaic_tile;

// Through void*: the address is kept as it is, never adjusted as a base.
inline cruiser* place_as_layer(queue* link)
{
    return static_cast<cruiser*>(static_cast<void*>(link));
}
inline queue* layer_as_place(cruiser* place)
{
    return static_cast<queue*>(static_cast<void*>(place));
}
// The link a layer follows in its list.
queue* place_of(cruiser* layer);

// One layer of a drop or an ungroup and the place it is to go next.
struct undo_layer_pair
{
    queue link;
    cruiser* layer;
    queue* place;
};
// Notes a layer and its place at the back of the entry's pairs; false when
// memory is short. The members of a group are noted from the top down, so
// that putting them back from the back finds each place already there.
bool add_undo_layer_pair(undo_stack_entry* entry, cruiser* layer, queue* place);
// Frees what a restore left in the entry's keeping: the pairs, the group an
// ungroup entry holds out, a detached layer mask.
void dispose_restore_holdings(undo_stack_entry* entry);
void dispose_saved_layer_mask(undo_stack_entry* entry);

// A laid mosaic tile and the link it follows while out of the list; a
// tile's colour before a change.
struct undo_mosaic_move
{
    queue link;
    mosaic_tile* tile;
    queue* previous;
};
struct undo_mosaic_colour
{
    queue link;
    mosaic_tile* tile;
    int32_t colour;
};
// Note a tile in the open mosaic entry; false when memory is short.
bool add_undo_mosaic_move(undo_stack_entry* entry, mosaic_tile* tile);
bool add_undo_mosaic_colour(undo_stack_entry* entry, mosaic_tile* tile);
// Frees the mosaic records, and the tiles an entry of kind 25 holds out.
void dispose_mosaic_records(undo_stack_entry* entry);

// What the restores ask of the panels and tools above the engine; a missing
// entry is a part that is not there.
struct undo_restore_hooks
{
    static inline void (*redo_floating_picture)() = nullptr;
    static inline void (*deselect_floater)(canvas* document, bool record) = nullptr;
    static inline void (*deselect_all_items)() = nullptr;
    // Pushes an update of the layer controls (192, 185, 184, 358).
    static inline void (*push_update)(int16_t id, int32_t value) = nullptr;
    // The layer controls take the restored value.
    static inline void (*set_floater_opacity)(uint16_t opacity) = nullptr;
    static inline void (*set_floater_feather)(int32_t feather) = nullptr;
    // Renders the layer's mask from its paths with the feather, no undo.
    static inline bool (*new_feather_value)(picture* layer, int value, bool with_undo) = nullptr;
    // The Layers panel hears that the layer's mask came or went.
    static inline void (*layer_mask_changed)(canvas* document, cruiser* layer) = nullptr;
    static inline void (*update_canvas_view_mask)() = nullptr;
    // Moves a picture's content for the new canvas after a size restore.
    static inline void (*canvas_size_picture_translate)(canvas* document, picture* target, int16_t dh,
                                                        int16_t dv, bool whole, bool rotated,
                                                        bool rotated_again) = nullptr;
    static inline void (*navigator_update_dimensions)() = nullptr;
    // The navigator's frame follows a change of the view.
    static inline void (*navigator_frame_changed)() = nullptr;
    // The two words of the view anchor of the document's edit area, or null
    // when it has none.
    static inline int32_t* (*edit_area_view_anchor)(canvas* document) = nullptr;
    // Renders a picture's selection paths into its selection mask.
    static inline void (*render_frisket_queue)(picture* target, queue* paths, Rect* bounds) = nullptr;
    // Marks the document's whole selection changed (null rectangle).
    static inline void (*dirty_selection)(canvas* document) = nullptr;
    static inline void (*update_golden_grid_controls)(bool) = nullptr;
    static inline void (*update_layout_grid_controls)(bool) = nullptr;
    // Makes the layer's mask from its transparency; multiplies the layer's
    // pixels by its mask (the mask stays attached).
    static inline void (*new_layer_mask_from_trans)(cruiser* layer) = nullptr;
    static inline void (*apply_layer_mask)(cruiser* layer) = nullptr;
    // Where restores get their scratch buffers (tests make it fail).
    static inline Ptr (*allocate)(Size bytes) = NewPtr;
};

// Layer kinds 3 to 5, 8, 12, 13, 16 to 20 and 32, and the layer part of kinds 6,
// 7, 9 and 10 after their pixels. False for any other kind.
bool restore_layer_structure(undo_stack_entry* entry, bool undoing);
// Kinds 21 to 26, 28 and 36 to 42. False for any other kind.
bool restore_canvas_state(undo_stack_entry* entry, bool undoing);

// Keeps layer's note in the open attribute entry (kind 16) before the
// operation replaces it, empty or not: the restore exchanges it whenever
// the entry kept one.
void save_layer_note_for_undo(undo_stack_entry* entry, cruiser* layer);

// The stop alert of a restore that cannot have its buffers.
constexpr short kUndoMemoryAlert = 11;
// Update identifiers of the restores.
constexpr int16_t kUpdateMaskViewMode = 192;
constexpr int16_t kUpdateCompositeMethod = 185;
constexpr int16_t kUpdateCompositeDepth = 184;
constexpr int16_t kUpdateDocumentInfo = 358;
// The scale-selection operation, whose replay never exchanges layer masks.
constexpr int16_t kScaleSelectionOperation = 78;
