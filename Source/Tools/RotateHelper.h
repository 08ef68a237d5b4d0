// Rotation of points about a centre by an angle (radians), as the transform
// tool and the guides that follow a rotated canvas use it.
#pragma once

class CRotateHelper
{
public:
    void SetRotateAngle(double radians);
    void SetRotateCenter(double x, double y);
    // Rotates (x, y) about the centre in place.
    void Rotate(double& x, double& y) const;

private:
    double cosine = 1.0;
    double sine = 0.0;
    double cx = 0.0;
    double cy = 0.0;
};
