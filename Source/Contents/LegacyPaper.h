// A paper in the legacy record form documents carry ('JNPG'), big-endian:
// int16 width and height of the grain, float32 scale, contrast and
// brightness, the unique id and the name (each int16 character count, then
// 32-bit characters), then width x height grain bytes.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstddef>
#include <cstdint>

namespace Halvane::Tavrin::Content
{
class Paper;

struct LegacyPaperConverter
{
    // The record of a paper, or null when memory runs out.
    static Handle CreateHandle(const Paper& paper);
    // Fills paper from a record; false, paper unchanged, when the record
    // does not hold what its fields say or a value is not a paper's (a
    // setting that is not finite, a character outside Unicode).
    static bool GetData(const uint8_t* record, size_t bytes, Paper& paper);
};
} // namespace Halvane::Tavrin::Content
