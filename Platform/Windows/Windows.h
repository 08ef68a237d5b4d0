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
struct OpaqueRgnHandle;
typedef OpaqueRgnHandle* RgnHandle;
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

// A new visible window in front whose content is bounds (global), or
// null; without a title bar it is a plain box, its structure its content.
WindowRef NewHeadlessWindow(const Rect& bounds, const char* title, bool titleBar = true);
void DisposeWindow(WindowRef window);

// The structure (title bar and content) or content rectangle.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds);
// Moves and sizes the window so that the region covers bounds.
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds);
// The widths of the structure around the content: title bar above, frame
// on the other sides.
OSStatus GetWindowStructureWidths(WindowRef window, Rect* widths);

// The layer a window belongs to (documents at the start); the program's
// pop-up windows go to the help-tag layer, above floating windows.
typedef uint32_t WindowClass;
enum : WindowClass
{
    kDocumentWindowClass = 6,
    kHelpWindowClass = 10
};
OSStatus SetWindowClass(WindowRef window, WindowClass windowClass);
WindowClass GetWindowClass(WindowRef window);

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

// Windows front to back. A new window goes in front; disposing takes it
// out of the list.
WindowRef FrontWindow();
// The window behind this one, or null.
WindowRef GetNextWindow(WindowRef window);
// Brings the window to the front.
void SelectWindow(WindowRef window);
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
// The highlight of an active window's frame; new windows are unhighlighted.
void HiliteWindow(WindowRef window, Boolean on);
Boolean IsWindowHilited(WindowRef window);

// The structure or content of the window as a region (global coordinates).
OSStatus GetWindowRegion(WindowRef window, WindowRegionCode code, RgnHandle region);
// What of the window's content can be seen, in its local coordinates: the
// content on the desktop less every visible window in front of it; empty
// for a hidden or null window. The window stands for its port. Returns the
// region given.
RgnHandle GetPortVisibleRegion(WindowRef window, RgnHandle region);

// Where a global point falls: the menu bar, a part of the frontmost
// visible window under it, or the desktop (which is then null).
enum WindowPartCode : int16_t
{
    inNoWindow = 0,
    inMenuBar = 1,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6
};
int16_t FindWindow(Point where, WindowRef* which);

// The 32-bit pixels of the window's content, row by row, as drawing left
// them: width x height of the content, refilled with white when the size
// changes. Empty for a null window.
uint32_t* GetWindowPixels(WindowRef window, int32_t* width, int32_t* height);

// A window's number for records that hold 32 bits (an update event's
// message): never 0, unique for the run; 0 for a null window.
uint32_t GetWindowNumber(WindowRef window);
// The living window of that number, or null.
WindowRef WindowFromNumber(uint32_t number);

namespace Platform
{
// The menu bar across the top of the primary screen, and the square of
// the close box at the left of a title bar and of the grow box at the
// bottom right of the content.
constexpr int16_t kMenuBarHeight = 22;
constexpr int16_t kCloseBoxWidth = 20;
constexpr int16_t kGrowBoxSize = 15;

// The number of the next visible window, front first, whose content has
// areas invalidated and not yet redrawn, after the one of `after` (0:
// from the front); 0 when there is none. The event queue asks for it to
// make update events.
uint32_t NextWindowNeedingUpdate(uint32_t after);

// The title bar height of new windows (22 until set).
void SetWindowTitleBarHeight(int16_t height);
} // namespace Platform
