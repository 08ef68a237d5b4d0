#include "DialogDrawing.h"

#include "Platform/QuickDraw/QuickDraw.h"

#include <string>

void EmbeddedGetDialogItem(DialogRef dialog, DialogItemIndex item, DialogItemType* kind, Handle* handle,
                           Rect* rect)
{
    GetDialogItem(dialog, item, kind, handle, rect);
}

void set_draw_color(uint32_t colour)
{
    const RGBColor pen = {UInt16((colour >> 16 & 0xFF) * 257), UInt16((colour >> 8 & 0xFF) * 257),
                          UInt16((colour & 0xFF) * 257)};
    RGBForeColor(&pen);
}

void frame_the_titled_box(DialogRef dialog, const Rect& rect, DialogItemIndex item, bool dimmed)
{
    RGBColor saved;
    GetForeColor(&saved);
    set_draw_color(dimmed ? 0x808080u : 0u);
    const Rect box = rect;
    const std::string title = GetDialogItemTitle(dialog, item);
    const int gap = title.empty() ? 0 : TextWidth(title.data(), 0, SInt16(title.size())) + 4;
    const int gap_left = box.left + 8, gap_right = gap_left + gap;
    // Top edge in two pieces around the title, then the other three sides.
    const Rect top_left = {box.top, box.left, SInt16(box.top + 1), SInt16(gap ? gap_left : box.right)};
    PaintRect(&top_left);
    if (gap && gap_right < box.right)
    {
        const Rect top_right = {box.top, SInt16(gap_right), SInt16(box.top + 1), box.right};
        PaintRect(&top_right);
    }
    const Rect left = {box.top, box.left, box.bottom, SInt16(box.left + 1)};
    const Rect right = {box.top, SInt16(box.right - 1), box.bottom, box.right};
    const Rect bottom = {SInt16(box.bottom - 1), box.left, box.bottom, box.right};
    PaintRect(&left);
    PaintRect(&right);
    PaintRect(&bottom);
    RGBForeColor(&saved);
}
