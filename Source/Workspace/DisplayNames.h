// Entries of the localised string lists (group "Str#" of the string table,
// keyed "list_index").
#pragma once

#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

namespace Halvane::Tavrin::Utility::String
{
class Table;
}

// Entry index of string list list; empty when the table has none.
void GetIndexString(TZkStringUTF8& text, int16_t list, int16_t index);
void GetIndexString(TZkStringUTF8& text, int16_t list, int16_t index,
                    const Halvane::Tavrin::Utility::String::Table& strings);
