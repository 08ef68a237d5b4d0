// The document's composition guides in its native file, and the grids
// following the canvas when it is padded, flipped or rotated.
#include "Canvas.h"

#include "Source/CompositionGuides/SymmetryData.h"
#include "Source/Tools/RotateHelper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

template <class T> void Put(uint8_t* bytes, int offset, T value)
{
    std::memcpy(bytes + offset, &value, sizeof value);
}

template <class T> T Get(const uint8_t* bytes, int offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Into [0, 2 pi]: subtract 2 pi while above it, add while below 0; exactly
// 2 pi stays. A value that is not a number, or infinite, becomes 0; one so
// large that stepping would never end is first brought near the range.
double NormalisedAngle(double angle)
{
    if (!std::isfinite(angle))
        return 0.0;
    if (std::fabs(angle) > 64 * kTwoPi)
        angle = std::fmod(angle, kTwoPi);
    while (angle > kTwoPi)
        angle -= kTwoPi;
    while (angle < 0)
        angle += kTwoPi;
    return angle;
}

// r / R of a size in percent, in this order in float64.
double Rescaled(double size, double r, double R)
{
    return size * r / 100.0 * 100.0 / R;
}

double MovedLocation(double location, int margin, int old_size, int new_size)
{
    return (margin + old_size * (location + 0.5)) / new_size - 0.5;
}

// Opacities and the density are fractions: a file's double is held to 0..1
// before it is narrowed (a huge one does not fit a float); not a number keeps
// the current value.
float Fraction(double stored, float current)
{
    return stored == stored ? float(std::clamp(stored, 0.0, 1.0)) : current;
}

// A stored double held to [low, high]; not a number keeps the current value.
double Held(double stored, double low, double high, double current)
{
    return stored == stored ? std::clamp(stored, low, high) : current;
}

// What the golden grid's controls can set: a size the 16.16 size slider
// gives (its 32-bit product v x 100 / 65536), an opacity in percent, no
// more cuts than a 32767-pixel rectangle shows (phi^22 exceeds it), and a
// centre near enough for the drawing's integer placement.
constexpr double kGoldenSizeMost = 32767.0;
constexpr int16_t kGoldenOpacityMost = 100;
constexpr int16_t kGoldenLevelsMost = 32;
constexpr double kGoldenLocationMost = 10000.0;

int16_t AtLeastOne(int16_t count)
{
    return count < 1 ? int16_t(1) : count;
}
} // namespace

bool canvas::SaveGoldenGridSettings(RIFF_Golden_Grid* record)
{
    uint8_t* b = record->bytes;
    const GoldenGridParam& g = golden_grid;
    Put<int32_t>(b, 0, g.enabled ? 1 : 0);
    Put<int32_t>(b, 4, g.orientation);
    Put<double>(b, 8, g.size);
    Put<double>(b, 16, g.angle);
    Put<int32_t>(b, 24, g.grid_color_on ? 1 : 0);
    Put<uint32_t>(b, 28, g.grid_color);
    Put<int32_t>(b, 32, g.spiral_color_on ? 1 : 0);
    Put<uint32_t>(b, 36, g.spiral_color);
    Put<int32_t>(b, 40, g.axis_color_on ? 1 : 0);
    Put<uint32_t>(b, 44, g.axis_color);
    Put<double>(b, 48, g.location_x);
    Put<double>(b, 56, g.location_y);
    Put<int16_t>(b, 64, g.opacity);
    Put<int16_t>(b, 66, g.levels);
    return g.enabled;
}

