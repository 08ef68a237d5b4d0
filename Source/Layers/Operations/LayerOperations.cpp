#include "LayerOperations.h"

#include "Source/DataSources/LayersDataSource.h"

#include "Collapse.h"

#include "DataBinding/LayersDataSource/LayerListItem.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Channels/SelectionLoad.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Layers/Create/LayerCreation.h"
#include "Source/Layers/CruiserIterator.h"
#include "Source/Layers/LayerNaming.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Layers/Operations/Align.h"
#include "Source/Undo/LayerRestore.h"
#include "Source/Undo/UndoRecords.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/WetLayers/Impasto.h"
#include "Source/Workspace/DisplayNames.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace Halvane::Tavrin::DataBinding;
using Layers::OperationChangeDescription;

LayerOperationsHost layer_operations_host;

namespace
{
constexpr int kFloatingMargin = 50;
constexpr uint32_t kEmptyFill = 0xFF000000u;

std::unique_ptr<LayersDataSource>& SourceHolder()
{
    static std::unique_ptr<LayersDataSource> source;
    return source;
}

std::unordered_map<cruiser*, LayerListItem*>& Wrappers()
{
    static std::unordered_map<cruiser*, LayerListItem*> wrappers;
    return wrappers;
}

bool HasCurrentLayer(canvas* document)
{
    return document && document->selected_cruiser &&
           document->selected_cruiser != static_cast<cruiser*>(document);
}

// The list (a group's members, or the document's) directly holding item.
cruiser_group* Holder(canvas* document, cruiser* item)
{
    return document ? find_tightest_enclosing_group(document, item) : nullptr;
}

// Levels are 1 at the top, one more per enclosing container.
void SetLevels(cruiser_group* list, int16_t level)
{
    for (queue* q = list->members.next; q && q != &list->members; q = q->next)
    {
        cruiser* c = queue_cruiser(q);
        c->level = level;
        if (c->is_container())
            SetLevels(c->as_group(), int16_t(level + 1));
    }
}

// The index of item among its list's members counted from the top down; 0
// when it is not there.
unsigned long IndexFromTop(cruiser_group* list, cruiser* item)
{
    LayerOperations::IndexOfCruiser index(item);
    for (queue* q = list->members.prev; q && q != &list->members; q = q->prev)
        index(queue_cruiser(q));
    return index.found ? index.index : 0;
}

void Publish(LayersDataSource& source, const OperationChangeDescription& description)
{
    LayerOperations::Private::ShellOperation shell(description);
    source.PerformOperation(shell);
}

void RefreshControls()
{
    if (layer_operations_host.mask_list_reset)
        layer_operations_host.mask_list_reset();
    if (layer_operations_host.flo_reset)
        layer_operations_host.flo_reset(true);
    if (layer_operations_host.menu_update)
        layer_operations_host.menu_update();
}

// Opens an entry for the operation unless one is open already; says
// whether it opened it.
bool OpenUndo(int16_t operation, canvas* document)
{
    if (open_undo_entry(document))
        return false;
    return init_operations_undo(operation, document);
}

// Ends what OpenUndo began: closes the entry it opened; an operation that
// opened none (undo suspended) frees the layers it took out now, unless an
// outer operation's entry is still open and closes them with it.
void CloseUndo(bool opened, canvas* document)
{
    if (opened)
        done_with_undo(document);
    else
        release_unrecorded_deletes(document);
}

// Unlinks a layer, through the open entry when there is one (the entry or
// the operation's close frees it); one that cannot be noted at all is freed
// here.
void RemoveLayer(canvas* document, cruiser* item)
{
    if (add_undo_delete(item, document))
        return;
    remqueue(static_cast<queue*>(item));
    dispose_cruiser(item);
}

void MoveAfter(canvas* document, cruiser* item, queue* after)
{
    add_undo_move(item, document);
    remqueue(static_cast<queue*>(item));
    insqueue(after, static_cast<queue*>(item));
}

TZkStringUTF8 NumberedName(canvas* document, int16_t item)
{
    TZkStringUTF8 base, out;
    GetIndexString(base, 1, item);
    out = base;
    set_cruiser_name_to_highest_number(document, base, out);
    return out;
}
} // namespace

LayersDataSource& TavrinLayersDataSource()
{
    auto& source = SourceHolder();
    if (!source)
        source = std::make_unique<LayersDataSource>(true);
    return *source;
}

void FinalizeTavrinLayersDataSource()
{
    for (auto& [layer, item] : Wrappers())
        item->Dispose();
    Wrappers().clear();
    SourceHolder().reset();
}

