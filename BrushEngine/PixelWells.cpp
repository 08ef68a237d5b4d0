#include "PixelWells.h"

#include "BrushBuffers.h"
#include "BrushEngineHost.h"
#include "BrushState.h"
#include "CloneSampling.h"
#include "CloneStores.h"
#include "PenSpans.h"
#include "Pens.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "Utility/FixedMath.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <algorithm>
#include <cmath>
#include <new>

Rect last_wellbuf_rect[kWellCopies] = {};
Point multicol_source = {0, 0};
bool multicol_source_valid = false;
Point pixel_well_depth_lastpt[kWellCopies] = {};
bool pixel_well_depth_new[kWellCopies] = {};

namespace
{
uint32_t* tempbuf = nullptr;
int32_t tempbuf_size = 0;

const BrushDefinition& Variant()
{
    return *glbTavrin.bdef;
}

picture* Layer()
{
    return glbTavrin.main_drawing_picture ? *glbTavrin.main_drawing_picture : nullptr;
}

canvas* Document()
{
    return glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
}

bool OnLayer()
{
    picture* P = Layer();
    return P && static_cast<const void*>(P) != static_cast<const void*>(Document());
}

void LayerSize(int& height, int& width)
{
    int16_t h = 0, w = 0;
    if (picture* P = Layer())
        glbFunc.fdkGetPictureSize(P, &h, &w);
    height = h;
    width = w;
}

bool ValidCopy(int copy)
{
    return copy >= 0 && copy < kWellCopies;
}

int WellWidth(const Rect& r)
{
    return r.right - r.left;
}

// The pen rectangle at (0, 0), relative to the dab anchor.
Rect PenAtOrigin(const pen_header* pen)
{
    Rect r;
    get_pen_rect(pen, Point{0, 0}, &r);
    return r;
}

bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

// mix_colors_float's weight: 0x7FFF for f >= 1, else trunc(f x 65536 + 0.5) >> 1;
// as there, NaN gives 0 and a weight below -256 (a variant's "bleed" of
// -1e30) is held where the channel products fit in 32 bits.
int32_t MixWeight(double f)
{
    if (f >= 1.0)
        return 0x7FFF;
    return std::clamp<int32_t>(TruncateToInt32(f * 65536.0 + 0.5) >> 1, -0x800000, 0x7FFF);
}

// a + (((b - a) w + 16383) >> 15) per channel, kept to its byte as
// mix_colors_float keeps it (a negative "bleed" gives negative weights);
// the mask byte becomes 0.
inline uint32_t Mix(uint32_t a, uint32_t b, int32_t w)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        int32_t ca = int32_t((a >> shift) & 0xFF), cb = int32_t((b >> shift) & 0xFF);
        out |= (uint32_t(ca + (((cb - ca) * w + 16383) >> 15)) & 0xFF) << shift;
    }
    return out;
}

// Cells toward their own targets, or toward one colour.
void MixRow(uint32_t* cells, const uint32_t* toward, int n, int32_t w)
{
    for (int i = 0; i < n; ++i)
        cells[i] = Mix(cells[i], toward[i], w);
}
void MixRowToward(uint32_t* cells, uint32_t colour, int n, int32_t w)
{
    for (int i = 0; i < n; ++i)
        cells[i] = Mix(cells[i], colour, w);
}

// A layer pixel seen over white: c -> 255 - (((255 - c) f + 32768) >> 16)
// with f = (255 - m) x 257; the mask byte stays.
void FlattenOntoWhite(uint32_t* row, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const uint32_t p = row[i], m = p >> 24;
        if (!m)
            continue;
        const uint32_t f = (255 - m) * 257;
        uint32_t out = p & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
        {
            uint32_t c = (p >> shift) & 0xFF;
            out |= (255 - (((255 - c) * f + 32768) >> 16)) << shift;
        }
        row[i] = out;
    }
}

void PadRow(uint32_t* row, int leftpad, int count, int rightpad)
{
    std::fill(row, row + leftpad, row[leftpad]);
    std::fill(row + leftpad + count, row + leftpad + count + rightpad, row[leftpad + count - 1]);
}

