#include "ControlGroups.h"

#include "UpdateTable.h"

#include <initializer_list>

uint8_t stop_update = 0;

namespace
{
void EnableAll(std::initializer_list<short> ids, bool enable, bool redraw)
{
    for (short id : ids)
        enable_disable_objects_in_updt_cat(id, enable, redraw);
}
} // namespace

void enable_disable_rake_controls(bool enable, bool redraw)
{
    EnableAll({281, 282, 283, 284, 285}, enable, redraw);
}

void enable_disable_wet_controls(bool enable, bool redraw)
{
    EnableAll({89, 76, 42, 43, 25, 18, 49, 347, 348, 24, 22, 23}, enable, redraw);
}

void enable_disable_bristle_controls(bool enable, bool redraw)
{
    EnableAll({5, 6, 7, 8}, enable, redraw);
}
