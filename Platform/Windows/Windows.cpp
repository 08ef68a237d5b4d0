#include "Windows.h"

#include "Platform/QuickDraw/QuickDraw.h"

#include <new>

struct OpaqueWindowPtr
{
    Rect content;
    int16_t title_bar;
    std::string title;
    std::vector<Rect> invalidated;
    RgnHandle update = nullptr;
    SRefCon refCon = nullptr;
    int16_t kind = kApplicationWindowKind;
};

namespace
{
int16_t sTitleBarHeight = 22;
}

void Platform::SetWindowTitleBarHeight(int16_t height)
{
    sTitleBarHeight = height < 0 ? 0 : height;
}

WindowRef NewHeadlessWindow(const Rect& bounds, const char* title)
{
    auto* window = new (std::nothrow) OpaqueWindowPtr{bounds, sTitleBarHeight, title ? title : "", {}};
    return window;
}

void DisposeWindow(WindowRef window)
{
    if (!window)
        return;
    DisposeRgn(window->update);
    delete window;
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds)
{
    if (!window || !bounds)
        return paramErr;
    *bounds = window->content;
    if (region == kWindowStructureRgn)
        bounds->top = int16_t(bounds->top - window->title_bar);
    else if (region != kWindowContentRgn)
        return paramErr;
    return noErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds)
{
    if (!window || !bounds || (region != kWindowStructureRgn && region != kWindowContentRgn))
        return paramErr;
    window->content = *bounds;
    if (region == kWindowStructureRgn)
        window->content.top = int16_t(bounds->top + window->title_bar);
    return noErr;
}

OSStatus GetWindowStructureWidths(WindowRef window, Rect* widths)
{
    if (!window || !widths)
        return paramErr;
    *widths = Rect{window->title_bar, 0, 0, 0};
    return noErr;
}

void SetWindowTitle(WindowRef window, const std::string& title)
{
    if (window)
        window->title = title;
}

std::string GetWindowTitle(WindowRef window)
{
    return window ? window->title : std::string();
}

void LocalToGlobal(WindowRef window, Point* point)
{
    if (!window || !point)
        return;
    point->h = int16_t(point->h + window->content.left);
    point->v = int16_t(point->v + window->content.top);
}

OSStatus InvalWindowRect(WindowRef window, const Rect* bounds)
{
    if (!window || !bounds)
        return paramErr;
    window->invalidated.push_back(*bounds);
    return noErr;
}

const std::vector<Rect>& GetInvalidatedRects(WindowRef window)
{
    static const std::vector<Rect> none;
    return window ? window->invalidated : none;
}

void ClearInvalidatedRects(WindowRef window)
{
    if (window)
        window->invalidated.clear();
}

void BeginUpdate(WindowRef window)
{
    if (!window)
        return;
    if (!window->update)
        window->update = NewRgn();
    RgnHandle part = NewRgn();
    if (!window->update || !part)
    {
        DisposeRgn(part);
        return;
    }
    SetEmptyRgn(window->update);
    for (const Rect& r : window->invalidated)
    {
        RectRgn(part, &r);
        UnionRgn(window->update, part, window->update);
    }
    DisposeRgn(part);
    pVisRgn = window->update;
}

void EndUpdate(WindowRef window)
{
    if (!window)
        return;
    if (pVisRgn == window->update)
        pVisRgn = nullptr;
    window->invalidated.clear();
}

void SetWRefCon(WindowRef window, SRefCon data)
{
    if (window)
        window->refCon = data;
}

SRefCon GetWRefCon(WindowRef window)
{
    return window ? window->refCon : nullptr;
}

void SetWindowKind(WindowRef window, int16_t kind)
{
    if (window)
        window->kind = kind;
}

int16_t GetWindowKind(WindowRef window)
{
    return window ? window->kind : 0;
}
