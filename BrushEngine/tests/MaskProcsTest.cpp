// The mask procedures: fast forms against plain forms over every byte value
// on 32-bit rows (mask byte every fourth byte) and on 960-wide 8-bit mask
// rows, and the worked values of their rules.
#include "TestBrushHost.h"

#include "BrushEngine/ColorConverter.h"
#include "BrushEngine/MaskProcs.h"
#include "BrushEngine/PenSpans.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
typedef void (*Proc)(VectorBrushMessage*, BrushStateRec*);
struct MaskPair
{
    const char* name;
    Proc fast, reference;
};
#define TAVRIN_MASK_PAIR_ROW(name) {#name, name, MaskReference::name},
const MaskPair kMaskProcs[] = {TAVRIN_MASK_PROCS(TAVRIN_MASK_PAIR_ROW)};
#undef TAVRIN_MASK_PAIR_ROW

class MaskProcsTest : public BrushEngineTest
{
protected:
    void SetUp() override
    {
        BrushEngineTest::SetUp();
        ColorConverter::Initialize();
        ASSERT_NE(ColorConverter::m_atab, nullptr);
        pBSR->absorbance_table = ColorConverter::m_atab;
        pBSR->density_table = ColorConverter::m_dtab;
    }
    const MaskPair& Pair(const char* name)
    {
        for (const MaskPair& p : kMaskProcs)
            if (std::string(p.name) == name)
                return p;
        ADD_FAILURE() << name;
        return kMaskProcs[0];
    }
    // One pixel's byte after both forms (which must agree).
    int Byte(const char* name, int m, int v, int g = 0, int mode = 1, int sel = 0)
    {
        const MaskPair& p = Pair(name);
        int out[2];
        for (int form = 0; form < 2; ++form)
        {
            uint8_t byte = uint8_t(m), cov = uint8_t(v), grain = uint8_t(g);
            uint32_t frisket = uint32_t(sel) << 24;
            VectorBrushMessage msg{};
            msg.mode = uint16_t(mode);
            msg.count = 1;
            msg.dest = &byte;
            msg.coverage = &cov;
            msg.grain = &grain;
            msg.frisket = &frisket;
            pBSR->mask_step = 1;
            (form ? p.reference : p.fast)(&msg, pBSR);
            out[form] = byte;
        }
        EXPECT_EQ(out[0], out[1]) << name;
        return out[0];
    }
};

TEST_F(MaskProcsTest, FastFormsEqualPlainFormsOnBothLayouts)
{
    std::mt19937 rng(44);
    const int32_t opacities[] = {0, 0x40, 0x8000, 0xC123, 0x10000};
    const int32_t grains[] = {0, 0x0101, 0x8000, 0x10000};
    for (const MaskPair& proc : kMaskProcs)
        for (int step : {4, 1})
            for (int32_t opacity : opacities)
                for (int32_t grain : grains)
                    for (int mode = 1; mode <= 3; ++mode)
                    {
                        SCOPED_TRACE(::testing::Message()
                                     << proc.name << " step " << step << " opacity " << opacity << " grain "
                                     << grain << " mode " << mode);
                        set_brush_state_opacity(opacity);
                        set_brush_state_grain_direct(grain);
                        pBSR->cur_color = rng();
                        pBSR->mask_step = int16_t(step);
                        pBSR->mask_offset = int16_t(step == 4 ? 3 : 0);
                        // A 32-bit tile row is 240 pixels; an 8-bit mask row 960.
                        const int n = step == 4 ? 240 : 960;
                        std::vector<uint8_t> row(size_t(n) * size_t(step), 0);
                        std::vector<uint8_t> cov(size_t(n), 0), grainRow(size_t(n), 0);
                        std::vector<uint32_t> frisket(size_t(n), 0u);
                        int shift = int(rng() & 0xFF);
                        for (int i = 0; i < n; ++i)
                        {
                            cov[size_t(i)] = uint8_t(i + shift);
                            grainRow[size_t(i)] = uint8_t(i * 3 + shift);
                            frisket[size_t(i)] = uint32_t((i * 5 + shift) & 0xFF) << 24 | (rng() & 0xFFFFFF);
                        }
                        for (uint8_t& b : row)
                            b = uint8_t(rng());
                        for (int i = 0; i < std::min(n, 256); ++i)
                            row[size_t(i * step + (step - 1))] = uint8_t(i * 7);
                        std::vector<uint8_t> a = row, b = row;
                        for (int form = 0; form < 2; ++form)
                        {
                            VectorBrushMessage m{};
                            m.mode = uint16_t(mode | 0x8000);
                            m.count = int16_t(n - 1); // the last pixel is a guard
                            m.dest = (form ? b : a).data() + pBSR->mask_offset;
                            m.coverage = cov.data();
                            m.grain = grainRow.data();
                            m.frisket = frisket.data();
                            (form ? proc.reference : proc.fast)(&m, pBSR);
                        }
                        ASSERT_EQ(a, b);
                        // Only the mask bytes of the span move.
                        for (size_t i = 0; i < row.size(); ++i)
                        {
                            if (step == 4 && i % 4 != 3)
                            {
                                ASSERT_EQ(a[i], row[i]) << i;
                            }
                        }
                        ASSERT_EQ(a[size_t((n - 1) * step + pBSR->mask_offset)],
                                  row[size_t((n - 1) * step + pBSR->mask_offset)]);
                    }
}

