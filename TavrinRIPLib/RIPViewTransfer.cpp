#include "RIPViewTransfer.h"

#include "ITile.h"
#include "RIPColor.h"

#include <algorithm>
#include <array>
#include <cstddef>

uint8_t _transfer_table_red[1024];
// Never null, so a transfer before the set-up reads the (zeroed) block.
uint8_t* _transfer_table_green = _transfer_table_red + 256;
uint8_t* _transfer_table_blue = _transfer_table_red + 512;
uint8_t* _transfer_table_alpha = _transfer_table_red + 768;

bool RIP_setup_transfer_tables()
{
    _transfer_table_green = _transfer_table_red + 256;
    _transfer_table_blue = _transfer_table_red + 512;
    _transfer_table_alpha = _transfer_table_red + 768;
    // Identity tables: with nothing else loaded the transferred views show
    // the picture as it is rather than black.
    for (int i = 0; i < 256; ++i)
    {
        _transfer_table_red[i] = uint8_t(i);
        _transfer_table_green[i] = uint8_t(i);
        _transfer_table_blue[i] = uint8_t(i);
        _transfer_table_alpha[i] = uint8_t(i);
    }
    return true;
}

RIPTileToViewProc IRIP::get_view_tracing(int16_t level)
{
    switch (level)
    {
    case 2:
        return tile_to_view_tracing;
    case 3:
        return tile_to_view_tracing3;
    case 4:
        return tile_to_view_tracing4;
    case 5:
        return tile_to_view_tracing5;
    default:
        return nullptr;
    }
}

namespace
{
constexpr uint32_t kRed = 0x00FF0000;

// (x >> 1) with each byte's lowest bit dropped: adding two halves averages
// byte by byte without carries between bytes.
inline uint32_t Half(uint32_t x)
{
    return (x >> 1) & 0x7F7F7F7Fu;
}

// The colour tables widened to 32 bits with each entry already in its
// channel's place, so the three look-ups of a cell become vector gathers.
// Copied at the start of each call: 3 KiB against a tile of 225 KiB.
struct TransferTables
{
    alignas(32) uint32_t red[256];
    alignas(32) uint32_t green[256];
    alignas(32) uint32_t blue[256];

    TransferTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            red[i] = uint32_t(_transfer_table_red[i]) << 16;
            green[i] = uint32_t(_transfer_table_green[i]) << 8;
            blue[i] = _transfer_table_blue[i];
        }
    }
    // Each channel through its table; top byte 0.
    uint32_t Transfer(uint32_t x) const
    {
        return red[(x >> 16) & 0xFF] | green[(x >> 8) & 0xFF] | blue[x & 0xFF];
    }
};

// The red overlay of the selection mask m (the source cell's top byte).
enum class Overlay
{
    Frisket,          // m 255 keeps, else towards red by (255 - m) * 257 (m 0 is red)
    TFrisket,         // m 255 keeps, else by (255 - m) * 129, and 0x8000 where m is 0
    FrisketInverted,  // m 0 keeps, else by m * 257 (m 255 is red)
    TFrisketInverted, // m 0 keeps, else by m * 129, and 0x8000 where m is 255
};

// colour is what the member shows, kept is what "unchanged" means for it
// (the cell itself with its top byte, or the transferred or traced colour).
// Both branches are computed and one is selected, so the loops vectorise.
template <Overlay kind> inline uint32_t Overlaid(uint32_t colour, uint32_t kept, uint32_t m)
{
    bool keep;
    uint32_t weight;
    if constexpr (kind == Overlay::Frisket)
    {
        keep = m == 255;
        weight = (255 - m) * 257;
    }
    else if constexpr (kind == Overlay::TFrisket)
    {
        keep = m == 255;
        weight = m == 0 ? 0x8000 : (255 - m) * 129;
    }
    else if constexpr (kind == Overlay::FrisketInverted)
    {
        keep = m == 0;
        weight = m * 257;
    }
    else
    {
        keep = m == 0;
        weight = m == 255 ? 0x8000 : m * 129;
    }
    // A weight of 65535 reaches red exactly, so m = 0 (frisket) gives 0x00FF0000.
    uint32_t mixed = RIP_mix_colors(colour, kRed, uint16_t(weight));
    return keep ? kept : mixed;
}

// Where the transfer reads and writes, after clipping to the tile.
struct Frame
{
    int rows = 0;
    int columns = 0;
    ptrdiff_t start = 0; // first source cell: top * 240 + left
    uint32_t* view = nullptr;
};

