// Built with AVX-512 (F, BW, VL, VBMI) allowed: nothing here may run before the
// processor has been asked (CoverProcs.cpp chooses these forms at run time),
// so this file includes no header whose inline functions another file
// could share.
#include "CoverProcs_p.h"

#include <immintrin.h>

#include <cstddef>

// g++ 12 takes the unset first operand of the unmasked AVX-512 shifts and
// widenings and broadcasts (_mm512_undefined_epi32) for an uninitialised read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace CoverLanes512
{
namespace
{
// The row `ahead` below a span of count pixels, asked for now: a dab's rows
// are short pieces of a tile's rows that the hardware prefetcher follows
// badly, and the procedures read every pixel before writing it.
inline void PrefetchRowBelow(const uint32_t* row, int count, int destStride, int ahead)
{
    const char* next = reinterpret_cast<const char*>(row + ptrdiff_t(ahead) * destStride);
    for (int i = 0; i < count; i += 16)
        _mm_prefetch(next + 4 * i, _MM_HINT_T0);
    _mm_prefetch(next + 4 * (count - 1), _MM_HINT_T0);
}

struct FlatOpaque
{
    // Blue and red in the even 16-bit lanes, green and the top byte in the
    // odd ones (the top byte's weight 0): X + pmulhrsw(P - X, u), which
    // rounds (x + 0x4000) >> 15 with an arithmetic shift.
    __m512i uEven, uOdd, pEven, pOdd, evenBytes;
    FlatOpaque(uint32_t paint, uint32_t u16)
        : uEven(_mm512_set1_epi32(int((u16 >> 1) * 0x10001u))), uOdd(_mm512_set1_epi32(int(u16 >> 1))),
          pEven(_mm512_set1_epi32(int(paint & 0x00FF00FFu))),
          pOdd(_mm512_set1_epi32(int((paint >> 8) & 0x00FF00FFu))), evenBytes(_mm512_set1_epi32(0x00FF00FF))
    {
    }
    __m512i Step(__m512i d) const
    {
        __m512i e = _mm512_and_si512(d, evenBytes);
        __m512i o = _mm512_srli_epi16(d, 8);
        e = _mm512_add_epi16(e, _mm512_mulhrs_epi16(_mm512_sub_epi16(pEven, e), uEven));
        o = _mm512_add_epi16(o, _mm512_mulhrs_epi16(_mm512_sub_epi16(pOdd, o), uOdd));
        return _mm512_or_si512(e, _mm512_slli_epi16(o, 8));
    }
    void Row(uint32_t* dest, const uint8_t* coverage, int count) const
    {
        int i = 0;
        for (; i + 16 <= count; i += 16)
        {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + i));
            const __mmask16 covered = _mm_test_epi8_mask(c, c);
            if (!covered)
                continue; // nothing covered: the pixels are not even read
            uint32_t* at = dest + i;
            const __m512i d = _mm512_loadu_si512(at);
            // A merge and a whole store: cheaper than a masked store here.
            _mm512_storeu_si512(at, _mm512_mask_mov_epi32(d, covered, Step(d)));
        }
        const int left = count - i;
        if (left <= 0)
            return;
        // The last pixels: one step whose loads and store stop at the span's end.
        const __mmask16 inSpan = __mmask16((1u << left) - 1u);
        const __m128i c = _mm_maskz_loadu_epi8(inSpan, coverage + i);
        const __mmask16 covered = _mm_mask_test_epi8_mask(inSpan, c, c);
        if (!covered)
            return;
        const __m512i d = _mm512_maskz_loadu_epi32(covered, dest + i);
        _mm512_mask_storeu_epi32(dest + i, covered, Step(d));
    }
};
} // namespace

void FlatOpaqueSpan(uint32_t* dest, const uint8_t* coverage, int count, uint32_t paint, uint32_t u16)
{
    FlatOpaque(paint, u16).Row(dest, coverage, count);
}

void FlatOpaqueRows(uint32_t* dest, const uint8_t* coverage, int count, int rows, int destStride,
                    int coverageStride, int rowsInTarget, int ahead, uint32_t paint, uint32_t u16)
{
    if (count <= 0)
        return;
    const FlatOpaque lanes(paint, u16);
    for (int r = 0; r < rows; ++r, dest += destStride, coverage += coverageStride)
    {
        if (r + ahead < rowsInTarget)
            PrefetchRowBelow(dest, count, destStride, ahead);
        lanes.Row(dest, coverage, count);
    }
}

void ChannelTableRun(uint32_t* dest, int count, const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    // A 256-byte table is four registers: vpermi2b looks up the low seven
    // bits of every byte in each half, bit 7 chooses the half.
    struct Table
    {
        __m512i q0, q1, q2, q3;
        explicit Table(const uint8_t* t)
            : q0(_mm512_loadu_si512(t)), q1(_mm512_loadu_si512(t + 64)), q2(_mm512_loadu_si512(t + 128)),
              q3(_mm512_loadu_si512(t + 192))
        {
        }
        __m512i operator()(__m512i x, __mmask64 high) const
        {
            return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(q0, x, q1),
                                          _mm512_permutex2var_epi8(q2, x, q3));
        }
    };
    const Table r(red), g(green), b(blue);
    const __mmask64 blueBytes = 0x1111111111111111ull, greenBytes = blueBytes << 1, redBytes = blueBytes << 2;
    auto step = [&](__m512i d)
    {
        const __mmask64 high = _mm512_movepi8_mask(d);
        d = _mm512_mask_mov_epi8(d, blueBytes, b(d, high));
        d = _mm512_mask_mov_epi8(d, greenBytes, g(d, high));
        return _mm512_mask_mov_epi8(d, redBytes, r(d, high));
    };
    int i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_si512(dest + i, step(_mm512_loadu_si512(dest + i)));
    const int left = count - i;
    if (left <= 0)
        return;
    const __mmask16 inSpan = __mmask16((1u << left) - 1u);
    _mm512_mask_storeu_epi32(dest + i, inSpan, step(_mm512_maskz_loadu_epi32(inSpan, dest + i)));
}
} // namespace CoverLanes512

