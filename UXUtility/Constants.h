// Shared constants of the user-interface utility library.
#pragma once

#include <cstdint>

namespace Halvane::Tavrin::Utility
{
// No value is set (also a size field that was not given): 0x80000000.
inline constexpr int32_t kNotSet = INT32_MIN;
} // namespace Halvane::Tavrin::Utility
