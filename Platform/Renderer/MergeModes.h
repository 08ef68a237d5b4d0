// The rendering framework's layer composite methods. The numbers are the ones
// the raster core's compositing table selects its kernels by; 7, 10, 16 and
// 20 name no method.
#pragma once

#include <cstdint>

namespace Renderer
{
namespace MergeModes
{
enum LayerCombine : int16_t
{
    kOpacity = 0,
    kDyeAbsorption = 1,
    kReplaceChroma = 2,
    kReverseOut = 3,
    kMultiplyDown = 4,
    kZBuffer = 5,
    kPseudocolor = 6,
    kNormal = 8,
    kDissolve = 9,
    kMultiply = 11,
    kScreen = 12,
    kOverlay = 13,
    kSoftLight = 14,
    kHardLight = 15,
    kDarken = 17,
    kLighten = 18,
    kDifference = 19,
    kHue = 21,
    kSaturation = 22,
    kColor = 23,
    kLuminosity = 24,
    kGelCover = 25,
};
} // namespace MergeModes
} // namespace Renderer
