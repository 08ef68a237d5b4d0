// The layer controls of the Layers panel, the property bar and the layer
// menu: the values they show for the current layer of the current document
// (reloaded by flo_reset), applying a value to the selected layers with undo
// and a script token, and the legacy layer list's scroll position.
//
// Main thread only; the document is canvas_main_buffer, the current layer
// its selected_cruiser.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class canvas;
class cruiser;
class cruiser_group;
class mask_entry;
struct EventRecord;
struct popup_record;
struct scroll_bar_object;
struct OpaqueControlRef;
class picture;
struct frisket;
struct queue;
struct session_channel;
struct token_header;

// ---- Panel state -----------------------------------------------------------

extern int32_t floater_feather; // 16.16, 0 to 50
extern int32_t old_feather;
extern int32_t local_lineWidth; // 16.16, 0 to 100
extern uint8_t local_item_protect;
extern uint8_t local_item_inverted;
// The masking mode as scripts record it: 1 off, 2 on and inverted, 3 on.
extern int16_t local_item_mode;
// display_item_marquee: Source/Layers/LayerSelection.h.
extern bool is_fill_on;
// While true flo_reset leaves the layer controls alone.
extern bool dont_flo_reset;

// Update categories the layer controls are published under.
enum : short
{
    kUpdateFloaterCompositeDepth = 184,
    kUpdateFloaterCompositeMethod = 185,
    kUpdateFloaterFeather = 187,
    kUpdateFloaterList = 191,
    kUpdateFloaterMaskViewMode = 192,
    kUpdateFloaterOpacity = 194,
    kUpdatePickUpUnderlyingColor = 274,
    kUpdatePreserveTransparency = 279,
    kUpdateShapeStrokeWidth = 305,
    kUpdateToggleFloaterLock = 391,
};

// The rectangular selection tool, whose activity disables the layer
// controls.
constexpr int16_t kRectangularSelectionTool = 3;

// Composite methods 0 to 25 and depth methods 0 to 3; false, with nothing
// changed, outside.
bool SetAlgorithm(short method);
short GetAlgorithm();
bool SetDepthAlgorithm(short method);
short GetDepthAlgorithm();
bool SetCompositeMethod(short method);
short GetCompositeMethod();

// Panel setters: each stores the value and pushes its category (not as the
// user's change).
void set_composite_method(short method);
void set_composite_depth_method(short method);
// The legacy method pop-ups take the panel's method (items count from 1)
// and are drawn again.
void stuff_composite_menu(popup_record* record);
void stuff_composite_depth_menu(popup_record* record);
// True when the opacity changed; the layers are not touched.
bool set_floater_opacity(int value);
void set_floater_feather(int value);
// The line-width control (16.16), kept with the layer controls.
void set_shape_linewidth(int32_t width);
// The line-width control's value shown by the panel (installed as the
// control's shape_linewidth_changed).
void show_shape_linewidth(int32_t value);

// Reloads every layer control from the current layer; rebuild_list also
// rebuilds the layer list.
void flo_reset(bool rebuild_list);
// The masking value of the current layer (0 off, 1 on and inverted, 2 on;
// 0 for none, a group, shape or text layer); for other layers the masking
// mirrors and local_item_mode follow it.
short get_item_mask_value();

// ---- Applying values -----------------------------------------------------

// Opacity to one layer: 65536 and above store as 65535; pixel-kind layers
// open an undo entry (kind 18, operation 98).
void new_opacity_value(cruiser* layer, int value);
// Stroke width (16.16) to a shape: a width of 0 clears the stroke bit.
void new_linewidth_value(cruiser* layer, int value);
// Feather (16.16) to a layer's paths, with an undo entry (kind 19,
// operation 97) when asked, and its mask rendered from them again. False,
// with stop alert 348 (no paths, or the mask no longer follows them) or 249
// (no undo entry) and the control back at old_feather, when refused.
bool new_feather_value(picture* layer, int value, bool with_undo);
// Every path of the list takes the feather, path groups' members included.
void set_queue_feather(queue* paths, int value);
// The first path of the list (path groups searched) the mask can be
// rendered from again, or null.
frisket* find_restore_frisket_queue(queue* paths);
// The current layer's mask rendered from its paths again, with undo; false,
// with stop alert 359 when it has no such path, or with no current layer.
bool restore_layer_mask_from_paths();
bool proc_floatwin_restore_frisket(short mode, session_channel* channel, token_header* header, char** text,
                                   bool flag);

