#include "TileSurvey_p.h"

#include "ITile.h"

#include <immintrin.h>

#include <algorithm>

namespace
{
constexpr uint32_t kNothing = 0xFFFFFFFFu;
constexpr int kVectors = kTileSide / 8; // 30 vectors of 8 cells a row
static_assert(kTileSide % 8 == 0 && kTileSide <= 256);

uint32_t Pack(int top, int left, int bottom, int right)
{
    return (uint32_t(top) << 24) | (uint32_t(left) << 16) | (uint32_t(bottom) << 8) | uint32_t(right);
}

// Columns in which a row differs, one bit a column.
struct ColumnBits
{
    uint64_t words[4] = {0, 0, 0, 0};
    void Add(int vector, uint32_t lanes) { words[vector / 8] |= uint64_t(lanes) << (8 * (vector % 8)); }
    bool Has(int column) const { return (words[column / 64] >> (column % 64)) & 1; }
    int First() const
    {
        for (int w = 0; w < 4; ++w)
            if (words[w])
                return 64 * w + __builtin_ctzll(words[w]);
        return -1;
    }
    int Last() const
    {
        for (int w = 3; w >= 0; --w)
            if (words[w])
                return 64 * w + 63 - __builtin_clzll(words[w]);
        return -1;
    }
    // Both outer columns are in: no row can move the box's sides.
    bool SpansTile() const { return Has(0) && Has(kTileSide - 1); }
};

inline __m256i Load(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Lanes of v that are not zero, as 8 bits.
inline uint32_t NonZeroLanes(__m256i v)
{
    __m256i zero = _mm256_cmpeq_epi32(v, _mm256_setzero_si256());
    return ~uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(zero))) & 0xFFu;
}

struct Box
{
    int top = -1, bottom = -1;
    ColumnBits columns;
    uint32_t Packed() const
    {
        return top < 0 ? kNothing : Pack(top, columns.First(), bottom, columns.Last());
    }
};

// Widens the sides of box with the cells of one row that differ from the
// fill under mask, looking only at the vectors outside the sides found so
// far: the rest cannot move them.
inline void WidenSides(Box& box, const uint32_t* cells, __m256i vFill, __m256i vMask)
{
    const int left = box.columns.First(), right = box.columns.Last();
    auto look = [&](int v)
    {
        __m256i differ = _mm256_and_si256(_mm256_xor_si256(Load(cells + 8 * v), vFill), vMask);
        if (!_mm256_testz_si256(differ, differ))
            box.columns.Add(v, NonZeroLanes(differ));
    };
    if (left < 0)
    {
        for (int v = 0; v < kVectors; ++v)
            look(v);
        return;
    }
    int v = 0;
    for (; 8 * v < left; ++v)
        look(v);
    for (int w = kVectors - 1; w >= v && 8 * w + 7 > right; --w)
        look(w);
}
} // namespace

TileSurvey SurveyTile(const uint32_t* pixels, uint32_t fill)
{
    const __m256i vFill = _mm256_set1_epi32(int(fill));
    const __m256i vFirst = _mm256_set1_epi32(int(pixels[0]));
    const __m256i vAll = _mm256_set1_epi32(-1);
    const __m256i vAlpha = _mm256_set1_epi32(int(0xFF000000u));
    bool constant = true;
    Box data, coverage;

    // Whole rows from the top until the tile is known not to be constant and
    // both tops are found; each row is folded into two words (differences
    // from the fill and from the first cell).
    int row = 0;
    for (; row < kTileSide && (constant || data.top < 0 || coverage.top < 0); ++row)
    {
        const uint32_t* cells = pixels + row * kTileSide;
        __m256i fromFill = _mm256_setzero_si256(), fromFirst = _mm256_setzero_si256();
        for (int v = 0; v < kVectors; ++v)
        {
            __m256i x = Load(cells + 8 * v);
            fromFill = _mm256_or_si256(fromFill, _mm256_xor_si256(x, vFill));
            fromFirst = _mm256_or_si256(fromFirst, _mm256_xor_si256(x, vFirst));
        }
        if (!_mm256_testz_si256(fromFirst, fromFirst))
            constant = false;
        if (!_mm256_testz_si256(fromFill, fromFill))
        {
            if (data.top < 0)
                data.top = row;
            data.bottom = row;
            if (!data.columns.SpansTile())
                WidenSides(data, cells, vFill, vAll);
        }
        if (!_mm256_testz_si256(fromFill, vAlpha))
        {
            if (coverage.top < 0)
                coverage.top = row;
            coverage.bottom = row;
            if (!coverage.columns.SpansTile())
                WidenSides(coverage, cells, vFill, vAlpha);
        }
    }
    if (row == kTileSide)
        return TileSurvey{constant, data.Packed(), coverage.Packed()};

    // Both bottoms from the last row up, whole rows again.
    const int topsEnd = row;
    bool dataBottom = false, coverageBottom = false;
    for (int r = kTileSide - 1; r >= topsEnd && !(dataBottom && coverageBottom); --r)
    {
        const uint32_t* cells = pixels + r * kTileSide;
        __m256i fromFill = _mm256_setzero_si256();
        for (int v = 0; v < kVectors; ++v)
            fromFill = _mm256_or_si256(fromFill, _mm256_xor_si256(Load(cells + 8 * v), vFill));
        if (!dataBottom && !_mm256_testz_si256(fromFill, fromFill))
        {
            data.bottom = std::max(data.bottom, r);
            dataBottom = true;
            if (!data.columns.SpansTile())
                WidenSides(data, cells, vFill, vAll);
        }
        if (!coverageBottom && !_mm256_testz_si256(fromFill, vAlpha))
        {
            coverage.bottom = std::max(coverage.bottom, r);
            coverageBottom = true;
            if (!coverage.columns.SpansTile())
                WidenSides(coverage, cells, vFill, vAlpha);
        }
    }

    // The rows between: only what lies beside each box can widen it.
    for (int r = topsEnd; r < data.bottom && !data.columns.SpansTile(); ++r)
        WidenSides(data, pixels + r * kTileSide, vFill, vAll);
    for (int r = std::max(topsEnd, coverage.top); r < coverage.bottom && !coverage.columns.SpansTile(); ++r)
        WidenSides(coverage, pixels + r * kTileSide, vFill, vAlpha);
    return TileSurvey{constant, data.Packed(), coverage.Packed()};
}

TileSurvey SurveyTileReference(const uint32_t* pixels, uint32_t fill)
{
    bool constant = true;
    int box[2][4] = {{kTileSide, kTileSide, -1, -1},
                     {kTileSide, kTileSide, -1, -1}}; // top, left, bottom, right
    for (int r = 0; r < kTileSide; ++r)
        for (int c = 0; c < kTileSide; ++c)
        {
            uint32_t cell = pixels[r * kTileSide + c];
            if (cell != pixels[0])
                constant = false;
            uint32_t differ = cell ^ fill;
            for (int k = 0; k < 2; ++k)
                if (differ & (k == 0 ? 0xFFFFFFFFu : 0xFF000000u))
                {
                    box[k][0] = std::min(box[k][0], r);
                    box[k][1] = std::min(box[k][1], c);
                    box[k][2] = std::max(box[k][2], r);
                    box[k][3] = std::max(box[k][3], c);
                }
        }
    uint32_t packed[2];
    for (int k = 0; k < 2; ++k)
        packed[k] = box[k][2] < 0 ? kNothing : Pack(box[k][0], box[k][1], box[k][2], box[k][3]);
    return TileSurvey{constant, packed[0], packed[1]};
}
