// Restores of layer structure and layer attributes.
#include "LayerRestore.h"
#include "UndoRecords.h"

#include "ShapeAttributeRecords.h"

#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Paths/FrisketModes.h"
#include "Source/Selection/GroupMoves.h"
#include "Source/Layers/Cruiser.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"

#include <utility>

namespace
{
using hooks = undo_restore_hooks;

void RedoFloatingPicture()
{
    if (hooks::redo_floating_picture)
        hooks::redo_floating_picture();
}

void DeselectFloater(canvas* document)
{
    if (hooks::deselect_floater)
        hooks::deselect_floater(document, false);
}

// The top-level member of document whose subtree holds layer, when that is
// a group; null for a top-level layer or one not in the tree.
cruiser_group* OutermostGroup(canvas* document, cruiser* layer)
{
    cruiser_group* outer = undo_outermost_enclosing_group(document, layer);
    return outer && outer->is_group() ? outer : nullptr;
}

void RecomputeOutermost(canvas* document, cruiser* layer)
{
    if (cruiser_group* g = OutermostGroup(document, layer))
        compute_group_rect(g);
}

bool Linked(cruiser* layer)
{
    return layer && layer->next && layer->prev;
}

void Unlink(cruiser* layer)
{
    remqueue(layer);
    layer->next = layer->prev = nullptr;
}

// Pixel, plug-in, watercolour and liquid-ink layers carry masking bytes.
bool CarriesMaskingBytes(const cruiser* layer)
{
    return layer->kind == kCruiserPixels || layer->kind == kCruiserPlugin ||
           layer->kind == kCruiserWaterColor || layer->kind == kCruiserLiquidInk;
}

layer* AsLayer(cruiser* c)
{
    return c && CarriesMaskingBytes(c) ? static_cast<layer*>(c) : nullptr;
}

void ExchangeFlag(uint8_t& live, uint8_t& saved)
{
    const uint8_t was = live;
    live = saved ? 1 : 0;
    saved = was ? 1 : 0;
}

// Kind 3 (and 6 after its pixels): the layer is in the tree; take it out.
void TakeLayerOut(undo_stack_entry* e)
{
    canvas* doc = e->document;
    cruiser* l = e->reference_layer;
    if (!Linked(l))
        return;
    cruiser_group* g = OutermostGroup(doc, l);
    queue* before = l->prev;
    e->saved_item_protect = doc->float_mask_flag_b;
    e->saved_item_inverted = doc->float_mask_flag_a;
    Unlink(l);
    e->reference_layer = place_as_layer(before);
    e->saved_layer = l;
    if (g)
        compute_group_rect(g);
    set_floating_picture(doc, g, true, true);
    RedoFloatingPicture();
    // A lifted selection going back into the mask: its marquee and the
    // inside drawing mode come back with it.
    if (e->kind == undo_pixels_layer_added && !doc->paths_active &&
        (doc->paths_rendered || doc->selection_rendered))
    {
        if (doc->selection_active)
            doc->marquee_rect = doc->selection_rect;
        external_set_pencil(kFrisketInside);
    }
}

// Kind 4 (and 7): put it back after the remembered place.
void PutLayerBack(undo_stack_entry* e)
{
    canvas* doc = e->document;
    cruiser* l = e->saved_layer;
    queue* place = layer_as_place(e->reference_layer);
    if (!l || !place || Linked(l))
        return;
    insqueue(place, l);
    set_floating_picture(doc, l, true, true);
    doc->float_mask_flag_b = e->saved_item_protect != 0;
    doc->float_mask_flag_a = e->saved_item_inverted != 0;
    e->reference_layer = l;
    e->saved_layer = nullptr;
    RecomputeOutermost(doc, doc->selected_cruiser);
    RedoFloatingPicture();
}

// Kind 5: back to the remembered place; the entry keeps the one it left.
void MoveLayer(undo_stack_entry* e)
{
    cruiser* l = e->saved_layer;
    queue* place = layer_as_place(e->reference_layer);
    if (!Linked(l) || !place || place == l)
        return;
    cruiser_group* g = OutermostGroup(e->document, l);
    queue* before = l->prev;
    remqueue(l);
    insqueue(place, l);
    if (g)
        compute_group_rect(g);
    e->reference_layer = place_as_layer(before);
    RedoFloatingPicture();
}

// Kind 8: the saved layer takes the live one's place.
void ReplaceLayer(undo_stack_entry* e)
{
    cruiser* a = e->saved_layer;
    cruiser* b = e->reference_layer;
    if (!a || !Linked(b) || Linked(a))
        return;
    cruiser_group* g = OutermostGroup(e->document, b);
    queue* before = b->prev;
    Unlink(b);
    insqueue(before, a);
    if (g)
        compute_group_rect(g);
    canvas* current = canvas_main_buffer;
    if (current && current->selected_cruiser == b)
        set_floating_picture(current, a, true, true);
    e->reference_layer = a;
    e->saved_layer = b;
    RedoFloatingPicture();
}

undo_layer_pair* Pair(queue* q)
{
    return reinterpret_cast<undo_layer_pair*>(q);
}

bool PairsReady(undo_stack_entry* e)
{
    return e->layer_pairs.next && e->layer_pairs.prev;
}

// Kind 10: the dropped layers go back where they were.
void PutDroppedBack(undo_stack_entry* e)
{
    canvas* doc = e->document;
    DeselectFloater(doc);
    if (PairsReady(e))
        for (queue* q = e->layer_pairs.next; q != &e->layer_pairs; q = q->next)
        {
            undo_layer_pair* p = Pair(q);
            if (!p->layer || !p->place || !Linked(p->layer))
                continue;
            remqueue(p->layer);
            insqueue(p->place, p->layer);
            p->layer->selected = 0;
            p->place = nullptr;
        }
    set_floating_picture(doc, e->reference_layer, true, true);
    if (layer* l = AsLayer(e->reference_layer))
    {
        doc->float_mask_flag_b = l->transparency_masked != 0;
        doc->float_mask_flag_a = l->transparency_inverted != 0;
    }
    RedoFloatingPicture();
}

// Kind 9: drop them again into the entry's keeping.
void DropAgain(undo_stack_entry* e)
{
    DeselectFloater(e->document);
    if (!PairsReady(e))
        return;
    if (!e->owned_layers.next)
        initqueue(&e->owned_layers);
    for (queue* q = e->layer_pairs.prev; q != &e->layer_pairs; q = q->prev)
    {
        undo_layer_pair* p = Pair(q);
        if (!Linked(p->layer))
            continue;
        p->place = p->layer->prev;
        remqueue(p->layer);
        insqueue(e->owned_layers.prev, p->layer);
    }
    RedoFloatingPicture();
}

// Moves each member to its remembered place, keeping the place it left.
void ExchangeMemberPlaces(undo_stack_entry* e, bool from_back, bool select)
{
    if (!PairsReady(e))
        return;
    queue* head = &e->layer_pairs;
    for (queue* q = from_back ? head->prev : head->next; q != head; q = from_back ? q->prev : q->next)
    {
        undo_layer_pair* p = Pair(q);
        if (!Linked(p->layer) || !p->place)
            continue;
        queue* before = p->layer->prev;
        remqueue(p->layer);
        insqueue(p->place, p->layer);
        p->layer->selected = select ? 1 : 0;
        p->place = before;
    }
}

// A layer leaving or coming back with the group may be the current one:
// the other state's current layer takes over when the opener noted it.
void ExchangeCurrent(undo_stack_entry* e)
{
    canvas* doc = e->document;
    cruiser* other = e->other_current;
    if (!other)
        return;
    e->other_current = doc->selected_cruiser;
    doc->set_selected_cruiser(other);
    other->selected = 1;
}

// Kind 12: the group comes back around its members.
void PutGroupBack(undo_stack_entry* e)
{
    cruiser* group = e->saved_layer;
    queue* place = layer_as_place(e->reference_layer);
    if (!group || !place || Linked(group))
        return;
    DeselectFloater(e->document);
    ExchangeMemberPlaces(e, true, false);
    insqueue(place, group);
    if (group->is_group())
        compute_group_rect(group->as_group());
    ExchangeCurrent(e);
    RedoFloatingPicture();
}

// Kind 13: the group goes; its members take the places they had outside it.
void TakeGroupOut(undo_stack_entry* e)
{
    cruiser* group = e->saved_layer;
    if (!Linked(group))
        return;
    DeselectFloater(e->document);
    e->reference_layer = place_as_layer(group->prev);
    Unlink(group);
    ExchangeMemberPlaces(e, false, true);
    ExchangeCurrent(e);
    RedoFloatingPicture();
}

// Kind 16: offsets, name, note and masking bytes of one layer.
void ExchangeAttributes(undo_stack_entry* e)
{
    cruiser* l = e->reference_layer;
    if (!l)
        return;
    e->saved_height = int16_t(-e->saved_height);
    e->saved_width = int16_t(-e->saved_width);
    if (e->saved_width || e->saved_height)
        add_delta_group(l, e->saved_width, e->saved_height);
    std::swap(l->name, e->saved_name);
    // An entry that kept the note exchanges it whatever the two texts are:
    // adding a note to a layer without one, or clearing one, goes both ways.
    if (e->note_saved)
        std::swap(l->notes, e->saved_note);
    // The liquid-ink options set the method to 0: the entry keeps the old one.
    if (auto* pixels = dynamic_cast<layer*>(l); pixels && e->composite_method_saved)
        std::swap(pixels->composite_method, e->saved_composite_method);
    if (layer* masked = AsLayer(l))
    {
        ExchangeFlag(masked->transparency_masked, e->saved_item_protect);
        ExchangeFlag(masked->transparency_inverted, e->saved_item_inverted);
    }
    if (l->is_group())
        compute_group_rect(l->as_group());
    RecomputeOutermost(e->document, l);
    if (undo_record_hooks::mask_list_reset)
        undo_record_hooks::mask_list_reset();
    if (undo_refresh_hooks::flo_reset)
        undo_refresh_hooks::flo_reset(true);
}

void PushUpdate(int16_t id, int32_t value)
{
    if (hooks::push_update)
        hooks::push_update(id, value);
}

void ExchangeSingleValue(undo_stack_entry* e)
{
    cruiser* c = e->reference_layer;
    if (!c)
        return;
    switch (e->kind)
    {
    case undo_layer_masking:
    {
        layer* l = AsLayer(c);
        if (!l)
            break;
        uint8_t a = uint8_t(e->saved_value_a != 0), b = uint8_t(e->saved_value_b != 0);
        ExchangeFlag(l->transparency_masked, a);
        ExchangeFlag(l->transparency_inverted, b);
        e->saved_value_a = a;
        e->saved_value_b = b;
        // 0 off, 1 on and inverted, 2 on, as the masking control counts.
        PushUpdate(kUpdateMaskViewMode,
                   undo_refresh_hooks::item_mask_value
                       ? undo_refresh_hooks::item_mask_value()
                       : (l->transparency_masked ? (l->transparency_inverted ? 1 : 2) : 0));
        break;
    }
    case undo_layer_opacity:
        if (layer* l = AsLayer(c))
        {
            const uint16_t was = l->opacity;
            l->opacity = uint16_t(e->saved_value_a);
            e->saved_value_a = int16_t(was);
            if (hooks::set_floater_opacity)
                hooks::set_floater_opacity(l->opacity);
        }
        break;
    case undo_layer_feather:
        if (c->kind != kCruiserGroup && c->kind != kCruiserShape && c->kind != kCruiserText)
        {
            auto* target = static_cast<picture*>(c);
            std::swap(target->feather, e->saved_value_c);
            if (hooks::set_floater_feather)
                hooks::set_floater_feather(target->feather);
            // The mask follows the restored feather; the feather field is
            // already right, so a refusal leaves only the rendering stale.
            if (hooks::new_feather_value)
                hooks::new_feather_value(target, target->feather, false);
        }
        break;
    case undo_composite_method:
        if (layer* l = AsLayer(c))
        {
            std::swap(l->composite_method, e->saved_value_a);
            PushUpdate(kUpdateCompositeMethod, l->composite_method);
            std::swap(l->depth_method, e->saved_value_b);
            PushUpdate(kUpdateCompositeDepth, l->depth_method);
        }
        break;
    default:
        break;
    }
}
} // namespace

