// The picture module's services around memory and display: the memory
// report, freeing memory before a large job, the check whether the user wants
// to stop a long redraw, the release of the display's per-thread buffers, and
// the two persisted display settings "high-quality-display" and
// "cache-levels".
#pragma once

#include <cstdint>

// What these services need from the parts above the picture library; each
// entry is installed at start-up by its owner, a missing one is a part that
// is not there.
struct PictureDisplayHost
{
    // Redraws the whole edit area of the current document (nothing without
    // one).
    void (*redraw_whole_edit_area)() = nullptr;
    // The first pending mouse-down or key-down event (event mask 10): its
    // kind (1 mouse-down, 3 key-down) and message; false when none.
    bool (*peek_view_event)(int16_t* what, uint32_t* message) = nullptr;
    // Removes the event peek_view_event reported.
    void (*drop_view_event)() = nullptr;
    // The active tool's number, -1 without one.
    int (*active_tool)() = nullptr;
    // The kind of the current document's selected layer, -1 without one.
    int (*current_layer_kind)() = nullptr;
    // Runs the user-interface framework's dialog of that name modally;
    // false when it cannot be made.
    bool (*run_modal_dialog)(const char* name) = nullptr;
};
extern PictureDisplayHost picture_display_host;

// The smallest area-averaging factor whose reductions are cached:
// 2^(5 - "cache-levels"), truncated; 16 until the setting is first read.
extern int16_t sZoomFactorCached;

// "high-quality-display" (default true) and "cache-levels" (default 4.0).
bool high_quality_display();
void set_high_quality_display(bool on);
float cache_levels();
void set_cache_levels(float levels);
// The performance preference "area-averaging" (default true): zoomed-out
// views reduce tiles by box averaging while it is on.
bool area_averaging();
void set_area_averaging(bool on);

void memory_info();
// The four texts of the memory report with their numbers in (total,
// locked, free tiles, free heap in KiB), as memory_info shows them.
void memory_info_texts(char texts[4][256]);
void resume_mem_with_mainbuf();
bool test_view_abort();
// Frees the display's per-thread buffers at shut-down; harmless when no
// document ever made them.
void deinitializeDisplayCode();
