#include "SymmetryData.h"

#include <cmath>

CSymmetryData::CSymmetryData()
{
    UpdatePlanes();
}

void CSymmetryData::ResetData(int16_t height, int16_t width)
{
    *this = CSymmetryData();
    center_x = width * 0.5;
    center_y = height * 0.5;
    UpdatePlanes();
}

void CSymmetryData::UpdatePlanes()
{
    plane_angles.clear();
    if (!symmetrical_painting)
        return;
    constexpr double kPi = 3.14159265358979323846;
    if (painting_mode == 1)
    {
        // Kaleidoscope: segments wedges, a plane on every wedge edge.
        const int32_t n = segments < 1 ? 1 : segments;
        for (int32_t k = 0; k < n; ++k)
            plane_angles.push_back(rotation + k * kPi / n);
        return;
    }
    if (vertical_plane)
        plane_angles.push_back(rotation + kPi / 2);
    if (horizontal_plane)
        plane_angles.push_back(rotation);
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
