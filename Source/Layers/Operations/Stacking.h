// The stacking commands of the selected layer (bring to front, send to
// back, forward one, backward one), grouping, ungrouping and dropping from
// the menus and scripts, and their script tokens 89, 93, 94, 95 and 100.
//
// A group's member list runs from the bottom layer to the top one; moving
// a layer unlinks it and links it again at its new place, in one undo entry
// (kind 5) that remembers the link it followed.
//
// Main thread only.
#pragma once

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class canvas;
class cruiser;
class cruiser_group;
struct session_channel;
struct token_header;

constexpr short kDropToken = 89;
constexpr short kGroupToken = 93;
constexpr short kFrontBackToken = 94;
constexpr short kForwardBackwardToken = 95;
constexpr short kDropAllToken = 100;

// What the commands ask of the parts above them; a missing entry is a part
// that is not there.
struct StackingHost
{
    // Moves the layer's Layers-panel item to that row of the list's items.
    void (*move_panel_item)(cruiser* layer, cruiser_group* list, unsigned long row) = nullptr;
    void (*inval_floating_selection)(canvas* document, cruiser* layer) = nullptr;
    void (*redo_flo_list)() = nullptr;
    // Selection services: whether the document has a selected layer, and
    // the drops (with undo).
    bool (*is_floating)(canvas* document) = nullptr;
    void (*drop)(canvas* document, bool with_undo) = nullptr;
    void (*drop_all)(canvas* document, bool with_undo, bool flag) = nullptr;
    // Finishes a running watercolour simulation.
    void (*finalize_watercolor)() = nullptr;
    // Drops the current layer's selection (deselect_floater).
    void (*deselect_floater)(canvas* document, bool record) = nullptr;
    // Clears the selection of floating items (deselect_all_floating_selections).
    void (*deselect_all_floating_selections)(canvas* document) = nullptr;
};
extern StackingHost stacking_host;

// Order commands on the current document's selected layer; nothing without
// a document or a selected layer. The buttons record their token.
void front_btn_proc();
void back_btn_proc();
void forwards_btn_proc();
void backwards_btn_proc();
// One step up (down) past every layer that does not overlap it; each opens
// its own undo entry and records nothing.
void forwards_one(cruiser* layer);
void back_one(cruiser* layer);

namespace LayerOperations
{
struct IndexOfCruiser;
namespace Private::Utility
{
// How a row walk descends: 2 into every group, 3 into open groups (both
// into pixel layers holding members); other values stay at the top level.
enum IterationStrategy : int
{
    kTopLevelOnly = 1,
    kAllGroups = 2,
    kOpenGroups = 3,
};
// Walks group's members from the top down, counting non-private members
// with finder until it finds its layer; the count runs on across levels.
void IterateWithPredicate(cruiser_group* group, IndexOfCruiser& finder, IterationStrategy strategy);
} // namespace Private::Utility
} // namespace LayerOperations

// Strict overlap of two layers' bounds: layers that only touch do not.
bool layers_overlap(const cruiser* a, const cruiser* b);

bool group_btn_proc(bool within_operation, const TZkStringUTF8& name);
void ungroup_btn_proc();
void drop_btn_proc();
void rec_drop();
void drop_all_btn_proc();
void do_drop_all();

// Deletes the selected layers (with force false a selected layer mask
// instead of its layer) through the Layers panel's operation.
void delete_btn_proc(bool force);
// Clears the document's layer selection; dai_group the part inside one
// list, true when it cleared a mark.
void deselect_all_items();
bool dai_group(cruiser_group* group);
// Removes the selected text layer when its text is empty; right after its
// creation the creation's undo entry goes too, leaving no trace.
void delete_empty_text_floater(canvas* document);
void flo_deselect(canvas* document);
// The undo operation that creates a text layer, and that of a delete.
constexpr int16_t kTextLayerCreationOperation = 309;
constexpr int16_t kDeleteLayerOperation = 49;

bool proc_float_front_back(short mode, session_channel* channel, token_header* header, char** text,
                           bool flag);
bool proc_float_forward_backward(short mode, session_channel* channel, token_header* header, char** text,
                                 bool flag);
bool proc_float_group(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_drop(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_drop_all(short mode, session_channel* channel, token_header* header, char** text, bool flag);
// Binds the handlers above by their catalogue names.
void bind_stacking_script_handlers();
