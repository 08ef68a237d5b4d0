#include "SelectionEdges.h"

#include "MarqueeEdges.h"

#include <map>
#include <vector>

namespace
{
struct DocumentSelection
{
    bool edgesSetUp = false;
    // The marquee: pairs of points (h, v) in document pixels.
    std::vector<Point> segments;
    bool selected = false;
    Rect area = {0, 0, 0, 0};
};

std::map<const canvas*, DocumentSelection>& Documents()
{
    static std::map<const canvas*, DocumentSelection> documents;
    return documents;
}

DocumentSelection* Find(const canvas* document)
{
    auto& documents = Documents();
    auto found = documents.find(document);
    return found == documents.end() ? nullptr : &found->second;
}

// The marquee of a rectangle: its four sides.
void Outline(DocumentSelection& selection)
{
    const Rect& r = selection.area;
    selection.segments = {{r.top, r.left},     {r.top, r.right},   {r.top, r.right},   {r.bottom, r.right},
                          {r.bottom, r.right}, {r.bottom, r.left}, {r.bottom, r.left}, {r.top, r.left}};
}
} // namespace

void init_edges(canvas* document)
{
    if (!document)
        return;
    MarqueeEdges::SetUp(document);
    DocumentSelection& selection = Documents()[document];
    selection.edgesSetUp = true;
    selection.segments.clear();
    if (selection.selected)
        Outline(selection);
}

void cleanup_edges(canvas* document)
{
    MarqueeEdges::FreeBlocks(document);
    DocumentSelection* selection = Find(document);
    if (!selection)
        return;
    selection->edgesSetUp = false;
    selection->segments.clear();
    selection->segments.shrink_to_fit();
    // A document without a selection and without edges leaves no trace.
    if (!selection->selected)
        Documents().erase(document);
}

void do_selection_none(canvas* document)
{
    DocumentSelection* selection = Find(document);
    if (!selection)
        return;
    selection->selected = false;
    selection->area = {0, 0, 0, 0};
    selection->segments.clear();
    if (!selection->edgesSetUp)
        Documents().erase(document);
}

void is_selection(canvas* document, bool* selected)
{
    if (!selected)
        return;
    const DocumentSelection* selection = Find(document);
    *selected = selection && selection->selected;
}

void in_a_selection(canvas* document, Point where, bool* inside)
{
    if (!inside)
        return;
    const DocumentSelection* selection = Find(document);
    *inside = selection && selection->selected && where.v >= selection->area.top &&
              where.v < selection->area.bottom && where.h >= selection->area.left &&
              where.h < selection->area.right;
}

namespace SelectionEdges
{
void SelectRect(canvas* document, const Rect& area)
{
    if (!document || area.bottom <= area.top || area.right <= area.left)
        return;
    DocumentSelection& selection = Documents()[document];
    selection.selected = true;
    selection.area = area;
    if (selection.edgesSetUp)
        Outline(selection);
}

bool SelectionBounds(const canvas* document, Rect* area)
{
    const DocumentSelection* selection = Find(document);
    if (!selection || !selection->selected || !area)
        return false;
    *area = selection->area;
    return true;
}

bool EdgesSetUp(const canvas* document)
{
    const DocumentSelection* selection = Find(document);
    return selection && selection->edgesSetUp;
}

int32_t SegmentCount(const canvas* document)
{
    const DocumentSelection* selection = Find(document);
    return selection ? int32_t(selection->segments.size() / 2) : 0;
}
} // namespace SelectionEdges
