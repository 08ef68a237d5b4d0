// Symmetry painting state of a document: mirror planes or kaleidoscope
// segments about a centre, and the refresh of the guides' controls.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CSymmetryData
{
public:
    static constexpr int16_t defaultPaintingMode = 0; // 0 "Mirror", 1 "Kaleidoscope"
    static constexpr bool defaultSymmetricalPainting = false;
    static constexpr double defaultAngleOffset = 0.0;
    static constexpr bool defaultPlanesVisibility = true;
    static constexpr uint32_t defaultColor = 0x00FF00FF;
    static constexpr bool defaultVerticalPlane = true;
    static constexpr bool defaultHorizontalPlane = false;
    static constexpr int32_t defaultSegmentNumber = 6;

    CSymmetryData();
    // Back to the defaults for a document of that size, centred on it.
    void ResetData(int16_t height, int16_t width);
    // Recomputes the planes from the mode, switches, segments and rotation.
    void UpdatePlanes();

    int16_t painting_mode = defaultPaintingMode;
    bool symmetrical_painting = defaultSymmetricalPainting;
    double rotation = defaultAngleOffset;
    bool planes_visible = defaultPlanesVisibility;
    uint32_t plane_color = defaultColor;
    bool vertical_plane = defaultVerticalPlane;
    bool horizontal_plane = defaultHorizontalPlane;
    int32_t segments = defaultSegmentNumber;
    double center_x = 0.0;
    double center_y = 0.0;

    // The angles (radians) of the planes through the centre that painting
    // mirrors across; empty while symmetrical painting is off.
    std::vector<double> plane_angles;
};

// Refresh the golden-ratio and layout grid controls from the current
// document. The panels register their refresh; none registered: no panel.
void update_golden_grid_controls(bool fromDocument);
void update_layout_grid_controls(bool fromDocument);
struct GuideControls
{
    static inline std::function<void(bool)> golden;
    static inline std::function<void(bool)> layout;
};
