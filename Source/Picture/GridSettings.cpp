#include "GridSettings.h"

#include "PerspectiveBar.h"

#include "Source/DialogUtilities/LegacyPopups.h"
#include "Source/UIUpdate/LegacySlider.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/Workspace/ResourcePresets.h"
#include "Utility/FixedGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using Halvane::Tavrin::DataBinding::GoodPoint;

bool grid_tracing = false;
bool grid_snapping = true;
int32_t grid_spacing_legacy_value = 100 << 16;

namespace
{
grid_def the_grid;

class Writer
{
public:
    explicit Writer(uint8_t* out) : at(out) {}
    void u8(uint8_t v) { *at++ = v; }
    void u16(uint16_t v)
    {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }

private:
    uint8_t* at;
};

class Reader
{
public:
    explicit Reader(const uint8_t* in) : at(in) {}
    uint8_t u8() { return *at++; }
    uint16_t u16()
    {
        const uint16_t low = u8();
        return uint16_t(low | uint16_t(u8()) << 8);
    }
    uint32_t u32()
    {
        const uint32_t low = u16();
        return low | uint32_t(u16()) << 16;
    }
    int16_t i16() { return int16_t(u16()); }
    float f32()
    {
        const uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }

private:
    const uint8_t* at;
};

void Redraw()
{
    if (GridDisplay::redraw)
        GridDisplay::redraw();
}

void ShownChanged()
{
    if (GridDisplay::grid_shown_changed)
        GridDisplay::grid_shown_changed(grid_tracing, get_perspective_grid_on());
}

bool DocumentOpen()
{
    return !GridDisplay::document_open || GridDisplay::document_open();
}

template <typename T> bool SetAndRefresh(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    Redraw();
    return true;
}

// A family's colour or visibility changed: its controls are posted again.
template <typename T> bool SetFamily(T& field, T value, void (*post)())
{
    if (!SetAndRefresh(field, value))
        return false;
    post();
    return true;
}
} // namespace

void update_grid_spacing(bool redraw)
{
    update_fixed_dispatcher(kPerspectiveGridSpacingUpdate, grid_spacing_value(), redraw);
    PerspectiveBar::Instance().mSpacing.setValue(grid_spacing_value(), nullptr);
}

void update_horizontal_grid_color()
{
    update_void_dispatcher(kHorizontalColorButtonUpdate, true);
    update_bool_dispatcher(kShowHorizontalGridUpdate, get_horizontal_grid_visible(), true);
    PerspectiveBar::Instance().mHColor.setValue(get_horizontal_grid_color(), nullptr);
}

void update_vertical_grid_color()
{
    update_void_dispatcher(kVerticalColorButtonUpdate, true);
    update_bool_dispatcher(kShowVerticalGridUpdate, get_vertical_grid_visible(), true);
    PerspectiveBar::Instance().mVColor.setValue(get_vertical_grid_color(), nullptr);
}

void update_grid_vanish()
{
    PerspectiveBar::Instance().mVanish.setValue(GoodPoint(the_grid.vanish.h, the_grid.vanish.v), nullptr);
}

void update_grid_edges()
{
    PerspectiveBar::Instance().mEdges.setValue(GoodPoint(the_grid.edges.h, the_grid.edges.v), nullptr);
}

void grid_def_packer(const grid_def& g, uint8_t (&out)[kGridDefBytes])
{
    Writer w(out);
    w.f32(g.h_offset);
    w.f32(g.v_offset);
    w.f32(g.h_spacing);
    w.f32(g.v_spacing);
    w.f32(g.thickness);
    w.u32(g.grid_color);
    w.u32(g.background_color);
    w.u16(uint16_t(g.grid_type));
    w.u16(uint16_t(g.h_unit));
    w.u16(uint16_t(g.v_unit));
    w.u16(uint16_t(g.thickness_unit));
    w.u8(g.transparent_background);
    w.u8(g.perspective_on);
    w.u16(uint16_t(g.vanish.v));
    w.u16(uint16_t(g.vanish.h));
    w.u16(uint16_t(g.edges.v));
    w.u16(uint16_t(g.edges.h));
    w.u8(g.horizontal_visible);
    w.u8(g.vertical_visible);
    w.u8(g.reserved48[0]);
    w.u8(g.reserved48[1]);
    w.u16(g.perspective_spacing);
    w.u32(g.horizontal_color);
    w.u32(g.vertical_color);
    w.u8(g.reserved60);
    w.u8(g.reserved61);
    w.u8(g.place_on_next_draw);
    w.u8(g.reserved63);
    w.u32(uint32_t(g.reserved64));
}

