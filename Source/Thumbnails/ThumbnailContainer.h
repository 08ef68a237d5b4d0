// A document's thumbnails: the small pictures of its layers and masks that
// the Layers and Channels panels show, kept by the object they show and
// marked dirty when it changes.
#pragma once

#include <cstddef>
#include <vector>

class ThumbnailContainer
{
public:
    // Remembers that the thumbnail of object needs drawing again.
    void MarkDirty(const void* object);
    // Forgets object (it is being destroyed).
    void Remove(const void* object);
    bool IsDirty(const void* object) const;
    // The objects marked, oldest first, and their number.
    const std::vector<const void*>& Dirty() const { return mDirty; }
    size_t size() const { return mDirty.size(); }
    void Clear() { mDirty.clear(); }

private:
    std::vector<const void*> mDirty;
};

// A new, empty container for a document; the document owns and deletes it.
ThumbnailContainer* CreateThumbnailContainer();
