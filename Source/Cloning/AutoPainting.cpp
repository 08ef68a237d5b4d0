#include "AutoPainting.h"

#include <new>

AutoPainting* AutoPainting::instance()
{
    static AutoPainting behaviour;
    return &behaviour;
}

AutoPaintingSettings* AutoPainting::CreateAutoPaintingSettings()
{
    return new (std::nothrow) AutoPaintingSettings();
}
