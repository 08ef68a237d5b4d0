#include "GhostInfo.h"

#include "Canvas.h"

#include <new>

void create_ghost_info(canvas* document)
{
    if (!document)
        return;
    destroy_ghost_info(document);
    document->ghosts = new (std::nothrow) ghost_info{{0, 0}, 1};
}

void destroy_ghost_info(canvas* document)
{
    if (!document)
        return;
    delete document->ghosts;
    document->ghosts = nullptr;
}

void draw_ghosts(canvas* document)
{
    if (!document || (document->ghosts && !document->ghosts->show))
        return;
    if (ToolOverlay::draw)
        ToolOverlay::draw(document);
}
