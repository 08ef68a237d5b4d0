// Diffusion of digital watercolour along the paper grain. Each pass moves
// part of every active wet pixel's absorption to one neighbour two pixels
// away, picked by colour difference and grain; decisions read a snapshot of
// the rows, transfers accumulate in working rows that are written back.
#include "BrushEngineHost.h"
#include "BrushState.h"
#include "DigitalWet.h"
#include "DigitalWet_p.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <memory>
#include <new>

int16_t diff_factor = 6;

namespace
{
IPictureDatabase* ValidDb(const picture_database& handle)
{
    IPictureDatabase* d = handle.database();
    return d && d->valid ? d : nullptr;
}

int16_t PostDiffuseCount()
{
    return glbTavrin.bdef ? glbTavrin.bdef->post_diffuse : 0;
}

inline int Channel(unsigned v, int shift)
{
    return int((v >> shift) & 0xFF);
}

// The paper grain seen by the diffusion window: five grain rows (one per
// window row) and the grain column of the current centre; flat (all 0)
// without a usable paper.
struct GrainWindow
{
    const uint8_t* body = nullptr;
    int rows = 0, cols = 0, stride = 0;
    int rowOf[5] = {};

    bool Flat() const { return !body; }
    void Init()
    {
        Handle* handle = glbTavrin.sGrainBody;
        const int r = glbTavrin.sGrainRows ? *glbTavrin.sGrainRows : 0;
        const int c = glbTavrin.sGrainCols ? *glbTavrin.sGrainCols : 0;
        const int s = glbTavrin.sGrainTiledCols ? *glbTavrin.sGrainTiledCols : 0;
        // Every centre reads four bytes past its grain column.
        if (handle && *handle && **handle && r > 0 && c > 0 && s >= c + 4)
        {
            body = reinterpret_cast<const uint8_t*>(**handle);
            rows = r, cols = c, stride = s;
        }
    }
    int Next(int row) const { return row + 1 >= rows ? 0 : row + 1; }
    // g(dr, dc) for the centre whose five grain columns start at column.
    int At(int dr, int dc, int column) const
    {
        return Flat() ? 0 : body[rowOf[2 + dr] * stride + column + dc + 2];
    }
};

// The knight-move targets of the diagonals 1, 3, 5 and 7: the first is
// taken when its grain is strictly higher than the second's.
struct Knight
{
    int dr1, dc1, dr2, dc2;
};
constexpr Knight kKnight[8] = {{}, {-2, 1, -1, 2}, {}, {1, 2, 2, 1},
                               {}, {2, -1, 1, -2}, {}, {-1, -2, -2, -1}};
// (row, column) offsets of the directions 0 up to 7 up-left.
constexpr int kDr[8] = {-2, -2, 0, 2, 2, 2, 0, -2};
constexpr int kDc[8] = {0, 2, 2, 2, 0, -2, -2, -2};

// The pixel step of one centre (window column j).
inline void DiffusePixel(unsigned* const* snap, unsigned* const* work, int j, const GrainWindow& g,
                         int column)
{
    const unsigned C = snap[2][j];
    if (C == 0xFFFFFFFFu || (C & kWetSettled))
        return;
    const int cr = Channel(C, 16), cg = Channel(C, 8), cb = Channel(C, 0);
    const int g0 = g.At(0, 0, column);
    auto score = [&](int d)
    {
        const unsigned P = snap[2 + kDr[d]][j + kDc[d]];
        const int colour = std::max({Channel(P, 16) - cr, Channel(P, 8) - cg, Channel(P, 0) - cb});
        return colour + ((g.At(kDr[d], kDc[d], column) - g0) >> 1);
    };
    // Orthogonal: up, right, down, left; diagonal: up-left, up-right,
    // down-right, down-left. The first counts only above -256.
    auto choose = [&](const int(&order)[4], int& best)
    {
        int dir = -1;
        best = -256;
        for (int d : order)
        {
            const int s = score(d);
            if (s > best)
                best = s, dir = d;
        }
        return dir;
    };
    int orthBest, diagBest;
    const int orth = choose({0, 2, 4, 6}, orthBest);
    const int diag = choose({7, 1, 3, 5}, diagBest);
    const int dir = 4 * diagBest > 5 * orthBest ? diag : orth;
    if (dir < 0)
        return;
    int dr = kDr[dir], dc = kDc[dir];
    if (dir & 1)
    {
        const Knight& k = kKnight[dir];
        const bool first = g.At(k.dr1, k.dc1, column) > g.At(k.dr2, k.dc2, column);
        dr = first ? k.dr1 : k.dr2;
        dc = first ? k.dc1 : k.dc2;
    }
    DigitalWet::STORE(C, work[2 + dr][j + dc], snap[2 + dr][j + dc], work[2][j], false);
}
} // namespace

void DigitalWet::STORE(unsigned a, unsigned& p, unsigned t, unsigned& q, bool)
{
    const BrushStateRec* S = pBSR;
    if (!S || !S->absorbance_table || !S->density_table)
        return;
    const int16_t* A = S->absorbance_table;
    const uint8_t* D = S->density_table;
    // The density table holds 10,000 entries; the sums stay far below.
    auto den = [D](int i) { return unsigned(D[std::clamp(i, 0, 9999)]); };
    unsigned np = kWetDiffused, nq = kWetDiffused;
    for (int shift = 0; shift < 24; shift += 8)
    {
        // d = abs(a) - abs(t) as 16 bits, at least 0; v = (d x diff_factor) >> 4.
        int d = int16_t(A[Channel(a, shift)] - A[Channel(t, shift)]);
        d = std::max(d, 0);
        const int v = int16_t((d * diff_factor) >> 4);
        const int ap = p == 0 ? A[255] : A[Channel(p, shift)];
        const int aq = q == 0 ? A[255] : A[Channel(q, shift)];
        np |= den(ap + v) << shift;
        nq |= den(aq - v) << shift;
    }
    p = np;
    q = nq;
}

