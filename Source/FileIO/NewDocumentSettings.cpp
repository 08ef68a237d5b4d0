#include "NewDocumentSettings.h"

int16_t new_picture_width = 810;
int16_t new_picture_height = 500;
double new_picture_dpu = 72.0;
int16_t new_picture_width_height_unit = 2;
int16_t new_picture_resol_unit = 1;
bool new_is_movie = false;
int16_t new_movie_frames = 1;