namespace CoverLanes512
{
namespace
{
// The mode and the paint's source fixed per span; the span's fields in
// locals, so that the stores through dest do not make the loop reload them.
// A ramp of 256 colours as three byte tables of four registers each (blue,
// green, red), looked up sixteen pixels at once by byte permutes instead of
// a gather: vpermi2b takes the low seven bits of each index byte in each
// half of a table, bit 7 chooses the half.
class RampTables
{
public:
    explicit RampTables(const uint32_t* ramp)
    {
        if (!ramp)
        {
            for (auto& channel : table)
                for (__m512i& quarter : channel)
                    quarter = _mm512_setzero_si512();
            return;
        }
        // Byte k of the 64 colours of a quarter: two permutes over the
        // quarter's 256 bytes, the second into the upper 32 bytes.
        const __m512i low =
            _mm512_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 124, 120, 116, 112, 108, 104, 100, 96, 92, 88, 84, 80, 76, 72, 68,
                            64, 60, 56, 52, 48, 44, 40, 36, 32, 28, 24, 20, 16, 12, 8, 4, 0);
        const __m512i high =
            _mm512_set_epi8(124, 120, 116, 112, 108, 104, 100, 96, 92, 88, 84, 80, 76, 72, 68, 64, 60, 56, 52,
                            48, 44, 40, 36, 32, 28, 24, 20, 16, 12, 8, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        const __m512i one = _mm512_set1_epi8(1);
        for (int q = 0; q < 4; ++q)
        {
            const uint32_t* c = ramp + 64 * q;
            const __m512i a0 = _mm512_loadu_si512(c), a1 = _mm512_loadu_si512(c + 16),
                          a2 = _mm512_loadu_si512(c + 32), a3 = _mm512_loadu_si512(c + 48);
            __m512i lo = low, hi = high;
            for (int k = 0; k < 3; ++k)
            {
                table[k][q] =
                    _mm512_mask_blend_epi8(0xFFFFFFFF00000000ull, _mm512_permutex2var_epi8(a0, lo, a1),
                                           _mm512_permutex2var_epi8(a2, hi, a3));
                lo = _mm512_add_epi8(lo, one), hi = _mm512_add_epi8(hi, one);
            }
        }
    }
    // The colours of sixteen index bytes (each repeated over the four bytes
    // of its pixel) in the two halves the cover mix takes: blue and red in
    // bytes 0 and 2 of each pixel (even), green in byte 0 (odd), every other
    // byte 0.
    void Look(__m512i index, __m512i& even, __m512i& odd) const
    {
        const __mmask64 high = _mm512_movepi8_mask(index);
        auto look = [&](int k)
        {
            return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(table[k][0], index, table[k][1]),
                                          _mm512_permutex2var_epi8(table[k][2], index, table[k][3]));
        };
        const __mmask64 byte0 = 0x1111111111111111ull;
        even = _mm512_mask_mov_epi8(_mm512_maskz_mov_epi8(byte0, look(0)), byte0 << 2, look(2));
        odd = _mm512_maskz_mov_epi8(byte0, look(1));
    }
    // The blue, green and red bytes of 64 indices, one a byte: every lane of
    // the six permutes is a pixel's.
    void LookBytes(__m512i index, __m512i& blue, __m512i& green, __m512i& red) const
    {
        const __mmask64 high = _mm512_movepi8_mask(index);
        auto look = [&](int k)
        {
            return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(table[k][0], index, table[k][1]),
                                          _mm512_permutex2var_epi8(table[k][2], index, table[k][3]));
        };
        blue = look(0), green = look(1), red = look(2);
    }

private:
    __m512i table[3][4];
};

