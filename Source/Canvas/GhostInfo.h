// Whether the active tool's overlay (its "ghosts") is drawn over a
// document.
#pragma once

#include <cstdint>

class canvas;

struct ghost_info
{
    int32_t words[2];
    int32_t show;
};

// Replaces the document's record by a new one that shows the overlay (no
// record when memory runs out).
void create_ghost_info(canvas* document);
void destroy_ghost_info(canvas* document);
// Draws the active tool's overlay over the document unless its record says
// not to. The tool selector, above the canvas, installs the drawing.
void draw_ghosts(canvas* document);

struct ToolOverlay
{
    using Draw = void (*)(canvas* document);
    static inline Draw draw = nullptr;
};
