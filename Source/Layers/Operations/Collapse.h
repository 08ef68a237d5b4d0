// Collapsing a layer tree into pixels: the engine that composites a layer of
// any kind into a target picture (collapse_proc and its row blend
// collapse_scan), the count of its rendering steps, the tests whether a
// group can be collapsed and whether collapsing it would commit live
// layers, the Commit Layers confirmation, and the collapsed copy of a group.
//
// Members are never changed by a collapse: their layer masks are applied to
// the rows read from them, not to the layers themselves.
//
// Main thread only: the step counters are module state.
#pragma once

#include <cstdint>

class canvas;
class cruiser;
class cruiser_group;
class layer;
class picture;
class text_cruiser;

// What collapsing asks of the parts above it; each installs its entry at
// start-up, a missing one is a part that is not there (text leaves no
// pixels, the confirmation answers cancel).
struct CollapseHost
{
    // Rasterises a text layer into up to two new temporary layers; order:
    // composite the second before the first. False when nothing was made.
    bool (*rasterize_text)(text_cruiser* item, layer** first, layer** second, bool* order) = nullptr;
    // The rendering steps of a text: one for its body when visible, one for
    // a visible shadow.
    int (*text_steps)(text_cruiser* item) = nullptr;
    // Runs the named dialog of the user-interface framework modally: 1
    // confirms.
    int (*run_modal_dialog)(const char* name) = nullptr;
};
extern CollapseHost collapse_host;

// Rendering steps done and expected (-1 or 0: no progress shown).
extern uint16_t collapse_object;
extern int16_t collapse_n_objects;

constexpr int16_t kCollapseFailedAlert = 11;

// Blends count pixels of src onto dst in place.
//   coverage c = 255, or the mask byte (inverted), or 255 - mask byte;
//   a = (c * opacity + 0x8000) >> 16; t = 255 - dst mask byte.
// a = 0 leaves dst. With use_combine, an empty dst (t = 0) with
// copy_when_empty takes src's colour and 255 - a, other pixels go through
// the float combine procedure set up beforehand. Without it, a = 255 or t = 0
// copies; otherwise r = a + ((255 - a) t 257 >> 16), f = (a << 16) / r, and
// each channel x_d + ((x_s - x_d) f + 0x3FFF) >> 16, mask byte 255 - r.
void collapse_scan(const uint32_t* src, uint32_t* dst, int16_t count, bool use_mask, bool invert_mask,
                   uint16_t opacity, bool use_combine, bool copy_when_empty);

// Composites source (any kind; a group member by member from the bottom up,
// hidden ones included) into target, which covers source's bounds.
void collapse_proc(cruiser* source, picture* target, bool apply_masks, bool report_progress);

// Sets the group's bounds (and origin) to the union of its members' and
// returns the number of rendering steps a collapse takes.
int collapsed_group_rect(cruiser_group* group);

// A new, unlinked pixel layer holding the group collapsed, or null; the
// group is not changed.
layer* collapse_group_2(cruiser_group* group);

// What cruiser::CreateLMCache builds: the layer itself for a pixel layer;
// otherwise a new, unlinked layer over its bounds holding it composited
// without its mask (a shape's with its stroke method), or null.
picture* build_lm_cache(cruiser* item);

// The group (or the current layer for null) can be collapsed: it is a group
// and holds no watercolour layer at any depth.
bool collapsable_group(cruiser* group);
// Collapsing the item would commit a live layer.
bool group_needs_commit(cruiser* item);
// Asks to confirm committing ("Commit Layers"); true means go ahead.
bool commit_all_dialog(cruiser* item);