template <int Mode, CoverMixArgs::Source Source, bool Gather> void CoverMixLoop(const CoverMixArgs& a)
{
    uint32_t* dest = a.dest;
    const uint8_t* coverage = a.coverage;
    const uint32_t* selection = a.selection;
    const bool selectionIsDest = selection == dest;
    const uint8_t* const grain = a.grain;
    const int count = a.count;
    // The ramp's tables, made once for all the rows.
    const RampTables rampTables(Source == CoverMixArgs::Paint || Gather ? nullptr : a.ramp);
    const int* const ramp = reinterpret_cast<const int*>(a.ramp);
    // Each pixel's grain byte (its ramp index) repeated over its four bytes.
    const __m512i grainBytes = _mm512_set_epi32(
        0x0F0F0F0F, 0x0E0E0E0E, 0x0D0D0D0D, 0x0C0C0C0C, 0x0B0B0B0B, 0x0A0A0A0A, 0x09090909, 0x08080808,
        0x07070707, 0x06060606, 0x05050505, 0x04040404, 0x03030303, 0x02020202, 0x01010101, 0);
    const __m512i evenBytes = _mm512_set1_epi32(0x00FF00FF), lowHalf = _mm512_set1_epi32(0xFFFF);
    const __m512i factor = _mm512_set1_epi32(int(a.factor));
    // The weight of full coverage in mode 1, for steps covered whole.
    const uint32_t uFull = (a.factor * 255u + 64u) >> 7;
    const __m512i fullEven = _mm512_set1_epi32(int(uFull * 0x10001u)),
                  fullOdd = _mm512_set1_epi32(int(uFull));
    const __m128i all255 = _mm_set1_epi8(char(0xFF));
    // The row `ahead` below, asked for one line a step (sixteen pixels); a
    // row with none below asks for itself.
    const uint32_t* below = dest;
    // Colours in the mix's two halves: blue and red (even), green (odd).
    auto halves = [&](__m512i P, __m512i& even, __m512i& odd)
    {
        even = _mm512_and_si512(P, evenBytes);
        odd = _mm512_and_si512(_mm512_srli_epi32(P, 8), evenBytes);
    };
    __m512i paintEven, paintOdd;
    halves(_mm512_set1_epi32(int(a.paint)), paintEven, paintOdd);
    // The ramp colours of the last indices gathered, lane by lane; index 0
    // to start with.
    __m512i lastIndex = _mm512_setzero_si512(), lastEven = lastIndex, lastOdd = lastIndex;
    if constexpr (Source == CoverMixArgs::RampOfDestination && Gather)
        halves(_mm512_set1_epi32(ramp[0]), lastEven, lastOdd);
    // The mix of a step's pixels d (read inside the span), covered or not,
    // toward their paint in its two halves: whole, a step of full coverage
    // in mode 1; coverageOf, the lanes' coverage bytes as 32-bit values.
    auto mix = [&](int i, __mmask16 inSpan, __mmask16 covered, bool whole, auto coverageOf, __m512i d,
                   __m512i pEven, __m512i pOdd)
    {
        __m512i uEven, uOdd;
        if (whole)
            uEven = fullEven, uOdd = fullOdd;
        else
        {
            const __m512i v = coverageOf();
            __m512i u;
            if constexpr (Mode == 1)
                u = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(factor, v), _mm512_set1_epi32(64)),
                                      7);
            else
            {
                const __m512i sel = selectionIsDest ? d : _mm512_maskz_loadu_epi32(inSpan, selection + i);
                __m512i sp = _mm512_srli_epi32(sel, 24);
                if constexpr (Mode == 3)
                    sp = _mm512_sub_epi32(_mm512_set1_epi32(255), sp);
                u = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(_mm512_mullo_epi32(factor, v), sp),
                                                       _mm512_set1_epi32(512)),
                                      10);
            }
            uEven = _mm512_or_si512(u, _mm512_slli_epi32(u, 16));
            uOdd = _mm512_and_si512(u, lowHalf);
        }
        // X + pmulhrsw(P - X, u) in 16-bit lanes: blue and red even, green
        // and the top byte (weight 0) odd.
        __m512i e = _mm512_and_si512(d, evenBytes), o = _mm512_srli_epi16(d, 8);
        e = _mm512_add_epi16(e, _mm512_mulhrs_epi16(_mm512_sub_epi16(pEven, e), uEven));
        o = _mm512_add_epi16(o, _mm512_mulhrs_epi16(_mm512_sub_epi16(pOdd, o), uOdd));
        const __m512i out = _mm512_or_si512(e, _mm512_slli_epi16(o, 8));
        // A whole step: a merge and a whole store (cheaper than a masked
        // store); the span's last pixels: a store that stops at its end.
        if (inSpan == 0xFFFF)
            _mm512_storeu_si512(dest + i, _mm512_mask_mov_epi32(d, covered, out));
        else
            _mm512_mask_storeu_epi32(dest + i, covered, out);
    };
    // One step of up to sixteen pixels; inSpan marks the lanes inside the
    // span, whose loads and stores stop there.
    auto step = [&](int i, __mmask16 inSpan)
    {
        _mm_prefetch(reinterpret_cast<const char*>(below + i), _MM_HINT_T0);
        const __m128i c = _mm_maskz_loadu_epi8(inSpan, coverage + i);
        const __mmask16 covered = _mm_mask_test_epi8_mask(inSpan, c, c);
        if (!covered)
            return; // nothing covered: the pixels are not even read
        const __m512i d = _mm512_maskz_loadu_epi32(inSpan, dest + i);
        // The paint in the mix's two halves: blue and red (even), green (odd).
        __m512i pEven = paintEven, pOdd = paintOdd;
        if constexpr (Source == CoverMixArgs::RampOfDestination)
        {
            // Calls of few pixels (with the ramp's tables the pairs below
            // take these pixels). A step whose indices (inside the span) are
            // the step before's, lane by lane, takes that step's colours: a
            // mask is mostly runs of one value (255 over an opaque layer).
            const __m512i index = _mm512_srli_epi32(d, 24);
            if (_mm512_mask_cmpneq_epi32_mask(inSpan, index, lastIndex))
            {
                // Every lane's colour, also of the lanes past the span
                // (index 0 there), so that the next step may take any lane.
                halves(_mm512_i32gather_epi32(index, ramp, 4), lastEven, lastOdd);
                lastIndex = index;
            }
            pEven = lastEven, pOdd = lastOdd;
        }
        else if constexpr (Source == CoverMixArgs::RampOfGrain && Gather)
            halves(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inSpan,
                                               _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(inSpan, grain + i)),
                                               ramp, 4),
                   pEven, pOdd);
        else if constexpr (Source == CoverMixArgs::RampOfGrain)
            rampTables.Look(_mm512_permutexvar_epi8(
                                grainBytes, _mm512_zextsi128_si512(_mm_maskz_loadu_epi8(inSpan, grain + i))),
                            pEven, pOdd);
        mix(i, inSpan, covered, Mode == 1 && _mm_mask_cmpeq_epi8_mask(inSpan, c, all255) == inSpan,
            [&] { return _mm512_cvtepu8_epi32(c); }, d, pEven, pOdd);
    };
    // The ramp of the pixels' own top bytes, two steps (32 pixels) at a
    // time: their indices packed one a byte and looked up together (six
    // permutes of whole registers for the two steps, against twelve of
    // indices repeated over each pixel's bytes), then spread to each step's
    // pixels. A pair whose covered pixels have the pair before's indices
    // takes that pair's colours as they were spread: a mask is mostly runs
    // of one value (255 over an opaque layer).
    // Byte j < 32: the top byte of pixel j of the two steps (byte 4 j + 3 of
    // the pair's 128); bytes 32 to 63 the same again.
    const __m512i packTops = _mm512_set_epi8(
        127, 123, 119, 115, 111, 107, 103, 99, 95, 91, 87, 83, 79, 75, 71, 67, 63, 59, 55, 51, 47, 43, 39, 35,
        31, 27, 23, 19, 15, 11, 7, 3, 127, 123, 119, 115, 111, 107, 103, 99, 95, 91, 87, 83, 79, 75, 71, 67,
        63, 59, 55, 51, 47, 43, 39, 35, 31, 27, 23, 19, 15, 11, 7, 3);
    // Pixel j of the first step: byte 0 from byte j of the first register,
    // byte 2 from byte j of the second (64 + j); the second step's 16 on.
    const __m512i spreadFirst = _mm512_set_epi32(
        0x4F000F, 0x4E000E, 0x4D000D, 0x4C000C, 0x4B000B, 0x4A000A, 0x490009, 0x480008, 0x470007, 0x460006,
        0x450005, 0x440004, 0x430003, 0x420002, 0x410001, 0x400000);
    const __m512i spreadSecond = _mm512_add_epi8(spreadFirst, _mm512_set1_epi8(16));
    const __mmask64 byte0 = 0x1111111111111111ull, bytes02 = 0x5555555555555555ull;
    // The last indices looked up (index 0 to start with) and their colours
    // spread to the two steps.
    __m512i lastPacked = _mm512_setzero_si512(), even0 = lastPacked, odd0 = lastPacked, even1 = lastPacked,
            odd1 = lastPacked;
    auto lookPair = [&](__m512i index)
    {
        __m512i blue, green, red;
        rampTables.LookBytes(index, blue, green, red);
        even0 = _mm512_maskz_permutex2var_epi8(bytes02, blue, spreadFirst, red);
        odd0 = _mm512_maskz_permutexvar_epi8(byte0, spreadFirst, green);
        even1 = _mm512_maskz_permutex2var_epi8(bytes02, blue, spreadSecond, red);
        odd1 = _mm512_maskz_permutexvar_epi8(byte0, spreadSecond, green);
        lastPacked = index;
    };
    if constexpr (Source == CoverMixArgs::RampOfDestination && !Gather)
        lookPair(lastPacked);
    // inSpan: the lanes of the two steps inside the span.
    auto pair = [&](int i, __mmask32 inSpan)
    {
        _mm_prefetch(reinterpret_cast<const char*>(below + i), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(below + i + 16), _MM_HINT_T0);
        const __m256i c = _mm256_maskz_loadu_epi8(inSpan, coverage + i);
        const __mmask32 covered = _mm256_mask_test_epi8_mask(inSpan, c, c);
        if (!covered)
            return; // nothing covered: the pixels are not even read
        const __mmask16 inSpan0 = __mmask16(inSpan), inSpan1 = __mmask16(inSpan >> 16);
        const __m512i d0 = _mm512_maskz_loadu_epi32(inSpan0, dest + i);
        const __m512i d1 = _mm512_maskz_loadu_epi32(inSpan1, dest + i + 16);
        const __m512i index = _mm512_permutex2var_epi8(d0, packTops, d1);
        if (_mm256_mask_cmpneq_epi8_mask(covered, _mm512_castsi512_si256(index),
                                         _mm512_castsi512_si256(lastPacked)))
            lookPair(index);
        const __mmask16 covered0 = __mmask16(covered), covered1 = __mmask16(covered >> 16);
        const __m128i c0 = _mm256_castsi256_si128(c), c1 = _mm256_extracti128_si256(c, 1);
        if (covered0)
            mix(i, inSpan0, covered0, Mode == 1 && _mm_mask_cmpeq_epi8_mask(inSpan0, c0, all255) == inSpan0,
                [&] { return _mm512_cvtepu8_epi32(c0); }, d0, even0, odd0);
        if (covered1)
            mix(i + 16, inSpan1, covered1,
                Mode == 1 && _mm_mask_cmpeq_epi8_mask(inSpan1, c1, all255) == inSpan1,
                [&] { return _mm512_cvtepu8_epi32(c1); }, d1, even1, odd1);
    };
    const __mmask16 last = __mmask16((1u << (count & 15)) - 1u);
    const int rows = a.rows > 1 ? a.rows : 1;
    for (int r = 0;;)
    {
        const bool ask = r + a.ahead < a.rowsInTarget;
        below = ask ? dest + ptrdiff_t(a.ahead) * a.destStride : dest;
        if (ask)
            _mm_prefetch(reinterpret_cast<const char*>(below + count) - 1, _MM_HINT_T0);
        if constexpr (Source == CoverMixArgs::RampOfDestination && !Gather)
        {
            int i = 0;
            for (; i + 32 <= count; i += 32)
                pair(i, 0xFFFFFFFFu);
            if (i < count)
                pair(i, __mmask32((1u << (count & 31)) - 1u));
        }
        else
        {
            int i = 0;
            for (; i + 16 <= count; i += 16)
                step(i, 0xFFFF);
            if (i < count)
                step(i, last);
        }
        if (++r == rows)
            break;
        dest += a.destStride, coverage += a.coverageStride;
        if (!selectionIsDest)
            selection += a.destStride;
    }
}

