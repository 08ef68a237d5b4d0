// The rendering framework's depth composite methods of impasto layers (a
// layer's depth_method).
#pragma once

#include <cstdint>

namespace Renderer
{
enum DepthCombine : int16_t
{
    kDepthIgnore = 0,
    kDepthAdd = 1,
    kDepthSubtract = 2,
    kDepthReplace = 3,
};
} // namespace Renderer
