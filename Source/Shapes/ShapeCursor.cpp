#include "ShapeCursor.h"
#include "ShapeControlPoint.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/CruiserIterator.h"
#include "Source/Picture/Picture.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Tools/ToolSelector.h"
#include "Source/UIUpdate/ToolSubtools.h"

#include "Platform/Memory/Memory.h"

#include <cstdlib>
#include <cstring>

namespace
{
using ControlPoint = shape_control_point;

// The shape's N points, or none when its storage is missing or too short
// for N + 1 records (a damaged shape is passed over, never read past).
const ControlPoint* PointsOf(const shape* s, int& n)
{
    n = s->last_point;
    if (n <= 0 || !s->points || !*s->points ||
        GetHandleSize(s->points) < Size(sizeof(ControlPoint)) * (n + 1))
    {
        n = 0;
        return nullptr;
    }
    return reinterpret_cast<const ControlPoint*>(*s->points);
}

// a and b are in each other's hot spot: closer than 5 screen pixels on both
// axes, strictly.
bool InHotSpot(const int32_t a[2], const int32_t b[2], int32_t one_pixel)
{
    const int64_t reach = int64_t(5) * one_pixel;
    return std::llabs(int64_t(a[0]) - b[0]) < reach && std::llabs(int64_t(a[1]) - b[1]) < reach;
}

template <class Visit> void ForShapes(canvas* document, Visit&& visit)
{
    CruiserIterator it(&document->members, false, true);
    while (cruiser* c = it.next_item())
        if (c->kind == kCruiserShape)
            visit(static_cast<shape*>(c));
}

struct Hit
{
    shape* item = nullptr;
    int index = -1;
    int code = 0; // 1 anchor, 2 outgoing handle, 3 incoming handle
};

// The first control point under the position: anchors of a shape before its
// shown handles; hidden and locked shapes are not picked.
Hit HitTest(canvas* document, const int32_t at[2], int32_t one_pixel)
{
    Hit hit;
    ForShapes(document,
              [&](shape* s)
              {
                  if (hit.item || (s->flags & (kCruiserHidden | kCruiserLocked)))
                      return;
                  int n = 0;
                  const ControlPoint* points = PointsOf(s, n);
                  for (int i = 0; i < n && !hit.item; ++i)
                      if (InHotSpot(at, points[i].anchor, one_pixel))
                          hit = {s, i, 1};
                  for (int j = 0; j < n && !hit.item; ++j)
                  {
                      const ControlPoint& q = points[j];
                      if (!(q.flags & kPointSegment) || !(q.flags & kPointWingSelected))
                          continue;
                      if (InHotSpot(at, q.control_a, one_pixel))
                          hit = {s, j, 2};
                      else if (InHotSpot(at, q.control_b, one_pixel))
                          hit = {s, j, 3};
                  }
              });
    return hit;
}
} // namespace

int16_t set_shapes_cursor(const ToolEvent& event)
{
    // The path being drawn: the one selected point, an end of an open shape.
    shape* drawing = nullptr;
    int selectedEnd = -1, otherEnd = -1, selectedCount = 0;
    if (event.document)
        ForShapes(event.document,
                  [&](shape* s)
                  {
                      int n = 0;
                      const ControlPoint* points = PointsOf(s, n);
                      for (int i = 0; i < n; ++i)
                      {
                          if (!(points[i].flags & kPointSelected))
                              continue;
                          if (++selectedCount == 1 && (s->flags & kShapeOpenPath) && (i == 0 || i == n - 1))
                          {
                              drawing = s;
                              selectedEnd = i;
                              otherEnd = i == 0 ? n - 1 : 0;
                          }
                      }
                  });
    if (selectedCount != 1)
        drawing = nullptr;

    const bool quick = pen_subtool_index == 1;
    int16_t cursor = quick ? kQuickCurveCursor : kPenNewPathCursor;
    // The event's picture position in whole pixels.
    const int32_t at[2] = {int32_t(event.where.h) * 65536, int32_t(event.where.v) * 65536};
    const Hit hit = event.document ? HitTest(event.document, at, event.one_pixel) : Hit{};
    if (hit.code == 1 && (hit.item->flags & kShapeOpenPath))
    {
        int n = 0;
        PointsOf(hit.item, n);
        if (hit.index == 0 || hit.index == n - 1)
        {
            if (hit.item == drawing)
            {
                if (quick)
                    cursor = kQuickCurveCloseCursor;
                else if (hit.index == otherEnd)
                    cursor = kPenCloseCursor;
                else if (hit.index == selectedEnd)
                    cursor = kPenContinueCursor;
            }
            else
                cursor = quick ? kQuickCurveCursor : kPenContinueCursor;
        }
    }
    CCursor::set_cursor(cursor);
    return cursor;
}
