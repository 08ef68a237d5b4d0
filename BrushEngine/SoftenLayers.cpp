#include "SoftenLayers.h"

#include "Platform/Memory/Memory.h"

#include <algorithm>
#include <cmath>

int16_t TrueFloor(float x)
{
    if (!(x >= -32768.0f)) // NaN too
        x = x < 0.0f ? -32768.0f : 0.0f;
    if (x > 32767.0f)
        x = 32767.0f;
    int16_t t = int16_t(int32_t(x));
    return float(t) > x ? int16_t(t - 1) : t;
}

namespace
{
// Float cells: (p + 2q + r) x 0.25 in doubles; the blend v + (f - v) w.
struct FloatCells
{
    using Element = float;
    using Weight = double;
    static constexpr int kLanes = 1;
    static float Filter(float p, float q, float r)
    {
        return float((double(p) + 2.0 * double(q) + double(r)) * 0.25);
    }
    static float Blend(float v, float f, double w) { return float(double(v) + (double(f) - double(v)) * w); }
    static double WeightOf(float w) { return double(w); }
};

// Pixel cells byte by byte: (p + 2q + r + 2) >> 2, rounded to nearest;
// the blend v + floor(((f - v) F + 32768) / 65536) with F = w in 0.16.
struct ByteCells
{
    using Element = uint8_t;
    using Weight = int32_t;
    static constexpr int kLanes = 4;
    static uint8_t Filter(uint32_t p, uint32_t q, uint32_t r) { return uint8_t((p + 2u * q + r + 2u) >> 2); }
    static uint8_t Blend(uint8_t v, uint8_t f, int32_t F)
    {
        return uint8_t(int32_t(v) + (((int32_t(f) - int32_t(v)) * F + 32768) >> 16));
    }
    static int32_t WeightOf(float w) { return int32_t(double(w) * 65536.0 + 0.5); }
};

// Between rows, S into T: each row with its neighbours a rows up and down,
// the edge rows standing in for rows outside. n elements per row.
template <class Ops>
void BetweenRows(const typename Ops::Element* S, typename Ops::Element* T, int rows, int n, int a)
{
    using E = typename Ops::Element;
    for (int i = 0; i < rows; ++i)
    {
        const E* up = S + size_t(std::max(i - a, 0)) * n;
        const E* here = S + size_t(i) * n;
        const E* down = S + size_t(std::min(i + a, rows - 1)) * n;
        E* out = T + size_t(i) * n;
#pragma omp simd
        for (int b = 0; b < n; ++b)
            out[b] = Ops::Filter(up[b], here[b], down[b]);
    }
}

// Along one row, t into s (or blended into s): cells a to the left and
// right, the edge cells standing in beyond. The inner cells run without a
// bounds test; only the edge cells clamp.
template <class Ops, bool Blend>
void AlongRow(const typename Ops::Element* t, typename Ops::Element* s, int columns, int a,
              typename Ops::Weight w)
{
    constexpr int L = Ops::kLanes;
    auto edge = [&](int k)
    {
        const int left = std::max(k - a, 0), right = std::min(k + a, columns - 1);
        for (int j = 0; j < L; ++j)
        {
            const auto f = Ops::Filter(t[left * L + j], t[k * L + j], t[right * L + j]);
            s[k * L + j] = Blend ? Ops::Blend(s[k * L + j], f, w) : f;
        }
    };
    const int leftEnd = std::min(a, columns);
    const int rightStart = std::max(leftEnd, columns - a);
    for (int k = 0; k < leftEnd; ++k)
        edge(k);
    const int d = a * L;
#pragma omp simd
    for (int b = leftEnd * L; b < rightStart * L; ++b)
    {
        const auto f = Ops::Filter(t[b - d], t[b], t[b + d]);
        s[b] = Blend ? Ops::Blend(s[b], f, w) : f;
    }
    for (int k = rightStart; k < columns; ++k)
        edge(k);
}

// One pass of spacing a; blended by weight unless full.
template <class Ops, class Cell>
void Pass(Cell* data, Cell* temp, int rows, int columns, int a, bool blend, float weight)
{
    using E = typename Ops::Element;
    if (!data || !temp || rows <= 0 || columns <= 0 || a < 1)
        return;
    E* S = reinterpret_cast<E*>(data);
    E* T = reinterpret_cast<E*>(temp);
    const int n = columns * Ops::kLanes;
    BetweenRows<Ops>(S, T, rows, n, a);
    // Weights beyond 1 would carry cells past the filtered value (bytes
    // past 255): a blend never goes further than the full pass.
    const typename Ops::Weight w = Ops::WeightOf(std::clamp(std::isnan(weight) ? 0.0f : weight, 0.0f, 1.0f));
    for (int i = 0; i < rows; ++i)
    {
        if (blend)
            AlongRow<Ops, true>(T + size_t(i) * n, S + size_t(i) * n, columns, a, w);
        else
            AlongRow<Ops, false>(T + size_t(i) * n, S + size_t(i) * n, columns, a, w);
    }
}

template <class Layer> bool SameSize(const Layer* self, const Layer* temp)
{
    return temp && temp->data && temp->rows == self->rows && temp->columns == self->columns;
}

template <class Layer> int16_t Sidebearing(float radius)
{
    if (radius == 0.0f)
        return 0;
    return int16_t(TrueFloor(float(double(radius) + 0.25 * double(radius))) + 1);
}

// The cascade: full passes of spacing 1, 2, ... 2^(n-1), then one of 2^n
// blended by log2(radius) - n, n limited so that a spacing never exceeds
// half the shorter side.
template <class Layer> void SoftenCascade(Layer* self, float radius)
{
    // Under 2 x 2 cells no spacing fits; the layer stays as it is.
    if (!self->data || !self->scratch || self->rows < 2 || self->columns < 2)
        return;
    if (!(radius >= 2.0f) || !std::isfinite(radius))
        return;
    const float half = std::min(0.5f * float(self->columns), 0.5f * float(self->rows));
    const int16_t g = TrueFloor(float(std::log(half) / std::log(2.0)));
    const float lambda = float(std::log(radius) / std::log(2.0));
    const int16_t h = TrueFloor(lambda);
    const int16_t n = std::min(g, h);
    const float weight = lambda - float(n);
    Layer temp;
    temp.rows = self->rows;
    temp.columns = self->columns;
    temp.data = self->scratch;
    for (int k = 0; k < n; ++k)
        self->SoftenConvolution(&temp, int32_t(1) << k);
    self->InterpolatedSoftenConvolution(&temp, int32_t(1) << n, weight);
    temp.data = nullptr; // never the temp's to free
}
} // namespace

