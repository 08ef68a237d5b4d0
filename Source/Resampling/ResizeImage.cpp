#include "ResizeImage.h"

#include "Source/Picture/Picture.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr int kMaxSide = 16382;

// The source span [first, last) that new index i of n covers out of m.
void Span(int i, int n, int m, int& first, int& last)
{
    first = int(int64_t(i) * m / n);
    last = std::max(first + 1, int(int64_t(i + 1) * m / n));
}
} // namespace

bool resize_image(picture* p, float factor, bool)
{
    if (!p || !(factor > 0.0f) || !p->pd.present())
        return false;
    const int oldHeight = p->height, oldWidth = p->width;
    const int newHeight = std::max(1, int(std::lround(double(oldHeight) * factor)));
    const int newWidth = std::max(1, int(std::lround(double(oldWidth) * factor)));
    if (oldHeight < 1 || oldWidth < 1 || newHeight > kMaxSide || newWidth > kMaxSide)
        return false;

    IPictureDatabase* made =
        RIP_instance()->CreatePictureDatabase(short(newWidth), short(newHeight), 0u, tile_data_pixels, 0, 0);
    if (!made)
        return false;
    if (!made->valid)
    {
        end_picture_database(made);
        return false;
    }

    IPictureDatabase* from = p->pd.database();
    std::vector<uint32_t> row(static_cast<size_t>(oldWidth));
    std::vector<uint64_t> sums(size_t(newWidth) * 4);
    std::vector<uint32_t> counts(static_cast<size_t>(newWidth));
    std::vector<uint32_t> out(static_cast<size_t>(newWidth));
    for (int y = 0; y < newHeight; ++y)
    {
        int top, bottom;
        Span(y, newHeight, oldHeight, top, bottom);
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
        for (int r = top; r < bottom; ++r)
        {
            if (!from->pb_get(short(r), 0, short(oldWidth), row.data()))
            {
                end_picture_database(made);
                return false;
            }
            for (int x = 0; x < newWidth; ++x)
            {
                int left, right;
                Span(x, newWidth, oldWidth, left, right);
                for (int c = left; c < right; ++c)
                {
                    const uint32_t v = row[size_t(c)];
                    for (int k = 0; k < 4; ++k)
                        sums[size_t(x) * 4 + size_t(k)] += (v >> (8 * k)) & 0xFF;
                }
                counts[size_t(x)] += uint32_t(right - left);
            }
        }
        // Each channel: the rounded mean of the covered pixels.
        for (int x = 0; x < newWidth; ++x)
        {
            uint32_t v = 0;
            const uint64_t n = counts[size_t(x)];
            for (int k = 0; k < 4; ++k)
                v |= uint32_t((sums[size_t(x) * 4 + size_t(k)] + n / 2) / n) << (8 * k);
            out[size_t(x)] = v;
        }
        if (!made->pb_put(short(y), 0, short(newWidth), out.data()))
        {
            end_picture_database(made);
            return false;
        }
    }

    if (!p->pd.adopt(made, p))
        return false;
    p->height = int16_t(newHeight);
    p->width = int16_t(newWidth);
    p->bounds.bottom = int16_t(p->bounds.top + newHeight);
    p->bounds.right = int16_t(p->bounds.left + newWidth);
    return true;
}
