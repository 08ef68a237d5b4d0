// The walk over a document's layer list in panel order (top of the stack
// first, descending into groups) and the lookups built on it: rows, the
// layer on a row, enclosing groups, the first layer of a kind, the lowest
// selected layer, locks.
//
// The walk keeps its state in module values (one set; nothing here is
// reentrant): reset it with flo_list_traverse_init, walk, then read the
// row count with flo_list_traverse_term and flt_containing_pic or
// flt_outermost_pic after a stopped walk. Every walk writes the level of
// every member it visits.
#pragma once

#include "Cruiser.h"

#include <cstdint>

class picture;
class canvas;

// A visitor: group is the list being walked (the document for top-level
// members), index the row number before item is counted. 0 stops the walk.
using flo_list_visitor = short (*)(cruiser_group* group, cruiser* item, short index, short level, int* user);
using flo_list_visitor_2 = short (*)(cruiser_group* group, cruiser* item, short index, short level);

// What the lookups need of the layers above this library. The canvas
// installs the current document; the edit area says whether one is open;
// the shapes library installs its hit test. A missing entry answers "none".
struct LayerListHost
{
    // The current document (its top-level group), or null.
    cruiser_group* (*current_document)() = nullptr;
    // Whether a document window's edit area is current.
    bool (*has_current_edit_area)() = nullptr;
    // Of a shape and its child shapes, in list order, the first the 16.16
    // point hits within the shape preferences' distance; null for none.
    cruiser* (*shape_hit)(cruiser* shape, const int32_t point[2]) = nullptr;
    // Recomputes a shape's bounds from its outline: the one way every
    // library below the shape code (layer walks, shape layers, undo)
    // reaches shape_bounds, which start-up installs.
    void (*shape_bounds)(cruiser* shape) = nullptr;
};
extern LayerListHost layer_list_host;

extern int16_t flt_index;
extern bool flt_aborted;
extern cruiser_group* flt_containing_pic;
extern cruiser* flt_outermost_pic;
extern int16_t fl2_index;
extern bool fl2_aborted;

void flo_list_traverse_init();
// Enters open groups and pixel layers holding members.
void flo_list_traverse(cruiser_group* group, flo_list_visitor visitor, short level, int* user);
// Enters every group, open or closed, and pixel layers holding members.
void flo_list_traverse_deep(cruiser_group* group, flo_list_visitor visitor, short level, int* user);
int16_t flo_list_traverse_term();
// The deep walk on its own counter and abort flag, which the caller resets.
void flo_list_trav_2(cruiser_group* group, flo_list_visitor_2 visitor, short level);

// Operands and results of the lookups and visitors below.
extern int16_t list_match_index;
extern cruiser* list_search_result;
extern cruiser* det_pic;
extern cruiser* cgo_pic;
extern cruiser* ocg_pic;
extern cruiser* find_layer_result;
extern int16_t current_highest_index;
extern int16_t sPrivateCount;
extern int16_t sLayerIndex;
extern int16_t sPrivateOffset;
extern bool all_writable;

// Visitors of the lookups, for walks of other modules. Open walks unless
// said: private layers into sPrivateCount; the same up to row sLayerIndex
// into sPrivateOffset (stops beyond it); stop at row list_match_index; stop
// at det_pic, cgo_pic or ocg_pic (open or deep); the topmost layer of a
// kind, or the shape a point (two 16.16 values as user) hits, into
// find_layer_result; a lock clears all_writable (deep); a selected layer's
// row raises current_highest_index (deep, with flo_list_trav_2).
short nopfp_proc(cruiser_group* group, cruiser* item, short index, short level, int* user);
short lppbi_proc(cruiser_group* group, cruiser* item, short index, short level, int* user);
short sfp_proc(cruiser_group* group, cruiser* item, short index, short level, int* user);
short det_proc(cruiser_group* group, cruiser* item, short index, short level, int* user);
short cgo_proc(cruiser_group* group, cruiser* item, short index, short level, int* user);
short ocg_proc(cruiser_group* group, cruiser* item, short index, short level, int* user);
short fl_picture_proc(cruiser_group* group, cruiser* item, short index, short level, int* user);
short fl_water_color_proc(cruiser_group* group, cruiser* item, short index, short level, int* user);
short fl_liquid_ink_proc(cruiser_group* group, cruiser* item, short index, short level, int* user);
short fl_path_proc(cruiser_group* group, cruiser* item, short index, short level, int* point);
short any_contains_proc(cruiser_group* group, cruiser* item, short index, short level, int* user);
short get_highest_index_proc(cruiser_group* group, cruiser* item, short index, short level);

// Rows of group (0 for null).
int16_t number_of_floating_pictures(cruiser_group* group);
// Private layers among the rows of the current document (0 for null doc).
int16_t number_of_private_floating_pictures(cruiser_group* doc);
// The layer on that row of the current document; the document itself when
// no row has that number; null without a document.
cruiser* get_indexed_floating_picture(short index);
// The group holding layer (the document for a top-level layer), null when
// it is not in the current document. The open form does not look inside
// closed groups.
cruiser_group* containing_group_of(cruiser* layer);
cruiser_group* containing_open_group_of(cruiser* layer);
// The top-level member whose subtree holds layer; null for a top-level
// layer, one inside a closed group, or one not found.
cruiser* outermost_enclosing_group(cruiser* layer);
// The topmost layer of kind 0, 2, 4 or 5; for shapes with a point (two
// 16.16 values) the first shape the point hits. Null for other kinds.
cruiser* find_layer(cruiser_group* doc, short kind, int* point);
// current when it is the only selected pixel-kind layer and nothing else is
// selected; otherwise the selected layer lowest in the panel.
cruiser* get_lowest_selected_floater(cruiser_group* pic, cruiser* current);
// No layer of the current document is locked (true without a document).
bool GetAllLayersUnlocked();
