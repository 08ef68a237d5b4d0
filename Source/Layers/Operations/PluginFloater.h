// The document's side of plug-in layers: the messages sent to a layer's
// plug-in, changes passed up to the lens layers above them, copying,
// replacing a plug-in layer by a pixel layer (reverting to the layer it was
// made from), committing non-pixel layers with their dialog and tokens, and
// the 'PGFL' resource that saves a plug-in layer in the native document.
//
// Main thread only.
#pragma once

#include "Source/Scripts/ScriptTypes.h"

#include "Platform/MacTypes/MacTypes.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class canvas;
class cruiser;
class cruiser_group;
class cruiser_plugin;
class picture;
struct AI_plugin_instance;
struct BrushDefinition;
class IPictureDatabase;

constexpr short kCommitToFloaterToken = 284;
constexpr short kRevertToOriginalToken = 292;
constexpr int16_t kCommitShapeAlert = 573;

// The fixed part of 'PGFL' before the plug-in's data.
constexpr int kPGFLHeaderBytes = 50;
// The name field: a Pascal string of at most 31 characters.
constexpr int kPGFLNameBytes = 32;

// Selectors of the messages to a layer's plug-in.
extern const char* const kPluginFloaterRender;
extern const char* const kPluginFloaterUpdateRect;
extern const char* const kPluginFloaterOptions;
extern const char* const kPluginFloaterResize;
extern const char* const kAILockPlugin;
extern const char* const kAIUnlockPlugin;

// A message to a layer's plug-in: the interface's header, the layer, then
// the selector's own fields.
struct PluginFloaterMessage
{
    uint8_t header[12];
    cruiser_plugin* layer;
    const Rect* rect;  // render, update: the area in layer coordinates
    Rect* out_rect;    // update: the area the plug-in must re-render
    int16_t resize[4]; // resize: the caller's four values, reordered
    void** undo_data;  // undo, redo: the record's data word
    int32_t undo_words[2];
    uint8_t undo_flag; // 1 when the record's data word is set
};

// What plug-in layers ask of the parts above them; a missing entry is a part
// that is not there (no redraw, no dialog: cancelled).
struct PluginFloaterHost
{
    void (*inval_window_rect)(canvas* document, const Rect& area) = nullptr;
    int (*run_modal_dialog)(const char* name) = nullptr;
    // The text is empty, or its opacity parameter (1 for a new text) is 0:
    // committing it leaves an empty layer in its place.
    bool (*text_is_empty)(cruiser* item) = nullptr;
    // Whether the feature "Plugins" is on.
    bool plugins_enabled = true;
};
extern PluginFloaterHost plugin_floater_host;

// A layer drag in progress moves lens layers by these while they render.
extern int16_t drag_delta_x;
extern int16_t drag_delta_y;
// The display name of the plug-in-layer kind last chosen.
extern std::wstring cur_pfloater_name;

AI_plugin_instance* lookup_plugin_floater(const unsigned char* name);
int get_current_pfloater();
bool cur_pfloater_needs_selection();
bool are_plugin_floaters(cruiser_group* group);

void pf_create_message(PluginFloaterMessage& message, cruiser_plugin* item);
void pf_render(cruiser_plugin* item, const Rect& area);
int32_t pf_lock(cruiser_plugin* item);
int32_t pf_unlock(cruiser_plugin* item);
int32_t pf_options(cruiser_plugin* item);
int pf_resize(cruiser_plugin* item, int16_t a, int16_t b, int16_t c, int16_t d);
// The plug-in's own undo record: its data word (the plug-in may replace it),
// two more words and a flag word.
struct plugin_undo_record
{
    void* data;
    int32_t words[2];
};
int32_t pf_private_undo(cruiser_plugin* item, plugin_undo_record* record, bool redo);

