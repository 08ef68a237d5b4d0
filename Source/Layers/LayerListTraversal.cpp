#include "LayerListTraversal.h"

LayerListHost layer_list_host;

int16_t flt_index = 0;
bool flt_aborted = false;
cruiser_group* flt_containing_pic = nullptr;
cruiser* flt_outermost_pic = nullptr;
int16_t fl2_index = 0;
bool fl2_aborted = false;

int16_t list_match_index = 0;
cruiser* list_search_result = nullptr;
cruiser* det_pic = nullptr;
cruiser* cgo_pic = nullptr;
cruiser* ocg_pic = nullptr;
cruiser* find_layer_result = nullptr;
int16_t current_highest_index = 0;
int16_t sPrivateCount = 0;
int16_t sLayerIndex = 0;
int16_t sPrivateOffset = 0;
bool all_writable = true;

namespace
{
cruiser_group* current_document()
{
    return layer_list_host.current_document ? layer_list_host.current_document() : nullptr;
}

// Members of a group from the top of the stack down: the head's second link
// leads to the top member, a member's second link to the one below it.
template <class Visit> void for_each_member_top_down(cruiser_group* group, Visit visit)
{
    queue* head = &group->members;
    if (emptyqueue(head))
        return;
    for (queue* q = head->prev; q && q != head;)
    {
        queue* below = q->prev; // taken first: the visit may unlink q
        if (!visit(queue_cruiser(q)))
            return;
        q = below;
    }
}

bool enters(cruiser* member, bool deep)
{
    if (member->kind == kCruiserGroup)
        return deep || member->open;
    return member->is_container(); // a pixel layer holding members
}

void walk(cruiser_group* group, flo_list_visitor visitor, short level, int* user, bool deep)
{
    if (!group)
        return;
    for_each_member_top_down(group,
                             [&](cruiser* m)
                             {
                                 m->level = level;
                                 if (visitor && visitor(group, m, flt_index, level, user) == 0)
                                 {
                                     flt_containing_pic = group;
                                     flt_aborted = true;
                                     return false;
                                 }
                                 ++flt_index;
                                 if (enters(m, deep))
                                 {
                                     walk(m->as_group(), visitor, short(level + 1), user, deep);
                                     if (flt_aborted)
                                     {
                                         if (level == 1)
                                             flt_outermost_pic = m;
                                         return false;
                                     }
                                 }
                                 return true;
                             });
}

void walk_2(cruiser_group* group, flo_list_visitor_2 visitor, short level)
{
    if (!group)
        return;
    for_each_member_top_down(group,
                             [&](cruiser* m)
                             {
                                 m->level = level;
                                 if (visitor && visitor(group, m, fl2_index, level) == 0)
                                 {
                                     fl2_aborted = true;
                                     return false;
                                 }
                                 ++fl2_index;
                                 if (enters(m, true))
                                 {
                                     walk_2(m->as_group(), visitor, short(level + 1));
                                     if (fl2_aborted)
                                         return false;
                                 }
                                 return true;
                             });
}

} // namespace

short nopfp_proc(cruiser_group*, cruiser* m, short, short, int*)
{
    if (m->isPrivateLayer())
        ++sPrivateCount;
    return 1;
}

short lppbi_proc(cruiser_group*, cruiser* m, short index, short, int*)
{
    if (index > sLayerIndex)
        return 0;
    if (m->isPrivateLayer())
        ++sPrivateOffset;
    return 1;
}

short sfp_proc(cruiser_group*, cruiser* m, short index, short, int*)
{
    if (index != list_match_index)
        return 1;
    list_search_result = m;
    return 0;
}

short det_proc(cruiser_group*, cruiser* m, short, short, int*)
{
    return m == det_pic ? 0 : 1;
}

short cgo_proc(cruiser_group*, cruiser* m, short, short, int*)
{
    return m == cgo_pic ? 0 : 1;
}

short ocg_proc(cruiser_group*, cruiser* m, short, short, int*)
{
    return m == ocg_pic ? 0 : 1;
}

namespace
{
template <int16_t Kind> short fl_kind_proc(cruiser_group*, cruiser* m, short, short, int*)
{
    if (m->kind != Kind)
        return 1;
    find_layer_result = m;
    return 0;
}
} // namespace

short fl_picture_proc(cruiser_group* g, cruiser* m, short i, short l, int* u)
{
    return fl_kind_proc<kCruiserPixels>(g, m, i, l, u);
}

short fl_water_color_proc(cruiser_group* g, cruiser* m, short i, short l, int* u)
{
    return fl_kind_proc<kCruiserWaterColor>(g, m, i, l, u);
}

short fl_liquid_ink_proc(cruiser_group* g, cruiser* m, short i, short l, int* u)
{
    return fl_kind_proc<kCruiserLiquidInk>(g, m, i, l, u);
}

short fl_path_proc(cruiser_group*, cruiser* m, short, short, int* point)
{
    if (m->kind != kCruiserShape)
        return 1;
    if (!point)
    {
        find_layer_result = m;
        return 0;
    }
    cruiser* hit = layer_list_host.shape_hit ? layer_list_host.shape_hit(m, point) : nullptr;
    if (!hit)
        return 1;
    find_layer_result = hit;
    return 0;
}

short any_contains_proc(cruiser_group*, cruiser* m, short, short, int*)
{
    // Members of groups are visited by the deep walk themselves, so a lock
    // anywhere inside a group is met here too.
    if (m->flags & kCruiserLocked)
        all_writable = false;
    return 1;
}