bool grid_def_unpacker(const uint8_t* bytes, size_t length, grid_def* grid)
{
    if (!bytes || !grid || length != kGridDefBytes)
        return false;
    Reader r(bytes);
    grid_def g;
    g.h_offset = r.f32();
    g.v_offset = r.f32();
    g.h_spacing = r.f32();
    g.v_spacing = r.f32();
    g.thickness = r.f32();
    g.grid_color = r.u32();
    g.background_color = r.u32();
    g.grid_type = r.i16();
    g.h_unit = r.i16();
    g.v_unit = r.i16();
    g.thickness_unit = r.i16();
    g.transparent_background = r.u8();
    g.perspective_on = r.u8();
    g.vanish.v = r.i16();
    g.vanish.h = r.i16();
    g.edges.v = r.i16();
    g.edges.h = r.i16();
    g.horizontal_visible = r.u8();
    g.vertical_visible = r.u8();
    g.reserved48[0] = r.u8();
    g.reserved48[1] = r.u8();
    g.perspective_spacing = r.u16();
    g.horizontal_color = r.u32();
    g.vertical_color = r.u32();
    g.reserved60 = r.u8();
    g.reserved61 = r.u8();
    g.place_on_next_draw = r.u8();
    g.reserved63 = r.u8();
    g.reserved64 = int32_t(r.u32());
    *grid = g;
    return true;
}

void perspective_grid_preset_packer(const grid_def& g, uint8_t (&out)[kGridPresetBytes])
{
    Writer w(out);
    w.u32(uint32_t(int32_t(g.vanish.h)));
    w.u32(uint32_t(int32_t(g.vanish.v)));
    w.u32(uint32_t(int32_t(g.edges.h)));
    w.u32(uint32_t(int32_t(g.edges.v)));
    w.u32(g.horizontal_visible ? 1 : 0);
    w.u32(g.vertical_visible ? 1 : 0);
    w.u32(g.perspective_spacing);
    w.u32(g.horizontal_color);
    w.u32(g.vertical_color);
}

bool perspective_grid_preset_unpacker(const uint8_t* bytes, size_t length, grid_def* grid)
{
    if (!bytes || !grid || length != kGridPresetBytes)
        return false;
    Reader r(bytes);
    grid->vanish.h = int16_t(r.u32());
    grid->vanish.v = int16_t(r.u32());
    grid->edges.h = int16_t(r.u32());
    grid->edges.v = int16_t(r.u32());
    grid->horizontal_visible = r.u32() != 0 ? 1 : 0;
    grid->vertical_visible = r.u32() != 0 ? 1 : 0;
    grid->perspective_spacing = uint16_t(r.u32());
    grid->horizontal_color = r.u32();
    grid->vertical_color = r.u32();
    return true;
}

grid_def* global_grid_data()
{
    return &the_grid;
}
const grid_def* global_grid_read()
{
    return &the_grid;
}

int32_t snap_coordinate_to_grid(int32_t coordinate, float offset, float spacing)
{
    if (!(spacing > 0.0f))
        return coordinate; // no grid to snap to
    // q = (c/65536 - offset) / spacing; the nearest index, ties truncated.
    const double q = (coordinate / 65536.0 - offset) / spacing;
    // A stored grid may hold any floats: an index or a result no integer
    // holds leaves the point where it is rather than wrapping.
    if (!std::isfinite(q) || std::fabs(q) > 2147483647.0)
        return coordinate;
    int64_t n = int64_t(std::trunc(q));
    if (q - 0.5 > double(n))
        ++n;
    else if (double(n) > q + 0.5)
        --n;
    const double snapped = std::trunc((double(offset) + double(n) * double(spacing)) * 65536.0 + 0.5);
    if (!(snapped >= -2147483648.0 && snapped <= 2147483647.0))
        return coordinate;
    return int32_t(snapped);
}

void snap_point_to_grid(CFixedPoint2* point)
{
    if (!point || !grid_tracing || !grid_snapping)
        return;
    const grid_def& g = the_grid;
    if (g.grid_type == 1 || g.grid_type == 2 || g.grid_type == 4)
        point->x = snap_coordinate_to_grid(point->x, g.h_offset, g.h_spacing);
    if (g.grid_type == 1 || g.grid_type == 3 || g.grid_type == 4)
        point->y = snap_coordinate_to_grid(point->y, g.v_offset, g.v_spacing);
}

void toggle_grid()
{
    if (!DocumentOpen())
        return;
    if (get_perspective_grid_on())
        the_grid.perspective_on = 0; // the layout grid stays shown
    else
        grid_tracing = !grid_tracing;
    ShownChanged();
}

void toggle_snap_to_grid()
{
    grid_snapping = !grid_snapping;
}

bool get_perspective_grid_on()
{
    return the_grid.perspective_on && grid_tracing;
}

void set_perspective_grid_on(bool on)
{
    if (get_perspective_grid_on() == on || !DocumentOpen())
        return;
    the_grid.perspective_on = on ? 1 : 0;
    grid_tracing = on;
    ShownChanged();
    PerspectiveBar::Instance().mOn.setValue(on, nullptr);
}

void toggle_perspective_grid()
{
    set_perspective_grid_on(!get_perspective_grid_on());
}

bool set_grid_vanish(Point point)
{
    if (the_grid.vanish.v == point.v && the_grid.vanish.h == point.h)
        return false;
    the_grid.vanish = point;
    update_grid_vanish();
    Redraw();
    return true;
}