namespace Utility
{
LayerListItem* WrapperForExistingCruiser(cruiser* item)
{
    auto found = Wrappers().find(item);
    return found == Wrappers().end() ? nullptr : found->second;
}

LayerListItem* WrapperForCruiser(cruiser* item)
{
    if (!item)
        return nullptr;
    if (LayerListItem* existing = WrapperForExistingCruiser(item))
        return existing;
    LayerListItem* made = item->kind == kCruiserGroup
                              ? static_cast<LayerListItem*>(new GroupItem(static_cast<cruiser_group*>(item)))
                              : static_cast<LayerListItem*>(new LayerItem(item));
    made->SetDataSource(&TavrinLayersDataSource());
    canvas* document = canvas_main_buffer;
    cruiser_group* holder = Holder(document, item);
    if (holder && holder != static_cast<cruiser_group*>(document) && holder->kind == kCruiserGroup)
        made->SetParent(dynamic_cast<GroupItem*>(WrapperForCruiser(holder)));
    Wrappers()[item] = made;
    return made;
}

void ForgetWrapper(cruiser* item)
{
    Wrappers().erase(item);
}

void DisposeWrapperForCruiser(cruiser* item)
{
    auto found = Wrappers().find(item);
    if (found == Wrappers().end())
        return;
    LayerListItem* wrapper = found->second;
    Wrappers().erase(found);
    wrapper->Dispose();
}
} // namespace Utility

