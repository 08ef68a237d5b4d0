// Image destinations: PNG (libpng) and JPEG (libjpeg) encoding of one image
// into a file or a growing byte block.
#pragma once

#include "CoreGraphics.h"

#include <cstdint>
#include <vector>

typedef struct CGImageDestination* CGImageDestinationRef;

extern const char* const kUTTypePNG;  // "public.png"
extern const char* const kUTTypeJPEG; // "public.jpeg"

// Null for an unknown type or a count other than 1. The file is written by
// Finalize; the block receives the encoded bytes then.
CGImageDestinationRef CGImageDestinationCreateWithFilename(const char* path, const char* type, size_t count);
CGImageDestinationRef CGImageDestinationCreateWithData(std::vector<uint8_t>* data, const char* type,
                                                       size_t count);
// The properties are not used: every image is written with the defaults
// (JPEG quality 90, no alpha; PNG with straight alpha).
void CGImageDestinationAddImage(CGImageDestinationRef destination, CGImageRef image, const void* properties);
// True only when the whole image was encoded and written. A file that could
// not be written completely is removed.
bool CGImageDestinationFinalize(CGImageDestinationRef destination);
void CGImageDestinationRelease(CGImageDestinationRef destination);