template <CoverMixArgs::Source Source, bool Gather> void CoverMixModes(const CoverMixArgs& a)
{
    if (a.mode == 2)
        CoverMixLoop<2, Source, Gather>(a);
    else if (a.mode == 3)
        CoverMixLoop<3, Source, Gather>(a);
    else
        CoverMixLoop<1, Source, Gather>(a);
}

// The ramp's byte tables cost about as much to make as a few gathers: a
// call of few pixels gathers instead.
constexpr int kRampTablePixels = 256;
template <CoverMixArgs::Source Source> void CoverMixRamp(const CoverMixArgs& a)
{
    if (a.count * (a.rows > 1 ? a.rows : 1) < kRampTablePixels)
        CoverMixModes<Source, true>(a);
    else
        CoverMixModes<Source, false>(a);
}
} // namespace

void CoverMixSpan(const CoverMixArgs& a)
{
    if (a.count <= 0)
        return;
    switch (a.source)
    {
    case CoverMixArgs::RampOfDestination:
        CoverMixRamp<CoverMixArgs::RampOfDestination>(a);
        break;
    case CoverMixArgs::RampOfGrain:
        CoverMixRamp<CoverMixArgs::RampOfGrain>(a);
        break;
    default:
        CoverMixModes<CoverMixArgs::Paint, false>(a);
        break;
    }
}
} // namespace CoverLanes512

