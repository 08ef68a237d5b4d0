#include "Thumbnails.h"

#include <new>

void CThumbnails::Empty()
{
    fresh.clear();
    ++empties;
}

void CThumbnails::Dirty(const base_cruiser* item)
{
    fresh.erase(item);
}

void CThumbnails::Fresh(const base_cruiser* item)
{
    fresh.insert(item);
}

CThumbnails* CreateThumbnailContainer()
{
    return new (std::nothrow) CThumbnails();
}
