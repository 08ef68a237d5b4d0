// The rendering framework's depth composite methods of impasto layers.
#pragma once

#include <cstdint>

namespace Renderer
{
enum DepthCombine : int8_t
{
    kDepthIgnore = 0,
    kDepthAdd = 1,
    kDepthSubtract = 2,
    kDepthReplace = 3,
};
} // namespace Renderer
