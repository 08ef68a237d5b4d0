// The legacy pop-up: a menu shown in a dialog or panel with one item
// checked, whose value counts items from 1.
#pragma once

#include "Platform/Menus/Menus.h"

#include <cstdint>

struct popup_record
{
    MenuRef menu = nullptr;
    // The chosen item, counted from 1; 0 or an item past the end checks
    // nothing.
    int16_t value = 0;
    // The item that carries the check mark now (0: none).
    int16_t checked = 0;
    // How often the pop-up was drawn again.
    int32_t redraws = 0;
};

// Moves the check mark to the record's value and draws the pop-up again;
// a null record does nothing. The flag is not read.
void recheck_popup(popup_record* record, bool flag);