// The masking control: 0 off, 1 on and inverted, 2 on.
void external_set_item_mask(short value);

void change_opacity_proc(cruiser* layer);
void compositing_method_proc(cruiser* layer);
void change_linewidth_proc(cruiser* layer);

// The responses to the user's change of a control.
void respond_composite_menu();
void respond_composite_depth_menu();
void opacity_floating_respond_proc();
void feather_floating_respond_proc();
void linewidth_shape_respond_proc();

// What the layer controls ask of parts not built into this library; a
// missing entry is a part that is not there.
struct layer_panel_hooks
{
    // Renders a path list into a layer's mask
    // (the paths' bounds into the rectangle); drops the paths' cached
    // renderings and renders them again.
    static inline void (*render_frisket_queue)(picture* layer, queue* paths, Rect* bounds) = nullptr;
    static inline void (*rerender_all_friskets)(picture* layer) = nullptr;
    // The selection-path adjuster's feather response.
    static inline void (*feather_sel_respond)(int value) = nullptr;
    static inline void (*redo_flo_list)() = nullptr;
    static inline void (*menu_update)() = nullptr;
    static inline void (*mask_list_reset)() = nullptr;
    // Refreshes the menu items of one menu-update category.
    static inline void (*menu_category_update)(short category) = nullptr;
    // The panels and icons flo_reset refreshes beside the layer controls:
    // underpainting and auto-painting, the text controls for a text layer,
    // the shape property bar (null: no layer), the layer corner info and
    // the brush caution icon.
    static inline void (*update_underpainting_controls)() = nullptr;
    static inline void (*update_auto_painting)(bool) = nullptr;
    static inline void (*update_text_state)(cruiser* text) = nullptr;
    static inline void (*UpdateShapePB)(cruiser* layer) = nullptr;
    static inline void (*update_layer_corner_info)(bool) = nullptr;
    static inline void (*display_brush_caution_icon)() = nullptr;
    // A shape's control points all selected or all deselected; the layer
    // selection recorded as a selection path.
    static inline void (*select_all_control_points_in)(cruiser* layer) = nullptr;
    static inline void (*deselect_all_control_points_in)(cruiser* layer) = nullptr;
    static inline void (*rec_item_selection_path)(bool) = nullptr;
};

// ---- Shape fill, indicators, drop with mask ---------------------------------

// The drop operation keeps the layer's mask when set.
extern bool drop_store_mask;
void change_fill_proc(cruiser* layer);
// The "Shape Fill" control: the selected shapes' fill bits, with undo
// (kind 32, operation 210) and token 210.
void shape_fill_changeproc(short unused, bool fill_on);
void display_marquee_changeproc(short unused, bool show);
void toggle_display_item_marquee();
// The string-table key ("General") of the indicators' menu item.
const char* show_hide_marquee_key();
void store_on_drop_changeproc(short unused, bool value);
void toggle_drop_with_mask();
bool proc_shape_fill(short mode, session_channel* channel, token_header* header, char** text, bool flag);
bool proc_show_selection_marquee(short mode, session_channel* channel, token_header* header, char** text,
                                 bool flag);
bool proc_drop_with_mask(short mode, session_channel* channel, token_header* header, char** text, bool flag);

// ---- Script tokens -------------------------------------------------------

bool proc_compositing_method(short mode, session_channel* channel, token_header* header, char** text,
                             bool flag);
bool proc_depth_compositing_method(short mode, session_channel* channel, token_header* header, char** text,
                                   bool flag);
bool proc_floatwin_opacity(short mode, session_channel* channel, token_header* header, char** text,
                           bool flag);
bool proc_floatwin_feather(short mode, session_channel* channel, token_header* header, char** text,
                           bool flag);
bool proc_floatwin_linewidth(short mode, session_channel* channel, token_header* header, char** text,
                             bool flag);
bool proc_floatwin_masking(short mode, session_channel* channel, token_header* header, char** text,
                           bool flag);

