// The Grid Paper effect: a layout grid drawn for good into the pixels of
// the current layer, and its script token 74 ("grid_paper", 46 bytes).
#pragma once

#include "EffectsManager/Arguments/IEffectArguments.h"
#include "Source/Picture/GridSettings.h"
#include "Source/Scripts/ScriptTypes.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

constexpr short kGridPaperToken = 74;
constexpr int32_t kGridPaperTokenBytes = 46;

// The target database and its picture position (target_h, target_v) from
// the common fields, and the grid to draw.
class GridPaperArguments : public IEffectArguments
{
public:
    grid_def grid;
};

// What the effect needs of the layers above; each may be null.
struct GridPaperHost
{
    // Undoes the operation still in progress (a cancelled effect).
    static inline void (*undo_in_progress)() = nullptr;
    // Runs a named effect non-interactively with recorded arguments.
    static inline bool (*script_effect)(const char* name, IEffectArguments* arguments, short token) = nullptr;
};

// Renders the grid for the picture rectangle into a buffer of the
// rectangle's size (row by row); returns the line width in pixels.
int16_t render_grid_def(const grid_def& grid, uint32_t* buffer, const Rect& rect);

// Applies the grid to the rectangle of the target: fill replaces every
// pixel's colour, otherwise opaque pixels take it, partly transparent ones
// blend toward it and fully transparent ones stay. False when memory is
// short (stop alert 11, nothing written) or the user cancelled.
bool do_grid_paper(GridPaperArguments* arguments, const Rect& rect, bool fill);

// Writes the token to every recording channel.
void rec_grid_paper(const GridPaperArguments& arguments);

bool proc_grid_paper(short mode, session_channel* channel, token_header* header, char** text, bool flag);
void bind_grid_paper_script_handlers();
