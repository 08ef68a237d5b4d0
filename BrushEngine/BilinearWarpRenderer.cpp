#include "BilinearWarpRenderer.h"

#include "BrushEngineHost.h"
#include "BrushState.h"
#include "ObjectBrushes.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Picture/Picture.h"
#include "Source/Undo/UndoOperations.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/ITile.h"
#include "Utility/Mask8.h"
#include "Utility/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int16_t kMaxSubdivision = 6;
// Coordinates beyond this are no picture's: such a triangle is not drawn.
constexpr float kFarAway = 1.0e7f;

CPoint2D Point2(float x, float y)
{
    CPoint2D p;
    p.x = x;
    p.y = y;
    return p;
}
Vector2D Vec(float x, float y)
{
    Vector2D v;
    v.x = x;
    v.y = y;
    return v;
}

// Corner (s, t) of the unit square: origin + s first + t second + s t twist.
CPoint2D Corner(const TBilinearPatch& p, int s, int t)
{
    return Point2(p.origin.x + s * p.first.x + t * p.second.x + s * t * p.twist.x,
                  p.origin.y + s * p.first.y + t * p.second.y + s * t * p.twist.y);
}

// One quarter of a patch: half the edges, a quarter of the twist.
TBilinearPatch Quarter(const TBilinearPatch& p, int s, int t)
{
    const Vector2D half1 = Vec(p.first.x / 2, p.first.y / 2), half2 = Vec(p.second.x / 2, p.second.y / 2),
                   q = Vec(p.twist.x / 4, p.twist.y / 4);
    TBilinearPatch r;
    r.origin = Point2(p.origin.x + s * half1.x + t * half2.x + s * t * q.x,
                      p.origin.y + s * half1.y + t * half2.y + s * t * q.y);
    r.first = Vec(half1.x + t * q.x, half1.y + t * q.y);
    r.second = Vec(half2.x + s * q.x, half2.y + s * q.y);
    r.twist = q;
    r.twistLength = p.twistLength / 4;
    return r;
}

bool Usable(const CPoint2D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < kFarAway && std::fabs(p.y) < kFarAway;
}

bool DrawingMaskIsChannel()
{
    mask_entry* entry = glbTavrin.main_drawing_mask ? *glbTavrin.main_drawing_mask : nullptr;
    return entry && entry->mask_type >= 1 && entry->mask_type <= 4;
}

struct TriangleRequest
{
    CBilinearWarpRenderer* renderer;
    const TBilinearTriangle* triangle;
};

void WrapBucket(TZkPixelBucket& b, void* data, int32_t width, int32_t height, int32_t bytesPerPixel,
                int32_t rowBytes)
{
    b.baseAddress = static_cast<char*>(data);
    b.rowBytes = rowBytes;
    b.width = width;
    b.height = height;
    b.bitsPerPixel = bytesPerPixel * 8;
    b.depth = bytesPerPixel * 8;
    b.bytesPerPixel = bytesPerPixel;
    b.topDown = 1;
    b.ComputeDerivedFields();
    b.valid = 1;
}

IPictureDatabase* SavedDatabase(canvas* document, picture_database undo_stack_entry::*handle)
{
    if (!document || !glbFunc.get_latest_undo)
        return nullptr;
    undo_stack_entry* entry = glbFunc.get_latest_undo(document);
    return entry ? (entry->*handle).database() : nullptr;
}

// A triangle edge stepped row by row: x and the source point at a row.
struct Edge
{
    float x, sx, sy, dx, dsx, dsy;
    Edge(const CPoint2D& a, const CPoint2D& sa, const CPoint2D& b, const CPoint2D& sb, int32_t firstRow)
    {
        const float dy = b.y - a.y;
        const float k = dy == 0 ? 1.0f : 1.0f / dy;
        dx = (b.x - a.x) * k;
        dsx = (sb.x - sa.x) * k;
        dsy = (sb.y - sa.y) * k;
        const float at = float(firstRow) - a.y;
        x = a.x + dx * at;
        sx = sa.x + dsx * at;
        sy = sa.y + dsy * at;
    }
    void Step()
    {
        x += dx;
        sx += dsx;
        sy += dsy;
    }
};
} // namespace

TBilinearPatch MakeBilinearPatch(const CPoint2D c[4])
{
    TBilinearPatch p;
    p.origin = c[0];
    p.first = Vec(c[1].x - c[0].x, c[1].y - c[0].y);
    p.second = Vec(c[3].x - c[0].x, c[3].y - c[0].y);
    p.twist = Vec(c[2].x - c[3].x - c[1].x + c[0].x, c[2].y - c[3].y - c[1].y + c[0].y);
    p.twistLength = float(std::sqrt(double(p.twist.x) * p.twist.x + double(p.twist.y) * p.twist.y));
    return p;
}

