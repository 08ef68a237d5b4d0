// The mapped stroke: a brush stroke painted as one continuous ribbon whose
// texture is mapped along it. Each segment between two tracked points is a
// band from the start radius to the end radius, drawn as two
// quadrilaterals (left and right of the centre line) by the bilinear warp
// renderer. The inner side of a turn gets a limited mitre corner, the outer
// side a fan of triangles (or a cut corner at a gentle turn where the
// radius changes fast). Drawing lags one segment: a segment is drawn when
// the next one arrives and its end join is known.
//
// Texture space: x is the fraction along the segment (0 at its start, 1 at
// its end), y the position across the band (0 left edge, 0.5 centre line, 1
// right edge). For a direction d the left of p at radius r is p + r (dy,
// -dx); y runs downward.
#pragma once

#include "BilinearWarpRenderer.h"

#include "Utility/Bounds.h"
#include "Utility/FixedGeometry.h"

#include <cstdint>

class picture;
class canvas;
class mask_entry;

typedef Vector2D CVector2D;

// The pending segment (P0 to P1) and the join at its start.
struct TMappedStrokeState
{
    bool first = true;
    CPoint2D start;
    float startRadius = 0.5f;
    float startOpacity = 0;
    uint32_t startColor = 0;
    float startTexture = 0;
    CPoint2D end;
    float endRadius = 0.5f;
    float endOpacity = 0;
    uint32_t endColor = 0;
    float endTexture = 0;
    CVector2D direction;
    float length = 0;
    float joinAngle = 0; // radians, 0 at a first segment and at straight joins
    CPoint2D leftBisector, leftPerpendicular, leftCorner;
    CPoint2D rightBisector, rightPerpendicular, rightCorner;
    bool leftRound = false, rightRound = false;
    float mipLevelEnd = 0, mipLevelStart = 0;
    bool mipEnabled = true;
};

class CMappedStroke
{
public:
    // Null when an allocation fails.
    static CMappedStroke* Create(picture* target, canvas* document, mask_entry* mask, uint32_t colour);
    ~CMappedStroke();
    CMappedStroke(const CMappedStroke&) = delete;
    CMappedStroke& operator=(const CMappedStroke&) = delete;

    // Takes the next segment (P0 must be the previous segment's end), draws
    // the pending one with its joins. changed: all that was drawn, null when
    // nothing was.
    void RenderLine(const CPoint2D& p0, const CPoint2D& p1, float startRadius, float endRadius,
                    float startOpacity, float endOpacity, const uint32_t& startColor,
                    const uint32_t& endColor, CRect& changed, bool depth);
    // Draws the pending segment with a square end and ends the stroke.
    void RenderLineEnd(CRect& changed, bool depth);
    void SaveState(TMappedStrokeState& out) const { out = state; }
    void RestoreState(const TMappedStrokeState& in) { state = in; }

    static void WritePixel(void* stroke, uint32_t* target, float x, float y, int16_t pictureX,
                           int16_t pictureY, int16_t originH, int16_t originV, picture* below, bool depth);
    static void WritePixel8(void* stroke, uint8_t* target, float x, float y, int16_t pictureX,
                            int16_t pictureY, int16_t originH, int16_t originV, picture* below, bool depth);

    void RenderCircularSection(const CPoint2D& centre, const CPoint2D& centreSource, float radius,
                               const CPoint2D& from, const CPoint2D& fromSource, const CPoint2D& to,
                               const CPoint2D& toSource, float sweep, bool positive, CRect& changed,
                               bool depth);
    void ComputeMipLevels(const CPoint2D destination[4], const CPoint2D source[4]);

    // Where "PatternOpacity" starts each stroke along its texture: from the
    // engine's random sequence unless a seed is given, so that a replay
    // can repeat the strokes.
    void SetTextureSeed(int32_t seed);

    CBilinearWarpRenderer* Renderer() const { return renderer; }

    uint32_t colour = 0;
    float tolerance = 0.1f;

private:
    CMappedStroke() = default;
    float TextureStart();
    // A join's side: a corner, or a rounded side with its three points.
    struct JoinSide
    {
        bool round = false;
        CPoint2D corner, perpendicularBefore, bisector, perpendicularAfter;
    };
    struct Join
    {
        float angle = 0;
        JoinSide left, right;
    };
    void DrawPending(const Join& endJoin, float endJoinRadius, CRect& changed, bool depth);
    void Quad(const CPoint2D d[4], const CPoint2D s[4], CRect& changed, bool depth);

    CBilinearWarpRenderer* renderer = nullptr;
    TMappedStrokeState state;
    bool seeded = false;
    int32_t textureSeed = 0;
};
