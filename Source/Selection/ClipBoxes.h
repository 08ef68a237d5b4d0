// Clipping of a copy between two pictures.
#pragma once

// Clips a box of width x height copied from (source_x, source_y) of a
// source_width x source_height picture to (destination_x, destination_y) of
// a destination_width x destination_height picture, so that both ends lie
// inside their pictures. Width and height never become negative.
void clip_boxes(int* source_x, int* source_y, int* width, int* height, int* destination_x, int* destination_y,
                int source_width, int source_height, int destination_width, int destination_height);
