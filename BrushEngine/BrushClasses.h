// The concrete object-brush classes as far as the engine uses them: what
// the factory creates, how a stroke is set up, the colour they paint with,
// and for the bristle-type classes one anti-aliased line per thread and the
// drawing of one step's bristle segments into preloaded tiles.
#pragma once

#include "AntiAliasedLine.h"
#include "MappedStroke.h"
#include "ObjectBrushes.h"

#include <memory>

// The base of the least forms: stores the stroke's target and answers the
// shared colour.
class CObjectBrushCommon : public CBrush
{
public:
    using CBrush::CBrush;

    void SetUp() override;
    void SetUpStroke(picture* layerPicture, canvas* document, mask_entry* mask) override;
    void PaintVector(BrushTrackingState*, BrushTrackingState*, bool, bool, bool) override {}
    // Hands back the rectangle painted since the stroke started.
    void EndStroke(CRect& changed) override;
    uint32_t GetColor() override;
    void SetColor(uint32_t color) override;

    CRect strokeChanged;
};

// Bristle, spatter, knife, spray and blending brushes.
class CBristleTypeBrush : public CObjectBrushCommon
{
public:
    using CObjectBrushCommon::CObjectBrushCommon;

    // Also makes one anti-aliased line per engine thread over the target.
    void SetUpStroke(picture* layerPicture, canvas* document, mask_entry* mask) override;

    // Draws the bristle segments of one step: preloads their tiles on the
    // calling thread, draws the segments (on several threads, each with its
    // own line, when the variant and the host allow), unlocks the tiles. Each thread paints one band of rows,
    // so the result equals one thread's whatever the segments. changed receives the union of the segments'
    // rectangles.
    void PaintNextPoint_Parallel(const TSpeckleDef& step, uint32_t colour, float opacity, bool depth,
                                 CRect& changed);

    CAntiAliasedLine* Line(int thread)
    {
        return thread >= 0 && thread < lineCount ? &lines[thread] : nullptr;
    }
    int LineCount() const { return lineCount; }

private:
    std::unique_ptr<CAntiAliasedLine[]> lines;
    int lineCount = 0;
};

class CBristleBrush : public CBristleTypeBrush
{
public:
    using CBristleTypeBrush::CBristleTypeBrush;
    static CBrush* Create(CBrushType type, CBrushGlobals* globals);
};

class CSpatterBrush : public CBristleTypeBrush
{
public:
    using CBristleTypeBrush::CBristleTypeBrush;
    static CBrush* Create(CBrushType type, CBrushGlobals* globals);
};

class CKnifeBrush : public CBristleTypeBrush
{
public:
    using CBristleTypeBrush::CBristleTypeBrush;
    static CBrush* Create(CBrushType type, CBrushGlobals* globals);
};

class CSprayBrush : public CBristleTypeBrush
{
public:
    using CBristleTypeBrush::CBristleTypeBrush;
    static CBrush* Create(CBrushType type, CBrushGlobals* globals);
};

class CBristleBlendBrush : public CBristleTypeBrush
{
public:
    using CBristleTypeBrush::CBristleTypeBrush;
    static CBrush* Create(CBrushType type, CBrushGlobals* globals);
};

class CPureAirbrush : public CObjectBrushCommon
{
public:
    using CObjectBrushCommon::CObjectBrushCommon;
    static CBrush* Create(CBrushType type, CBrushGlobals* globals);
};

// Paints each stroke as one mapped ribbon: every new segment goes to the
// stroke's RenderLine, the last one is drawn at the end. Colour and depth
// in one stroke run each step twice on the same geometry.
class CRenderedBrush : public CObjectBrushCommon
{
public:
    using CObjectBrushCommon::CObjectBrushCommon;
    ~CRenderedBrush() override;
    static CBrush* Create(CBrushType type, CBrushGlobals* globals);

    void SetUpStroke(picture* layerPicture, canvas* document, mask_entry* mask) override;
    void PaintVector(BrushTrackingState* previous, BrushTrackingState* current, bool firstPoint, bool,
                     bool) override;
    void PaintNextPoint(BrushTrackingState* previous, BrushTrackingState* current, bool,
                        CRect& changed) override;
    void EndStroke(CRect& changed) override;

    CMappedStroke* stroke = nullptr;
};

class CDigitalOilTool : public CObjectBrushCommon
{
public:
    using CObjectBrushCommon::CObjectBrushCommon;
    static CBrush* Create(CBrushType type, CBrushGlobals* globals);
};
