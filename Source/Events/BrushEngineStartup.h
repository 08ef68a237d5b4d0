// The host side of the brush engine's start-up: the variables the engine
// reaches that no other part keeps, the services of parts still to come,
// and InitBrushEngine, which hands the engine both host records.
#pragma once

#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/BrushState.h"

#include <cstdint>

// Host variables the engine reads and writes that belong to no other part:
// the paper grain's shape and origin, the pens and their step counts, the
// clone and well buffer sizes, the object brushes, the brush state and the
// velocity defaults. (The gradient ramp is the gradients' own.)
extern uint8_t clone_following;
extern int16_t grain_x_offset, grain_y_offset;
extern int16_t sGrainCols, sGrainRows, sGrainTiledCols, sGrainRowOrg, sGrainColOrg;
extern int16_t sGrainMin, sGrainMax, sGrainMedian;
extern Handle sGrainBody;
extern int16_t n_rad_steps, n_ang_steps, n_squeeze_steps;
extern int16_t clone_buf_height, clone_buf_width;
extern Rect wellbuf_rect;
extern int16_t nvector;
extern aa_pen** pen_vector;
extern CBrushGlobals* fBrushGlobals;
extern CBrush*** fBrushes;
extern BrushStateRec BSR;
extern int32_t vpower, vscale; // 16.16
extern uint8_t gMulticoreEnabled;

// The newest entry of a document's undo (redo) queue; null when it is
// empty.
class canvas;
class undo_stack_entry;
undo_stack_entry* get_latest_undo(canvas* document);
undo_stack_entry* get_latest_redo(canvas* document);

// Fills the host context record (slots 0, 1 and 39 zero) and the host
// callback table and hands them to BEInit; installs the engine's side of
// installing variants (dab build, method procedures, stored colours,
// pressure table) where nothing else is installed, of brush substitution
// and of the temporal buddy. Once, on the main thread, at
// start-up, before the brush engine's own initialisation.
void InitBrushEngine();