void DigitalWet::wet_diffuse(picture* P, canvas* document, Rect* r, short passes, bool useRect, bool)
{
    if (!P || !r || !P->digital_wet)
        return;
    IPictureDatabase* fd = ValidDb(P->fd);
    if (glbFunc.set_wait_cursor)
        glbFunc.set_wait_cursor();
    const int grow = 2 * std::max<int>(passes, 0);
    r->top = int16_t(std::max(0, r->top - grow));
    r->left = int16_t(std::max(0, r->left - grow));
    r->bottom = int16_t(std::min<int>(P->height, r->bottom + grow));
    r->right = int16_t(std::min<int>(P->width, r->right + grow));
    if (r->top >= r->bottom || r->left >= r->right || !fd)
        return;
    if (!useRect)
    {
        if (static_cast<picture*>(document) != P)
        {
            if (glbFunc.save_floating_for_undo)
                glbFunc.save_floating_for_undo(document, r, undoOperation);
        }
        else if (glbFunc.save_for_undo)
            glbFunc.save_for_undo(document, r, undoOperation);
    }
    const int top = r->top, left = r->left, bottom = r->bottom, right = r->right;
    const int n = right - left + 4; // window columns left - 2 .. right + 1
    // Five snapshot and five working rows, allocated once.
    std::unique_ptr<unsigned[]> block(new (std::nothrow) unsigned[size_t(10) * size_t(n)]);
    if (block)
    {
        unsigned* snap[5];
        unsigned* work[5];
        for (int k = 0; k < 5; ++k)
        {
            snap[k] = block.get() + size_t(k) * size_t(n);
            work[k] = block.get() + size_t(5 + k) * size_t(n);
        }
        GrainWindow g;
        g.Init();
        const int xo = glbTavrin.grain_x_offset ? *glbTavrin.grain_x_offset : 0;
        const int yo = glbTavrin.grain_y_offset ? *glbTavrin.grain_y_offset : 0;
        int gx0 = g.Flat() ? 0 : (left - 2 + xo) % g.cols;
        if (gx0 < 0)
            gx0 = 0;
        auto read = [&](int k, int row)
        {
            DigitalWetRows::ReadRow(fd, P, row, left - 2, n, work[k]);
            std::copy(work[k], work[k] + n, snap[k]);
            normalize_outside_data(snap[k], short(std::min(n, 32767)));
        };
        for (int pass = 0; pass < passes; ++pass)
        {
            int gy = 0;
            if (!g.Flat())
            {
                gy = (top - 2 + yo) % g.rows;
                if (gy < 0)
                    gy = g.rows - 1;
            }
            // Positions 1 to 4 hold rows top - 2 .. top + 1; the shift at the
            // first centre row brings row top + 2 into position 4.
            for (int k = 1; k < 5; ++k)
            {
                read(k, top - 3 + k);
                g.rowOf[k] = gy;
                gy = g.Flat() ? 0 : g.Next(gy);
            }
            for (int y = top; y <= bottom + 1; ++y)
            {
                std::rotate(snap, snap + 1, snap + 5);
                std::rotate(work, work + 1, work + 5);
                std::rotate(g.rowOf, g.rowOf + 1, g.rowOf + 5);
                read(4, y + 2);
                g.rowOf[4] = g.Flat() ? 0 : g.Next(g.rowOf[3]);
                int column = gx0;
                for (int x = left; x < right; ++x)
                {
                    DiffusePixel(snap, work, x - left + 2, g, column);
                    if (!g.Flat() && ++column == g.cols)
                        column = 0;
                }
                DigitalWetRows::WriteRow(fd, P, y - 2, left - 2, n, work[0]);
            }
        }
    }
    else if (glbFunc.stop_alert)
        glbFunc.stop_alert(11);
    if (!useRect && glbFunc.done_with_undo)
        glbFunc.done_with_undo();
}

void DigitalWet::ApplyEffects(picture* P, canvas* document, const Rect& rect, bool diffuse, bool useRect,
                              bool preserveTransparency)
{
    if (!P || !document)
        return;
    Rect R = useRect ? rect : Rect{0, 0, P->height, P->width};
    const int16_t count = PostDiffuseCount();
    if (diffuse && count != 0)
    {
        wet_diffuse(P, document, &R, count, useRect, preserveTransparency);
        RestoreWetMask(P, R);
        effectsPending = false;
    }
    if (useRect)
    {
        if (glbFunc.output_point_update)
            glbFunc.output_point_update(&R, 0, true);
        if (wetRect.left == wetRect.right)
            wetRect = R;
        else
        {
            wetRect.top = std::min(wetRect.top, R.top);
            wetRect.left = std::min(wetRect.left, R.left);
            wetRect.bottom = std::max(wetRect.bottom, R.bottom);
            wetRect.right = std::max(wetRect.right, R.right);
        }
    }
    else if (glbFunc.inval_picture_rect)
        glbFunc.inval_picture_rect(document, &R);
    allDry = false;
}

void DigitalWet::PostDiffuse(picture* P, canvas* document, bool preserveTransparency)
{
    if (!P || !document)
        return;
    MarkWetMask(P, document->bounds);
    Rect R{0, 0, P->height, P->width};
    const int16_t count = PostDiffuseCount();
    if (count != 0)
    {
        wet_diffuse(P, document, &R, count, false, preserveTransparency);
        RestoreWetMask(P, R);
        effectsPending = false;
    }
    if (glbFunc.inval_picture_rect)
        glbFunc.inval_picture_rect(document, &R);
    allDry = false;
}
