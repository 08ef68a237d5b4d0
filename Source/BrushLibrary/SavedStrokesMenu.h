// The Strokes menu of the brush palette: one item per stroke saved as a
// "STRK" record in the preset store, listed by name in the data source
// "Strokes-List-Datasource". An item's enabled flag is its check mark.
//
// Main thread only.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <string>
#include <vector>

namespace Halvane::Tavrin::DataBinding
{
template <class K> class ListDataSource;
}

constexpr ResType kSavedStrokeType = 0x5354524B; // 'STRK'

// The strokes list (key 0, the stroke's name).
Halvane::Tavrin::DataBinding::ListDataSource<short>& StrokesMenuDS();

// Binds the list to "MenuBrushPalette|Strokes"; its items run
// "MenuBrushPalette|Stroke_Click".
void init_top_level_stroke_menu();
// Rebuilds the list from the stored strokes, in name order, with no check
// mark; then automatic painting mirrors it (when installed).
void redo_stroke_menu();
// Automatic painting's own list follows the strokes list through this.
inline void (*autopainting_redo_stroke_menu)() = nullptr;

// The number of items in the strokes list.
short strokes_count();
// Replaces list with the texts of all items, in list order.
void get_strokes(std::vector<std::wstring>& list);
// Moves the check mark to the item whose text is name (over as many items
// as there are stored records of the type); its 1-based place, 0 when none.
short recheck_resource_menu(ResType type, const std::wstring& name);