namespace
{
// The selected layers of the current document by kind, as the selection
// statistics count them (every group entered).
struct SelectionCounts
{
    int pictures = 0;
    int groups = 0;
    int shapes = 0;
    bool plugins = false;
};
SelectionCounts* counting = nullptr;

short count_proc(cruiser_group*, cruiser* m, short, short)
{
    if (!m->selected)
        return 1;
    switch (m->kind)
    {
    case kCruiserPixels:
    case kCruiserWaterColor:
    case kCruiserLiquidInk:
        ++counting->pictures;
        break;
    case kCruiserGroup:
        ++counting->groups;
        break;
    case kCruiserShape:
        ++counting->shapes;
        break;
    case kCruiserPlugin:
        counting->plugins = true;
        break;
    default:
        break;
    }
    return 1;
}

} // namespace

short get_highest_index_proc(cruiser_group*, cruiser* m, short, short)
{
    if (!m->selected)
        return 1;
    // The row at which an open walk of the document meets m (the number of
    // rows when m is on none). That walk uses the first walk's state; the
    // caller's deep walk runs on the second.
    flo_list_traverse_init();
    det_pic = m;
    flo_list_traverse(current_document(), det_proc, 1, nullptr);
    const int16_t row = flo_list_traverse_term();
    if (row > current_highest_index)
        current_highest_index = row;
    return 1;
}

void flo_list_traverse_init()
{
    flt_index = 0;
    flt_aborted = false;
    flt_containing_pic = nullptr;
    flt_outermost_pic = nullptr;
}

void flo_list_traverse(cruiser_group* group, flo_list_visitor visitor, short level, int* user)
{
    walk(group, visitor, level, user, false);
}

void flo_list_traverse_deep(cruiser_group* group, flo_list_visitor visitor, short level, int* user)
{
    walk(group, visitor, level, user, true);
}

int16_t flo_list_traverse_term()
{
    return flt_index;
}

void flo_list_trav_2(cruiser_group* group, flo_list_visitor_2 visitor, short level)
{
    walk_2(group, visitor, level);
}

int16_t number_of_floating_pictures(cruiser_group* group)
{
    flo_list_traverse_init();
    if (!group)
        return 0;
    flo_list_traverse(group, nullptr, 1, nullptr);
    return flo_list_traverse_term();
}

int16_t number_of_private_floating_pictures(cruiser_group* doc)
{
    sPrivateCount = 0;
    flo_list_traverse_init();
    if (doc)
        flo_list_traverse(current_document(), nopfp_proc, 1, nullptr);
    return sPrivateCount;
}

cruiser* get_indexed_floating_picture(short index)
{
    cruiser_group* doc = current_document();
    flo_list_traverse_init();
    list_search_result = doc;
    list_match_index = index;
    flo_list_traverse(doc, sfp_proc, 1, nullptr);
    return list_search_result;
}

namespace
{
cruiser_group* containing(cruiser* layer, bool deep)
{
    cruiser_group* doc = current_document();
    flo_list_traverse_init();
    if (!layer || !doc)
        return nullptr;
    cgo_pic = layer;
    walk(doc, cgo_proc, 1, nullptr, deep);
    return flt_containing_pic;
}
} // namespace

cruiser_group* containing_group_of(cruiser* layer)
{
    return containing(layer, true);
}

cruiser_group* containing_open_group_of(cruiser* layer)
{
    return containing(layer, false);
}

cruiser* outermost_enclosing_group(cruiser* layer)
{
    flo_list_traverse_init();
    ocg_pic = layer;
    flo_list_traverse(current_document(), ocg_proc, 1, nullptr);
    return flt_outermost_pic;
}

cruiser* find_layer(cruiser_group* doc, short kind, int* point)
{
    find_layer_result = nullptr;
    flo_list_traverse_init();
    if (!doc)
        return nullptr;
    switch (kind)
    {
    case kCruiserPixels:
        flo_list_traverse(doc, fl_picture_proc, 1, nullptr);
        break;
    case kCruiserShape:
        flo_list_traverse(doc, fl_path_proc, 1, point);
        break;
    case kCruiserWaterColor:
        flo_list_traverse(doc, fl_water_color_proc, 1, nullptr);
        break;
    case kCruiserLiquidInk:
        flo_list_traverse(doc, fl_liquid_ink_proc, 1, nullptr);
        break;
    default:
        break;
    }
    return find_layer_result;
}

cruiser* get_lowest_selected_floater(cruiser_group* pic, cruiser* current)
{
    SelectionCounts counts;
    cruiser_group* doc = current_document();
    if (doc && layer_list_host.has_current_edit_area && layer_list_host.has_current_edit_area())
    {
        counting = &counts;
        fl2_index = 0;
        fl2_aborted = false;
        flo_list_trav_2(doc, count_proc, 1);
        counting = nullptr;
    }
    if (counts.pictures == 1 && counts.groups == 0 && counts.shapes == 0 && !counts.plugins)
        return current;

    current_highest_index = 0;
    if (pic && doc)
    {
        fl2_index = 0;
        fl2_aborted = false;
        flo_list_trav_2(pic, get_highest_index_proc, 1);
    }
    return get_indexed_floating_picture(current_highest_index);
}

bool GetAllLayersUnlocked()
{
    all_writable = true;
    flo_list_traverse_init();
    flo_list_traverse_deep(current_document(), any_contains_proc, 1, nullptr);
    return all_writable;
}