// The layer under R into rows of dest (stride), the edge pixels repeated
// where R leaves the layer. With the underlying colour picked up, the
// layer's own row goes to second (advancing by secondStride) and is
// composited over the colour below.
void CanvasRowPickUp(const Rect& R, uint32_t* dest, int stride, uint32_t* second, int secondStride)
{
    picture* P = Layer();
    IPictureDatabase* own = P ? P->pd.database() : nullptr;
    if (!own)
        return;
    int height, width;
    LayerSize(height, width);
    const int colstart = std::max<int>(R.left, 0), leftpad = std::max<int>(-R.left, 0);
    const int rightpad = std::max<int>(R.right - width, 0), count = R.right - colstart - rightpad;
    if (count <= 0 || R.top >= height || R.bottom <= 0)
        return;
    const bool below = pBSR->pick_up_underlying && OnLayer();
    const bool alpha = pBSR->layer_alpha;
    layer* L = OnLayer() ? dynamic_cast<layer*>(P) : nullptr;
    const int orgH = L ? glbFunc.GetOrgX(L) : 0, orgV = L ? glbFunc.GetOrgY(L) : 0;
    for (int y = R.top; y < R.bottom; ++y, dest += stride, second += secondStride)
    {
        const int ys = std::clamp(y, 0, height - 1);
        uint32_t* row = dest + leftpad;
        if (below && second)
        {
            glbFunc.pb_get_composited_below_floater(Document(), L, int16_t(orgV + ys),
                                                    int16_t(orgH + colstart), int16_t(count), row);
            own->pb_get(short(ys), short(colstart), short(count), second + leftpad);
            glbFunc.float_combine_setup(L, false, false);
            IRIP::SetCombineCoordinates(colstart, y);
            if (RIPCombineProc combine = IRIP::GetFloatCombineProc())
                combine(row, second + leftpad, int16_t(count));
        }
        else
        {
            own->pb_get(short(ys), short(colstart), short(count), row);
            if (alpha)
                FlattenOntoWhite(row, count);
        }
        PadRow(dest, leftpad, count, rightpad);
    }
}

bool GrowTempbuf(int n)
{
    if (tempbuf_size >= n)
        return true;
    delete[] tempbuf;
    tempbuf = nullptr;
    tempbuf_size = 0;
    tempbuf = new (std::nothrow) uint32_t[size_t(n)];
    if (!tempbuf)
        return false;
    tempbuf_size = n;
    return true;
}

// The edge extension over cells of one well (colour or depth).
bool ExpandWell(const Rect& P, uint32_t* well, const Rect& wr, Rect valid)
{
    if (valid.right <= valid.left || valid.bottom <= valid.top || !Inside(P, wr) || !Inside(valid, wr))
        return false;
    const int W = WellWidth(wr);
    auto cell = [&](int y, int x) -> uint32_t& { return well[(y - wr.top) * W + (x - wr.left)]; };
    bool any = false;
    if (P.left < valid.left)
    {
        for (int y = P.top; y < P.bottom; ++y)
            std::fill(&cell(y, P.left), &cell(y, valid.left), cell(y, valid.left));
        any = true;
    }
    if (P.right > valid.right)
    {
        for (int y = P.top; y < P.bottom; ++y)
            std::fill(&cell(y, valid.right), &cell(y, P.right - 1) + 1, cell(y, valid.right - 1));
        any = true;
    }
    if (P.top < valid.top)
    {
        for (int y = P.top; y < valid.top; ++y)
            std::copy(&cell(valid.top, P.left), &cell(valid.top, P.right - 1) + 1, &cell(y, P.left));
        any = true;
    }
    if (P.bottom > valid.bottom)
    {
        for (int y = valid.bottom; y < P.bottom; ++y)
            std::copy(&cell(valid.bottom - 1, P.left), &cell(valid.bottom - 1, P.right - 1) + 1,
                      &cell(y, P.left));
        any = true;
    }
    return any;
}

