// The application-wide grid: a layout grid (rectangular, lines or dots) and
// a one-point perspective grid, the grid-shown and snap flags, snapping of
// points, and the saved forms of the record (68 bytes) and of a perspective
// preset (36 bytes), both little-endian field by field.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CFixedPoint2;
struct slider;

struct grid_def
{
    float h_offset = 0.0f; // x origin, picture pixels
    float v_offset = 0.0f;
    float h_spacing = 12.0f;
    float v_spacing = 12.0f;
    float thickness = 1.0f; // grid paper lines
    uint32_t grid_color = 0x008080FF;
    uint32_t background_color = 0x00FFFFFF;
    int16_t grid_type = 1; // 1 rectangular, 2 vertical lines, 3 horizontal lines, 4 dots
    int16_t h_unit = 1;    // 1-based unit indices of the options dialog
    int16_t v_unit = 1;
    int16_t thickness_unit = 1;
    uint8_t transparent_background = 0;
    uint8_t perspective_on = 0;
    Point vanish = {100, 400}; // v, h
    Point edges = {400, 100};
    uint8_t horizontal_visible = 1;
    uint8_t vertical_visible = 1;
    uint8_t reserved48[2] = {0, 0};
    uint16_t perspective_spacing = 100;
    uint32_t horizontal_color = 0x008080FF;
    uint32_t vertical_color = 0x008000FF;
    uint8_t reserved60 = 6;
    uint8_t reserved61 = 255;
    uint8_t place_on_next_draw = 1;
    uint8_t reserved63 = 0;
    int32_t reserved64 = 1;
};

constexpr size_t kGridDefBytes = 68;
constexpr size_t kGridPresetBytes = 36;

// The saved form. The unpacker takes exactly 68 bytes and returns false
// (leaving the record) for any other length.
void grid_def_packer(const grid_def& grid, uint8_t (&out)[kGridDefBytes]);
bool grid_def_unpacker(const uint8_t* bytes, size_t length, grid_def* grid);
// The perspective preset: vanishing x, y, edge x, y, both visibilities,
// spacing and both colours as nine 32-bit fields.
void perspective_grid_preset_packer(const grid_def& grid, uint8_t (&out)[kGridPresetBytes]);
bool perspective_grid_preset_unpacker(const uint8_t* bytes, size_t length, grid_def* grid);

// The displayed grid kept from one run to the next: the 68-byte record as
// 'GRST' "CurrentGrid" in the preset store, replaced without asking.
// Restoring leaves the record as it is when there is none or it is not 68
// bytes; false then.
constexpr ResType kGridSettingsType = FOUR_CHAR_CODE("GRST");
constexpr ResType kGridPresetType = FOUR_CHAR_CODE("TGPS");
bool save_grid_settings();
bool restore_grid_settings();

// Perspective grid presets ('TGPS', 36 bytes) by name: the names for the
// preset pop-up, selecting one (its values become the grid's and every
// perspective control is refreshed; false when there is no such preset or
// it is not 36 bytes), adding the current values under a name (replacing
// one only when the store's confirmation agrees) and deleting.
std::vector<std::string> PB_grid_preset_names();
bool PB_select_grid_preset(const std::string& name);
bool PB_add_grid_preset(const std::string& name);
bool PB_delete_grid_preset(const std::string& name);
// Re-posts every perspective control's value: the legacy slider, update
// id 385, the property bar's spacing, both families' colours and
// visibility.
void PB_update_grid_controls();
// Refills every pop-up of update id 388 ("Grid Presets Popup") with the
// names of the stored presets.
constexpr short kGridPresetsPopupUpdate = 388;
void PB_build_grid_preset_menu();

// The displayed grid: one record, for writing and for reading.
grid_def* global_grid_data();
const grid_def* global_grid_read();
// Grid shown (off at start-up) and snap to grid (on; effective only while shown).
extern bool grid_tracing;
extern bool grid_snapping;

// What changing the grid asks of the document windows above; installed at
// start-up. Each may be null.
struct GridDisplay
{
    // Whether a document window is current: showing and hiding the grid
    // change nothing without one. Null counts as one.
    static inline bool (*document_open)() = nullptr;
    // The grid was shown or hidden: the menus follow, every document is
    // redrawn, tracing paper goes off under a shown grid, the front view is
    // redrawn.
    static inline void (*grid_shown_changed)(bool shown, bool perspective) = nullptr;
    // Redraws the front edit area (a perspective value changed).
    static inline void (*redraw)() = nullptr;
};

// Snaps a 16.16 picture point to the layout grid while it is shown and
// snapping is on; ties keep the truncated index.
void snap_point_to_grid(CFixedPoint2* point);
// The same on a bare coordinate along one axis (x: horizontal).
int32_t snap_coordinate_to_grid(int32_t coordinate, float offset, float spacing);

void toggle_grid();
void toggle_snap_to_grid();
bool get_perspective_grid_on();
void set_perspective_grid_on(bool on);
void toggle_perspective_grid();

// False when unchanged; a change is posted to the property bar and the
// front view redrawn.
bool set_grid_vanish(Point point);
Point get_grid_vanish();
bool set_grid_edges(Point point);
Point get_grid_edges();
// Post the stored point to the property bar ("perspective-grid-vanish",
// "perspective-grid-edges"; x from h, y from v).
void update_grid_vanish();
void update_grid_edges();

// The perspective spacing from 16.16, rounded to whole pixels; false when
// it equals the current spacing × 65536.
bool grid_spacing_changeproc(int32_t value);
// The old palette's slider edits this 16.16 mirror of the spacing: the
// stuffer points the slider at it, the change procedure applies it.
extern int32_t grid_spacing_legacy_value;
bool grid_spacing_changeproc();
void grid_spacing_stuffer(slider* control);
// The spacing as 16.16.
int32_t grid_spacing_value();

// The update ids the perspective grid's controls are registered under.
constexpr short kShowVerticalGridUpdate = 351;
constexpr short kShowHorizontalGridUpdate = 352;
constexpr short kVerticalColorButtonUpdate = 353;
constexpr short kHorizontalColorButtonUpdate = 354;
constexpr short kPerspectiveGridSpacingUpdate = 385;
// Post the spacing (16.16) to its controls, and a family's colour button
// (a refresh) and visibility to theirs.
void update_grid_spacing(bool redraw);
void update_horizontal_grid_color();
void update_vertical_grid_color();

// A change re-posts the family's controls; false when unchanged.
bool set_horizontal_grid_color(uint32_t colour);
bool set_vertical_grid_color(uint32_t colour);
uint32_t get_horizontal_grid_color();
uint32_t get_vertical_grid_color();
void toggle_horizontal_grid_visible();
void toggle_vertical_grid_visible();
bool set_horizontal_grid_visible(bool visible);
bool set_vertical_grid_visible(bool visible);
bool get_horizontal_grid_visible();
bool get_vertical_grid_visible();