// A plug-in's change to a plug-in layer: the layer, and per part the
// database its tiles are saved into for undo (null: that part is not
// saved): part 0 is the layer's own pixels, part 3 its source layer's.
struct plugin_change_record
{
    cruiser_plugin* layer;
    IPictureDatabase* undo[4];
};
// Saves the tiles of the part under the rectangle (layer coordinates) into
// the record's database for that part. 'DOC?' with no document open, 'CANT'
// when it has no layers, else 0 (also when there is nothing to save).
int32_t pf_tileundorect(const plugin_change_record* record, int16_t part, const Rect* rect);

// Hands the variant's saved plug-in-layer state ("pf-private-data", at most
// 43 characters) to the plug-in-layer plug-in it names ("pf-identifier")
// when its plug-in-layer bit (0x200) is set: "Plugin Floater Unpack" with
// the Pascal string at byte 12 of a 60-byte message. False when nothing was
// sent.
bool pf_variant_load(const BrushDefinition& variant);
extern const char* const kPluginFloaterUnpack;
constexpr uint16_t kVariantNamesPluginLayer = 0x200;
constexpr int kPluginFloaterUnpackBytes = 60;

// The plug-in layer panel's buttons: the layer-order, opacity and composite
// method operations of the selected layers; opacity and method also refresh
// their controls.
// The layer-order and composite-method operations live with the layer
// palette's actions; they install themselves here. Missing: the button does
// nothing.
struct PluginLayerPanelHost
{
    void (*backwards)() = nullptr;
    void (*forwards)() = nullptr;
    void (*back)() = nullptr;
    void (*front)() = nullptr;
    void (*set_composite_method)(int16_t method) = nullptr;
    // Refresh the opacity and composite-method controls after a change.
    void (*opacity_changed)() = nullptr;
    void (*composite_method_changed)() = nullptr;
};
extern PluginLayerPanelHost plugin_layer_panel_host;
// Each does nothing without a current plug-in layer.
void pf_backwards_btn_proc();
void pf_forwards_btn_proc();
void pf_back_btn_proc();
void pf_front_btn_proc();
void pf_set_opacity(uint16_t opacity);
void pf_set_composite_method(int16_t method);

cruiser_plugin* pf_allocate();
cruiser_plugin* pf_copy(cruiser_plugin* source);
void assign_parent_pic(canvas* document, cruiser* item);

// Passes a change (area in document coordinates; the layer's bounds or the
// whole document when null) to the visible lens layers above item (from
// item itself with include_layer; from the bottom without item), each
// growing the area by what it must re-render; then redraws when asked.
void inval_back(canvas* document, cruiser* item, const Rect* area, bool redraw, bool include_layer);
// Once a lens layer exists, redraw requests of the canvas pass through
// inval_back, and its redraws reach the document's window.
void InstallLensRedrawHost();
// Renders the pending lens areas of the picture's layers and unites what
// was rendered (document coordinates) into area.
void pf_update_lens(picture* item, Rect* area, bool force);

// Replaces a plug-in layer by a pixel layer made from itself (use_layer) or
// from its source layer. False when there is nothing to make it from.
bool pf_to_floater(cruiser_plugin* item, bool use_layer);
void pf_revert_to_original();
bool commit_to_floater(cruiser* item, bool flag);
bool commit_floater_group(cruiser_group* group);
bool query_commit_floater(cruiser* item, uint8_t* dont_show, const TZkStringUTF8& text);
bool commit_to_floater_dialog(cruiser* item);

// 'PGFL': a new handle of the layer's resource, or null.
Handle pf_allocate_save_obj(cruiser_plugin* item);
bool pf_pack_save_obj(cruiser_plugin* item, Handle resource, bool pixels_follow, bool source_follows);
// Reads a resource into the layer. The stored length must fit the resource
// and the name its field; false leaves the layer without a plug-in. out3:
// the legacy dynamic-text plug-in's data, to become a text layer.
bool pf_unpack_save_obj(Handle resource, cruiser_plugin* item, bool* pixels_follow, bool* source_follows,
                        bool* legacy_text);

bool proc_commit_to_floater(short mode, session_channel* channel, token_header* header, char** text,
                            bool flag);
bool proc_revert_to_original(short mode, session_channel* channel, token_header* header, char** text,
                             bool flag);
