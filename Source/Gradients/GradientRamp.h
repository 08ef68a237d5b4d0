// The gradient ramp: the colour table every gradient renderer and the
// brushes' graduated colour read. Entry i (0..4096) is the gradient at
// position i / 4096 after its order; entries 4097..8191 repeat position 1,
// so a renderer may index a little past the end without a test.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kRampEntries = 8192;

// The table (kRampEntries colours 0x00RRGGBB), null until the first build.
extern void* sample_ramp;
// Set by whoever changes the gradient; cleared by each build.
extern bool ramp_changed;
// What the last build used.
extern bool ramp_current_color;
extern uint32_t ramp_fg_color, ramp_bg_color;
extern int16_t ramp_grad_order;
// Set after every build.
extern bool ramp_redone;

// The gradient in edit, as far as the ramp reads it: samples -1 blends the
// additional colour (at 0) into the main one (at 1); n >= 1 spaces the n
// colours evenly. order 0..5: forward, mirrored, twice, and the three
// reversed (any other value is forward).
struct GradientInEdit
{
    int16_t samples = -1;
    int16_t order = 0;
    std::vector<uint32_t> colors;
};
extern GradientInEdit gradient_in_edit;

// Rebuilds the table when the gradient changed or, for the two current
// colours, when either colour or the order differs from the last build.
void test_update_ramp();
