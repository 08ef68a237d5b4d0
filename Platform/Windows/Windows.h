// Document windows without a display: a window is its frame on the global
// screen (a structure of a title bar above the content), a title and a log
// of the rectangles invalidated in it, which tests read back. Coordinates
// are global pixels with y downwards; local ones start at the content's
// top-left corner.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <string>
#include <vector>

struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;
// A pointer-sized value a window carries for its owner.
typedef void* SRefCon;

// Window kinds: negative for the system's windows, kApplicationWindowKind
// for the program's own (the default).
enum : int16_t
{
    kDialogWindowKind = 2,
    kApplicationWindowKind = 8
};

enum WindowRegionCode : uint16_t
{
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
};

// A new visible window whose content is bounds (global), or null.
WindowRef NewHeadlessWindow(const Rect& bounds, const char* title);
void DisposeWindow(WindowRef window);

// The structure (title bar and content) or content rectangle.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds);
// Moves and sizes the window so that the region covers bounds.
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds);
// The widths of the structure around the content: title bar above, frame
// on the other sides.
OSStatus GetWindowStructureWidths(WindowRef window, Rect* widths);

void SetWRefCon(WindowRef window, SRefCon data);
SRefCon GetWRefCon(WindowRef window);
void SetWindowKind(WindowRef window, int16_t kind);
int16_t GetWindowKind(WindowRef window);

void SetWindowTitle(WindowRef window, const std::string& title);
std::string GetWindowTitle(WindowRef window);

// A point of the window's content to global coordinates.
void LocalToGlobal(WindowRef window, Point* point);

// Marks a content rectangle (local) for redrawing; each call is logged.
OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
const std::vector<Rect>& GetInvalidatedRects(WindowRef window);
void ClearInvalidatedRects(WindowRef window);

// Drawing the update area: BeginUpdate makes the rectangles invalidated so
// far the visible region (pVisRgn) that drawing keeps to; EndUpdate clears
// the update area and drawing is unclipped again.
void BeginUpdate(WindowRef window);
void EndUpdate(WindowRef window);

namespace Platform
{
// The title bar height of new windows (22 until set).
void SetWindowTitleBarHeight(int16_t height);
} // namespace Platform
