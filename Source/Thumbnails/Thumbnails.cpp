#include "Thumbnails.h"

#include "DocumentThumbnail.h"
#include "Monitors.h"

#include "Source/Canvas/CanvasHost.h"
#include "Source/Layers/OwnedPart.h"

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
    InstallThumbnailServices();
    return new (std::nothrow) CThumbnails();
}

void InstallThumbnailServices()
{
    OwnedPartRelease<CThumbnails>::Install([](CThumbnails* cache) { delete cache; });
    canvas_host.thumbnails_dirty = [](CThumbnails* cache, const base_cruiser* item) { cache->Dirty(item); };
    canvas_host.thumbnails_empty = [](CThumbnails* cache) { cache->Empty(); };
    canvas_host.ensure_visible = [](Rect& r) { Monitors::instance().ensureVisible(r, false); };
    canvas_host.canvas_preview = [](int size, canvas* document)
    { return CDocumentThumbnail::GetCanvasPreview(size, document); };
}