void canvas::RestoreGoldenGridSettings(const RIFF_Golden_Grid* record)
{
    const uint8_t* b = record->bytes;
    GoldenGridParam& g = golden_grid;
    g.enabled = Get<int32_t>(b, 0) != 0;
    // The controls offer eight placements; another one keeps the current.
    const int8_t orientation = int8_t(Get<int32_t>(b, 4) & 0xFF);
    if (orientation >= 0 && orientation <= 7)
        g.orientation = orientation;
    g.size = Held(Get<double>(b, 8), 0.0, kGoldenSizeMost, g.size);
    const double angle = Get<double>(b, 16);
    if (angle == angle)
        g.angle = NormalisedAngle(angle);
    g.grid_color_on = (Get<int32_t>(b, 24) & 0xFF) != 0;
    g.grid_color = Get<uint32_t>(b, 28);
    g.spiral_color_on = (Get<int32_t>(b, 32) & 0xFF) != 0;
    g.spiral_color = Get<uint32_t>(b, 36);
    g.axis_color_on = (Get<int32_t>(b, 40) & 0xFF) != 0;
    g.axis_color = Get<uint32_t>(b, 44);
    g.location_x = Held(Get<double>(b, 48), -kGoldenLocationMost, kGoldenLocationMost, g.location_x);
    g.location_y = Held(Get<double>(b, 56), -kGoldenLocationMost, kGoldenLocationMost, g.location_y);
    g.opacity = std::clamp<int16_t>(Get<int16_t>(b, 64), 0, kGoldenOpacityMost);
    g.levels = std::clamp<int16_t>(Get<int16_t>(b, 66), 0, kGoldenLevelsMost);
}

bool canvas::SaveLayoutGridSettings(RIFF_Layout_Grid* record)
{
    uint8_t* b = record->bytes;
    const LayoutGridParam& l = layout_grid;
    Put<int32_t>(b, 0, l.enabled ? 1 : 0);
    Put<int16_t>(b, 4, l.vertical_divisions);
    Put<int16_t>(b, 6, l.horizontal_divisions);
    Put<int32_t>(b, 8, l.division_sync ? 1 : 0);
    Put<int32_t>(b, 12, l.size_sync ? 1 : 0);
    Put<double>(b, 16, l.vertical_size);
    Put<double>(b, 24, l.horizontal_size);
    Put<double>(b, 32, l.location_x);
    Put<double>(b, 40, l.location_y);
    Put<double>(b, 48, l.angle);
    Put<int32_t>(b, 56, l.vertical_color_on ? 1 : 0);
    Put<uint32_t>(b, 60, l.vertical_color);
    Put<int32_t>(b, 64, l.horizontal_color_on ? 1 : 0);
    Put<uint32_t>(b, 68, l.horizontal_color);
    Put<int16_t>(b, 72, l.opacity);
    return l.enabled;
}

void canvas::RestoreLayoutGridSettings(const RIFF_Layout_Grid* record)
{
    const uint8_t* b = record->bytes;
    LayoutGridParam& l = layout_grid;
    l.enabled = Get<int32_t>(b, 0) != 0;
    // The controls never make fewer than one division.
    l.vertical_divisions = AtLeastOne(Get<int16_t>(b, 4));
    l.horizontal_divisions = AtLeastOne(Get<int16_t>(b, 6));
    l.division_sync = (Get<int32_t>(b, 8) & 0xFF) != 0;
    l.size_sync = (Get<int32_t>(b, 12) & 0xFF) != 0;
    l.vertical_size = Get<double>(b, 16);
    l.horizontal_size = Get<double>(b, 24);
    l.location_x = Get<double>(b, 32);
    l.location_y = Get<double>(b, 40);
    l.angle = NormalisedAngle(Get<double>(b, 48));
    l.vertical_color_on = (Get<int32_t>(b, 56) & 0xFF) != 0;
    l.vertical_color = Get<uint32_t>(b, 60);
    l.horizontal_color_on = (Get<int32_t>(b, 64) & 0xFF) != 0;
    l.horizontal_color = Get<uint32_t>(b, 68);
    l.opacity = Get<int16_t>(b, 72);
}