void SymmetricInit(Point p, int fh, int fv, void (*load)(int, Point))
{
    int n = 0;
    const double* angles = nullptr;
    double rotation = 0, center[2] = {0, 0};
    if (canvas* document = Document())
    {
        const CSymmetryData& s = document->symmetry;
        n = std::clamp<int>(s.planeCount, 0, CSymmetryData::kMaxPlanes);
        angles = s.planeAngles;
        rotation = s.angleOffset;
        center[0] = s.centerX;
        center[1] = s.centerY;
    }
    load(0, p);
    const double dx = fh / 65536.0, dy = fv / 65536.0;
    double x = p.h, y = p.v;
    auto reflect = [&](int k, int copy)
    {
        mirror_point(x, y, dx, dy, angles[k] - rotation, center);
        // A document's symmetry settings may be anything: a point that is not
        // a number, or is far off, loads from the nearest edge of the range.
        x = double(TruncateToInt32(x + 0.5));
        y = double(TruncateToInt32(y + 0.5));
        load(copy,
             Point{int16_t(std::clamp(y, -32768.0, 32767.0)), int16_t(std::clamp(x, -32768.0, 32767.0))});
    };
    for (int k = 0; k < n; ++k)
        reflect(k, k + 1);
    for (int k = 0; k + 1 < n; ++k)
        reflect(k, n + 1 + k);
}
} // namespace

bool use_pixel_well()
{
    const BrushDefinition& v = Variant();
    return (glbFunc.get_methods_category() == kCloningMethodsCategory ||
            (v.behavior_flags & kTwoDimensionalWell)) &&
           v.resat != 1.0f;
}

bool use_multi_color_loading()
{
    return glbFunc.get_methods_category() == kCloningMethodsCategory ||
           (Variant().behavior_flags & kMultiColorBrush);
}

bool use_deformable_brush()
{
    return (Variant().behavior_flags & kDeformableBrush) && !glbFunc.get_draw_style_brush_value();
}

bool use_pixel_well_depth()
{
    picture* P = Layer();
    if (!P)
        return false;
    IPictureDatabase* depth = P->dd.database();
    const BrushDefinition& v = Variant();
    return depth && depth->valid && v.plow != 0 && (v.z_drawing_mask & kDrawDepth) && P->kind != 4;
}

void multi_color_loading_setup(Point p)
{
    multicol_source = p;
    multicol_source_valid = true;
}

Rect* GetWellBuffRect()
{
    return glbTavrin.wellbuf_rect;
}

void mirror_point(double& x, double& y, double dx, double dy, double angle, const double* center)
{
    double px = x + dx - center[0], py = y + dy - center[1];
    if (angle != 0)
    {
        const double c = std::cos(angle), s = std::sin(angle);
        // Rotate by -a, negate x, rotate by +a.
        double rx = px * c + py * s, ry = -px * s + py * c;
        rx = -rx;
        px = rx * c - ry * s;
        py = rx * s + ry * c;
    }
    else
        px = -px;
    x = px + center[0] - dx;
    y = py + center[1] - dy;
}

void load_buffer_with_canvas_data(Point p, uint32_t* well, uint32_t* pickup, const Rect* wellRect,
                                  Rect* valid)
{
    *valid = *wellRect;
    Rect R = *wellRect;
    R.top = int16_t(R.top + p.v);
    R.bottom = int16_t(R.bottom + p.v);
    R.left = int16_t(R.left + p.h);
    R.right = int16_t(R.right + p.h);
    if (!well || !pickup)
        return;
    const int W = WellWidth(*wellRect);
    // Composited loads put the layer's own rows into the pick-up buffer.
    CanvasRowPickUp(R, well, W, pickup, W);
}

void pixel_well_init(int copy, Point p)
{
    if (!ValidCopy(copy))
        return;
    if (use_multi_color_loading() && multicol_source_valid)
        p = multicol_source;
    load_buffer_with_canvas_data(p, wellbuf[copy], wellbuf2[copy], glbTavrin.wellbuf_rect,
                                 &last_wellbuf_rect[copy]);
}

void pixel_well_init(Point p, int fh, int fv)
{
    SymmetricInit(p, fh, fv, [](int copy, Point q) { pixel_well_init(copy, q); });
}

bool check_expand_2d_well(const pen_header* pen, uint32_t* well, const Rect* wellRect, const Rect* valid)
{
    return well && pen && ExpandWell(PenAtOrigin(pen), well, *wellRect, *valid);
}

