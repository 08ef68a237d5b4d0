// ICC profiles and colour transforms (the colour engine is Little CMS 2).
// Pixels are the program's 32-bit words: colour in the low 24 bits (red in
// bits 16-23), a mask byte on top that every conversion keeps as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct OpaqueColorSyncProfile;
struct OpaqueColorSyncTransform;
typedef OpaqueColorSyncProfile* ColorSyncProfileRef;
typedef OpaqueColorSyncTransform* ColorSyncTransformRef;

// Rendering intents as ICC numbers them.
enum : int32_t
{
    kColorSyncPerceptual = 0,
    kColorSyncRelativeColorimetric = 1,
    kColorSyncSaturation = 2,
    kColorSyncAbsoluteColorimetric = 3,
};

// The built-in profiles: sRGB, and sRGB's primaries with a linear tone
// curve.
ColorSyncProfileRef ColorSyncProfileCreateSRGB();
ColorSyncProfileRef ColorSyncProfileCreateLinearSRGB();
// A profile from an ICC file or from its bytes; null when they do not hold
// one.
ColorSyncProfileRef ColorSyncProfileCreateWithPath(const std::string& path);
ColorSyncProfileRef ColorSyncProfileCreateWithData(const void* bytes, size_t length);
void ColorSyncProfileRelease(ColorSyncProfileRef profile);
// The profile's description text (empty when it has none).
std::string ColorSyncProfileCopyDescription(ColorSyncProfileRef profile);
// The profile as ICC bytes (empty on failure).
std::string ColorSyncProfileCopyData(ColorSyncProfileRef profile);
// Only RGB profiles convert the program's pixels.
bool ColorSyncProfileIsRGB(ColorSyncProfileRef profile);

// A transform of 32-bit pixels from one RGB profile to another; null when
// either profile is missing or not RGB, or the intent is unknown.
ColorSyncTransformRef ColorSyncTransformCreate(ColorSyncProfileRef from, ColorSyncProfileRef to,
                                               int32_t intent);
void ColorSyncTransformRelease(ColorSyncTransformRef transform);
// Converts rows of count pixels, rowBytes apart, in place.
bool ColorSyncTransformConvert32(ColorSyncTransformRef transform, uint32_t* pixels, size_t count,
                                 size_t rowBytes, size_t rows);