bool canvas::SaveSymmetryPaintingSettings(RIFF_Symmetry_Data* record)
{
    uint8_t* b = record->bytes;
    const CSymmetryData& s = symmetry;
    Put<int16_t>(b, 0, s.paintingMode);
    Put<int16_t>(b, 2, s.symmetricalPainting ? 1 : 0);
    Put<double>(b, 4, s.angleOffset);
    Put<int16_t>(b, 12, s.planesVisibility ? 1 : 0);
    Put<uint32_t>(b, 14, s.color);
    Put<int16_t>(b, 18, s.verticalPlane ? 1 : 0);
    Put<int16_t>(b, 20, s.horizontalPlane ? 1 : 0);
    Put<int32_t>(b, 22, s.segmentNumber);
    Put<double>(b, 26, s.centerX);
    Put<double>(b, 34, s.centerY);
    return s.symmetricalPainting;
}

void canvas::RestoreSymmetryPaintingSettings(const RIFF_Symmetry_Data* record)
{
    const uint8_t* b = record->bytes;
    CSymmetryData& s = symmetry;
    const int16_t mode = Get<int16_t>(b, 0);
    if (mode == 0 || mode == 1)
        s.paintingMode = mode;
    s.UpdatePlanes();
    s.symmetricalPainting = Get<int16_t>(b, 2) != 0;
    s.UpdatePlanes();
    s.angleOffset = Get<double>(b, 4);
    s.planesVisibility = Get<int16_t>(b, 12) != 0;
    s.color = Get<uint32_t>(b, 14);
    s.UpdatePlanes();
    s.verticalPlane = Get<int16_t>(b, 18) != 0;
    s.UpdatePlanes();
    s.horizontalPlane = Get<int16_t>(b, 20) != 0;
    s.UpdatePlanes();
    // The controls never make fewer than one segment.
    const int32_t segments = Get<int32_t>(b, 22);
    s.segmentNumber = segments < 1 ? 1 : segments;
    s.UpdatePlanes();
    s.centerX = Get<double>(b, 26);
    s.centerY = Get<double>(b, 34);
}

bool canvas::SavePerspectiveGridSettings(RIFF_Perspective_Grid_Data* record)
{
    const PerspectiveGuidesData& p = perspective_guides;
    if (!p.initialised)
        return false;
    uint8_t* b = record->bytes;
    std::memset(b, 0, sizeof record->bytes);
    b[0] = p.enabled;
    b[1] = p.snapping;
    b[2] = p.guides_visible;
    b[3] = p.secondary_guides_visible;
    b[4] = p.horizon_visible;
    Put<int32_t>(b, 6, p.vanishing_points);
    Put<uint32_t>(b, 10, p.primary_color);
    Put<double>(b, 14, p.primary_opacity);
    Put<uint32_t>(b, 22, p.secondary_color);
    Put<double>(b, 26, p.secondary_opacity);
    Put<double>(b, 34, p.secondary_density);
    Put<uint32_t>(b, 42, p.horizon_color);
    Put<double>(b, 46, p.horizon_opacity);
    Put<int32_t>(b, 54, 3);
    for (int i = 0; i < 3; ++i)
    {
        uint8_t* v = b + kPerspectiveHeaderBytes + i * kPerspectivePointBytes;
        const VanishingPointData& point = p.points[i];
        v[0] = point.enabled;
        Put<int32_t>(v, 2, point.control_points);
        Put<int32_t>(v, 6, point.position.x);
        Put<int32_t>(v, 10, point.position.y);
        Put<int32_t>(v, 14, point.first.x);
        Put<int32_t>(v, 18, point.first.y);
        Put<int32_t>(v, 22, point.second.x);
        Put<int32_t>(v, 26, point.second.y);
    }
    return true;
}

