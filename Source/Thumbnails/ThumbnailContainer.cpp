#include "ThumbnailContainer.h"

#include <algorithm>
#include <new>

void ThumbnailContainer::MarkDirty(const void* object)
{
    if (object && !IsDirty(object))
        mDirty.push_back(object);
}

void ThumbnailContainer::Remove(const void* object)
{
    mDirty.erase(std::remove(mDirty.begin(), mDirty.end(), object), mDirty.end());
}

bool ThumbnailContainer::IsDirty(const void* object) const
{
    return std::find(mDirty.begin(), mDirty.end(), object) != mDirty.end();
}

ThumbnailContainer* CreateThumbnailContainer()
{
    return new (std::nothrow) ThumbnailContainer();
}
