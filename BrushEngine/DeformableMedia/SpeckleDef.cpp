#include "SpeckleDef.h"

#include "Utility/Allocators.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
template <class T> T* ZeroedArray(int64_t count)
{
    if (count <= 0)
        return nullptr;
    const int64_t bytes = count * int64_t(sizeof(T));
    if (bytes > std::numeric_limits<int32_t>::max() - 16)
        return nullptr;
    char* block = SMmalloc(int32_t(bytes));
    if (block)
        std::memset(block, 0, size_t(bytes));
    return reinterpret_cast<T*>(block);
}

// A share 1 - amount * u; amounts and draws outside their ranges are held
// to them so that the share stays inside [1 - amount, 1].
float Share(float amount, float u)
{
    if (!(amount > 0.0f))
        return 1.0f;
    if (!(u > 0.0f))
        u = 0.0f;
    if (u > 1.0f)
        u = 1.0f;
    return 1.0f - amount * u;
}
} // namespace

bool speckle_def_allocate(TSpeckleDef& set, int16_t pointCount, int32_t bristleCount, bool withVectors)
{
    set = TSpeckleDef{};
    if (pointCount < 0 || bristleCount < 0)
        return false;
    TSpeckleDef made;
    made.pointCount = pointCount;
    made.bristleCount = bristleCount;
    made.rootCount = std::sqrt(float(pointCount));
    made.points = ZeroedArray<float>(int64_t(pointCount) * 4);
    made.bristles = ZeroedArray<TBristlePoint>(bristleCount);
    if (withVectors)
        made.vectors = ZeroedArray<TVectorizationState>(bristleCount);
    const bool complete = (pointCount == 0 || made.points) && (bristleCount == 0 || made.bristles) &&
                          (!withVectors || bristleCount == 0 || made.vectors);
    if (!complete)
    {
        speckle_def_free(made);
        return false;
    }
    set = made;
    return true;
}

void speckle_def_free(TSpeckleDef& set)
{
    SMmfree(reinterpret_cast<char*>(set.points));
    SMmfree(reinterpret_cast<char*>(set.bristles));
    SMmfree(reinterpret_cast<char*>(set.vectors));
    set = TSpeckleDef{};
}

float bristle_volume_factor(float randomVolume, float u)
{
    return Share(randomVolume, u);
}

float bristle_size_factor(float randomSize, float u)
{
    const float share = Share(randomSize, u);
    return share < 0.1f ? 0.1f : share;
}
