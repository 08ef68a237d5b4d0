#include "Impasto.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Renderer
{
namespace
{
thread_local int16_t tDepthMethod = kDepthIgnore;

inline uint32_t Height(uint32_t w)
{
    return w & kDepthHeightMask;
}
inline uint32_t WithHeight(uint32_t w, int64_t h)
{
    h = std::clamp<int64_t>(h, 0, kDepthHeightMask);
    return (w & ~kDepthHeightMask) | uint32_t(h);
}
inline int Coverage(const uint32_t* pixels, int i)
{
    return pixels ? 255 - int(pixels[i] >> 24) : 255;
}
constexpr int64_t kRestingHeight = 0x080000;

// One channel moved from a towards b by t/65535.
inline uint32_t MixChannels(uint32_t a, uint32_t b, uint32_t t)
{
    uint32_t out = a & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        int ca = int(a >> shift) & 255, cb = int(b >> shift) & 255;
        int c = ca + int((int64_t(cb - ca) * t) / 65535);
        out |= uint32_t(c) << shift;
    }
    return out;
}
} // namespace

void depth_combine_setup(int16_t method)
{
    tDepthMethod = (method >= kDepthIgnore && method <= kDepthReplace) ? method : int16_t(kDepthIgnore);
}

int16_t depth_combine_method()
{
    return tDepthMethod;
}

void call_depth_combine_proc(uint32_t* out, const uint32_t* depth, const uint32_t* pixels, int32_t limit,
                             int count)
{
    const int16_t method = tDepthMethod;
    if (method == kDepthIgnore || !out || !depth)
        return;
    const int64_t cap = std::max<int32_t>(limit, 0);
    for (int i = 0; i < count; ++i)
    {
        const int c = Coverage(pixels, i);
        if (c == 0)
            continue;
        const int64_t h = std::min<int64_t>(Height(depth[i]), cap);
        const int64_t below = Height(out[i]);
        switch (method)
        {
        case kDepthAdd:
            out[i] = WithHeight(out[i], below + h * c / 255);
            break;
        case kDepthSubtract:
            out[i] = WithHeight(out[i], below - h * c / 255);
            break;
        default: // replace: the layer's surface, by its coverage
            out[i] = WithHeight(out[i], below + (kRestingHeight + h - below) * c / 255);
            break;
        }
    }
}

void depth_composite_add(uint32_t* out, const uint32_t* depth, const uint32_t* pixels, int shift, int count)
{
    if (!out || !depth)
        return;
    shift = std::clamp(shift, 0, 24);
    for (int i = 0; i < count; ++i)
    {
        const int64_t h = int64_t(Height(depth[i]) >> shift) * Coverage(pixels, i) / 255;
        out[i] = WithHeight(out[i], Height(out[i]) + h);
    }
}

void apply_impasto_alpha(const CEmap* map, uint32_t* out, const uint32_t* current, const uint32_t* previous,
                         int count, bool is_canvas)
{
    if (!map || !out || !current || !previous || count <= 0)
        return;
    uint32_t lastNormal = 0, lastPixel = 0, lastShaded = 0;
    bool have = false;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t lit = current[i] >> 24;
        if (lit == 0 || (!is_canvas && (out[i] >> 24) == 255))
            continue;
        uint32_t normal;
        map->compute_normals(current + i, previous + i, &normal, current + i - 1, 1);
        uint32_t shaded;
        if (have && normal == lastNormal && out[i] == lastPixel)
            shaded = lastShaded;
        else
        {
            map->render_shaded(out + i, &normal, &shaded, 1);
            lastNormal = normal, lastPixel = out[i], lastShaded = shaded, have = true;
        }
        out[i] = lit == 255 ? shaded : MixChannels(out[i], shaded, lit * 257);
    }
}

void apply_impasto(const CEmap* map, uint32_t* out, const uint32_t* current, const uint32_t* previous,
                   int count)
{
    apply_impasto_alpha(map, out, current, previous, count, true);
}
} // namespace Renderer

CEmap::CEmap()
{
    SetLight(-1.0f, -1.0f, 2.0f);
}

void CEmap::SetLight(float x, float y, float z)
{
    float n = std::sqrt(x * x + y * y + z * z);
    if (!(n > 0.0f) || !(z > 0.0f))
        x = 0, y = 0, z = 1, n = 1;
    light[0] = x / n, light[1] = y / n, light[2] = z / n;
    float hx = light[0], hy = light[1], hz = light[2] + 1.0f;
    float h = std::sqrt(hx * hx + hy * hy + hz * hz);
    half[0] = hx / h, half[1] = hy / h, half[2] = hz / h;
}