void canvas::RestorePerspectiveGridSettings(const RIFF_Perspective_Grid_Data* record, int32_t length)
{
    const uint8_t* b = record->bytes;
    PerspectiveGuidesData& p = perspective_guides;
    p.initialised = true;
    p.enabled = b[0] != 0;
    p.snapping = b[1] != 0;
    p.guides_visible = b[2] != 0;
    p.secondary_guides_visible = b[3] != 0;
    p.horizon_visible = b[4] != 0;
    const int32_t in_use = Get<int32_t>(b, 6);
    p.primary_color = Get<uint32_t>(b, 10);
    p.primary_opacity = Fraction(Get<double>(b, 14), p.primary_opacity);
    p.secondary_color = Get<uint32_t>(b, 22);
    p.secondary_opacity = Fraction(Get<double>(b, 26), p.secondary_opacity);
    p.secondary_density = Fraction(Get<double>(b, 34), p.secondary_density);
    p.horizon_color = Get<uint32_t>(b, 42);
    p.horizon_opacity = Fraction(Get<double>(b, 46), p.horizon_opacity);
    // No more records than three, nor than the resource holds.
    int32_t n = Get<int32_t>(b, 54);
    const int32_t room =
        length < kPerspectiveHeaderBytes ? 0 : (length - kPerspectiveHeaderBytes) / kPerspectivePointBytes;
    n = std::max(0, std::min({n, int32_t(3), room}));
    for (int i = 0; i < n; ++i)
    {
        const uint8_t* v = b + kPerspectiveHeaderBytes + i * kPerspectivePointBytes;
        VanishingPointData& point = p.points[i];
        point.enabled = v[0] != 0;
        point.control_points = std::clamp(Get<int32_t>(v, 2), 0, 2);
        point.position.x = Get<int32_t>(v, 6);
        point.position.y = Get<int32_t>(v, 10);
        point.first.x = Get<int32_t>(v, 14);
        point.first.y = Get<int32_t>(v, 18);
        point.second.x = Get<int32_t>(v, 22);
        point.second.y = Get<int32_t>(v, 26);
    }
    p.vanishing_points = std::max(0, std::min(in_use, n));
}

bool canvas::SaveCloneSourcePrefs(RIFF_Clone_Source_Prefs* record)
{
    record->bytes[0] = clone_source_prefs.use_image_source;
    record->bytes[1] = clone_source_prefs.tracing_paper_on;
    Put<float>(record->bytes, 2, clone_source_prefs.tracing_paper_transparency);
    return true;
}

void canvas::RestoreCloneSourcePrefs(const RIFF_Clone_Source_Prefs* record)
{
    clone_source_prefs.use_image_source = record->bytes[0] != 0;
    clone_source_prefs.tracing_paper_on = record->bytes[1] != 0;
    clone_source_prefs.tracing_paper_transparency = Get<float>(record->bytes, 2);
}

void canvas::RestoreCloneSourceName(const uint8_t* bytes, int32_t length)
{
    // Up to the zero byte, never past the resource's end.
    const size_t n = bytes && length > 0 ? strnlen(reinterpret_cast<const char*>(bytes), size_t(length)) : 0;
    clone_source_prefs.current_source_name.FromUTF8(
        std::string(reinterpret_cast<const char*>(bytes), n).c_str());
}

void canvas::ResizeGoldenGrid(int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    GoldenGridParam& g = golden_grid;
    const int W = width, H = height, w = W - left - right, h = H - top - bottom;
    if (!g.enabled || W <= 0 || H <= 0)
        return;
    g.size = (g.orientation % 2 == 0) ? Rescaled(g.size, w, W) : Rescaled(g.size, h, H);
}

void canvas::ResizeLayoutGrid(int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    LayoutGridParam& l = layout_grid;
    const int W = width, H = height, w = W - left - right, h = H - top - bottom;
    if (!l.enabled || W <= 0 || H <= 0)
        return;
    l.horizontal_size = Rescaled(l.horizontal_size, w, W);
    l.vertical_size = Rescaled(l.vertical_size, h, H);
    if (l.size_sync && !(l.horizontal_size == l.vertical_size))
        l.size_sync = false;
}

