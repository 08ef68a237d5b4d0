// Platform images from the window system's bitmap representations.
#pragma once

#include "CoreGraphics.h"

class NSBitmapImageRep;

// A new image of the representation drawn at its size in points (each side
// truncated) into a bitmap of the representation's alpha layout: alpha first
// or last, premultiplied or not. The caller releases it. Null for no
// representation, an empty one, or a size without pixels.
CGImageRef NSBitmapGetCGImageRef(const NSBitmapImageRep* rep);
