#include "ResizePic.h"

#include <cmath>
#include <new>
#include <vector>

namespace
{
// Where destination index i samples the source: lower index and the 8-bit
// weight of the one above it. Centres map to centres; ends clamp.
struct Tap
{
    int32_t low;
    int32_t weight; // 0..256
};

std::vector<Tap> Taps(int32_t source, int32_t destination)
{
    std::vector<Tap> taps(static_cast<size_t>(destination));
    for (int32_t i = 0; i < destination; ++i)
    {
        if (source == destination)
        {
            taps[size_t(i)] = {i, 0};
            continue;
        }
        const double at = (double(i) + 0.5) * double(source) / double(destination) - 0.5;
        if (at <= 0.0)
            taps[size_t(i)] = {0, 0};
        else if (at >= double(source - 1))
            taps[size_t(i)] = {source - 1, 0};
        else
        {
            const double low = std::floor(at);
            taps[size_t(i)] = {int32_t(low), int32_t(std::lround((at - low) * 256.0))};
            if (taps[size_t(i)].weight == 256)
                taps[size_t(i)] = {int32_t(low) + 1, 0};
        }
    }
    return taps;
}

// a + floor(((b - a)·w + 128) / 256) in each byte.
uint32_t Mix(uint32_t a, uint32_t b, int32_t w)
{
    if (w == 0)
        return a;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int32_t ca = int32_t(a >> shift & 0xFF), cb = int32_t(b >> shift & 0xFF);
        out |= uint32_t(ca + (((cb - ca) * w + 128) >> 8)) << shift;
    }
    return out;
}

void ResampleRow(const uint32_t* source, const std::vector<Tap>& taps, int32_t source_width, uint32_t* out)
{
    for (size_t i = 0; i < taps.size(); ++i)
    {
        const Tap& t = taps[i];
        out[i] = t.weight && t.low + 1 < source_width ? Mix(source[t.low], source[t.low + 1], t.weight)
                                                      : source[t.low];
    }
}
} // namespace

int resizepic(int32_t source_height, int32_t source_width, int32_t destination_height,
              int32_t destination_width, resize_scan_proc get_scan, void* get_context,
              resize_scan_proc put_scan, void* put_context, resize_data_type type)
{
    if (source_height <= 0 || source_width <= 0 || destination_height <= 0 || destination_width <= 0 ||
        !get_scan || !put_scan || type != resize_tile32)
        return -1;
    std::vector<Tap> columns, rows;
    std::vector<uint32_t> read, upper, lower, out;
    try
    {
        columns = Taps(source_width, destination_width);
        rows = Taps(source_height, destination_height);
        read.resize(size_t(source_width));
        upper.resize(size_t(destination_width));
        lower.resize(size_t(destination_width));
        out.resize(size_t(destination_width));
    }
    catch (const std::bad_alloc&)
    {
        return -2;
    }
    // upper holds source row `have - 2` and lower row `have - 1`, both already
    // resampled across; rows are read once, in order.
    int32_t have = 0;
    auto ReadTo = [&](int32_t row) -> int
    {
        while (have <= row)
        {
            if (const int result = get_scan(get_context, read.data()))
                return result;
            upper.swap(lower);
            ResampleRow(read.data(), columns, source_width, lower.data());
            ++have;
        }
        return 0;
    };
    for (const Tap& t : rows)
    {
        const bool two = t.weight && t.low + 1 < source_height;
        if (const int result = ReadTo(two ? t.low + 1 : t.low))
            return result;
        // After ReadTo(n), lower is row n and upper row n - 1; taps only move
        // forward, so a single row asked for is one of those two.
        if (two)
            for (size_t x = 0; x < out.size(); ++x)
                out[x] = Mix(upper[x], lower[x], t.weight);
        else
            out = t.low == have - 1 ? lower : upper;
        if (const int result = put_scan(put_context, out.data()))
            return result;
    }
    return 0;
}
