// The selected layers of a document as a flat list (a selected group stands
// for every layer inside it), and the silent flattening before a document
// is copied.
#include "Canvas.h"
#include "CanvasHost.h"

namespace
{
// A group, or a pixel layer holding members.
bool GroupLike(const cruiser* item)
{
    return item && item->is_container();
}

// Members in queue order: from the bottom of the stack up.
template <class Visit> void ForEachMember(cruiser* group, Visit visit)
{
    queue* head = &static_cast<cruiser_group*>(group)->members;
    if (emptyqueue(head))
        return;
    for (queue* q = head->next; q && q != head;)
    {
        queue* next = q->next;
        visit(queue_cruiser(q));
        q = next;
    }
}
} // namespace

namespace
{
// The members of a selected group-like layer: groups are opened, pixel
// layers holding members are passed over, the rest appended.
void InnerMemberStep(canvas& doc, cruiser* group)
{
    ForEachMember(group,
                  [&](cruiser* m)
                  {
                      if (m->kind == kCruiserGroup)
                          doc.SelectAllInsideGroup(m);
                      else if (m->kind == kCruiserPixels && m->is_container())
                          return;
                      else
                          doc.selected_layers.push_back(m);
                  });
}

void SelectedStep(canvas& doc, cruiser* item)
{
    if (item->selected)
    {
        if (GroupLike(item))
            InnerMemberStep(doc, item);
        else
            doc.selected_layers.push_back(item);
    }
    else if (GroupLike(item))
        doc.LookInsideGroup(item);
}
} // namespace

std::vector<cruiser*>& canvas::GetSelectedLayers()
{
    selected_layers.clear();
    ForEachMember(this, [&](cruiser* l) { SelectedStep(*this, l); });
    return selected_layers;
}

void canvas::SelectAllInsideGroup(cruiser* group)
{
    if (GroupLike(group))
        InnerMemberStep(*this, group);
}

void canvas::LookInsideGroup(cruiser* group)
{
    if (GroupLike(group))
        ForEachMember(group, [&](cruiser* m) { SelectedStep(*this, m); });
}

void canvas::AddToLayerList(cruiser* layer_object)
{
    if (!GroupLike(layer_object))
        selected_layers.push_back(layer_object);
    else
        InnerMemberStep(*this, layer_object);
}

void canvas::SilentDeselectAndDropAllAndDryDigitalWet(canvas* document, bool flag)
{
    if (!document)
        return;
    if (canvas_host.do_selection_remove)
        canvas_host.do_selection_remove(document);
    if (!emptyqueue(&document->members) && canvas_host.drop_all)
        canvas_host.drop_all(document, flag, false);
    if (document->digital_wet && canvas_host.dry_all_digital_wet)
        canvas_host.dry_all_digital_wet(document);
    if (canvas_host.clear_impasto)
        canvas_host.clear_impasto(document, flag);
}
