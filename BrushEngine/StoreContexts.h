// The store procedures' shared tables, so far the colour ramp of the
// colorize methods.
#pragma once

// (Re)fills the brush state's mask table: 256 colours from the background
// colour (entry 0) to the current colour (entry 255). Allocates the table on
// first use; without memory the table stays absent.
void build_mask_table();