CBilinearWarpRenderer::CBilinearWarpRenderer()
{
    targetBounds = CRect(0, 0, 0, 0);
}

void CBilinearWarpRenderer::SetContext(picture* target, canvas* document, mask_entry* mask, float tol)
{
    targetPicture = target;
    targetCanvas = document;
    targetMask = mask;
    tolerance = tol;
}

void CBilinearWarpRenderer::SetPixelProc(void* context, BilinearPixelProc proc, BilinearPixelProc8 proc8)
{
    procContext = context;
    pixelProc = proc;
    pixelProc8 = proc8;
}

void CBilinearWarpRenderer::SetLowLevelContext(CPicture* target, bool maskByte)
{
    lowLevelPicture = target;
    lowLevelMask = nullptr;
    maskByteMode = maskByte;
    targetBounds = target ? CRect(0, 0, target->height, target->width) : CRect(0, 0, 0, 0);
}

void CBilinearWarpRenderer::SetLowLevelContext(CMask8* target)
{
    lowLevelMask = target;
    lowLevelPicture = nullptr;
    maskByteMode = false;
    targetBounds = target ? CRect(0, 0, target->height, target->width) : CRect(0, 0, 0, 0);
}

void CBilinearWarpRenderer::Render(const CPoint2D destination[4], const CPoint2D source[4], CRect& changed,
                                   bool depth)
{
    TBilinearWarp warp;
    warp.destination = MakeBilinearPatch(destination);
    warp.source = MakeBilinearPatch(source);
    subdivisionDepth = 0;
    OutputWarp(warp, changed, depth);
}

void CBilinearWarpRenderer::RenderTriangle(const CPoint2D& d0, const CPoint2D& d1, const CPoint2D& d2,
                                           const CPoint2D& s0, const CPoint2D& s1, const CPoint2D& s2,
                                           CRect& changed, bool depth)
{
    const TBilinearTriangle t = {{d0, d1, d2}, {s0, s1, s2}};
    PictureRasterizeTriangle(t, changed, depth);
}

void CBilinearWarpRenderer::OutputWarp(const TBilinearWarp& warp, CRect& changed, bool depth)
{
    ++subdivisionDepth;
    const bool flat = warp.destination.twistLength < tolerance && warp.source.twistLength < tolerance;
    if (subdivisionDepth > kMaxSubdivision || flat)
    {
        const CPoint2D V0 = Corner(warp.destination, 0, 0), V1 = Corner(warp.destination, 1, 0),
                       V2 = Corner(warp.destination, 1, 1), V3 = Corner(warp.destination, 0, 1);
        const CPoint2D W0 = Corner(warp.source, 0, 0), W1 = Corner(warp.source, 1, 0),
                       W2 = Corner(warp.source, 1, 1), W3 = Corner(warp.source, 0, 1);
        RenderTriangle(V0, V1, V3, W0, W1, W3, changed, depth);
        CRect second;
        RenderTriangle(V3, V1, V2, W3, W1, W2, second, depth);
        changed.Add(second);
    }
    else
    {
        static const int order[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i)
        {
            TBilinearWarp q;
            q.destination = Quarter(warp.destination, order[i][0], order[i][1]);
            q.source = Quarter(warp.source, order[i][0], order[i][1]);
            if (i == 0)
                OutputWarp(q, changed, depth);
            else
            {
                CRect local;
                OutputWarp(q, local, depth);
                changed.Add(local);
            }
        }
    }
    --subdivisionDepth;
}

