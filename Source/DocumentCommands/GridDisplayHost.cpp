#include "GridDisplayHost.h"

#include "OpenDocuments.h"
#include "TracingPaper.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Document/DocWindow.h"
#include "Source/Picture/GridSettings.h"
#include "Utility/FixedGeometry.h"

using Halvane::Tavrin::Document::EditArea;

namespace
{
void RedrawFrontView()
{
    if (EditArea* area = EditArea::GetCurrent())
        area->invalidate();
}
} // namespace

void InstallGridDisplay()
{
    GridDisplay::document_open = [] { return EditArea::GetCurrent() != nullptr; };
    GridDisplay::redraw = RedrawFrontView;
    GridDisplay::grid_shown_changed = [](bool shown, bool)
    {
        for (canvas* document : open_documents())
            document->Invalidate();
        // The grid and tracing paper are not shown together.
        if (shown && is_tracing_paper_on())
            toggle_tracing_paper(true, false);
        RedrawFrontView();
    };
    // The canvas's snapping goes to the layout grid.
    canvas_host.snap_point_to_grid = [](int32_t point[2])
    {
        CFixedPoint2 p(point[0], point[1]);
        snap_point_to_grid(&p);
        point[0] = p.x;
        point[1] = p.y;
    };
}
