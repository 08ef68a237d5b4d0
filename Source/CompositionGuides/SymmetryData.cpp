#include "SymmetryData.h"

#include <algorithm>
#include <iterator>
#include <numbers>

CSymmetryData& CSymmetryData::operator=(const CSymmetryData& other)
{
    if (this == &other)
        return *this;
    paintingMode = other.paintingMode;
    symmetricalPainting = other.symmetricalPainting;
    angleOffset = other.angleOffset;
    planesVisibility = other.planesVisibility;
    color = other.color;
    verticalPlane = other.verticalPlane;
    horizontalPlane = other.horizontalPlane;
    segmentNumber = other.segmentNumber;
    centerX = other.centerX;
    centerY = other.centerY;
    UpdatePlanes();
    return *this;
}

int CSymmetryData::InitData()
{
    *this = CSymmetryData();
    return 0;
}

void CSymmetryData::ResetData(int16_t height, int16_t width)
{
    const int8_t mode = paintingMode;
    *this = CSymmetryData();
    paintingMode = mode;
    UpdatePlanes();
    centerX = width * 0.5;
    centerY = height * 0.5;
}

void CSymmetryData::UpdatePlanes()
{
    std::fill(std::begin(planeAngles), std::end(planeAngles), 0.0);
    planeCount = 0;
    if (!symmetricalPainting)
        return;
    if (paintingMode == 0)
    {
        if (verticalPlane)
            planeAngles[planeCount++] = 0.0;
        if (horizontalPlane)
            planeAngles[planeCount++] = std::numbers::pi / 2;
        return;
    }
    // The table has twelve slots: a segment number outside 0..12 would run
    // past it, so it is held to that range.
    const int32_t segments = std::clamp<int32_t>(segmentNumber, 0, kMaxPlanes);
    planeCount = segments;
    for (int32_t k = 1; k < segments; ++k)
        planeAngles[k] = k * std::numbers::pi / segments;
}

void update_golden_grid_controls(bool fromDocument)
{
    if (GuideControls::golden)
        GuideControls::golden(fromDocument);
}

void update_layout_grid_controls(bool fromDocument)
{
    if (GuideControls::layout)
        GuideControls::layout(fromDocument);
}