namespace LayerOperations
{

int GetCruiserType(cruiser* item)
{
    if (!item)
        return 0;
    if (item->is_canvas)
        return 7;
    if (item->kind == kCruiserPixels && static_cast<layer*>(item)->ref_kind > 0)
        return 8;
    canvas* document = canvas_main_buffer;
    if (document && is_floating_item(document, item))
        return 9;
    return item->kind;
}

bool BaseLayerOperation::allowNotification() const
{
    return !mDocument || mDocument == canvas_main_buffer;
}

OperationChangeDescription CollapseGroup::operator()(LayersDataSource& source)
{
    canvas* document = Document() ? Document() : canvas_main_buffer;
    if (!group || !document || document != canvas_main_buffer || !collapsable_group(group))
        return OperationChangeDescription();

    const int steps = collapsed_group_rect(group);
    auto* made = static_cast<layer*>(make_floating_picture(document, &group->bounds, kEmptyFill, false,
                                                           kFloatingMargin, kFloatingMargin, true));
    if (!made)
    {
        stop_alert(kCollapseFailedAlert);
        return OperationChangeDescription();
    }
    made->bounds = group->bounds;
    made->origin_h = int16_t(group->bounds.left - made->h_margin);
    made->origin_v = int16_t(group->bounds.top - made->v_margin);
    made->selection_rendered = 1;
    made->transparency_masked = 1;
    if (document->dd.present() && create_impasto_db(made))
        made->depth_method = 1;

    collapse_n_objects = int16_t(std::min(steps, 32767));
    collapse_object = 0;
    TZkStringUTF8 title;
    GetIndexString(title, 1, kCollapseProgressItem);
    wk_start(title.GetUTF8());
    block_abort = true;
    collapse_proc(group, made, true, true);
    block_abort = false;
    wk_done();

    // The group's row and place, before it leaves the tree.
    // The group's row lives until the panel has heard of its removal.
    LayerListItem* groupItem = Utility::WrapperForCruiser(group);
    GroupItem* parentItem = groupItem->Parent();
    Utility::ForgetWrapper(group);
    cruiser_group* holder = Holder(document, group);
    queue* before = static_cast<queue*>(group)->prev;

    // What the layer takes from the group, read while the group is still
    // in the tree (without an undo entry it is freed on removal).
    made->selected = group->selected;
    made->name = group->name;
    made->level = group->level;
    made->open = group->open;
    made->selection_rect = made->bounds;
    made->transparency_masked = 1;
    made->transparency_inverted = 0;

    // The members leave the panel with the group.
    fafg_group(
        group, [](cruiser* c) { Utility::DisposeWrapperForCruiser(c); }, true);
    if (document->selected_cruiser == group)
        document->set_selected_cruiser(nullptr);
    if (cruiser::active_cruiser == group)
        cruiser::active_cruiser = nullptr;
    const bool opened = OpenUndo(kCollapseUndoOperation, document);
    RemoveLayer(document, group);
    insqueue(before, static_cast<queue*>(made));
    add_undo_insert(made, holder && holder->kind == kCruiserGroup ? static_cast<picture*>(holder) : document,
                    document);
    CloseUndo(opened, document);
    if (made->name.IsEmpty())
        made->name = NumberedName(document, kPixelLayerNameItem);
    made->opacity = full_opacity ? 0xFFFF : opacity;
    if (!keep_methods)
    {
        made->composite_method = method;
        made->depth_method = depth_method;
    }
    document->layers_changed = true;

    LayerListItem* madeItem = Utility::WrapperForCruiser(made);
    madeItem->SetDataSource(&source);
    madeItem->SetParent(parentItem);
    const unsigned long index = IndexFromTop(holder ? holder : document, made);
    Publish(source, OperationChangeDescription(Layers::kSuccess, Layers::ItemInserted, madeItem, index));
    Publish(source, OperationChangeDescription(Layers::kSuccess, Layers::ItemRemoved, groupItem));
    groupItem->Dispose();

    set_floating_picture(document, made, true, true);
    RefreshControls();
    return OperationChangeDescription(Layers::kSuccess, Layers::ListRefreshed);
}

OperationChangeDescription Group::operator()(LayersDataSource&)
{
    canvas* document = Document();
    if (!HasCurrentLayer(document))
        return OperationChangeDescription();
    // The selected layers in stacking order; floating items go with the
    // pixel layer holding them.
    std::vector<cruiser*> chosen;
    for_all_selected_floaters_on_canvas(document,
                                        [&](cruiser* c)
                                        {
                                            cruiser_group* holder = Holder(document, c);
                                            if (holder && holder != static_cast<cruiser_group*>(document) &&
                                                holder->kind != kCruiserGroup)
                                                return;
                                            chosen.push_back(c);
                                        });
    if (chosen.empty())
        return OperationChangeDescription();
    if (layer_change_host.finish_watercolour)
        layer_change_host.finish_watercolour();

    cruiser_group* made = make_empty_cruiser_group();
    if (!made)
        return OperationChangeDescription();
    made->name = mName.IsEmpty() ? NumberedName(document, kGroupNameItem) : mName;
    made->open = 0;
    made->selected = 1;

    const bool opened = !mNoUndo && OpenUndo(kGroupUndoOperation, document);
    // The group takes the place of the topmost chosen layer.
    cruiser* top = chosen.back();
    cruiser_group* holder = Holder(document, top);
    insqueue(static_cast<queue*>(top), static_cast<queue*>(made));
    add_undo_insert(made, holder && holder->kind == kCruiserGroup ? static_cast<picture*>(holder) : document,
                    document);
    for (cruiser* c : chosen)
        MoveAfter(document, c, made->members.prev);
    CloseUndo(opened, document);

    SetLevels(document, 1);
    compute_group_rect(made);
    made->origin_h = made->bounds.left;
    made->origin_v = made->bounds.top;
    document->layers_changed = true;

    LayerListItem* item = Utility::WrapperForCruiser(made);
    for (cruiser* c : chosen)
        if (LayerListItem* row = Utility::WrapperForExistingCruiser(c))
            row->SetParent(dynamic_cast<GroupItem*>(item));
    mMade = made;
    set_floating_picture(document, made, true, false);
    made->selected = 1;
    return OperationChangeDescription(Layers::kSuccess, Layers::ListRefreshed);
}

OperationChangeDescription Ungroup::operator()(LayersDataSource&)
{
    canvas* document = Document();
    if (!HasCurrentLayer(document))
        return OperationChangeDescription();
    std::vector<cruiser_group*> groups;
    fafg_group(
        document,
        [&](cruiser* c)
        {
            if (c->kind == kCruiserGroup && c->selected)
                groups.push_back(static_cast<cruiser_group*>(c));
        },
        true);
    if (groups.empty())
        return OperationChangeDescription();

    const bool opened = OpenUndo(kUngroupUndoOperation, document);
    // From the top down: a group's members take its place in order.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
    {
        cruiser_group* group = *it;
        LayerListItem* groupItem = Utility::WrapperForExistingCruiser(group);
        GroupItem* parentItem = groupItem ? groupItem->Parent() : nullptr;
        queue* after = static_cast<queue*>(group)->prev;
        cruiser* last = nullptr;
        while (!emptyqueue(&group->members))
        {
            cruiser* member = queue_cruiser(group->members.next);
            MoveAfter(document, member, after);
            after = static_cast<queue*>(member);
            last = member;
            member->selected = 1;
            if (LayerListItem* row = Utility::WrapperForExistingCruiser(member))
                row->SetParent(parentItem);
        }
        if (document->selected_cruiser == group)
            document->set_selected_cruiser(last);
        if (cruiser::active_cruiser == group)
            cruiser::active_cruiser = document->selected_cruiser;
        Utility::DisposeWrapperForCruiser(group);
        RemoveLayer(document, group);
    }
    CloseUndo(opened, document);
    SetLevels(document, 1);
    document->layers_changed = true;
    RefreshControls();
    return OperationChangeDescription(Layers::kSuccess, Layers::ListRefreshed);
}

OperationChangeDescription DeleteLayer::operator()(LayersDataSource& source)
{
    canvas* document = Document();
    if (!document)
        return OperationChangeDescription();
    // Selected layers, closed groups as one, each once: a selected pixel
    // layer's floating items go with it.
    std::vector<cruiser*> chosen;
    for_all_selected_floaters_on_canvas(document,
                                        [&](cruiser* c)
                                        {
                                            cruiser_group* holder = Holder(document, c);
                                            if (holder && holder != static_cast<cruiser_group*>(document) &&
                                                holder->kind != kCruiserGroup && holder->selected)
                                                return;
                                            chosen.push_back(c);
                                        });
    (void)mLayersOnly;
    if (chosen.empty())
        return OperationChangeDescription();
    const bool opened = OpenUndo(kDeleteUndoOperation, document);
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
    {
        cruiser* c = *it;
        LayerListItem* row = Utility::WrapperForCruiser(c);
        Utility::ForgetWrapper(c);
        if (c->is_container())
            fafg_group(
                c->as_group(), [](cruiser* m) { Utility::DisposeWrapperForCruiser(m); }, true);
        if (document->selected_cruiser == c)
            document->set_selected_cruiser(nullptr);
        if (cruiser::active_cruiser == c)
            cruiser::active_cruiser = nullptr;
        RemoveLayer(document, c);
        Publish(source, OperationChangeDescription(Layers::kSuccess, Layers::ItemRemoved, row));
        row->Dispose();
    }
    CloseUndo(opened, document);
    SetLevels(document, 1);
    document->layers_changed = true;
    set_floating_picture(document, nullptr, true, false);
    RefreshControls();
    return OperationChangeDescription(Layers::kSuccess, Layers::ListRefreshed);
}

} // namespace LayerOperations