bool MakeFrame(uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom, const Rect* area,
               Frame& f)
{
    if (!view || !area || zoom < 1)
        return false;
    const int top = std::max<int>(area->top, 0);
    const int left = std::max<int>(area->left, 0);
    const int bottom = std::min<int>(area->bottom, kTileSide);
    const int right = std::min<int>(area->right, kTileSide);
    if (bottom <= top || right <= left)
        return false;
    f.rows = (bottom - top) / zoom;
    f.columns = (right - left) / zoom;
    if (f.rows <= 0 || f.columns <= 0)
        return false;
    f.start = ptrdiff_t(top) * kTileSide + left;
    // Keep every row's first and last read inside the tile whatever the step.
    const ptrdiff_t lastColumn = ptrdiff_t(f.columns - 1) * zoom;
    if (sourceStep > 0)
        f.rows = int(std::min<ptrdiff_t>(f.rows, (kTileCells - 1 - lastColumn - f.start) / sourceStep + 1));
    else if (sourceStep < 0)
        f.rows = int(std::min<ptrdiff_t>(f.rows, f.start / -ptrdiff_t(sourceStep) + 1));
    f.view = view + left / zoom + ptrdiff_t(top / zoom) * viewStride;
    return true;
}

template <size_t N> using Sources = std::array<const uint32_t*, N>;

// One view row; Unit lets the compiler see the contiguous zoom-1 case.
template <bool Unit, size_t N, class Cell>
inline void Row(const Sources<N>& source, uint32_t* __restrict out, int columns, size_t zoom, Cell cell)
{
    for (int c = 0; c < columns; ++c)
    {
        const size_t i = Unit ? size_t(c) : size_t(c) * zoom;
        out[c] = cell(source, i);
    }
}

// The frame shared by every member: N tiles read (the picture tile first),
// cell(sources, i) gives the view cell for source index i.
template <size_t N, class Cell>
void Transfer(const std::array<ITile*, N>& tiles, uint32_t* view, int16_t sourceStep, int16_t viewStride,
              int16_t zoom, const Rect* area, Cell cell)
{
    Frame f;
    if (!MakeFrame(view, sourceStep, viewStride, zoom, area, f))
        return;
    Sources<N> source;
    for (size_t k = 0; k < N; ++k)
    {
        if (!tiles[k] || !tiles[k]->pixels)
            return;
        source[k] = tiles[k]->pixels + f.start;
    }
    uint32_t* out = f.view;
    for (int r = 0; r < f.rows; ++r)
    {
        if (zoom == 1)
            Row<true>(source, out, f.columns, 1, cell);
        else
            Row<false>(source, out, f.columns, size_t(zoom), cell);
        for (const uint32_t*& s : source)
            s += sourceStep;
        out += viewStride;
    }
}

template <Overlay kind>
void TransferOverlay(ITile* tile, uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom,
                     const Rect* area)
{
    Transfer<1>({tile}, view, sourceStep, viewStride, zoom, area,
                [](const Sources<1>& s, size_t i)
                {
                    uint32_t cell = s[0][i];
                    return Overlaid<kind>(cell, cell, cell >> 24);
                });
}

template <Overlay kind>
void TransferTransferOverlay(ITile* tile, uint32_t* view, int16_t sourceStep, int16_t viewStride,
                             int16_t zoom, const Rect* area)
{
    const TransferTables tables;
    Transfer<1>({tile}, view, sourceStep, viewStride, zoom, area,
                [&tables](const Sources<1>& s, size_t i)
                {
                    uint32_t cell = s[0][i];
                    uint32_t x = tables.Transfer(cell);
                    return Overlaid<kind>(x, x, cell >> 24);
                });
}

template <Overlay kind>
void TransferTracingOverlay(ITile* tile, ITile* tile2, uint32_t* view, int16_t sourceStep, int16_t viewStride,
                            int16_t zoom, const Rect* area)
{
    Transfer<2>({tile, tile2}, view, sourceStep, viewStride, zoom, area,
                [](const Sources<2>& s, size_t i)
                {
                    uint32_t cell = s[0][i];
                    uint32_t average = Half(cell) + Half(s[1][i]);
                    return Overlaid<kind>(average, average, cell >> 24);
                });
}

// Levels 3 to 5: half the picture cell plus the further cells as they are.
template <size_t N>
void TransferTracingSum(const std::array<ITile*, N>& tiles, uint32_t* view, int16_t sourceStep,
                        int16_t viewStride, int16_t zoom, const Rect* area)
{
    Transfer<N>(tiles, view, sourceStep, viewStride, zoom, area,
                [](const Sources<N>& s, size_t i)
                {
                    uint32_t sum = Half(s[0][i]);
                    for (size_t k = 1; k < N; ++k)
                        sum += s[k][i];
                    return sum;
                });
}
} // namespace

void tile_to_view_transfer(ITile* tile, ITile*, ITile*, ITile*, ITile*, uint32_t* view, int16_t sourceStep,
                           int16_t viewStride, int16_t zoom, Rect* area)
{
    const TransferTables tables;
    Transfer<1>({tile}, view, sourceStep, viewStride, zoom, area,
                [&tables](const Sources<1>& s, size_t i) { return tables.Transfer(s[0][i]); });
}

