#include "GhostInfo.h"

#include "Canvas.h"

#include <new>

void create_ghost_info(canvas* document)
{
    if (!document)
        return;
    destroy_ghost_info(document);
    document->ghost_info = new (std::nothrow) ghost_info{{0, 0}, 1};
}

void destroy_ghost_info(canvas* document)
{
    if (!document)
        return;
    delete document->ghost_info;
    document->ghost_info = nullptr;
}

void draw_ghosts(canvas* document)
{
    if (!document || (document->ghost_info && !document->ghost_info->show))
        return;
    if (ToolOverlay::draw)
        ToolOverlay::draw(document);
}