void CBilinearWarpRenderer::PictureRasterizeTriangle(const TBilinearTriangle& triangle, CRect& changed,
                                                     bool depth)
{
    changed.Nullify();
    ++trianglesOutput;
    TBilinearTriangle t = triangle;
    for (const CPoint2D& p : t.destination)
        if (!Usable(p))
            return;
    for (const CPoint2D& p : t.source)
        if (!Usable(p))
            return;
    picture* P = targetPicture;
    if (!P)
        return;
    const int16_t mode = depth ? 4 : DrawingMaskIsChannel() ? 2 : 0;
    int16_t wrapStep = 0;
    for (;;)
    {
        float left = 1e37f, top = 1e37f, right = -1e37f, bottom = -1e37f;
        for (const CPoint2D& p : t.destination)
        {
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        const CRect box(int32_t(std::floor(top)), int32_t(std::floor(left)), int32_t(std::ceil(bottom)),
                        int32_t(std::ceil(right)));
        if (box.bottom > 0 && box.right > 0 && box.top < P->height && box.left < P->width)
        {
            changed.Add(box);
            BrushStateRec scratch;
            std::memset(static_cast<void*>(&scratch), 0, sizeof scratch);
            Rect walk = {int16_t(std::max(box.top, 0)), int16_t(std::max(box.left, 0)),
                         int16_t(std::min<int32_t>(box.bottom, P->height)),
                         int16_t(std::min<int32_t>(box.right, P->width))};
            TriangleRequest pen{this, &t};
            contextinfo request{};
            request.picture = P;
            request.type = mode;
            request.rect = &walk;
            request.state = &scratch;
            request.pen = &pen;
            request.proc_flag = depth;
            for_all_tiles_touching_rect(&request, RasterizeTriangleTileProc);
        }
        int16_t steps[3] = {wrapStep, wrapStep, wrapStep};
        bool moved = true;
        for (int i = 0; i < 3; ++i)
            moved =
                CBrush::NextWrapAroundAlias(steps[i], t.destination[i].x, t.destination[i].y, targetCanvas) &&
                moved;
        if (!moved)
            break;
        wrapStep = steps[0];
    }
}

void CBilinearWarpRenderer::RasterizeTriangleTileProc(contextinfo* request, tileinfo* visit)
{
    const TriangleRequest& r = *static_cast<TriangleRequest*>(request->pen);
    CBilinearWarpRenderer& self = *r.renderer;
    const bool depth = request->proc_flag != 0;
    const int16_t mode = request->type;
    const bool save = BrushUndoOn();
    picture* P = request->picture;
    ITile* drawTile = nullptr;
    bool eightBit = false;
    auto touch = [&](int slot, bool flag, IPictureDatabase* undo)
    {
        if (visit->database[slot] && glbFunc.touch_tile)
            glbFunc.touch_tile(visit->database[slot], visit->col, visit->row, flag, undo);
    };
    if (mode == 4)
    {
        touch(2, save, SavedDatabase(self.targetCanvas, &undo_stack_entry::dd));
        drawTile = visit->tile[2];
    }
    else if (mode == 2 && request->state && request->state->mask_step == 1)
    {
        touch(0, glbTavrin.main_drawing_undo && *glbTavrin.main_drawing_undo, nullptr);
        drawTile = visit->tile[0];
        eightBit = true;
    }
    else
    {
        touch(0, save, SavedDatabase(self.targetCanvas, &undo_stack_entry::pd));
        drawTile = visit->tile[0];
    }
    if (!drawTile || !drawTile->pixels)
        return;
    TZkPixelBucket bucket;
    CPicture view;
    CMask8 maskView;
    if (eightBit)
    {
        const int32_t w = std::abs(int32_t(visit->width)), h = std::abs(int32_t(visit->height));
        WrapBucket(bucket, drawTile->pixels, w, h, 1, w);
        static_cast<TZkPixelBucket&>(maskView) = bucket;
        self.SetLowLevelContext(&maskView);
    }
    else
    {
        WrapBucket(bucket, drawTile->pixels, 240, 240, 4, 960);
        static_cast<TZkPixelBucket&>(view) = bucket;
        self.SetLowLevelContext(&view, mode == 2);
    }
    self.tileOriginX = visit->org_h;
    self.tileOriginY = visit->org_v;
    TBilinearTriangle local = *r.triangle;
    for (CPoint2D& p : local.destination)
        p.x -= float(visit->org_h), p.y -= float(visit->org_v);
    int16_t offsetH = 0, offsetV = 0;
    picture* below = nullptr;
    const bool isCanvas = static_cast<const void*>(P) == static_cast<const void*>(self.targetCanvas);
    if (!isCanvas || depth || eightBit)
    {
        offsetH = int16_t(visit->org_h + (P && !isCanvas ? P->origin_h : 0));
        offsetV = int16_t(visit->org_v + (P && !isCanvas ? P->origin_v : 0));
        below = self.targetCanvas;
    }
    self.RasterizeTriangle(local, offsetH, offsetV, below, depth);
    // The views die with this call: leave nothing dangling, and they do not
    // own the tile's block.
    self.lowLevelPicture = nullptr;
    self.lowLevelMask = nullptr;
    self.maskByteMode = false;
    static_cast<TZkPixelBucket&>(view) = TZkPixelBucket();
    static_cast<TZkPixelBucket&>(maskView) = TZkPixelBucket();
}

void CBilinearWarpRenderer::RasterizeTriangle(const TBilinearTriangle& triangle, int16_t offsetH,
                                              int16_t offsetV, picture* below, bool depth)
{
    int order[3] = {0, 1, 2};
    for (const CPoint2D& p : triangle.destination)
        if (!Usable(p))
            return;
    std::stable_sort(order, order + 3,
                     [&](int a, int b) { return triangle.destination[a].y < triangle.destination[b].y; });
    const CPoint2D &top = triangle.destination[order[0]], &mid = triangle.destination[order[1]],
                   &bot = triangle.destination[order[2]];
    const CPoint2D &sTop = triangle.source[order[0]], &sMid = triangle.source[order[1]],
                   &sBot = triangle.source[order[2]];
    const int32_t yTop = int32_t(std::ceil(top.y)), yMid = int32_t(std::ceil(mid.y)),
                  yBot = int32_t(std::ceil(bot.y));
    if (yTop >= targetBounds.bottom || yBot == yTop)
        return;
    // Which side the long edge (top to bottom) is on.
    const float cross = (bot.x - top.x) * (mid.y - top.y) - (mid.x - top.x) * (bot.y - top.y);
    if (cross == 0)
        return;
    const bool longLeft = cross < 0;
    int32_t y = std::max(yTop, targetBounds.top);
    Edge longEdge(top, sTop, bot, sBot, y);
    TBilinearStripeState stripe{};
    stripe.offsetH = offsetH;
    stripe.offsetV = offsetV;
    stripe.picturePointer = below;
    auto rows = [&](Edge& shortEdge, int32_t end)
    {
        end = std::min(end, targetBounds.bottom);
        for (; y < end; ++y)
        {
            const Edge& l = longLeft ? longEdge : shortEdge;
            const Edge& r = longLeft ? shortEdge : longEdge;
            stripe.row = int16_t(y);
            stripe.leftX = l.x, stripe.rightX = r.x;
            stripe.leftSourceX = l.sx, stripe.rightSourceX = r.sx;
            stripe.leftSourceY = l.sy, stripe.rightSourceY = r.sy;
            StripeBilinear(triangle, stripe, depth);
            longEdge.Step();
            shortEdge.Step();
        }
    };
    Edge upper(top, sTop, mid, sMid, y);
    rows(upper, yMid);
    Edge lower(mid, sMid, bot, sBot, y);
    rows(lower, yBot);
}

void CBilinearWarpRenderer::StripeBilinear(const TBilinearTriangle&, const TBilinearStripeState& s,
                                           bool depth)
{
    const int32_t xs = std::max(int32_t(std::ceil(s.leftX)), targetBounds.left),
                  xe = std::min(int32_t(std::ceil(s.rightX)), targetBounds.right);
    if (xs >= xe)
        return;
    const float k = s.rightX == s.leftX ? 1.0f : 1.0f / (s.rightX - s.leftX);
    const float stepX = (s.rightSourceX - s.leftSourceX) * k, stepY = (s.rightSourceY - s.leftSourceY) * k;
    float sx = s.leftSourceX + (float(xs) - s.leftX) * stepX,
          sy = s.leftSourceY + (float(xs) - s.leftX) * stepY;
    const int16_t py = int16_t(s.row + tileOriginY);
    const int16_t oh = int16_t(s.offsetH - tileOriginX), ov = int16_t(s.offsetV - tileOriginY);
    if (lowLevelPicture)
    {
        uint32_t* row = reinterpret_cast<uint32_t*>(lowLevelPicture->Row(s.row));
        for (int32_t x = xs; x < xe; ++x, sx += stepX, sy += stepY)
        {
            const int16_t px = int16_t(x + tileOriginX);
            if (maskByteMode)
            {
                if (pixelProc8)
                    pixelProc8(procContext, reinterpret_cast<uint8_t*>(row + x) + 3, sx, sy, px, py, oh, ov,
                               s.picturePointer, depth);
            }
            else if (pixelProc)
                pixelProc(procContext, row + x, sx, sy, px, py, oh, ov, s.picturePointer, depth);
        }
    }
    else if (lowLevelMask && pixelProc8)
    {
        uint8_t* row = reinterpret_cast<uint8_t*>(lowLevelMask->RowPointer(s.row));
        for (int32_t x = xs; x < xe; ++x, sx += stepX, sy += stepY)
            pixelProc8(procContext, row + x, sx, sy, int16_t(x + tileOriginX), py, oh, ov, s.picturePointer,
                       depth);
    }
}
