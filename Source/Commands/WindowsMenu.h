// The Window menu's list of open documents and the File menu's Templates
// list: named lists that the menu bridge shows at their menu items.
//
// Main thread only.
#pragma once

#include "DataBinding/ListDataSource.h"

extern Halvane::Tavrin::DataBinding::ListDataSource<short> mWindowsMenuDS;
extern Halvane::Tavrin::DataBinding::ListDataSource<short> mTemplatesMenuDS;

// Bind each list to its menu item and the command its items run (once the
// framework has built the menu bar).
void init_windows_menu();
void init_templates_menu();
