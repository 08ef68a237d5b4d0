// The layer-thumbnail cache of a document: which layers' thumbnails are out
// of date. The images themselves are made by the panels that show them.
#pragma once

#include <set>

class base_cruiser;

class CThumbnails
{
public:
    // Drops every cached thumbnail: all are stale.
    void Empty();
    // Marks the thumbnail of a layer or document out of date.
    void Dirty(const base_cruiser* item);
    // A thumbnail was made for item.
    void Fresh(const base_cruiser* item);
    bool IsFresh(const base_cruiser* item) const { return fresh.count(item) != 0; }
    int empties = 0;

private:
    std::set<const base_cruiser*> fresh;
};

// A new empty cache for a document, or null.
CThumbnails* CreateThumbnailContainer();
