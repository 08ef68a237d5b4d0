// A document's perspective guides: up to three vanishing points with their
// control points, and how the guides are drawn. Points are 16.16 picture
// coordinates.
#pragma once

#include <cstdint>

struct Fixed2DVector
{
    int32_t x = 0;
    int32_t y = 0;
    Fixed2DVector() = default;
    Fixed2DVector(int zero) : x(zero), y(zero) {}
    Fixed2DVector& operator=(int zero)
    {
        x = y = zero;
        return *this;
    }
};

struct VanishingPointData
{
    bool enabled = false;
    int32_t control_points = 0; // 0-2
    Fixed2DVector position{0};
    Fixed2DVector first{0};
    Fixed2DVector second{0};
};

struct PerspectiveGuidesData
{
    bool initialised = false; // the document has perspective data
    bool enabled = false;
    bool snapping = false;
    bool guides_visible = false;
    bool secondary_guides_visible = false;
    bool horizon_visible = true;
    int32_t vanishing_points = 0; // in use, 0-3
    uint32_t primary_color = 0x00FF00;
    float primary_opacity = 0.5f;
    uint32_t secondary_color = 0x00FF00;
    float secondary_opacity = 0.15f;
    float secondary_density = 0.7f;
    uint32_t horizon_color = 0xC02020;
    float horizon_opacity = 0.25f;
    VanishingPointData points[3];

    // The drawn vanishing points that are enabled.
    int EnabledPointCount() const;
};
