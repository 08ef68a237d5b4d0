// The remembered settings of the next new document (and movie), which the
// New commands, their script tokens and other subsystems read.
#pragma once

#include <cstdint>

extern int16_t new_picture_width;
extern int16_t new_picture_height;
extern double new_picture_dpu;
extern int16_t new_picture_width_height_unit;
extern int16_t new_picture_resol_unit;
extern bool new_is_movie;
extern int16_t new_movie_frames;