namespace CoverLanes512
{
namespace
{
// The kind, mode and step fixed per call, the fields in locals as in
// CoverMixLoop; every value in a 32-bit lane. Kept for Max with factors
// whose amounts may pass 255.
template <MaskMixArgs::Kind K, int Mode, int Step> void MaskWideLoop(const MaskMixArgs& a)
{
    uint8_t* dest = a.dest;
    const uint8_t* coverage = a.coverage;
    const uint32_t* selection = a.selection;
    const int count = a.count;
    const int shift = Step == 4 ? 8 * a.offset : 0;
    const __m128i shiftCount = _mm_cvtsi32_si128(shift);
    const __m512i low = _mm512_set1_epi32(0xFF), keep = _mm512_set1_epi32(int(~(0xFFu << shift)));
    const __m512i factor = _mm512_set1_epi32(int(a.factor)), target = _mm512_set1_epi32(int(a.target));
    const __m512i flatMode1 = _mm512_set1_epi32(int(a.factor >> 1));
    auto step = [&](int i, __mmask16 inSpan)
    {
        const __m128i c = _mm_maskz_loadu_epi8(inSpan, coverage + i);
        const __mmask16 covered = _mm_mask_test_epi8_mask(inSpan, c, c);
        if (!covered)
            return;
        const __m512i v = _mm512_cvtepu8_epi32(c);
        uint32_t* const px = reinterpret_cast<uint32_t*>(dest - shift / 8) + i;
        __m512i p = _mm512_setzero_si512(), m;
        if constexpr (Step == 4)
        {
            p = _mm512_maskz_loadu_epi32(covered, px);
            m = _mm512_and_si512(_mm512_srl_epi32(p, shiftCount), low);
        }
        else
            m = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(covered, dest + i));
        __m512i sp = _mm512_setzero_si512();
        if constexpr (Mode != 1)
        {
            sp = _mm512_srli_epi32(_mm512_maskz_loadu_epi32(covered, selection + i), 24);
            if constexpr (Mode == 3)
                sp = _mm512_sub_epi32(_mm512_set1_epi32(255), sp);
        }
        __m512i out;
        if constexpr (K == MaskMixArgs::Max)
        {
            const __m512i w = Mode == 1 ? _mm512_mullo_epi32(factor, v)
                                        : _mm512_mullo_epi32(_mm512_mullo_epi32(factor, sp), v);
            out = _mm512_and_si512(_mm512_max_epu32(m, _mm512_srli_epi32(w, 16)), low);
        }
        else
        {
            __m512i u;
            if constexpr (K == MaskMixArgs::Flat)
                u = Mode == 1 ? flatMode1 : _mm512_srli_epi32(_mm512_mullo_epi32(factor, sp), 1);
            else if constexpr (Mode == 1)
                u = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(factor, v), _mm512_set1_epi32(64)),
                                      7);
            else
                u = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(_mm512_mullo_epi32(factor, sp), v),
                                                       _mm512_set1_epi32(512)),
                                      10);
            // u's low 16 bits as a signed value.
            u = _mm512_srai_epi32(_mm512_slli_epi32(u, 16), 16);
            const __m512i mixed = _mm512_add_epi32(_mm512_mullo_epi32(u, _mm512_sub_epi32(target, m)),
                                                   _mm512_set1_epi32(16384));
            out = _mm512_and_si512(_mm512_add_epi32(m, _mm512_srai_epi32(mixed, 15)), low);
        }
        if constexpr (Step == 4)
            _mm512_mask_storeu_epi32(
                px, covered, _mm512_or_si512(_mm512_and_si512(p, keep), _mm512_sll_epi32(out, shiftCount)));
        else
            _mm_mask_storeu_epi8(dest + i, covered, _mm512_cvtepi32_epi8(out));
    };
    const __mmask16 last = __mmask16((1u << (count & 15)) - 1u);
    const int rows = a.rows > 1 ? a.rows : 1;
    for (int r = 0;;)
    {
        if (r + a.ahead < a.rowsInTarget)
        {
            // The same values a.ahead rows down: count pixels, or count bytes.
            const char* next = reinterpret_cast<const char*>(dest) + ptrdiff_t(a.ahead) * a.destStride * 4;
            const int bytes = count * Step;
            for (int i = 0; i < bytes; i += 64)
                _mm_prefetch(next + i, _MM_HINT_T0);
            _mm_prefetch(next + bytes - 1, _MM_HINT_T0);
        }
        int i = 0;
        for (; i + 16 <= count; i += 16)
            step(i, 0xFFFF);
        if (i < count)
            step(i, last);
        if (++r == rows)
            break;
        dest += ptrdiff_t(a.destStride) * 4, coverage += a.coverageStride;
        if (Mode != 1)
            selection += a.destStride;
    }
}