namespace
{
template <class T> void PutNative(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}
template <class T> T GetNative(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
constexpr int kFirstLightOffset = 6, kReliefOffset = 646, kAmbientOffset = 666;
} // namespace

void CEmap::pack_emap_impasto(uint8_t record[kRecordBytes]) const
{
    std::memset(record, 0, kRecordBytes);
    PutNative<int16_t>(record, 1);
    PutNative<uint16_t>(record + 2, params.brightness);
    PutNative<uint16_t>(record + 4, params.shine);
    uint8_t* entry = record + kFirstLightOffset;
    PutNative<int16_t>(entry, 1);
    for (int i = 0; i < 3; ++i)
        PutNative<int32_t>(entry + 4 + 4 * i, int32_t(std::lround(double(light[i]) * 65536.0)));
    PutNative<int32_t>(record + kReliefOffset, int32_t(std::lround(double(relief) * 65536.0)));
    PutNative<uint16_t>(record + kAmbientOffset, params.ambient);
}

void CEmap::unpack_emap_impasto(const uint8_t record[kRecordBytes])
{
    params.brightness = GetNative<uint16_t>(record + 2);
    params.shine = GetNative<uint16_t>(record + 4);
    params.ambient = GetNative<uint16_t>(record + kAmbientOffset);
    const uint8_t* entry = record + kFirstLightOffset;
    const int16_t count = GetNative<int16_t>(record);
    if (count >= 1 && GetNative<int16_t>(entry) != 0)
    {
        const float x = float(GetNative<int32_t>(entry + 4) / 65536.0);
        const float y = float(GetNative<int32_t>(entry + 8) / 65536.0);
        const float z = float(GetNative<int32_t>(entry + 12) / 65536.0);
        if (z > 0.0f)
            SetLight(x, y, z);
    }
    const double r = GetNative<int32_t>(record + kReliefOffset) / 65536.0;
    if (r >= 0.0 && r <= 64.0)
        relief = float(r);
}

uint32_t CEmap::NormalFromDifferences(double fx, double fy)
{
    const double k = 127.0 / std::sqrt(fx * fx + 1.0 + fy * fy);
    const int nx = std::clamp(int(fx * k) * 16, -2047, 2047);
    const int ny = std::clamp(int(fy * k) * 16, -2047, 2047);
    return PackNormal(nx, ny);
}

void CEmap::compute_normals(const uint32_t* here, const uint32_t* above, uint32_t* normals,
                            const uint32_t* left, int count) const
{
    const double scale = double(relief) / 65536.0;
    for (int i = 0; i < count; ++i)
    {
        const double h = double(here[i] & Renderer::kDepthHeightMask);
        const double hx = double(left[i] & Renderer::kDepthHeightMask) - h;
        const double hy = h - double(above[i] & Renderer::kDepthHeightMask);
        normals[i] = NormalFromDifferences(hx * scale, hy * scale);
    }
}

uint32_t CEmap::xrender_shade(uint32_t normal, const RenderParams& p, const uint16_t rgb12[3]) const
{
    const double nx = NormalX(normal) / double(Renderer::kNormalScale);
    const double ny = NormalY(normal) / double(Renderer::kNormalScale);
    const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
    const double nl = nx * light[0] + ny * light[1] + nz * light[2];
    const double nh = std::max(0.0, nx * half[0] + ny * half[1] + nz * half[2]);
    const double lit = std::max(p.ambient / 65536.0, 1.0 + p.brightness / 65536.0 * (nl - light[2]));
    const double specular =
        p.shine / 65536.0 * std::max(0.0, std::pow(nh, 16.0) - std::pow(double(half[2]), 16.0));
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k)
    {
        const double c = rgb12[k] / 16.0;
        const int v = std::clamp(int(std::lround(c * lit + 255.0 * specular)), 0, 255);
        out |= uint32_t(v) << (16 - 8 * k);
    }
    return out;
}

void CEmap::render_shaded(const uint32_t* pixels, const uint32_t* normals, uint32_t* out, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        const uint32_t p = pixels[i];
        const uint16_t rgb12[3] = {uint16_t(((p >> 16) & 255) * 16), uint16_t(((p >> 8) & 255) * 16),
                                   uint16_t((p & 255) * 16)};
        out[i] = (p & 0xFF000000u) | xrender_shade(normals[i], params, rgb12);
    }
}