TEST_F(MaskProcsTest, WorkedValues)
{
    set_brush_state_opacity(0x10000);
    set_brush_state_grain_direct(0x10000);
    pBSR->cur_color = 0x123456; // T = 0x56
    // Full opacity and coverage: pen_mask and flat_mask_overwrite reach T.
    EXPECT_EQ(Byte("pen_mask", 200, 255), 0x56);
    EXPECT_EQ(Byte("flat_mask_overwrite", 3, 255), 0x56);
    EXPECT_EQ(Byte("flat_mask_overwrite", 3, 1), 0x56); // coverage only gates
    // The eraser drives toward 255 whatever the colour.
    EXPECT_EQ(Byte("mask_eraser", 10, 255), 255);
    // zbuf never lowers: half opacity over 200 leaves 200; over 10 gives 127.
    set_brush_state_opacity(0x8000);
    EXPECT_EQ(Byte("pen_zbuf_mask", 200, 255), 200);
    EXPECT_EQ(Byte("pen_zbuf_mask", 10, 255), (0x8000 * 255) >> 16);
    set_brush_state_opacity(0x10000);
    // Mode 2 with frisket 0: the mixing, band, threshold and max procedures
    // keep the byte; the two subtractive ones rewrite it as D[A[m]].
    for (const char* name :
         {"pen_mask", "flat_mask_overwrite", "grain_pen_opacity_mask", "grain_bandpass_opacity_mask",
          "grain_threshold_overwrite_mask", "mask_eraser", "grain_bandpass_subtractive_mask",
          "bandpass_subtractive_mask", "grain_threshold_subtractive_mask", "pen_zbuf_mask"})
        EXPECT_EQ(Byte(name, 77, 255, 0, 2, 0), 77) << name;
    const int same = ColorConverter::m_dtab[ColorConverter::m_atab[0xFE]];
    EXPECT_EQ(Byte("pen_subtractive_mask", 0xFE, 255, 0, 2, 0), same);
    EXPECT_EQ(Byte("grain_pen_subtractive_mask", 0xFE, 255, 0, 2, 0), same);
    // The threshold deposit is the same in every mode.
    int m1 = Byte("grain_threshold_subtractive_mask", 200, 255, 0, 1);
    EXPECT_EQ(Byte("grain_threshold_subtractive_mask", 200, 255, 0, 2, 255), m1);
    EXPECT_EQ(Byte("grain_threshold_subtractive_mask", 200, 255, 0, 3, 0), m1);
}
} // namespace

// Runs of full coverage, as inside a dab, which the fast forms take with the
// weight of coverage 255 made once: runs starting and ending at every place
// of a step of sixteen, holes and soft values between them, every mask byte
// value under them, each byte place of a 32-bit pixel and bytes one apart,
// opacities past 1 (amounts that pass 255), every mode, both vector forms;
// one span and the rows form, which must agree with the plain form row by
// row.
TEST_F(MaskProcsTest, FullCoverageRunsEqualPlainForms)
{
    constexpr int kWidth = 150, kRows = 4, kStride = 240;
    for (bool avx512 : VectorFormChoice::Available())
    {
        SCOPED_TRACE(avx512 ? "AVX-512 forms" : "AVX2 forms");
        VectorFormChoice choice(avx512);
        std::mt19937 rng(45);
        for (const MaskPair& proc : kMaskProcs)
            for (int layout = 0; layout < 5; ++layout) // step 4 at offsets 0 to 3, step 1
                for (int32_t opacity : {0x40, 0x8000, 0xC123, 0x10000, 0x10200, 0x18000})
                    for (int mode = 1; mode <= 3; ++mode)
                    {
                        const int step = layout < 4 ? 4 : 1, offset = layout < 4 ? layout : 0;
                        SCOPED_TRACE(::testing::Message()
                                     << proc.name << " step " << step << " offset " << offset << " opacity "
                                     << opacity << " mode " << mode);
                        set_brush_state_opacity(opacity);
                        set_brush_state_grain_direct(0x8000);
                        pBSR->cur_color = rng();
                        pBSR->mask_step = int16_t(step);
                        pBSR->mask_offset = int16_t(offset);
                        // Rows of kStride 32-bit words: the byte of pixel i at
                        // i * step + offset from the row's start.
                        std::vector<uint32_t> rows(size_t(kStride * kRows));
                        for (uint32_t& w : rows)
                            w = rng();
                        std::vector<uint8_t> cov(size_t(kWidth * kRows)), grain(cov.size());
                        for (size_t i = 0; i < cov.size(); ++i)
                        {
                            // Runs of 255 of 1 to 40 values, a hole or a soft value after each.
                            grain[i] = uint8_t(rng());
                            cov[i] = 255;
                        }
                        for (size_t i = size_t(rng() % 17); i < cov.size(); i += 1 + rng() % 40)
                            cov[i] = (rng() & 1) ? 0 : uint8_t(rng() % 255);
                        for (int i = 0; i < kWidth * kRows; i += 3)
                            reinterpret_cast<uint8_t*>(rows.data())[size_t(i)] = uint8_t(i);
                        std::vector<uint32_t> frisket(rows.size());
                        for (size_t i = 0; i < frisket.size(); ++i)
                            frisket[i] = uint32_t(i * 5 & 0xFF) << 24;
                        auto message = [&](std::vector<uint32_t>& d, int r)
                        {
                            VectorBrushMessage m{};
                            m.mode = uint16_t(mode);
                            m.count = int16_t(kWidth);
                            m.dest = reinterpret_cast<uint8_t*>(d.data() + r * kStride) + offset;
                            m.coverage = cov.data() + r * kWidth;
                            m.grain = grain.data() + r * kWidth;
                            m.frisket = frisket.data() + r * kStride;
                            return m;
                        };
                        std::vector<uint32_t> plain = rows, fast = rows;
                        for (int r = 0; r < kRows; ++r)
                        {
                            VectorBrushMessage m = message(plain, r);
                            proc.reference(&m, pBSR);
                        }
                        for (int r = 0; r < kRows; ++r)
                        {
                            VectorBrushMessage m = message(fast, r);
                            proc.fast(&m, pBSR);
                        }
                        ASSERT_EQ(fast, plain);
                        if (BEVectorRowsProc rowsForm = VectorRowsFormOf(proc.fast))
                        {
                            std::vector<uint32_t> together = rows;
                            VectorBrushMessage m = message(together, 0);
                            rowsForm(&m, VectorRows{kRows, kStride, kWidth, kRows}, pBSR);
                            ASSERT_EQ(together, plain);
                        }
                    }
    }
    pBSR->mask_step = 4;
    pBSR->mask_offset = 3;
}