Point get_grid_vanish()
{
    return the_grid.vanish;
}

bool set_grid_edges(Point point)
{
    if (the_grid.edges.v == point.v && the_grid.edges.h == point.h)
        return false;
    the_grid.edges = point;
    update_grid_edges();
    Redraw();
    return true;
}

Point get_grid_edges()
{
    return the_grid.edges;
}

bool grid_spacing_changeproc(int32_t value)
{
    if (int64_t(value) == int64_t(the_grid.perspective_spacing) * 65536)
        return false;
    // Whole pixels: (v + 0x8000) >> 16.
    the_grid.perspective_spacing = uint16_t((int64_t(value) + 0x8000) >> 16);
    grid_spacing_legacy_value = grid_spacing_value();
    update_grid_spacing(true);
    Redraw();
    return true;
}

bool grid_spacing_changeproc()
{
    return grid_spacing_changeproc(grid_spacing_legacy_value);
}

void grid_spacing_stuffer(slider* control)
{
    if (control)
        control->value = &grid_spacing_legacy_value;
}

int32_t grid_spacing_value()
{
    // A stored spacing past 32,767 pixels (a preset file can hold any 16
    // bits) has no 16.16 form: it reads as the largest whole one.
    return int32_t(std::min<uint32_t>(the_grid.perspective_spacing, 0x7FFF)) << 16;
}

bool set_horizontal_grid_color(uint32_t colour)
{
    return SetFamily(the_grid.horizontal_color, colour, update_horizontal_grid_color);
}
bool set_vertical_grid_color(uint32_t colour)
{
    return SetFamily(the_grid.vertical_color, colour, update_vertical_grid_color);
}
uint32_t get_horizontal_grid_color()
{
    return the_grid.horizontal_color;
}
uint32_t get_vertical_grid_color()
{
    return the_grid.vertical_color;
}

bool set_horizontal_grid_visible(bool visible)
{
    return SetFamily(the_grid.horizontal_visible, uint8_t(visible ? 1 : 0), update_horizontal_grid_color);
}
bool set_vertical_grid_visible(bool visible)
{
    return SetFamily(the_grid.vertical_visible, uint8_t(visible ? 1 : 0), update_vertical_grid_color);
}
void toggle_horizontal_grid_visible()
{
    set_horizontal_grid_visible(!the_grid.horizontal_visible);
}
void toggle_vertical_grid_visible()
{
    set_vertical_grid_visible(!the_grid.vertical_visible);
}
bool get_horizontal_grid_visible()
{
    return the_grid.horizontal_visible != 0;
}
bool get_vertical_grid_visible()
{
    return the_grid.vertical_visible != 0;
}

namespace
{
const char kCurrentGrid[] = "CurrentGrid";
// What the last unpacker call read; the store hands the bytes to a plain
// function.
bool unpacked = false;
} // namespace

bool save_grid_settings()
{
    return save_resource(
        kGridSettingsType, kCurrentGrid, kGridDefBytes,
        [](uint8_t* block, size_t)
        { grid_def_packer(the_grid, *reinterpret_cast<uint8_t(*)[kGridDefBytes]>(block)); },
        false);
}

bool restore_grid_settings()
{
    unpacked = false;
    restore_resource(
        kGridSettingsType, kCurrentGrid,
        [](const uint8_t* block, size_t length) { unpacked = grid_def_unpacker(block, length, &the_grid); },
        false);
    return unpacked;
}

std::vector<std::string> PB_grid_preset_names()
{
    return preset_names(kGridPresetType);
}

void PB_update_grid_controls()
{
    grid_spacing_legacy_value = grid_spacing_value();
    update_grid_spacing(true);
    update_horizontal_grid_color();
    update_vertical_grid_color();
}

void PB_build_grid_preset_menu()
{
    rebuild_updt_cat_popups(kGridPresetsPopupUpdate,
                            [](popup_record* record)
                            {
                                if (!record->menu)
                                    return;
                                while (CountMenuItems(record->menu) > 0)
                                    DeleteMenuItem(record->menu, 1);
                                for (const std::string& name : PB_grid_preset_names())
                                    AppendMenuItemTextUTF8(record->menu, name, 0, 0, nullptr);
                                recheck_popup(record, false);
                            });
}

bool PB_select_grid_preset(const std::string& name)
{
    unpacked = false;
    restore_resource(
        kGridPresetType, name,
        [](const uint8_t* block, size_t length)
        { unpacked = perspective_grid_preset_unpacker(block, length, &the_grid); },
        true);
    if (!unpacked)
        return false;
    PB_update_grid_controls();
    if (grid_tracing)
        Redraw();
    return true;
}

bool PB_add_grid_preset(const std::string& name)
{
    return save_resource(
        kGridPresetType, name, kGridPresetBytes,
        [](uint8_t* block, size_t)
        { perspective_grid_preset_packer(the_grid, *reinterpret_cast<uint8_t(*)[kGridPresetBytes]>(block)); },
        true);
}

bool PB_delete_grid_preset(const std::string& name)
{
    return delete_preset(kGridPresetType, name);
}
