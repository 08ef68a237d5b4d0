// Resizing a picture's pixels by a factor.
#pragma once

class picture;

// Replaces the picture's pixels by a copy resized by factor (each side
// rounded to the nearest pixel, at least 1): every new pixel is the mean of
// the old pixels its area covers, channel by channel, mask included. The
// picture's height, width and bounds follow. False, with nothing changed,
// for a factor that is not positive, a side beyond 16382 or when the new
// pixels cannot be made. The flag is kept for callers; it changes nothing.
bool resize_image(picture* p, float factor, bool flag);
