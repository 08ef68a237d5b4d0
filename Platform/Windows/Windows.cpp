#include "Windows.h"

#include "Platform/QuickDraw/QuickDraw.h"

#include <algorithm>
#include <new>

struct OpaqueWindowPtr
{
    Rect content{};
    int16_t title_bar = 0;
    std::string title;
    std::vector<Rect> invalidated;
    RgnHandle update = nullptr;
    SRefCon refCon = nullptr;
    int16_t kind = kApplicationWindowKind;
    bool visible = true;
    bool hilited = false;
    WindowClass windowClass = kDocumentWindowClass;
    uint32_t number = 0;
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    std::vector<uint32_t> surface;
};

namespace
{
int16_t sTitleBarHeight = 22;
// Front first.
std::vector<WindowRef> sWindows;
uint32_t sLastNumber = 0;

bool Contains(const Rect& r, Point p)
{
    return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}
} // namespace

void Platform::SetWindowTitleBarHeight(int16_t height)
{
    sTitleBarHeight = height < 0 ? 0 : height;
}

WindowRef NewHeadlessWindow(const Rect& bounds, const char* title, bool titleBar)
{
    auto* window = new (std::nothrow) OpaqueWindowPtr{};
    if (!window)
        return nullptr;
    window->content = bounds;
    window->title_bar = titleBar ? sTitleBarHeight : int16_t(0);
    window->title = title ? title : "";
    // Numbers are not reused, so a stale number finds nothing.
    window->number = ++sLastNumber;
    if (window->number == 0)
        window->number = ++sLastNumber;
    sWindows.insert(sWindows.begin(), window);
    return window;
}

void DisposeWindow(WindowRef window)
{
    if (!window)
        return;
    sWindows.erase(std::remove(sWindows.begin(), sWindows.end(), window), sWindows.end());
    if (pVisRgn == window->update)
        pVisRgn = nullptr;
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

OSStatus SetWindowClass(WindowRef window, WindowClass windowClass)
{
    if (!window)
        return paramErr;
    window->windowClass = windowClass;
    return noErr;
}

WindowClass GetWindowClass(WindowRef window)
{
    return window ? window->windowClass : kDocumentWindowClass;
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

WindowRef FrontWindow()
{
    for (WindowRef w : sWindows)
        if (w->visible)
            return w;
    return nullptr;
}

WindowRef GetNextWindow(WindowRef window)
{
    auto at = std::find(sWindows.begin(), sWindows.end(), window);
    if (at == sWindows.end() || ++at == sWindows.end())
        return nullptr;
    return *at;
}

void SelectWindow(WindowRef window)
{
    auto at = std::find(sWindows.begin(), sWindows.end(), window);
    if (at == sWindows.end())
        return;
    std::rotate(sWindows.begin(), at, at + 1);
}

void HiliteWindow(WindowRef window, Boolean on)
{
    if (window)
        window->hilited = on;
}

Boolean IsWindowHilited(WindowRef window)
{
    return window && window->hilited;
}

void ShowWindow(WindowRef window)
{
    if (window)
        window->visible = true;
}

void HideWindow(WindowRef window)
{
    if (window)
        window->visible = false;
}

Boolean IsWindowVisible(WindowRef window)
{
    return window && window->visible;
}

OSStatus GetWindowRegion(WindowRef window, WindowRegionCode code, RgnHandle region)
{
    Rect bounds;
    if (!region)
        return paramErr;
    const OSStatus status = GetWindowBounds(window, code, &bounds);
    if (status != noErr)
        return status;
    RectRgn(region, &bounds);
    return noErr;
}

RgnHandle GetPortVisibleRegion(WindowRef window, RgnHandle region)
{
    if (!region)
        return region;
    SetEmptyRgn(region);
    if (!window || !window->visible)
        return region;
    RgnHandle front = NewRgn();
    if (!front)
        return region;
    // The content on the desktop, less every visible window in front of it.
    RectRgn(region, &window->content);
    SectRgn(region, GetGrayRgn(), region);
    for (WindowRef w : sWindows)
    {
        if (w == window)
            break;
        if (!w->visible)
            continue;
        GetWindowRegion(w, kWindowStructureRgn, front);
        DiffRgn(region, front, region);
    }
    DisposeRgn(front);
    OffsetRgn(region, int16_t(-window->content.left), int16_t(-window->content.top));
    return region;
}

int16_t FindWindow(Point where, WindowRef* which)
{
    if (which)
        *which = nullptr;
    for (WindowRef w : sWindows)
    {
        if (!w->visible)
            continue;
        Rect structure;
        GetWindowBounds(w, kWindowStructureRgn, &structure);
        if (!Contains(structure, where))
            continue;
        if (which)
            *which = w;
        if (where.v < w->content.top)
            return where.h < structure.left + Platform::kCloseBoxWidth ? inGoAway : inDrag;
        if (where.v >= w->content.bottom - Platform::kGrowBoxSize &&
            where.h >= w->content.right - Platform::kGrowBoxSize)
            return inGrow;
        return inContent;
    }
    // The menu bar lies under every window's reach only where no window is.
    if (where.v >= 0 && where.v < Platform::kMenuBarHeight)
        return inMenuBar;
    return inNoWindow;
}

uint32_t* GetWindowPixels(WindowRef window, int32_t* width, int32_t* height)
{
    int32_t w = 0, h = 0;
    if (window)
    {
        w = std::max(0, int32_t(window->content.right) - int32_t(window->content.left));
        h = std::max(0, int32_t(window->content.bottom) - int32_t(window->content.top));
        if (w != window->surfaceWidth || h != window->surfaceHeight)
        {
            window->surface.assign(size_t(w) * size_t(h), 0xFFFFFFFFu);
            window->surfaceWidth = w;
            window->surfaceHeight = h;
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return window && !window->surface.empty() ? window->surface.data() : nullptr;
}

uint32_t GetWindowNumber(WindowRef window)
{
    return window ? window->number : 0;
}

WindowRef WindowFromNumber(uint32_t number)
{
    if (number == 0)
        return nullptr;
    for (WindowRef w : sWindows)
        if (w->number == number)
            return w;
    return nullptr;
}

uint32_t Platform::NextWindowNeedingUpdate(uint32_t after)
{
    bool passed = after == 0;
    for (WindowRef w : sWindows)
    {
        if (!passed)
        {
            passed = w->number == after;
            continue;
        }
        if (w->visible && !w->invalidated.empty())
            return w->number;
    }
    return 0;
}