void buffer_preproc(Point p, pen_header* pen, uint32_t* well, uint32_t* pickup, const Rect* wellRect)
{
    Rect P;
    get_pen_rect(pen, p, &P);
    int height, width;
    LayerSize(height, width);
    const int W = WellWidth(*wellRect), H = wellRect->bottom - wellRect->top;
    const bool cloning = glbFunc.get_methods_category() == kCloningMethodsCategory;
    picture* source = Layer();
    int16_t dh = 0, dv = 0;
    bool composited = false;
    int sourceHeight = height, sourceWidth = width, LH = H, LW = W;
    if (cloning)
    {
        get_clone_info(&source, &dh, &dv, &composited);
        if (!source)
            return;
        int16_t sh = 0, sw = 0;
        glbFunc.fdkGetPictureSize(source, &sh, &sw);
        sourceHeight = sh;
        sourceWidth = sw;
        uint32_t* buffer = nullptr;
        uint8_t* composite = nullptr;
        int16_t bh = 0, bw = 0, cw = 0;
        if (get_brush_buffers(&buffer, &bh, &bw, &composite, &cw, 0) != 0 || !buffer || !composite)
            return;
        LH = bh;
        LW = bw;
    }
    if (P.top >= height || P.bottom < 0 || P.left >= width || P.right < 0)
        return;
    Rect S = P;
    auto offset = [&S](int h, int v)
    {
        S.left = int16_t(S.left + h);
        S.right = int16_t(S.right + h);
        S.top = int16_t(S.top + v);
        S.bottom = int16_t(S.bottom + v);
    };
    if (!warpproc)
        offset(dh, dv);
    if (cloning && OnLayer())
    {
        layer* L = dynamic_cast<layer*>(Layer());
        offset(glbFunc.GetOrgX(L), glbFunc.GetOrgY(L));
    }
    // A dab beyond the well (or the clone buffers) leaves the well and the
    // hand-over as they were; the dab then reads no source through it.
    if (S.bottom - S.top > LH || S.right - S.left > LW || !Inside(PenAtOrigin(pen), *wellRect))
    {
        glbFunc.stop_alert(24);
        return;
    }
    const int n = S.right - S.left;
    const int origin = (-pen->hot_v - wellRect->top) * W + (-pen->hot_h - wellRect->left);
    clone_buf_org = well + origin;
    clone_buf_org_valid = true;
    uint32_t* pickupOrigin = pickup + origin;
    if (!GrowTempbuf(n))
    {
        glbFunc.stop_alert(11);
        return;
    }
    int srcstart = 0, srcleftpad = 0, srcrightpad = 0, srccount = n;
    if (!composited)
    {
        srcstart = std::max<int>(S.left, 0);
        srcleftpad = std::max<int>(-S.left, 0);
        srcrightpad = std::max<int>(S.right - sourceWidth, 0);
        srccount = S.right - srcstart - srcrightpad;
        if (srccount <= 0 || S.top >= sourceHeight || S.bottom <= 0)
            return;
    }
    const BrushDefinition& v = Variant();
    if (v.bleed > 0)
        CanvasRowPickUp(P, pickupOrigin, W, tempbuf, 0);
    const double rs = double(v.resat) * double(v.resat);
    const int32_t w = MixWeight(rs);
    if (cloning)
    {
        glbFunc.composite_start();
        if (rs <= 0)
            return;
        for (int y = S.top; y < S.bottom; ++y)
        {
            uint32_t* cells = clone_buf_org + (y - S.top) * W;
            if (composited)
                clone_get_composited(int16_t(y), S.left, int16_t(n), tempbuf);
            else
            {
                const int ys = std::clamp(y, 0, sourceHeight - 1);
                clone_get_composited(int16_t(ys), int16_t(srcstart), int16_t(srccount), tempbuf + srcleftpad);
                PadRow(tempbuf, srcleftpad, srccount, srcrightpad);
            }
            MixRow(cells, tempbuf, n, w);
        }
        return;
    }
    clone_rect = P;
    if (rs <= 0)
        return;
    const uint32_t colour = pBSR->cur_color;
    for (int y = P.top; y < P.bottom; ++y)
        MixRowToward(clone_buf_org + (y - P.top) * W, colour, n, w);
}

void pixel_well_preproc(int copy, Point p, pen_header* pen)
{
    clone_buf_org_valid = false;
    if (!ValidCopy(copy) || !pen || !wellbuf[copy] || !wellbuf2[copy])
        return;
    const Rect& wr = *glbTavrin.wellbuf_rect;
    clone_buf_org_width = int16_t(WellWidth(wr));
    if (check_expand_2d_well(pen, wellbuf[copy], &wr, &last_wellbuf_rect[copy]))
        multicol_source_valid = false;
    buffer_preproc(p, pen, wellbuf[copy], wellbuf2[copy], &wr);
}

