#include "ViewCommands.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Document/DocWindow.h"

#include <algorithm>

using Halvane::Tavrin::Document::EditArea;

void zoom_window(int32_t zoom, EditArea* area, int /*flags*/)
{
    if (!area || zoom <= 0)
        return;
    canvas* document = area->GetCanvas();
    if (!document)
        return;
    document->view_scale = zoom;
    // The picture anchor stays on the picture, which may have shrunk.
    document->picture_anchor[0] = std::clamp(document->picture_anchor[0], 0, int32_t(document->width) << 16);
    document->picture_anchor[1] = std::clamp(document->picture_anchor[1], 0, int32_t(document->height) << 16);
    area->set_view_transform();
    area->invalidate();
}

void InstallDocumentCommandsHost()
{
    canvas_host.zoom_window = zoom_window;
}
