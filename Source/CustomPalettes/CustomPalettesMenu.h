// The Window menu's list of custom palettes: one check item per palette,
// checked while the palette is shown; choosing an item flips its check.
//
// Main thread only.
#pragma once

#include "DataBinding/ListDataSource.h"

extern Halvane::Tavrin::DataBinding::ListDataSource<short> mCustomPalsMenuDS;

// Binds the list to "MenuWindow|Custom_Palette" as a check list (at menu
// loading, after the Window and Templates lists).
void init_custom_palettes_menu();