void pixel_well_postproc(int copy, Point, pen_header* pen)
{
    if (!ValidCopy(copy) || !pen || !wellbuf[copy] || !wellbuf2[copy])
        return;
    last_wellbuf_rect[copy] = PenAtOrigin(pen);
    const float bleed = Variant().bleed;
    if (bleed == 0)
        return;
    const Rect& wr = *glbTavrin.wellbuf_rect;
    const int cells = std::max(0, WellWidth(wr)) * std::max(0, wr.bottom - wr.top);
    MixRow(wellbuf[copy], wellbuf2[copy], cells, MixWeight(bleed));
}

// ---- Depth wells.

namespace
{
inline uint32_t Low16(uint32_t cell)
{
    return cell & 0xFFFF;
}

// The layer's depth cells of rows R into dest (stride W), the edge cells
// repeated outside the layer.
void DepthRowPickUp(const Rect& R, uint32_t* dest, int W)
{
    picture* P = Layer();
    IPictureDatabase* depth = P ? P->dd.database() : nullptr;
    if (!depth)
        return;
    int height, width;
    LayerSize(height, width);
    const int colstart = std::max<int>(R.left, 0), leftpad = std::max<int>(-R.left, 0);
    const int rightpad = std::max<int>(R.right - width, 0), count = R.right - colstart - rightpad;
    if (count <= 0 || R.top >= height || R.bottom <= 0)
        return;
    for (int y = R.top; y < R.bottom; ++y, dest += W)
    {
        depth->pb_get(short(std::clamp(y, 0, height - 1)), short(colstart), short(count), dest + leftpad);
        PadRow(dest, leftpad, count, rightpad);
    }
}
} // namespace

void pixel_well_depth_init(int copy, Point p)
{
    if (!ValidCopy(copy))
        return;
    pixel_well_depth_new[copy] = true;
    const Rect& wr = *glbTavrin.wellbuf_rect;
    last_wellbuf_rect[copy] = wr;
    if (!wellbuf_depth[copy])
        return;
    Rect R = wr;
    R.top = int16_t(R.top + p.v);
    R.bottom = int16_t(R.bottom + p.v);
    R.left = int16_t(R.left + p.h);
    R.right = int16_t(R.right + p.h);
    DepthRowPickUp(R, wellbuf_depth[copy], WellWidth(wr));
}

void pixel_well_depth_init(Point p, int fh, int fv)
{
    SymmetricInit(p, fh, fv, [](int copy, Point q) { pixel_well_depth_init(copy, q); });
}

void process_depth_well_resat(uint32_t* cells, int, int, int count)
{
    const int32_t depth = pBSR->depth;
    if (depth <= 0)
        return;
    int32_t a = depth >> 12;
    const BrushDefinition& v = Variant();
    if (v.z_drawing_type == kPenLimit)
    {
        // Toward 0x8000 by a, never past it.
        for (int i = 0; i < count; ++i)
        {
            const int32_t d = int32_t(Low16(cells[i]));
            cells[i] = uint32_t(d > 0x8000 ? std::max(d - a, 0x8000) : std::min(d + a, 0x8000));
        }
        return;
    }
    if (v.z_drawing_mask & kSubtract)
        a = -a;
    for (int i = 0; i < count; ++i)
        cells[i] = uint32_t(std::clamp(int32_t(Low16(cells[i])) + a, 0, 65535));
}