queue* place_of(cruiser* layer)
{
    return layer ? layer->prev : nullptr;
}

void save_layer_note_for_undo(undo_stack_entry* entry, cruiser* layer)
{
    if (!entry || !layer)
        return;
    entry->saved_note = layer->notes;
    entry->note_saved = 1;
}

void dispose_restore_holdings(undo_stack_entry* entry)
{
    if (!entry)
        return;
    dispose_saved_layer_mask(entry);
    dispose_mosaic_records(entry);
    if (entry->layer_pairs.next && entry->layer_pairs.prev)
        while (!emptyqueue(&entry->layer_pairs))
        {
            queue* q = entry->layer_pairs.next;
            remqueue(q);
            delete Pair(q);
        }
    // A group that an ungroup took out stays the entry's until it goes back.
    if (entry->kind == undo_group_absent && entry->saved_layer && !Linked(entry->saved_layer))
    {
        dispose_cruiser(entry->saved_layer);
        entry->saved_layer = nullptr;
    }
}

bool add_undo_layer_pair(undo_stack_entry* entry, cruiser* layer, queue* place)
{
    if (!entry || !layer)
        return false;
    auto* p = new (std::nothrow) undo_layer_pair{{nullptr, nullptr}, layer, place};
    if (!p)
        return false;
    if (!entry->layer_pairs.next)
        initqueue(&entry->layer_pairs);
    insqueue(entry->layer_pairs.prev, &p->link);
    return true;
}

bool restore_layer_structure(undo_stack_entry* e, bool undoing)
{
    if (!e || !e->document)
        return false;
    switch (e->kind)
    {
    case undo_layer_added:
    case undo_pixels_layer_added:
        TakeLayerOut(e);
        return true;
    case undo_layer_removed:
    case undo_pixels_layer_removed:
        PutLayerBack(e);
        return true;
    case undo_layer_moved:
        MoveLayer(e);
        return true;
    case undo_layer_replaced:
        ReplaceLayer(e);
        return true;
    case undo_pixels_layers_kept:
        DropAgain(e);
        return true;
    case undo_pixels_layers_dropped:
        PutDroppedBack(e);
        return true;
    case undo_group_absent:
        PutGroupBack(e);
        return true;
    case undo_group_present:
        TakeGroupOut(e);
        return true;
    case undo_layer_attributes:
        ExchangeAttributes(e);
        return true;
    case undo_layer_masking:
    case undo_layer_opacity:
    case undo_layer_feather:
    case undo_composite_method:
        ExchangeSingleValue(e);
        return true;
    case undo_shape_attributes:
        restore_shape_attributes(e, undoing);
        return true;
    default:
        return false;
    }
}