// The same in the values' own bytes. The mixes are m + pmulhrsw(T - m, u)
// in 16-bit lanes (pmulhrsw rounds (x + 0x4000) >> 15 arithmetically, u
// taken as a signed 16-bit value: the formula exactly); Max is one unsigned
// byte maximum with the amount, which must then not pass 255. Covered steps
// of full coverage in mode 1 take the weight or amount of coverage 255,
// made once and already in its place in the pixel. An uncovered value gets
// weight 0 (Mix: (64 + 0) >> 7 = 0, (512 + 0) >> 10 = 0; Flat: zeroed) or
// amount 0 (Max), so it stays as it is without a blend.
// A value in the high byte of its 16-bit word (offsets 1 and 3) takes its
// change as a word addition, delta << 8: the low byte of the word is
// untouched and a carry past the word's top is dropped, so the byte comes
// out as (m + delta) & 0xFF with no merge. A low byte is merged back.
template <MaskMixArgs::Kind K, int Mode, int Step> void MaskBytesLoop(const MaskMixArgs& a)
{
    uint8_t* dest = a.dest;
    const uint8_t* coverage = a.coverage;
    const uint32_t* selection = a.selection;
    const int count = a.count;
    const int offset = Step == 4 ? a.offset : 0;
    const bool highByte = offset & 1, highWord = offset >= 2;
    const __mmask64 byteInPixel = 0x1111111111111111ull << offset;
    const __m128i byteShift = _mm_cvtsi32_si128(8 * offset);
    const __m512i factor = _mm512_set1_epi32(int(a.factor));
    const __m512i evenBytes = _mm512_set1_epi32(0x00FF00FF), lowHalf = _mm512_set1_epi32(0xFFFF);
    const __m512i target16 = _mm512_set1_epi16(int16_t(a.target));
    const __m128i all255 = _mm_set1_epi8(char(0xFF));
    // A 32-bit weight or amount put where the pixel step uses it: Max at
    // the value's byte, a mix weight in the value's 16-bit word only.
    auto placed = [&](__m512i w)
    {
        if constexpr (K == MaskMixArgs::Max)
            return _mm512_sll_epi32(w, byteShift);
        else
            return highWord ? _mm512_slli_epi32(w, 16) : _mm512_and_si512(w, lowHalf);
    };
    // The 32-bit weight (Mix, Flat) or amount (Max) of each lane.
    auto weight = [&](__m128i c, __mmask16 covered, __mmask16 inSpan, int i)
    {
        const __m512i v = _mm512_cvtepu8_epi32(c);
        __m512i sp = _mm512_setzero_si512();
        if constexpr (Mode != 1)
        {
            sp = _mm512_srli_epi32(_mm512_maskz_loadu_epi32(inSpan, selection + i), 24);
            if constexpr (Mode == 3)
                sp = _mm512_sub_epi32(_mm512_set1_epi32(255), sp);
        }
        if constexpr (K == MaskMixArgs::Max)
            return _mm512_srli_epi32(Mode == 1 ? _mm512_mullo_epi32(factor, v)
                                               : _mm512_mullo_epi32(_mm512_mullo_epi32(factor, sp), v),
                                     16);
        else if constexpr (K == MaskMixArgs::Flat)
            return _mm512_maskz_mov_epi32(covered,
                                          Mode == 1 ? _mm512_set1_epi32(int(a.factor >> 1))
                                                    : _mm512_srli_epi32(_mm512_mullo_epi32(factor, sp), 1));
        else if constexpr (Mode == 1)
            return _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(factor, v), _mm512_set1_epi32(64)),
                                     7);
        else
            return _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(_mm512_mullo_epi32(factor, sp), v),
                                                      _mm512_set1_epi32(512)),
                                     10);
    };
    // Coverage 255 in mode 1, every lane.
    const uint32_t full = K == MaskMixArgs::Max    ? (a.factor * 255u) >> 16
                          : K == MaskMixArgs::Flat ? a.factor >> 1
                                                   : (a.factor * 255u + 64u) >> 7;
    const __m512i fullWeight = _mm512_set1_epi32(int(full));
    const __m512i fullPlaced = placed(fullWeight);
    // Max in mode 1 with a factor of 16 bits: coverage byte j to byte
    // 4 j + (offset & 2) (the low byte of the value's word), the rest 0.
    const bool shortFactor = a.factor <= 0xFFFFu;
    const __mmask64 wordLowBytes = 0x1111111111111111ull << (offset & 2);
    const __m512i spread = _mm512_set_epi32(0x0F0F0F0F, 0x0E0E0E0E, 0x0D0D0D0D, 0x0C0C0C0C, 0x0B0B0B0B,
                                            0x0A0A0A0A, 0x09090909, 0x08080808, 0x07070707, 0x06060606,
                                            0x05050505, 0x04040404, 0x03030303, 0x02020202, 0x01010101, 0);
    const __m512i factor16 = _mm512_set1_epi16(int16_t(a.factor));
    // The row `ahead` below, asked for one line a step (a step of 4-byte
    // values is 64 bytes); a row with none below asks for itself.
    const char* below = nullptr;
    auto step = [&](int i, __mmask16 inSpan)
    {
        if constexpr (Step == 4)
            _mm_prefetch(below + 4 * i, _MM_HINT_T0);
        const __m128i c = _mm_maskz_loadu_epi8(inSpan, coverage + i);
        const __mmask16 covered = _mm_mask_test_epi8_mask(inSpan, c, c);
        if (!covered)
            return;
        if constexpr (K == MaskMixArgs::Max && Mode == 1 && Step == 4)
            if (shortFactor)
            {
                // (factor v) >> 16 by one 16-bit high multiply, each
                // coverage byte spread to the low byte of its value's word:
                // every step alike, no test of full coverage.
                uint32_t* const px = reinterpret_cast<uint32_t*>(dest - offset) + i;
                const __m512i p = _mm512_maskz_loadu_epi32(inSpan, px);
                __m512i u = _mm512_mulhi_epu16(
                    _mm512_maskz_permutexvar_epi8(wordLowBytes, spread, _mm512_castsi128_si512(c)), factor16);
                if (highByte)
                    u = _mm512_slli_epi16(u, 8);
                const __m512i out = _mm512_max_epu8(p, u);
                if (inSpan == 0xFFFF)
                    _mm512_storeu_si512(px, out);
                else
                    _mm512_mask_storeu_epi32(px, inSpan, out);
                return;
            }
        const bool whole = Mode == 1 && _mm_mask_cmpeq_epi8_mask(inSpan, c, all255) == inSpan;
        if constexpr (Step == 4)
        {
            uint32_t* const px = reinterpret_cast<uint32_t*>(dest - offset) + i;
            const __m512i p = _mm512_maskz_loadu_epi32(inSpan, px);
            const __m512i u = whole ? fullPlaced : placed(weight(c, covered, inSpan, i));
            __m512i out;
            if constexpr (K == MaskMixArgs::Max)
                out = _mm512_max_epu8(p, u);
            else if (highByte)
                out = _mm512_add_epi16(
                    p, _mm512_slli_epi16(
                           _mm512_mulhrs_epi16(_mm512_sub_epi16(target16, _mm512_srli_epi16(p, 8)), u), 8));
            else
            {
                // The value's 16-bit word, the weight in that word only.
                const __m512i x = _mm512_and_si512(p, evenBytes);
                const __m512i mixed =
                    _mm512_add_epi16(x, _mm512_mulhrs_epi16(_mm512_sub_epi16(target16, x), u));
                out = _mm512_mask_blend_epi8(byteInPixel, p, mixed);
            }
            if (inSpan == 0xFFFF)
                _mm512_storeu_si512(px, out);
            else
                _mm512_mask_storeu_epi32(px, inSpan, out);
        }
        else
        {
            const __m512i w = whole ? fullWeight : weight(c, covered, inSpan, i);
            const __m128i m = _mm_maskz_loadu_epi8(inSpan, dest + i);
            __m128i out;
            if constexpr (K == MaskMixArgs::Max)
                out = _mm_max_epu8(m, _mm512_cvtepi32_epi8(w));
            else
            {
                const __m256i x = _mm256_cvtepu8_epi16(m);
                out = _mm256_cvtepi16_epi8(_mm256_add_epi16(
                    x, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm512_castsi512_si256(target16), x),
                                           _mm512_cvtepi32_epi16(w))));
            }
            _mm_mask_storeu_epi8(dest + i, inSpan, out);
        }
    };
    const __mmask16 last = __mmask16((1u << (count & 15)) - 1u);
    const int rows = a.rows > 1 ? a.rows : 1;
    for (int r = 0;;)
    {
        const bool ask = r + a.ahead < a.rowsInTarget;
        // The same values a.ahead rows down: count pixels, or count bytes.
        below =
            reinterpret_cast<const char*>(dest - offset) + (ask ? ptrdiff_t(a.ahead) * a.destStride * 4 : 0);
        if (Step != 4 && ask)
            for (int i = 0; i < count; i += 64)
                _mm_prefetch(below + i, _MM_HINT_T0);
        if (ask)
            _mm_prefetch(below + count * Step - 1, _MM_HINT_T0);
        int i = 0;
        for (; i + 16 <= count; i += 16)
            step(i, 0xFFFF);
        if (i < count)
            step(i, last);
        if (++r == rows)
            break;
        dest += ptrdiff_t(a.destStride) * 4, coverage += a.coverageStride;
        if (Mode != 1)
            selection += a.destStride;
    }
}