bool collapse_group(cruiser_group* group, int16_t method, int16_t depth_method, bool keep_methods,
                    uint16_t opacity, bool full_opacity)
{
    LayerOperations::CollapseGroup operation(canvas_main_buffer, group, method, depth_method, keep_methods,
                                             opacity, full_opacity);
    return TavrinLayersDataSource().PerformOperation(operation).GetResult() == Layers::kSuccess;
}

LayerOperationsDispatcher::LayerOperationsDispatcher()
    : mHandler("onLayerMaskMenu", this, &LayerOperationsDispatcher::OnLayerMaskContextMenu)
{
}

void LayerOperationsDispatcher::OnLayerMaskContextMenu(const IEventSender*, const IEventArguments*)
{
    if (layer_operations_host.show_context_menu)
        layer_operations_host.show_context_menu("LayersPanelLayerMaskContextMenu");
}

LayerOperationsDispatcher gNewLayerOperationDispatcher;

namespace LayerOperations
{
OperationChangeDescription Initialize::operator()(LayersDataSource&)
{
    canvas* document = Document();
    if (!document)
        return OperationChangeDescription(Layers::kNothingDone, Layers::ListRefreshed);
    CruiserIterator walk(&document->members, true, true);
    while (cruiser* item = walk.next_item())
        Utility::WrapperForCruiser(item);
    return OperationChangeDescription(Layers::kSuccess, Layers::ListRefreshed);
}
} // namespace LayerOperations

namespace LayerOperations
{
OperationChangeDescription LayerMaskOperation::operator()(LayersDataSource&)
{
    cruiser* item = mLayer;
    LayerListItem* row = item ? Utility::WrapperForExistingCruiser(item) : nullptr;
    const bool created = mType == kLayerMaskCreate;
    const OperationChangeDescription none(Layers::kNothingDone, Layers::LayerMaskChanged, row, created);
    const OperationChangeDescription done(Layers::kSuccess, Layers::LayerMaskChanged, row, created);
    switch (mType)
    {
    case kLayerMaskCreate:
    {
        if (!item)
            return none;
        item->SetCacheDirty(true);
        item->DestroyLMCache();
        item->mask_state[0] = item->mask_state[1] = 0;
        item->view_mask = 0;
        if (item->layer_mask)
            return none;
        auto empty = [](const Rect& r) { return r.bottom <= r.top || r.right <= r.left; };
        Rect area = empty(mA)   ? mB
                    : empty(mB) ? mA
                                : Rect{std::min(mA.top, mB.top), std::min(mA.left, mB.left),
                                       std::max(mA.bottom, mB.bottom), std::max(mA.right, mB.right)};
        class layer_mask* mask = make_layer_mask(area, mFill);
        if (!mask)
            return none;
        mask->owner = item;
        item->layer_mask = mask;
        return done;
    }
    case kLayerMaskDelete:
    {
        canvas* document = Document();
        if (!document || !item || !item->layer_mask)
            return none;
        if (IsLayerMaskSelected(item, document))
        {
            mask_entry* first =
                emptyqueue(&document->masks)
                    ? nullptr
                    : static_cast<mask_entry*>(static_cast<base_cruiser*>(document->masks.next));
            select_mask(document, first, true);
        }
        // The caller keeps the mask.
        item->layer_mask->owner = nullptr;
        item->layer_mask = nullptr;
        document->Invalidate();
        document->changed = true;
        if (layer_operations_host.mask_list_reset)
            layer_operations_host.mask_list_reset();
        return done;
    }
    case kLayerMaskReport:
        return item ? done : none;
    default:
        return none;
    }
}
} // namespace LayerOperations

