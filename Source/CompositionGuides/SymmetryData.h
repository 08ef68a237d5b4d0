// A document's symmetry painting settings: mirror or kaleidoscope mode and
// the table of planes the brush reflects each sample across.
#pragma once

#include <cstdint>
#include <functional>

class CSymmetryData
{
public:
    static constexpr int8_t defaultPaintingMode = 0;
    static constexpr bool defaultSymmetricalPainting = false;
    static constexpr double defaultAngleOffset = 0.0;
    static constexpr bool defaultPlanesVisibility = true;
    static constexpr uint32_t defaultColor = 0xFF8ECB2Eu;
    static constexpr bool defaultVerticalPlane = true;
    static constexpr bool defaultHorizontalPlane = false;
    static constexpr int32_t defaultSegmentNumber = 3;
    // Half the size of the centre handle, in screen pixels.
    static constexpr int nodeSize = 4;
    static constexpr int kMaxPlanes = 12;

    CSymmetryData() = default;
    CSymmetryData(const CSymmetryData& other) { *this = other; }
    // Copies every setting and recomputes the planes from them.
    CSymmetryData& operator=(const CSymmetryData& other);

    // Every setting back to its default, the mode and the centre included.
    int InitData();
    // Back to the defaults for a document of height x width, keeping the
    // mode; the centre goes to the middle (exact halves).
    void ResetData(int16_t height, int16_t width);
    // Recomputes planeCount and planeAngles from the settings.
    void UpdatePlanes();

    int8_t paintingMode = defaultPaintingMode;
    bool symmetricalPainting = defaultSymmetricalPainting;
    double angleOffset = defaultAngleOffset;
    bool planesVisibility = defaultPlanesVisibility;
    uint32_t color = defaultColor;
    bool verticalPlane = defaultVerticalPlane;
    bool horizontalPlane = defaultHorizontalPlane;
    int32_t segmentNumber = defaultSegmentNumber;
    int32_t planeCount = 0;
    double planeAngles[kMaxPlanes] = {};
    double centerX = 0.0;
    double centerY = 0.0;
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
