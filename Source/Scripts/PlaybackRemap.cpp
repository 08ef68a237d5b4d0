#include "Playback.h"

#include "Platform/FixMath/FixMath.h"
#include "Source/Paths/Frisket.h"

#include <cmath>

playback_state* global_pbs = nullptr;

namespace
{
// trunc(d × scale ÷ 65536) in double precision, wrapped to 32 bits.
int32_t Scaled(double d, int32_t scale)
{
    double t = std::trunc(d * double(scale) / 65536.0);
    // Wrap as 32-bit arithmetic would, without undefined conversion.
    double m = std::fmod(t, 4294967296.0);
    if (m < 0)
        m += 4294967296.0;
    return int32_t(uint32_t(m));
}

inline int32_t Add(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}

inline int32_t Sub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}

// ⌊(to + t + 0.5 pixel) ÷ 65536⌋ with the 32-bit sum wrapping, never below
// 0; so the result always fits 16 bits.
short WholePixel(int32_t to, int32_t t)
{
    const int32_t v = Add(Add(to, t), 32768) >> 16;
    return short(v < 0 ? 0 : v);
}

void MapWhole(playback_state* pbs, short& h, short& v)
{
    int32_t X = Sub(int32_t(uint32_t(int32_t(h)) << 16), pbs->from_x);
    int32_t Y = Sub(int32_t(uint32_t(int32_t(v)) << 16), pbs->from_y);
    h = WholePixel(pbs->to_x, Scaled(X, pbs->scale_x));
    v = WholePixel(pbs->to_y, Scaled(Y, pbs->scale_y));
}

short Delta(short d, int32_t scale)
{
    int32_t t = Scaled(double(d) * 65536.0, scale);
    return short((int64_t(t) + 32768) >> 16);
}
} // namespace

bool set_playback_remapping(playback_state* pbs, const Rect& recorded, const Rect& target)
{
    int width = recorded.right - recorded.left;
    int height = recorded.bottom - recorded.top;
    if (width == 0 || height == 0)
    {
        pbs->remap = 0;
        return false;
    }
    pbs->from_x = int32_t(uint32_t(int32_t(recorded.left)) << 16);
    pbs->from_y = int32_t(uint32_t(int32_t(recorded.top)) << 16);
    pbs->scale_x = FixRatio(short(target.right - target.left), short(width));
    pbs->scale_y = FixRatio(short(target.bottom - target.top), short(height));
    pbs->to_x = int32_t(uint32_t(int32_t(target.left)) << 16);
    pbs->to_y = int32_t(uint32_t(int32_t(target.top)) << 16);
    pbs->remap = 1;
    return true;
}

void xform_fixed_pnt(playback_state* pbs, int32_t* x, int32_t* y)
{
    *x = Add(Scaled(Sub(*x, pbs->from_x), pbs->scale_x), pbs->to_x);
    *y = Add(Scaled(Sub(*y, pbs->from_y), pbs->scale_y), pbs->to_y);
}

void xform_pnt(playback_state* pbs, Point* point)
{
    MapWhole(pbs, point->h, point->v);
}

void xform_Rect(playback_state* pbs, Rect* rect)
{
    MapWhole(pbs, rect->left, rect->top);
    MapWhole(pbs, rect->right, rect->bottom);
}

void xform_delta_x(playback_state* pbs, short* dx)
{
    *dx = Delta(*dx, pbs->scale_x);
}

void xform_delta_y(playback_state* pbs, short* dy)
{
    *dy = Delta(*dy, pbs->scale_y);
}

void xform_double_pnt(playback_state* pbs, double* x, double* y)
{
    auto fixed = [](double d)
    {
        double t = std::trunc(d * 65536.0 + 0.5);
        if (!(t >= -2147483648.0 && t <= 2147483647.0))
            t = t < 0 ? -2147483648.0 : 2147483647.0;
        return int32_t(t);
    };
    int32_t X = Sub(fixed(*x), pbs->from_x);
    int32_t Y = Sub(fixed(*y), pbs->from_y);
    *x = double(Add(Scaled(X, pbs->scale_x), pbs->to_x)) / 65536.0;
    *y = double(Add(Scaled(Y, pbs->scale_y), pbs->to_y)) / 65536.0;
}

void xform_frisket(playback_state* pbs, frisket* path)
{
    if (!path)
        return;
    if (path->points && path->last_point >= 0)
    {
        SInt8 state = temp_lock_frisket(path);
        for (int16_t i = 0; i <= path->last_point; ++i)
        {
            int32_t* point = frisket_point(path, i);
            xform_fixed_pnt(pbs, &point[0], &point[1]);
        }
        temp_unlock_frisket(path, state);
    }
    queue* head = &path->sub_paths;
    if (emptyqueue(head))
        return;
    for (queue* q = head->next; q != head; q = q->next)
        xform_frisket(pbs, reinterpret_cast<frisket*>(q));
}

void xform_frisket_queue(playback_state* pbs, queue* paths)
{
    if (!paths || emptyqueue(paths))
        return;
    for (queue* q = paths->next; q != paths; q = q->next)
    {
        auto* path = reinterpret_cast<frisket*>(q);
        if (path->flags & kFrisketSelected)
            xform_frisket(pbs, path);
    }
}