// Max in mode 1 over one byte of aligned 32-bit pixels with a factor of 16
// bits (pen_zbuf_mask's usual case). The steps between a row's first and
// last cache-line boundaries are whole aligned lines: an unaligned 64-byte
// access straddles two lines at nearly every step. Every such step is
// loaded and stored, covered or not (an uncovered value's amount is 0, so
// it stays): the test it saves cost more in mispredicted branches, at the
// edges of a round dab, than the loads and stores. The pixels before the
// first boundary and after the last are one unaligned step each, inside
// the span, reaching over into the lines beside them: the maximum of a
// value is the same however often it is taken, so those two steps are
// made from the values as they were before the row and stored after it,
// their overlap with the lines equal to what the lines got (loading after
// a store that partly overlaps would wait for that store). Rows of fewer
// than 16 values take masked steps.
template <bool HighByte> void MaxShortRows(const MaskMixArgs& a)
{
    const int count = a.count;
    const int rows = a.rows > 1 ? a.rows : 1;
    const ptrdiff_t destStride = a.destStride, coverageStride = a.coverageStride;
    const int ahead = a.ahead, rowsInTarget = a.rowsInTarget;
    uint32_t* px = reinterpret_cast<uint32_t*>(a.dest - a.offset);
    const uint8_t* coverage = a.coverage;
    // Coverage byte j to the low byte of value j's 16-bit word, the rest 0.
    const __mmask64 wordLowBytes = 0x1111111111111111ull << (a.offset & 2);
    const __m512i spread = _mm512_set_epi32(0x0F0F0F0F, 0x0E0E0E0E, 0x0D0D0D0D, 0x0C0C0C0C, 0x0B0B0B0B,
                                            0x0A0A0A0A, 0x09090909, 0x08080808, 0x07070707, 0x06060606,
                                            0x05050505, 0x04040404, 0x03030303, 0x02020202, 0x01010101, 0);
    const __m512i factor16 = _mm512_set1_epi16(int16_t(a.factor));
    // (factor v) >> 16 of each coverage byte by one 16-bit high multiply,
    // in the value's byte: every step alike, no test of full coverage.
    auto raised = [&](const uint32_t* at, const uint8_t* cov)
    {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov));
        __m512i u = _mm512_mulhi_epu16(
            _mm512_maskz_permutexvar_epi8(wordLowBytes, spread, _mm512_castsi128_si512(c)), factor16);
        if constexpr (HighByte)
            u = _mm512_slli_epi16(u, 8);
        return _mm512_max_epu8(_mm512_loadu_si512(at), u);
    };
    for (int r = 0;;)
    {
        // The same lines `ahead` rows down, one asked for a step; a row with
        // none below asks for itself.
        const char* below =
            reinterpret_cast<const char*>(px) + (r + ahead < rowsInTarget ? ahead * destStride * 4 : 0);
        if (count < 16)
        {
            const __mmask16 inSpan = __mmask16((1u << count) - 1u);
            _mm_prefetch(below, _MM_HINT_T0);
            _mm_prefetch(below + 4 * (count - 1), _MM_HINT_T0);
            const __m128i c = _mm_maskz_loadu_epi8(inSpan, coverage);
            if (_mm_test_epi8_mask(c, c))
            {
                __m512i u = _mm512_mulhi_epu16(
                    _mm512_maskz_permutexvar_epi8(wordLowBytes, spread, _mm512_castsi128_si512(c)), factor16);
                if constexpr (HighByte)
                    u = _mm512_slli_epi16(u, 8);
                _mm512_mask_storeu_epi32(px, inSpan, _mm512_max_epu8(_mm512_maskz_loadu_epi32(inSpan, px), u));
            }
        }
        else
        {
            // Values before the first line boundary (0 when the row starts
            // on one), whole lines, values after the last.
            const int lead = int((16u - ((reinterpret_cast<uintptr_t>(px) >> 2) & 15u)) & 15u);
            const int end = lead + ((count - lead) & ~15);
            __m512i first = _mm512_setzero_si512(), last = first;
            if (lead)
            {
                _mm_prefetch(below, _MM_HINT_T0);
                first = raised(px, coverage);
            }
            if (end < count)
            {
                _mm_prefetch(below + 4 * (count - 1), _MM_HINT_T0);
                last = raised(px + count - 16, coverage + count - 16);
            }
            for (int i = lead; i < end; i += 16)
            {
                _mm_prefetch(below + 4 * i, _MM_HINT_T0);
                _mm512_store_si512(px + i, raised(px + i, coverage + i));
            }
            if (lead)
                _mm512_storeu_si512(px, first);
            if (end < count)
                _mm512_storeu_si512(px + count - 16, last);
        }
        if (++r == rows)
            break;
        px += destStride, coverage += coverageStride;
    }
}

template <MaskMixArgs::Kind K, int Mode> void MaskMixSteps(const MaskMixArgs& a)
{
    // Max in bytes only while no amount can pass 255: (factor 255) >> 16 in
    // mode 1, (factor 255 255) >> 16 else.
    const uint64_t largest =
        Mode == 1 ? (uint64_t(a.factor) * 255u) >> 16 : (uint64_t(a.factor) * 65025u) >> 16;
    if (K == MaskMixArgs::Max && Mode == 1 && a.step == 4 && a.factor <= 0xFFFFu)
    {
        if (a.offset & 1)
            MaxShortRows<true>(a);
        else
            MaxShortRows<false>(a);
    }
    else if (K == MaskMixArgs::Max && largest > 255)
    {
        if (a.step == 4)
            MaskWideLoop<K, Mode, 4>(a);
        else
            MaskWideLoop<K, Mode, 1>(a);
    }
    else if (a.step == 4)
        MaskBytesLoop<K, Mode, 4>(a);
    else
        MaskBytesLoop<K, Mode, 1>(a);
}