void canvas::PadGoldenGrid(int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    GoldenGridParam& g = golden_grid;
    const int W = width, H = height, w = W - left - right, h = H - top - bottom;
    if (!g.enabled || W <= 0 || H <= 0)
        return;
    ResizeGoldenGrid(top, left, bottom, right);
    g.location_x = MovedLocation(g.location_x, left, w, W);
    g.location_y = MovedLocation(g.location_y, top, h, H);
    update_golden_grid_controls(true);
}

void canvas::PadLayoutGrid(int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    LayoutGridParam& l = layout_grid;
    const int W = width, H = height, w = W - left - right, h = H - top - bottom;
    if (!l.enabled || W <= 0 || H <= 0)
        return;
    ResizeLayoutGrid(top, left, bottom, right);
    l.location_x = MovedLocation(l.location_x, left, w, W);
    l.location_y = MovedLocation(l.location_y, top, h, H);
    update_layout_grid_controls(true);
}

void canvas::FlipGoldenGrid(bool horizontal)
{
    GoldenGridParam& g = golden_grid;
    if (!g.enabled)
        return;
    static constexpr int8_t kAfterHorizontal[8] = {4, 5, 6, 7, 0, 1, 2, 3};
    static constexpr int8_t kAfterVertical[8] = {6, 7, 4, 5, 2, 3, 0, 1};
    if (horizontal)
        g.location_x = -g.location_x;
    else
        g.location_y = -g.location_y;
    if (g.orientation >= 0 && g.orientation <= 7)
        g.orientation = (horizontal ? kAfterHorizontal : kAfterVertical)[g.orientation];
    update_golden_grid_controls(true);
}

void canvas::FlipLayoutGrid(bool horizontal)
{
    LayoutGridParam& l = layout_grid;
    if (!l.enabled)
        return;
    if (horizontal)
        l.location_x = -l.location_x;
    else
        l.location_y = -l.location_y;
    update_layout_grid_controls(true);
}

namespace
{
// The grid centre after the canvas turned by angle about its old centre
// and grew to W x H (dx, dy: half the growth, integer division).
void RotatedLocation(double& location_x, double& location_y, double angle, int w, int h, int W, int H, int dx,
                     int dy)
{
    double x = (location_x + 0.5) * w, y = (location_y + 0.5) * h;
    CRotateHelper rotate;
    rotate.SetRotateAngle(angle);
    rotate.SetRotateCenter(w * 0.5, h * 0.5);
    rotate.Rotate(x, y);
    location_x = (dx + x) / W - 0.5;
    location_y = (dy + y) / H - 0.5;
}
} // namespace

void canvas::RotateGoldenGrid(double angle, int16_t old_width, int16_t old_height)
{
    GoldenGridParam& g = golden_grid;
    const int W = width, H = height, w = old_width, h = old_height;
    if (!g.enabled || W <= 0 || H <= 0)
        return;
    const int dx = (W - w) / 2, dy = (H - h) / 2;
    RotatedLocation(g.location_x, g.location_y, angle, w, h, W, H, dx, dy);
    g.size = (g.orientation % 2 == 0) ? Rescaled(g.size, W - 2 * dx, W) : Rescaled(g.size, H - 2 * dy, H);
    g.angle = NormalisedAngle(g.angle + angle);
    update_golden_grid_controls(true);
}

void canvas::RotateLayoutGrid(double angle, int16_t old_width, int16_t old_height)
{
    LayoutGridParam& l = layout_grid;
    const int W = width, H = height, w = old_width, h = old_height;
    if (!l.enabled || W <= 0 || H <= 0)
        return;
    const int dx = (W - w) / 2, dy = (H - h) / 2;
    RotatedLocation(l.location_x, l.location_y, angle, w, h, W, H, dx, dy);
    l.horizontal_size = Rescaled(l.horizontal_size, W - 2 * dx, W);
    l.vertical_size = Rescaled(l.vertical_size, H - 2 * dy, H);
    if (l.size_sync && !(l.horizontal_size == l.vertical_size))
        l.size_sync = false;
    l.angle = NormalisedAngle(l.angle + angle);
    update_layout_grid_controls(true);
}