// Playback of the two methods as read from a script of the given version:
// an out-of-range method applies and records nothing.
void play_compositing_method(short method, short script_version);
void play_depth_compositing_method(short method);

// Binds the handlers above by their catalogue names and installs the panel
// into the layers below (undo, the opacity source).
void install_layer_panel();

// ---- Select all, deselect all, grouping --------------------------------------

// Rows select all and deselect all last counted.
extern int16_t des_elts;
// Every row of the current document (not the layers inside closed groups)
// becomes selected, the top row current (the document itself without
// layers); the panel, the control points and the display follow.
void select_all_floating_selections();
// Clears the selected byte of every layer of doc's tree, closed groups
// included; nothing is redrawn or recorded. Null only resets the counters.
void deselect_all_floating_selections(canvas* doc);
// Moves the selected rows of the current document, in panel order, into
// group (not yet linked) through the open undo entry, if any; bounds takes
// their united redraw rectangle. Returns the element the group goes
// directly below (where the topmost selected layer stood), or null when
// there is no edit area or nothing was selected.
struct queue* group_selected_floating_pictures(cruiser_group* group, Rect* bounds);

// ---- Selection statistics --------------------------------------------------

// The selected layers of the current document by kind, every group entered
// (a selected layer inside a closed group counts).
struct selection_stats
{
    Rect bounds = {0, 0, 0, 0};
    short group_count = 0, shape_count = 0, picture_count = 0, compound_count = 0, text_count = 0,
          selection_count = 0;
    bool shapes_only = true, pictures_only = true, has_shapes = false, has_pictures = false,
         has_pfloaters = false, pfloaters_only = true, all_writable = true, has_open_group = false;
};
// True when a layer is selected; false, with the outputs as when nothing is
// selected, without a document or its edit area.
bool floating_selection_stats(selection_stats& stats);
// The layer's redraw rectangle: its bounds, 5 pixels wider on each side for
// a shape or a reference layer.
void cruiser_inval_rect(cruiser* layer, Rect* out);
void toggle_cruiser_visibility(cruiser* layer);
void set_lock_proc(cruiser* layer);
void set_unlock_proc(cruiser* layer);
// The document's first channel entry that is a layer mask, or null.
mask_entry* get_floater_layer_mask(canvas* document);
// Combines into the document's selection (op 0 replace, 1 add, 2 subtract,
// 3 intersect): the transparency of all selected layers merged when two or
// more are selected or item is a group; else the item's mask when that is
// the current channel; else a pixel-kind item's own transparency; else a
// shape's or text's rendering. False, with nothing selected, for a null
// document, an operation outside 0 to 3, the document itself as item, or
// nothing to merge.
bool select_layer_or_group_transparency(canvas* document, cruiser* item, short op);

// ---- Layer list position -------------------------------------------------

// The legacy layer list's height in pixels, set by its owner.
extern int16_t gnFloListHeight;
// Pixels a row takes beyond its thumbnail.
constexpr int16_t kFloaterRowPadding = 6;
int16_t visible_floater_rows();
// Rows one page step of the scroll bar moves for a control maximum: the
// visible rows less one, or half the maximum when that is smaller; never
// under 2.
int16_t floater_page_step(int16_t visible, int32_t maximum);
// Scrolls the document's list so that its current layer is in view; true
// when the position changed.
bool accomodate_floating_selection(canvas* document);
void flo_accomodate(canvas* document);
void init_flo_list();

// The layer list's scroll bar: its metrics (minimum 0, maximum the list
// rows, value the document's position, page the visible rows; an empty
// range without a document), a mouse-down on it (true when it hit a part),
// and the action procedure while an arrow or page part is held.
void flo_scroll_metrics(scroll_bar_object* bar, unsigned long* minimum, unsigned long* maximum,
                        unsigned long* value, unsigned long* page);
bool flo_scroll_hit(scroll_bar_object* bar, EventRecord* event);
void floScroll(OpaqueControlRef* control, int16_t part);

// Rows of the document's list: one per top-level member, plus the members
// of each group and of each pixel layer holding members (a group inside a
// group is one row).
int count_layers(canvas* document);
int count_groups(cruiser_group* group);
// The first selected layer becomes current and in view (none: the document
// itself); the channel list, the layer controls and the menus follow.
void redo_floating_picture();
