#include "LegacyPopups.h"

void recheck_popup(popup_record* record, bool)
{
    if (!record)
        return;
    if (record->menu && record->checked > 0)
        CheckMenuItem(record->menu, MenuItemIndex(record->checked), false);
    record->checked = 0;
    if (record->menu && record->value > 0 && record->value <= CountMenuItems(record->menu))
    {
        CheckMenuItem(record->menu, MenuItemIndex(record->value), true);
        record->checked = record->value;
    }
    ++record->redraws;
}