void InstallLayerMaskReport()
{
    undo_restore_hooks::layer_mask_changed = [](canvas* document, cruiser* item)
    {
        LayerOperations::LayerMaskOperation operation(document, item, LayerOperations::kLayerMaskReport);
        TavrinLayersDataSource().PerformOperation(operation);
    };
}

void InstallLayersPanelRefresh()
{
    LayersPanelRefresh::initialize = [](canvas* document)
    {
        LayerOperations::Initialize operation(document);
        TavrinLayersDataSource().PerformOperation(operation);
    };
    // Undo and redo of a layer change rebuild the model the same way.
    undo_refresh_hooks::layer_list = LayersPanelRefresh::initialize;
}

void InstallLayerCommitHost()
{
    LMCacheBuilder::build = build_lm_cache;
    // Undoing and redoing a shape's move walks its points again.
    undo_record_hooks::shape_trans_fixed = shape_trans_fixed;
    // The Layers panel's rows ask for their layer's type.
    Halvane::Tavrin::DataBinding::layer_list_host.get_cruiser_type = LayerOperations::GetCruiserType;
    LayerCommitHost& host = layer_commit_host;
    host.duplicate = [](cruiser* source, const Rect* area) { return duplicate_cruiser(source, area); };
    host.add_undo_delete = [](cruiser* item) { return add_undo_delete(item, canvas_main_buffer); };
    host.remove_from_layer_view = [](cruiser* item)
    {
        LayerListItem* row = Utility::WrapperForExistingCruiser(item);
        if (!row)
            return;
        Utility::ForgetWrapper(item);
        Publish(TavrinLayersDataSource(),
                OperationChangeDescription(Layers::kSuccess, Layers::ItemRemoved, row));
        row->Dispose();
    };
    host.add_undo_insert = [](cruiser* item)
    {
        canvas* document = canvas_main_buffer;
        cruiser_group* holder = Holder(document, item);
        picture* group = holder && holder->kind == kCruiserGroup ? static_cast<picture*>(holder) : document;
        return add_undo_insert(item, group, document);
    };
    host.report_created = [](cruiser* item)
    {
        canvas* document = canvas_main_buffer;
        if (!document)
            return;
        document->layers_changed = true;
        LayersDataSource& source = TavrinLayersDataSource();
        LayerListItem* row = Utility::WrapperForCruiser(item);
        const unsigned long index =
            IndexFromTop(Holder(document, item) ? Holder(document, item) : document, item);
        Publish(source, OperationChangeDescription(Layers::kSuccess, Layers::ItemInserted, row, index));
    };
    host.report_private = [](cruiser* item)
    {
        Publish(TavrinLayersDataSource(),
                OperationChangeDescription(Layers::kSuccess, Layers::ItemRemoved,
                                           Utility::WrapperForExistingCruiser(item)));
    };
    host.inval_floating_selection = [](cruiser* item)
    {
        if (layer_creation_host.inval_floating_selection && canvas_main_buffer)
            layer_creation_host.inval_floating_selection(canvas_main_buffer, item);
    };
    host.set_floating_picture = [](cruiser* item)
    {
        if (canvas_main_buffer)
            set_floating_picture(canvas_main_buffer, item, true, true);
    };
    host.mask_list_reset = []
    {
        if (layer_operations_host.mask_list_reset)
            layer_operations_host.mask_list_reset();
    };
    host.redo_flo_list = []
    {
        if (layer_operations_host.flo_reset)
            layer_operations_host.flo_reset(true);
    };
    host.menu_update = []
    {
        if (layer_operations_host.menu_update)
            layer_operations_host.menu_update();
    };
}