// The zbuf mask's rows over one byte of 32-bit pixels, the span starting at
// each of the sixteen places in a cache line and ending anywhere: the fast
// form splits rows at line boundaries (rows a whole number of lines apart or
// not), and its two ends overlap the lines beside them.
TEST_F(MaskProcsTest, ZbufRowsEqualPlainFormAtEveryPlaceInALine)
{
    constexpr int kRows = 5;
    const MaskPair& proc = Pair("pen_zbuf_mask");
    for (bool avx512 : VectorFormChoice::Available())
    {
        SCOPED_TRACE(avx512 ? "AVX-512 forms" : "AVX2 forms");
        VectorFormChoice choice(avx512);
        std::mt19937 rng(47);
        for (int stride : {240, 243})
            for (int offset = 0; offset < 4; ++offset)
                for (int32_t opacity : {0x40, 0x9876, 0xFFFF, 0x10000})
                    for (int start = 0; start < 16; ++start)
                        for (int width : {1, 9, 15, 16, 17, 20, 31, 32, 33, 47, 132})
                        {
                            SCOPED_TRACE(::testing::Message() << "stride " << stride << " offset " << offset
                                                              << " opacity " << opacity << " start " << start
                                                              << " width " << width);
                            set_brush_state_opacity(opacity);
                            pBSR->mask_step = 4;
                            pBSR->mask_offset = int16_t(offset);
                            // A line-aligned first row, 16 words of room either side.
                            std::vector<uint32_t> store(size_t(stride * kRows + 64));
                            for (uint32_t& w : store)
                                w = rng();
                            const size_t skip =
                                (64 - reinterpret_cast<uintptr_t>(store.data()) % 64) % 64 / 4 + 16;
                            std::vector<uint8_t> cov(size_t(width * kRows));
                            for (uint8_t& v : cov)
                            {
                                const uint32_t pick = rng() % 4;
                                v = pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(rng());
                            }
                            // A row whose first and last sixteen are uncovered.
                            for (int i = 0; i < width && i < 16; ++i)
                                cov[size_t(width + i)] = cov[size_t(2 * width - 1 - i)] = 0;
                            auto message = [&](std::vector<uint32_t>& d, int r)
                            {
                                VectorBrushMessage m{};
                                m.mode = 1;
                                m.count = int16_t(width);
                                m.dest = reinterpret_cast<uint8_t*>(d.data() + skip + start + r * stride) + offset;
                                m.coverage = cov.data() + r * width;
                                m.frisket = d.data() + skip + start + r * stride;
                                return m;
                            };
                            std::vector<uint32_t> plain = store, each = store, together = store;
                            for (int r = 0; r < kRows; ++r)
                            {
                                VectorBrushMessage m = message(plain, r);
                                proc.reference(&m, pBSR);
                                VectorBrushMessage n = message(each, r);
                                proc.fast(&n, pBSR);
                            }
                            ASSERT_EQ(each, plain);
                            VectorBrushMessage m = message(together, 0);
                            VectorRowsFormOf(proc.fast)(&m, VectorRows{kRows, stride, width, kRows}, pBSR);
                            ASSERT_EQ(together, plain);
                        }
    }
    pBSR->mask_step = 4;
    pBSR->mask_offset = 3;
}