void tile_to_view_frisket(ITile* tile, ITile*, ITile*, ITile*, ITile*, uint32_t* view, int16_t sourceStep,
                          int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferOverlay<Overlay::Frisket>(tile, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_tfrisket(ITile* tile, ITile*, ITile*, ITile*, ITile*, uint32_t* view, int16_t sourceStep,
                           int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferOverlay<Overlay::TFrisket>(tile, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_frisket_inverted(ITile* tile, ITile*, ITile*, ITile*, ITile*, uint32_t* view,
                                   int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferOverlay<Overlay::FrisketInverted>(tile, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_tfrisket_inverted(ITile* tile, ITile*, ITile*, ITile*, ITile*, uint32_t* view,
                                    int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferOverlay<Overlay::TFrisketInverted>(tile, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_transfer_frisket(ITile* tile, ITile*, ITile*, ITile*, ITile*, uint32_t* view,
                                   int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferTransferOverlay<Overlay::Frisket>(tile, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_transfer_tfrisket(ITile* tile, ITile*, ITile*, ITile*, ITile*, uint32_t* view,
                                    int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferTransferOverlay<Overlay::TFrisket>(tile, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_transfer_frisket_inverted(ITile* tile, ITile*, ITile*, ITile*, ITile*, uint32_t* view,
                                            int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferTransferOverlay<Overlay::FrisketInverted>(tile, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_transfer_tfrisket_inverted(ITile* tile, ITile*, ITile*, ITile*, ITile*, uint32_t* view,
                                             int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferTransferOverlay<Overlay::TFrisketInverted>(tile, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_btransfer_frisket_inverted(ITile* tile, ITile*, ITile*, ITile*, ITile*, uint32_t* view,
                                             int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    const TransferTables tables;
    Transfer<1>({tile}, view, sourceStep, viewStride, zoom, area,
                [&tables](const Sources<1>& s, size_t i)
                {
                    uint32_t cell = s[0][i];
                    uint32_t m = cell >> 24;
                    // m 0 gives the transferred colour (weight 0), m 255 the cell with its top byte.
                    uint32_t mixed = RIP_mix_colors(tables.Transfer(cell), cell, uint16_t(m * 257));
                    return m == 255 ? cell : mixed;
                });
}

void tile_to_view_tracing(ITile* tile, ITile* tile2, ITile*, ITile*, ITile*, uint32_t* view,
                          int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    Transfer<2>({tile, tile2}, view, sourceStep, viewStride, zoom, area,
                [](const Sources<2>& s, size_t i) { return Half(s[0][i]) + Half(s[1][i]); });
}

void tile_to_view_tracing_frisket(ITile* tile, ITile* tile2, ITile*, ITile*, ITile*, uint32_t* view,
                                  int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferTracingOverlay<Overlay::Frisket>(tile, tile2, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_tracing_tfrisket(ITile* tile, ITile* tile2, ITile*, ITile*, ITile*, uint32_t* view,
                                   int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferTracingOverlay<Overlay::TFrisket>(tile, tile2, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_tracing_frisket_inverted(ITile* tile, ITile* tile2, ITile*, ITile*, ITile*, uint32_t* view,
                                           int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferTracingOverlay<Overlay::FrisketInverted>(tile, tile2, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_tracing_tfrisket_inverted(ITile* tile, ITile* tile2, ITile*, ITile*, ITile*, uint32_t* view,
                                            int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferTracingOverlay<Overlay::TFrisketInverted>(tile, tile2, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_tracing3(ITile* tile, ITile* tile2, ITile* tile3, ITile*, ITile*, uint32_t* view,
                           int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferTracingSum<3>({tile, tile2, tile3}, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_tracing4(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile*, uint32_t* view,
                           int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferTracingSum<4>({tile, tile2, tile3, tile4}, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_tracing5(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                           uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    TransferTracingSum<5>({tile, tile2, tile3, tile4, tile5}, view, sourceStep, viewStride, zoom, area);
}

void tile_to_view_mask(ITile* tile, ITile*, ITile*, ITile*, ITile*, uint32_t* view, int16_t sourceStep,
                       int16_t viewStride, int16_t zoom, Rect* area)
{
    Transfer<1>({tile}, view, sourceStep, viewStride, zoom, area,
                [](const Sources<1>& s, size_t i) { return (s[0][i] >> 24) * 0x010101u; });
}

void tile_to_view_mask_transfer(ITile* tile, ITile*, ITile*, ITile*, ITile*, uint32_t* view,
                                int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area)
{
    const uint8_t* alpha = _transfer_table_alpha;
    Transfer<1>({tile}, view, sourceStep, viewStride, zoom, area,
                [alpha](const Sources<1>& s, size_t i)
                { return uint32_t(alpha[s[0][i] >> 24]) * 0x010101u; });
}
