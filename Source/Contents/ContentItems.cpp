#include "ContentItems.h"

namespace Halvane::Tavrin::Content
{
Paper::Paper(std::wstring uniqueId, std::wstring paperName, int16_t w, int16_t h,
             std::vector<uint8_t> texture)
    : unique_id(std::move(uniqueId)), name(std::move(paperName)), width(w), height(h),
      grain(std::move(texture))
{
    // A texture that does not match its size is no texture.
    if (width <= 0 || height <= 0 || grain.size() != size_t(width) * size_t(height))
    {
        width = height = 0;
        grain.clear();
    }
}

uint8_t Paper::GrainAt(int x, int y) const
{
    if (grain.empty())
        return 0;
    const int column = ((x % width) + width) % width, row = ((y % height) + height) % height;
    return grain[size_t(row) * size_t(width) + size_t(column)];
}
} // namespace Halvane::Tavrin::Content
