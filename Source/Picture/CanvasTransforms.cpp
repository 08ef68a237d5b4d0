#include "CanvasTransforms.h"

namespace
{
// Computed in double precision, truncated toward zero.
int32_t Scaled(int32_t m, int32_t zoom)
{
    return int32_t(double(m) * double(zoom) / 65536.0);
}
int32_t Divided(int32_t m, int32_t zoom)
{
    return int32_t(double(m) / double(zoom) * 65536.0);
}
} // namespace

void CanvasTransforms::Init(const int32_t picture_anchor[2], const int32_t window_anchor[2], int32_t zoom,
                            const int32_t matrix[4])
{
    if (zoom == 0)
        return;
    // window = zoom * M * (picture - picture anchor) + window anchor
    picture_to_window.Init(Scaled(matrix[0], zoom), Scaled(matrix[2], zoom), Scaled(matrix[1], zoom),
                           Scaled(matrix[3], zoom), window_anchor[0], window_anchor[1], picture_anchor[0],
                           picture_anchor[1]);
    // picture = (1 / zoom) * transpose(M) * (window - window anchor) + picture anchor
    window_to_picture.Init(Divided(matrix[0], zoom), Divided(matrix[1], zoom), Divided(matrix[2], zoom),
                           Divided(matrix[3], zoom), picture_anchor[0], picture_anchor[1], window_anchor[0],
                           window_anchor[1]);
}