CFloatLayer::~CFloatLayer()
{
    if (ownsData && data)
        DisposePtr(reinterpret_cast<Ptr>(data));
}

int16_t CFloatLayer::SoftenSidebearing(float radius)
{
    return Sidebearing<CFloatLayer>(radius);
}

void CFloatLayer::Soften(float radius)
{
    SoftenCascade(this, radius);
}

void CFloatLayer::SoftenConvolution(CFloatLayer* temp, int32_t spacing)
{
    if (SameSize(this, temp))
        Pass<FloatCells>(data, temp->data, rows, columns, spacing, false, 1.0f);
}

void CFloatLayer::InterpolatedSoftenConvolution(CFloatLayer* temp, int32_t spacing, float weight)
{
    if (SameSize(this, temp))
        Pass<FloatCells>(data, temp->data, rows, columns, spacing, true, weight);
}

CPixelLayer::~CPixelLayer()
{
    if (ownsData && data)
        DisposePtr(reinterpret_cast<Ptr>(data));
}

int16_t CPixelLayer::SoftenSidebearing(float radius)
{
    return Sidebearing<CPixelLayer>(radius);
}

void CPixelLayer::Soften(float radius)
{
    SoftenCascade(this, radius);
}

void CPixelLayer::SoftenConvolution(CPixelLayer* temp, int32_t spacing)
{
    if (SameSize(this, temp))
        Pass<ByteCells>(data, temp->data, rows, columns, spacing, false, 1.0f);
}

void CPixelLayer::InterpolatedSoftenConvolution(CPixelLayer* temp, int32_t spacing, float weight)
{
    if (SameSize(this, temp))
        Pass<ByteCells>(data, temp->data, rows, columns, spacing, true, weight);
}

namespace SoftenReference
{
namespace
{
template <class Ops, class Cell> void Rule(Cell* data, Cell* temp, int rows, int columns, int a, float weight)
{
    using E = typename Ops::Element;
    constexpr int L = Ops::kLanes;
    E* S = reinterpret_cast<E*>(data);
    E* T = reinterpret_cast<E*>(temp);
    auto at = [&](E* base, int i, int k, int j) -> E& { return base[(size_t(i) * columns + k) * L + j]; };
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < columns; ++k)
            for (int j = 0; j < L; ++j)
            {
                const int up = i - a < 0 ? 0 : i - a, down = i + a >= rows ? rows - 1 : i + a;
                at(T, i, k, j) = Ops::Filter(at(S, up, k, j), at(S, i, k, j), at(S, down, k, j));
            }
    const typename Ops::Weight w = Ops::WeightOf(std::isnan(weight) ? 0.0f : std::clamp(weight, 0.0f, 1.0f));
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < columns; ++k)
            for (int j = 0; j < L; ++j)
            {
                const int left = k - a < 0 ? 0 : k - a, right = k + a >= columns ? columns - 1 : k + a;
                const auto f = Ops::Filter(at(T, i, left, j), at(T, i, k, j), at(T, i, right, j));
                at(S, i, k, j) = Ops::Blend(at(S, i, k, j), f, w);
            }
}
} // namespace

void Convolution(float* data, float* temp, int rows, int columns, int spacing, float weight)
{
    Rule<FloatCells>(data, temp, rows, columns, spacing, weight);
}

void Convolution(CPixel* data, CPixel* temp, int rows, int columns, int spacing, float weight)
{
    Rule<ByteCells>(data, temp, rows, columns, spacing, weight);
}
} // namespace SoftenReference