void process_depth_well_smoothing(int copy, uint32_t* origin, int rows, int cols, int dv, int dh)
{
    if ((dv == 0 && dh == 0) || !(Variant().smoothing >= 0.001f) || !ValidCopy(copy) || rows <= 0 ||
        cols <= 0)
        return;
    uint32_t* scratch = wellbuf2_depth[copy];
    if (!scratch)
        return;
    const int W = WellWidth(*glbTavrin.wellbuf_rect);
    const int sh = dh > 0 ? 1 : dh < 0 ? -1 : 0, adh = std::abs(dh);
    const int sv = dv > 0 ? W : dv < 0 ? -W : 0, adv = std::abs(dv);
    const int F = adh + adv;
    const bool horizontal = adh >= adv;
    const int M = horizontal ? adh : adv, m = horizontal ? adv : adh;
    const int e0 = (M >> 1) == 0 ? m - 1 : m - (M >> 1);
    const int lastRow = (rows - 1) * W;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            int col = c, off = r * W, e = e0;
            auto stepH = [&] { col = std::clamp(col + sh, 0, cols - 1); };
            auto stepV = [&] { off = std::clamp(off + sv, 0, lastRow); };
            auto major = [&] { horizontal ? stepH() : stepV(); };
            auto minor = [&] { horizontal ? stepV() : stepH(); };
            major();
            uint32_t sum = Low16(origin[off + col]);
            for (int f = 1; f < F; ++f)
            {
                if (e < 0)
                {
                    major();
                    e += m;
                }
                else
                {
                    minor();
                    e -= M;
                }
                sum += Low16(origin[off + col]);
            }
            scratch[r * cols + c] = sum / uint32_t(F);
        }
    const double weight = double(Variant().smoothing) * 0.5 * 65536.0 + 0.5;
    const uint32_t w = weight >= 65535.0 ? 65535u : uint32_t(weight);
    for (int r = 0; r < rows; ++r)
    {
        uint32_t* row = origin + r * W;
        const uint32_t* avg = scratch + r * cols;
        for (int c = 0; c < cols; ++c)
            row[c] = (row[c] & 0xFFFF0000u) | ((Low16(row[c]) * (65535 - w) + avg[c] * w + 32768) >> 16);
    }
}

void pixel_well_depth_preproc(int copy, Point p, pen_header* pen)
{
    if (!ValidCopy(copy) || !pen)
        return;
    const Rect& wr = *glbTavrin.wellbuf_rect;
    const int W = WellWidth(wr);
    clone_buf_depth_org_width = int16_t(W);
    uint32_t* well = wellbuf_depth[copy];
    uint32_t* pickup = wellbuf2_depth[copy];
    if (!well || !pickup)
        return;
    const Rect P0 = PenAtOrigin(pen);
    if (!Inside(P0, wr))
    {
        glbFunc.stop_alert(24);
        return;
    }
    ExpandWell(P0, well, wr, last_wellbuf_rect[copy]);
    Rect P;
    get_pen_rect(pen, p, &P);
    int height, width;
    LayerSize(height, width);
    if (P.top >= height || P.bottom < 0 || P.left >= width || P.right < 0)
        return;
    clone_rect = P;
    const int origin = (-pen->hot_v - wr.top) * W + (-pen->hot_h - wr.left);
    clone_buf_depth_org = well + origin;
    const int rows = P.bottom - P.top, cols = P.right - P.left;
    for (int r = 0; r < rows; ++r)
        process_depth_well_resat(clone_buf_depth_org + r * W, r, 0, cols);
    if (pixel_well_depth_new[copy])
        pixel_well_depth_new[copy] = false;
    else
    {
        const Point last = pixel_well_depth_lastpt[copy];
        process_depth_well_smoothing(copy, clone_buf_depth_org, rows, cols, p.v - last.v, p.h - last.h);
    }
    pixel_well_depth_lastpt[copy] = p;
    DepthRowPickUp(P, pickup + origin, W);
}

void pixel_well_depth_postproc(int copy, Point, pen_header* pen)
{
    if (!ValidCopy(copy) || !pen)
        return;
    last_wellbuf_rect[copy] = PenAtOrigin(pen);
    const double plow = double(Variant().plow) * 65536.0 + 0.5;
    // A plow that is not a number (from a file) weighs nothing.
    const uint32_t w = plow >= 65536.0 ? 65535u : !(plow > 0) ? 0u : (uint32_t(plow) & 0xFFFF);
    uint32_t* well = wellbuf_depth[copy];
    const uint32_t* pickup = wellbuf2_depth[copy];
    const Rect& wr = *glbTavrin.wellbuf_rect;
    const int cells = std::max(0, WellWidth(wr)) * std::max(0, wr.bottom - wr.top);
    if (!well || !pickup || cells == 0)
        return;
    for (int i = 0; i < cells; ++i)
        well[i] = (Low16(well[i]) * (65535 - w) + Low16(pickup[i]) * w + 32768) >> 16;
}
