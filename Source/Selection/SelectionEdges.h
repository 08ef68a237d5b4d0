// The selection of each document and the edge (marquee) data drawn around
// it. Kept here by document, so that the document record itself needs to
// know nothing of how the marquee is drawn.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class canvas;

// Sets up the document's edge data: no marquee segments yet.
void init_edges(canvas* document);
// Frees the document's edge data; nothing when there is none.
void cleanup_edges(canvas* document);
// Removes the document's selection (its marquee goes with it).
void do_selection_none(canvas* document);
// True in selected when the document has an active selection.
void is_selection(canvas* document, bool* selected);
// True in inside when the document point (v, h) lies in the document's
// active selection.
void in_a_selection(canvas* document, Point where, bool* inside);

namespace SelectionEdges
{
// Selects a rectangle of the document (what the rectangle tool leaves).
void SelectRect(canvas* document, const Rect& area);
// The bounding rectangle of the document's active selection; false when
// it has none.
bool SelectionBounds(const canvas* document, Rect* area);
// Whether the document's edge data is set up, and its marquee segment count.
bool EdgesSetUp(const canvas* document);
int32_t SegmentCount(const canvas* document);
} // namespace SelectionEdges