template <MaskMixArgs::Kind K> void MaskMixModes(const MaskMixArgs& a)
{
    if (a.mode == 2)
        MaskMixSteps<K, 2>(a);
    else if (a.mode == 3)
        MaskMixSteps<K, 3>(a);
    else
        MaskMixSteps<K, 1>(a);
}
} // namespace

void MaskMixSpan(const MaskMixArgs& a)
{
    if (a.count <= 0)
        return;
    switch (a.kind)
    {
    case MaskMixArgs::Flat:
        MaskMixModes<MaskMixArgs::Flat>(a);
        break;
    case MaskMixArgs::Max:
        MaskMixModes<MaskMixArgs::Max>(a);
        break;
    default:
        MaskMixModes<MaskMixArgs::Mix>(a);
        break;
    }
}
} // namespace CoverLanes512

namespace CoverLanes512
{
namespace
{
template <int Mode, bool Table> void OpacityLoop(const OpacityArgs& a)
{
    uint32_t* dest = a.dest;
    const uint8_t* coverage = a.coverage;
    const uint32_t* selection = a.selection;
    const bool selectionIsDest = selection == dest;
    const int count = a.count;
    const int32_t* const values = a.values;
    const int size = a.tableSize;
    int cursor = *a.cursor;
    const __m512i low = _mm512_set1_epi32(0xFF), top = _mm512_set1_epi32(int(0xFF000000u));
    const __m512i factor = _mm512_set1_epi32(int(a.factor)), lowest = _mm512_set1_epi32(a.lowest);
    const __m512i pR = _mm512_set1_epi32(int((a.paint >> 16) & 0xFF)),
                  pG = _mm512_set1_epi32(int((a.paint >> 8) & 0xFF)),
                  pB = _mm512_set1_epi32(int(a.paint & 0xFF));
    // The covered lanes' random values in pixel order: the next n values of
    // the table, copied past its end first where they wrap.
    auto draw = [&](__mmask16 covered)
    {
        if constexpr (!Table)
            return lowest;
        const int n = __builtin_popcount(covered);
        __m512i r;
        if (cursor + n <= size)
            r = _mm512_maskz_expandloadu_epi32(covered, values + cursor);
        else
        {
            alignas(64) int32_t wrap[16];
            for (int j = 0, x = cursor; j < n; ++j, x = x + 1 == size ? 0 : x + 1)
                wrap[j] = values[x];
            r = _mm512_maskz_expandloadu_epi32(covered, wrap);
        }
        cursor += n;
        if (cursor >= size)
            cursor -= size;
        return r;
    };
    auto step = [&](int i, __mmask16 inSpan)
    {
        const __m128i c = _mm_maskz_loadu_epi8(inSpan, coverage + i);
        const __mmask16 covered = _mm_mask_test_epi8_mask(inSpan, c, c);
        if (!covered)
            return; // nothing covered: no pixel read, no random value
        const __m512i d = _mm512_maskz_loadu_epi32(inSpan, dest + i);
        const __m512i v = _mm512_cvtepu8_epi32(c);
        __m512i u;
        if constexpr (Mode == 1)
            u = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(factor, v), _mm512_set1_epi32(64)), 7);
        else
        {
            const __m512i sel = selectionIsDest ? d : _mm512_maskz_loadu_epi32(inSpan, selection + i);
            __m512i sp = _mm512_srli_epi32(sel, 24);
            if constexpr (Mode == 3)
                sp = _mm512_sub_epi32(_mm512_set1_epi32(255), sp);
            u = _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(_mm512_mullo_epi32(factor, v), sp),
                                                   _mm512_set1_epi32(512)),
                                  10);
        }
        const __m512i r = draw(covered);
        // X + ((r + u (P - X)) >> 15), shifted back unmasked as the plain
        // form packs it.
        auto mix = [&](int shift, __m512i P)
        {
            const __m512i X = _mm512_and_si512(_mm512_srli_epi32(d, unsigned(shift)), low);
            return _mm512_add_epi32(
                X, _mm512_srai_epi32(_mm512_add_epi32(r, _mm512_mullo_epi32(u, _mm512_sub_epi32(P, X))), 15));
        };
        const __m512i out =
            _mm512_or_si512(_mm512_or_si512(_mm512_and_si512(d, top), _mm512_slli_epi32(mix(16, pR), 16)),
                            _mm512_or_si512(_mm512_slli_epi32(mix(8, pG), 8), mix(0, pB)));
        // A whole step: a merge and a whole store (cheaper than a masked
        // store); the span's last pixels: a store that stops at its end.
        if (inSpan == 0xFFFF)
            _mm512_storeu_si512(dest + i, _mm512_mask_mov_epi32(d, covered, out));
        else
            _mm512_mask_storeu_epi32(dest + i, covered, out);
    };
    const __mmask16 last = __mmask16((1u << (count & 15)) - 1u);
    const int rows = a.rows > 1 ? a.rows : 1;
    for (int r = 0;;)
    {
        if (r + a.ahead < a.rowsInTarget)
            PrefetchRowBelow(dest, count, a.destStride, a.ahead);
        int i = 0;
        for (; i + 16 <= count; i += 16)
            step(i, 0xFFFF);
        if (i < count)
            step(i, last);
        if (++r == rows)
            break;
        dest += a.destStride, coverage += a.coverageStride;
        if (!selectionIsDest)
            selection += a.destStride;
    }
    *a.cursor = cursor;
}

template <bool Table> void OpacityModes(const OpacityArgs& a)
{
    if (a.mode == 2)
        OpacityLoop<2, Table>(a);
    else if (a.mode == 3)
        OpacityLoop<3, Table>(a);
    else
        OpacityLoop<1, Table>(a);
}
} // namespace

void OpacitySpan(const OpacityArgs& a)
{
    if (a.count <= 0)
        return;
    if (a.values && a.tableSize > 0)
        OpacityModes<true>(a);
    else
        OpacityModes<false>(a);
}
} // namespace CoverLanes512
