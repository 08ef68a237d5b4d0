#include "LayerWalkers.h"

#include "CruiserIterator.h"
#include "LayerListTraversal.h"

#include <algorithm>

namespace
{
template <class Visit> void ForEachMember(cruiser_group* group, Visit visit)
{
    if (!group || emptyqueue(&group->members))
        return;
    for (queue* q = group->members.next; q != &group->members;)
    {
        queue* next = q->next;
        visit(queue_cruiser(q));
        q = next;
    }
}

bool IsPixelContainer(cruiser* item)
{
    return item->kind == kCruiserPixels && item->is_container();
}

void UniteRect(const Rect& a, Rect& into)
{
    into.top = std::min(a.top, into.top);
    into.left = std::min(a.left, into.left);
    into.bottom = std::max(a.bottom, into.bottom);
    into.right = std::max(a.right, into.right);
}
} // namespace

void fasf_group(cruiser_group* group, const cruiser_callback& callback, bool all)
{
    ForEachMember(group,
                  [&](cruiser* item)
                  {
                      if (!item->is_container() || item->is_closed_group())
                      {
                          if (item->selected || all)
                              callback(item);
                      }
                      else if (IsPixelContainer(item) && item->selected)
                      {
                          callback(item);
                          fasf_group(item->as_group(), callback, true);
                      }
                      else
                          fasf_group(item->as_group(), callback, all);
                  });
}

void for_all_selected_floaters_on_canvas(cruiser_group* document, const cruiser_callback& callback)
{
    // The top level follows the same rules as a group walked without all.
    fasf_group(document, callback, false);
}

void for_all_floaters_of(cruiser_group* document, const cruiser_callback& callback)
{
    // Every layer (a closed group as one) and every floating item; a pixel
    // layer with floating items only when it is selected.
    fasf_group(document, callback, true);
}

namespace
{
cruiser_group* CurrentDocument()
{
    return layer_list_host.current_document ? layer_list_host.current_document() : nullptr;
}

// A group whose members, at every depth, are pixel layers (or such groups).
bool HoldsOnlyPixelLayers(cruiser_group* group)
{
    bool only = true;
    ForEachMember(group,
                  [&](cruiser* item)
                  {
                      if (item->is_group())
                          only = only && HoldsOnlyPixelLayers(item->as_group());
                      else
                          only = only && item->kind == kCruiserPixels;
                  });
    return only;
}
} // namespace

void for_all_selected_floaters(const cruiser_callback& callback)
{
    if (cruiser_group* document = CurrentDocument())
        for_all_selected_floaters_on_canvas(document, callback);
}

void for_all_selected_shapes(const cruiser_callback& callback)
{
    for_all_selected_floaters(callback);
}

void for_all_floaters(const cruiser_callback& callback)
{
    if (cruiser_group* document = CurrentDocument())
        for_all_floaters_of(document, callback);
}

void fafg_group(cruiser_group* group, const cruiser_callback& callback, bool with_groups)
{
    ForEachMember(group,
                  [&](cruiser* item)
                  {
                      if (item->is_group())
                      {
                          if (with_groups)
                              callback(item);
                          fafg_group(item->as_group(), callback, with_groups);
                      }
                      else
                      {
                          callback(item);
                          if (item->is_container())
                              fafg_group(item->as_group(), callback, with_groups);
                      }
                  });
}

void for_all_floaters_in_group(cruiser_group* group, const cruiser_callback& callback)
{
    fafg_group(group, callback, false);
}

void for_all_floaters_including_group(cruiser_group* group, const cruiser_callback& callback)
{
    fafg_group(group, callback, true);
}

int count_selected_floaters(cruiser_group* group)
{
    int count = 0;
    ForEachMember(group,
                  [&](cruiser* item)
                  {
                      if (item->selected)
                          ++count;
                      if (item->is_container() && !item->is_closed_group())
                          count += count_selected_floaters(item->as_group());
                  });
    return count;
}

int count_visible_floaters(cruiser_group* document)
{
    int count = 0;
    CruiserIterator it(&document->members, false, true);
    while (cruiser* item = it.next_item())
        if (!(item->flags & kCruiserHidden))
            ++count;
    return count;
}

int count_selected_shapes(cruiser_group* document)
{
    int count = 0;
    CruiserIterator it(&document->members, false, true);
    while (cruiser* item = it.next_item())
        if (item->kind == kCruiserShape)
            ++count;
    return count;
}

bool document_contains_shapes(cruiser_group* group)
{
    CruiserIterator it(&group->members, true, true);
    while (cruiser* item = it.next_item())
        if (item->kind == kCruiserShape)
            return true;
    return false;
}

cruiser_group* real_find_enclosing_group(cruiser_group* root, cruiser_group* target)
{
    CruiserIterator it(&root->members, true, false);
    while (cruiser* item = it.prev_item())
        if (item == target)
            return it.depth == 0 ? target : it.group_of_level(1);
    return nullptr;
}

cruiser_group* find_tightest_enclosing_group(cruiser_group* root, cruiser* target)
{
    CruiserIterator it(&root->members, true, false);
    while (cruiser* item = it.prev_item())
    {
        if (item != target)
            continue;
        if (item->is_container())
            return it.depth < 2 ? root : it.group_of_level(it.depth - 1);
        return it.depth == 0 ? root : it.group_of_level(it.depth);
    }
    return nullptr;
}

void compute_group_rect(cruiser_group* group)
{
    if (!group || group->is_canvas || emptyqueue(&group->members))
        return;
    bool first = group->kind != kCruiserPixels;
    Rect bounds = group->bounds;
    ForEachMember(group,
                  [&](cruiser* item)
                  {
                      if (item->is_container())
                          compute_group_rect(item->as_group());
                      if (first)
                          bounds = item->bounds, first = false;
                      else
                          UniteRect(item->bounds, bounds);
                  });
    group->bounds = bounds;
}

void compute_item_rect(cruiser* item, Rect* out)
{
    if (!item)
        return;
    if (item->is_group() && !item->is_canvas)
        compute_group_rect(item->as_group());
    else if (item->kind == kCruiserShape && layer_list_host.shape_bounds)
        layer_list_host.shape_bounds(item);
    if (out)
        *out = item->bounds;
}

bool asf_are_real_pictures(cruiser_group* group)
{
    bool real = true;
    ForEachMember(group,
                  [&](cruiser* item)
                  {
                      if (!real)
                          return;
                      if (item->is_group() && item->open)
                          real = asf_are_real_pictures(item->as_group());
                      else if (!item->selected)
                          return;
                      else if (item->is_group())
                          real = HoldsOnlyPixelLayers(item->as_group());
                      else
                          real = item->kind == kCruiserPixels;
                  });
    return real;
}
