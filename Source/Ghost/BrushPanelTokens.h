// The script tokens the brush panels record for the operations they start.
#pragma once

// The "dry" token: the digital watercolour was dried into the pixels.
constexpr short kDryToken = 65;

// Records the dry operation for scripts.
void rec_dry();
