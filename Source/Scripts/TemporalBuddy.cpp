#include "TemporalBuddy.h"

#include "StrokeDrawing.h"

#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Layers/Cruiser.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushModule.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITile.h"

#include <algorithm>
#include <cmath>

TemporalBuddyHost temporal_buddy_host;
CTemporalBuddy mTemporalBuddy;

namespace
{
IPictureDatabase* PixelsOf(cruiser* item)
{
    picture* p = dynamic_cast<picture*>(item);
    return p ? p->pd.database() : nullptr;
}

void Grow(Rect& r, const Rect& by)
{
    r.top = std::min(r.top, by.top), r.left = std::min(r.left, by.left);
    r.bottom = std::max(r.bottom, by.bottom), r.right = std::max(r.right, by.right);
}
} // namespace

void CTemporalBuddy::Restore()
{
    if (!document || !target)
        return;
    target->flags &= ~uint32_t(kCruiserOwnsTemporalBuddy);
    cruiser* current = target == static_cast<cruiser*>(document) ? nullptr : target;
    set_floating_picture(document, current, true, true);
}

void CTemporalBuddy::Remove()
{
    if (buddy && temporal_buddy_host.remove)
        temporal_buddy_host.remove(document, buddy);
    buddy = nullptr, target = nullptr, document = nullptr;
}

void CTemporalBuddy::ResetBuddy()
{
    if (!buddy)
        return;
    Restore();
    set_drawing_buffer();
    Remove();
}

void CTemporalBuddy::InitBuddy()
{
    if (buddy)
        ResetBuddy();
    if (!bdef.use_stroke_attributes || !temporal_buddy_host.create)
        return;
    canvas* doc = canvas_main_buffer;
    if (!doc)
        return;
    cruiser* into = doc->selected_cruiser ? doc->selected_cruiser : static_cast<cruiser*>(doc);
    layer* made = temporal_buddy_host.create(doc, into);
    if (!made)
        return; // the stroke paints straight into its target
    document = doc, target = into, buddy = made;
    target->flags |= kCruiserOwnsTemporalBuddy;
    buddy->flags |= kCruiserTemporalBuddy;
    buddy->composite_method = bdef.merge_mode;
    buddy->depth_method = 0;
    buddy->private_layer = 1;
    // A stored opacity outside 0 to 1 is held to it.
    const float opacity =
        std::isfinite(bdef.stroke_opacity) ? std::clamp(bdef.stroke_opacity, 0.0f, 1.0f) : 1.0f;
    buddy->opacity = uint16_t(opacity * 65535.0);
    set_floating_picture(document, buddy, true, true);
}

bool CTemporalBuddy::MergeTiles(int column, int row, IPictureDatabase* destination, IPictureDatabase* source,
                                Rect& bounds, bool touch)
{
    if (!destination || !source)
        return false;
    ITile* to = destination->load_tile(short(column), short(row), true, false, false);
    ITile* from = source->load_tile(short(column), short(row), false, false, false);
    if (!to || !from)
        return false;
    if (touch && temporal_buddy_host.touch)
        temporal_buddy_host.touch(destination, int16_t(column), int16_t(row));
    Grow(bounds, Rect{int16_t(row * kTileSide), int16_t(column * kTileSide), int16_t((row + 1) * kTileSide),
                      int16_t((column + 1) * kTileSide)});
    RIPCombineProc combine = IRIP::GetFloatCombineProc();
    if (!combine)
        return false;
    for (int r = 0; r < kTileSide; ++r)
        combine(to->Row(r), from->Row(r), kTileSide);
    return true;
}

void CTemporalBuddy::Merge(bool touch)
{
    IPictureDatabase* into = PixelsOf(target);
    IPictureDatabase* from = PixelsOf(buddy);
    if (!into || !from || global_extents_virgin)
        return;
    if (temporal_buddy_host.combine_setup)
        temporal_buddy_host.combine_setup(buddy, target != static_cast<cruiser*>(document));
    // The stroke's extents are in the buddy's pixels, which are the
    // target's: the buddy lies at the target's origin.
    const int top = global_extents.top, left = global_extents.left;
    const int bottom = global_extents.bottom, right = global_extents.right;
    const int columns = std::min<int>(into->tilesAcross, from->tilesAcross);
    const int rows = std::min<int>(into->tilesDown, from->tilesDown);
    Rect bounds{32767, 32767, -32767, -32767};
    bool merged = false;
    for (int row = std::max(top / kTileSide, 0); row <= std::min(bottom / kTileSide, rows - 1); ++row)
        for (int column = std::max(left / kTileSide, 0); column <= std::min(right / kTileSide, columns - 1);
             ++column)
            merged |= MergeTiles(column, row, into, from, bounds, touch);
    if (!merged)
        return;
    picture* p = dynamic_cast<picture*>(target);
    if (target != static_cast<cruiser*>(document) && p)
    {
        Rect b = target->bounds;
        if (b.bottom <= b.top || b.right <= b.left)
            b = bounds;
        else
            Grow(b, bounds);
        b.top = std::max<int16_t>(b.top, 0), b.left = std::max<int16_t>(b.left, 0);
        b.bottom = std::min(b.bottom, p->height), b.right = std::min(b.right, p->width);
        target->bounds = b;
    }
    if (stroke_drawing_host.redraw)
    {
        const bool onLayer = target != static_cast<cruiser*>(document);
        const int16_t dh = onLayer ? target->origin_h : 0, dv = onLayer ? target->origin_v : 0;
        stroke_drawing_host.redraw(
            document, Rect{int16_t(global_extents.top + dv), int16_t(global_extents.left + dh),
                           int16_t(global_extents.bottom + dv), int16_t(global_extents.right + dh)});
    }
}

void CTemporalBuddy::FinalizeBuddy()
{
    if (!buddy)
        return;
    Restore();
    set_drawing_buffer();
    if (document && target && temporal_buddy_host.undo_to_target)
        temporal_buddy_host.undo_to_target(document);
    if (document && target)
        Merge(true);
    Remove();
}

void CTemporalBuddy::FinalizeBuddyNoUndo()
{
    if (!buddy)
        return;
    Restore();
    set_drawing_buffer();
    if (document && target)
        Merge(false);
    Remove();
}
