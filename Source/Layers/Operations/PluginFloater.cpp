#include "PluginFloater.h"

#include "Source/Canvas/CanvasHost.h"

#include "Convert.h"
#include "LayerOperations.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/LayersDataSource/LayerListItem.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "FdkPluginInterface/PluginInstance.h"
#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Layers/Create/LayerControls.h"
#include "Source/Layers/Create/LayerCreation.h"
#include "Source/Layers/CruiserIterator.h"
#include "Source/Layers/LayerNaming.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Startup/Preferences.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Undo/UndoRecords.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/ITile.h"
#include "UXUtility/StringTable.h"

#include "Platform/Memory/Memory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace Halvane::Tavrin::DataBinding;

const char* const kPluginFloaterRender = "Plugin Floater Render";
const char* const kPluginFloaterUpdateRect = "Plugin Floater Update Rect";
const char* const kPluginFloaterOptions = "Plugin Floater Options";
const char* const kPluginFloaterResize = "Plugin Floater Resize";
const char* const kAILockPlugin = "AI Lock Plug-in";
const char* const kAIUnlockPlugin = "AI Unlock Plug-in";
const char* const kPluginFloaterUnpack = "Plugin Floater Unpack";
PluginLayerPanelHost plugin_layer_panel_host;

PluginFloaterHost plugin_floater_host;
int16_t drag_delta_x = 0;
int16_t drag_delta_y = 0;
std::wstring cur_pfloater_name;

namespace
{
constexpr int16_t kRevertUndoOperation = 292;
constexpr int16_t kCommitUndoOperation = 284;
constexpr int16_t kTextCommitUndoOperation = 312;
constexpr int kFloatingMargin = 50;
constexpr const char kLegacyTextPlugin[] = "ZkR Dynamic Text Floater";

bool EmptyRect(const Rect& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

Rect Intersect(const Rect& a, const Rect& b)
{
    return Rect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                std::min(a.right, b.right)};
}

Rect Union(const Rect& a, const Rect& b)
{
    if (EmptyRect(a))
        return b;
    if (EmptyRect(b))
        return a;
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

Rect Moved(const Rect& r, int dh, int dv)
{
    return Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
}

bool IsLens(const cruiser* c)
{
    return c->kind == kCruiserPlugin && (static_cast<const cruiser_plugin*>(c)->plugin_flags & kPluginLens);
}

// Sends with the current plug-in kept: a render inside another plug-in's
// call leaves that call's plug-in in place.
int32_t SendKeepingCurrent(cruiser_plugin* item, const char* selector, PluginFloaterMessage& message)
{
    if (!item || !item->plugin_instance)
        return 0;
    AI_plugin_instance* saved = gPcp;
    const int32_t answer = item->plugin_instance->Send(selector, &message);
    gPcp = saved;
    return answer;
}

bool SameName(const unsigned char* a, const unsigned char* b)
{
    // Names are at most 31 characters; a longer length byte is no name.
    return a[0] == b[0] && a[0] <= 31 && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

void PutBytes(uint8_t* at, const void* value, size_t size)
{
    std::memcpy(at, value, size);
}

bool HasCurrentLayer(canvas* document)
{
    return document && document->selected_cruiser &&
           document->selected_cruiser != static_cast<cruiser*>(document);
}

bool ShapeCommittable(const shape* s)
{
    const bool filled = (s->flags & kCruiserHasFill) != 0;
    const bool stroked = (s->flags & kCruiserHasStroke) && s->stroke_width >= 0x10000;
    return (filled || stroked) && s->last_point != 1;
}
} // namespace

AI_plugin_instance* lookup_plugin_floater(const unsigned char* name)
{
    if (!name)
        return nullptr;
    for (AI_plugin_instance* p : AI_plugin_instance::gPluginFloaterPcps)
        if (p && SameName(p->name, name))
            return p;
    return nullptr;
}

int get_current_pfloater()
{
    if (!plugin_floater_host.plugins_enabled)
        return -1;
    const auto& list = AI_plugin_instance::gPluginFloaterPcps;
    for (size_t i = 0; i < list.size() && list[i]; ++i)
        if (list[i]->display_name == cur_pfloater_name)
            return int(i);
    return -1;
}

bool cur_pfloater_needs_selection()
{
    const int index = get_current_pfloater();
    if (index < 0)
        return false;
    const AI_plugin_instance* p = AI_plugin_instance::gPluginFloaterPcps[size_t(index)];
    return (p->flags & kPluginOffersLayer) && (p->flags & kPluginNeedsSelection);
}

bool are_plugin_floaters(cruiser_group* group)
{
    if (!group)
        return false;
    for (queue* q = group->members.next; q != &group->members; q = q->next)
    {
        cruiser* c = queue_cruiser(q);
        if (c->selected && c->kind == kCruiserPlugin)
            return true;
    }
    return false;
}

void pf_create_message(PluginFloaterMessage& message, cruiser_plugin* item)
{
    message = PluginFloaterMessage{};
    message.layer = item;
}

void pf_render(cruiser_plugin* item, const Rect& area)
{
    if (!item || item->kind != kCruiserPlugin)
        return;
    PluginFloaterMessage message;
    pf_create_message(message, item);
    message.rect = &area;
    SendKeepingCurrent(item, kPluginFloaterRender, message);
}

int32_t pf_lock(cruiser_plugin* item)
{
    PluginFloaterMessage message;
    pf_create_message(message, item);
    return SendKeepingCurrent(item, kAILockPlugin, message);
}

int32_t pf_unlock(cruiser_plugin* item)
{
    PluginFloaterMessage message;
    pf_create_message(message, item);
    return SendKeepingCurrent(item, kAIUnlockPlugin, message);
}

int32_t pf_options(cruiser_plugin* item)
{
    if (!item || item->kind != kCruiserPlugin || !item->plugin_instance)
        return 0;
    PluginFloaterMessage message;
    pf_create_message(message, item);
    return item->plugin_instance->Send(kPluginFloaterOptions, &message);
}

int pf_resize(cruiser_plugin* item, int16_t a, int16_t b, int16_t c, int16_t d)
{
    if (!item || !item->plugin_instance)
        return 1;
    PluginFloaterMessage message;
    pf_create_message(message, item);
    // The plug-in reads them as first, third, fourth, second.
    message.resize[0] = a;
    message.resize[1] = c;
    message.resize[2] = d;
    message.resize[3] = b;
    item->plugin_instance->Send(kPluginFloaterResize, &message);
    return 1;
}

int32_t pf_private_undo(cruiser_plugin* item, plugin_undo_record* record, bool redo)
{
    if (!item || !record || !item->plugin_instance)
        return 0;
    PluginFloaterMessage message;
    pf_create_message(message, item);
    message.undo_data = &record->data;
    message.undo_words[0] = record->words[0];
    message.undo_words[1] = record->words[1];
    message.undo_flag = record->data ? 1 : 0;
    return item->plugin_instance->Send(redo ? "Plugin Floater Redo" : "Plugin Floater Undo", &message);
}

cruiser_plugin* pf_allocate()
{
    auto* made = new (std::nothrow) cruiser_plugin();
    if (made)
        made->kind = kCruiserPlugin;
    return made;
}

namespace
{
Handle CopyHandle(Handle from)
{
    if (!from)
        return nullptr;
    const Size size = GetHandleSize(from);
    Handle to = NewHandle(size);
    if (to && size > 0)
        std::memcpy(*to, *from, size_t(size));
    return to;
}
} // namespace

cruiser_plugin* pf_copy(cruiser_plugin* source)
{
    if (!source)
        return nullptr;
    // The pixels and layer attributes, copied as a pixel layer.
    source->kind = kCruiserPixels;
    auto* copy = pf_allocate();
    cruiser* pixels = copy ? duplicate_cruiser(copy, source, nullptr) : nullptr;
    source->kind = kCruiserPlugin;
    if (!copy || !pixels)
    {
        if (copy)
        {
            copy->kind = kCruiserPixels;
            dispose_cruiser(copy);
        }
        return nullptr;
    }
    if (source->source_layer)
        copy->source_layer = duplicate_cruiser(source->source_layer, nullptr);
    copy->kind = kCruiserPlugin;
    copy->level = source->level;
    copy->selected = source->selected;
    copy->flags = source->flags;
    copy->origin_h = source->origin_h;
    copy->origin_v = source->origin_v;
    copy->bounds = source->bounds;
    copy->name = source->name;
    copy->plugin_flags = source->plugin_flags;
    copy->plugin_canvas = source->plugin_canvas;
    copy->lens_rect = source->lens_rect;
    copy->update_rect = Rect{0, 0, int16_t(source->bounds.bottom - source->bounds.top),
                             int16_t(source->bounds.right - source->bounds.left)};
    copy->plugin_instance = source->plugin_instance;
    if (copy->plugin_instance)
    {
        InstallPluginInstanceRelease();
        if (copy->plugin_flags & (kPluginLens | kPluginUsesModule))
            copy->plugin_instance->AddModuleUse();
        if (copy->plugin_flags & kPluginLens)
        {
            InstallLensRedrawHost();
            ++lensCount;
        }
    }
    copy->plugin_data = CopyHandle(source->plugin_data);
    copy->plugin_data2 = CopyHandle(source->plugin_data2);
    if (!source->notes.IsEmpty())
        copy->AddNote(source->notes);
    return copy;
}

void assign_parent_pic(canvas* document, cruiser* item)
{
    if (!item)
        return;
    if (item->kind == kCruiserPlugin)
        static_cast<cruiser_plugin*>(item)->plugin_canvas = document;
    else if (item->kind == kCruiserGroup)
    {
        auto* group = static_cast<cruiser_group*>(item);
        for (queue* q = group->members.next; q != &group->members; q = q->next)
            assign_parent_pic(document, queue_cruiser(q));
    }
}

void inval_back(canvas* document, cruiser* item, const Rect* area, bool redraw, bool include_layer)
{
    if (!document)
        document = canvas_main_buffer;
    if (!document)
        return;
    Rect changed = area ? *area : item ? item->bounds : Rect{0, 0, document->height, document->width};
    if (lensCount != 0)
    {
        CruiserIterator it(&document->members, false, true);
        bool started = item == nullptr;
        while (cruiser* c = it.next_item())
        {
            if (!started)
            {
                if (c != item)
                    continue;
                started = true;
                if (!include_layer)
                    continue;
            }
            if (!IsLens(c) || (c->flags & kCruiserHidden))
                continue;
            auto* lens = static_cast<cruiser_plugin*>(c);
            const Rect inside = Intersect(Moved(lens->lens_rect, lens->origin_h, lens->origin_v), changed);
            if (EmptyRect(inside))
                continue;
            const Rect local = Moved(inside, -lens->origin_h, -lens->origin_v);
            Rect out = {0, 0, 0, 0};
            PluginFloaterMessage message;
            pf_create_message(message, lens);
            message.rect = &local;
            message.out_rect = &out;
            SendKeepingCurrent(lens, kPluginFloaterUpdateRect, message);
            if (EmptyRect(out))
                continue;
            lens->update_rect = Union(lens->update_rect, out);
            changed = Union(changed, Moved(out, lens->origin_h, lens->origin_v));
        }
    }
    if (!redraw || !plugin_floater_host.inval_window_rect)
        return;
    const int grow = 4 + (item && item->layer_mask ? 50 : 0);
    plugin_floater_host.inval_window_rect(
        document, Rect{int16_t(changed.top - grow), int16_t(changed.left - grow),
                       int16_t(changed.bottom + grow), int16_t(changed.right + grow)});
}

void InstallLensRedrawHost()
{
    canvas_host.inval_back = inval_back;
    // Undoing a change to a plug-in layer's source renders the layer again.
    undo_redisplay_hooks::pf_render = pf_render;
    // A control change undone or redone goes to the layer's plug-in: the
    // record's data word (which the plug-in may replace), then its value
    // and the rectangle's top-left word.
    undo_record_hooks::pf_private_undo = [](cruiser_plugin* item, plugin_state_record& r, bool redo)
    {
        plugin_undo_record sent{r.data, {r.value, int32_t(uint32_t(uint16_t(r.rect.top)) << 16 |
                                                          uint16_t(r.rect.left))}};
        pf_private_undo(item, &sent, redo);
        r.data = static_cast<Handle>(sent.data);
    };
    undo_redisplay_hooks::menu_update = []
    {
        if (layer_operations_host.menu_update)
            layer_operations_host.menu_update();
    };
    if (!plugin_floater_host.inval_window_rect)
        plugin_floater_host.inval_window_rect = [](canvas* document, const Rect& area)
        { document->Invalidate(area); };
}

void pf_update_lens(picture* item, Rect* area, bool force)
{
    if (!item)
        return;
    const bool dragging = drag_delta_x != 0 || drag_delta_y != 0;
    for (queue* q = item->members.next; q && q != &item->members; q = q->next)
    {
        cruiser* c = queue_cruiser(q);
        if (c->kind == kCruiserGroup)
        {
            pf_update_lens(static_cast<picture*>(static_cast<cruiser_group*>(c)), area, force || c->selected);
            continue;
        }
        if (!IsLens(c))
            continue;
        auto* lens = static_cast<cruiser_plugin*>(c);
        const bool moving = dragging && (force || lens->selected);
        Rect local = lens->update_rect;
        if (EmptyRect(local) && !moving)
            continue;
        const int16_t saved_h = lens->origin_h, saved_v = lens->origin_v;
        if (moving)
        {
            lens->origin_h = int16_t(lens->origin_h + drag_delta_x);
            lens->origin_v = int16_t(lens->origin_v + drag_delta_y);
            local = Moved(lens->bounds, -saved_h, -saved_v);
        }
        pf_render(lens, local);
        lens->update_rect = Rect{0, 0, 0, 0};
        if (area)
            *area = Union(*area, Moved(local, lens->origin_h, lens->origin_v));
        lens->origin_h = saved_h;
        lens->origin_v = saved_v;
    }
}

bool pf_to_floater(cruiser_plugin* item, bool use_layer)
{
    if (!item || item->kind != kCruiserPlugin)
        return false;
    canvas* document = canvas_main_buffer;
    cruiser* from = use_layer ? item : item->source_layer;
    if (!from)
        return false;
    const int16_t kind = from->kind;
    const int16_t level = from->level;
    from->selected = item->selected;
    from->flags = item->flags;
    from->origin_h = item->origin_h;
    from->origin_v = item->origin_v;
    from->bounds = item->bounds;
    if (from != item)
    {
        from->notes = item->notes;
        from->name = item->name;
    }
    from->kind = kCruiserPixels;
    from->level = 1;
    const Rect area = from->bounds;
    cruiser* made = duplicate_cruiser(from, &area);
    from->selected = 0;
    from->kind = kind;
    from->level = level;
    if (!made)
        return false;
    made->kind = kCruiserPixels;

    const bool wasCurrent = document && document->selected_cruiser == item;
    if (wasCurrent)
        document->set_selected_cruiser(nullptr);
    if (cruiser::active_cruiser == item)
        cruiser::active_cruiser = nullptr;
    queue* before = static_cast<queue*>(item)->prev;
    cruiser_group* holder = document ? find_tightest_enclosing_group(document, item) : nullptr;
    Utility::DisposeWrapperForCruiser(item);
    if (!add_undo_delete(item, document))
    {
        remqueue(static_cast<queue*>(item));
        dispose_cruiser(item);
    }
    insqueue(before, static_cast<queue*>(made));
    add_undo_insert(made, holder && holder->kind == kCruiserGroup ? static_cast<picture*>(holder) : document,
                    document);
    if (document)
        document->layers_changed = true;
    // Taken out without an entry, the old layer is no longer read.
    release_unrecorded_deletes(document);

    LayerListItem* row = Utility::WrapperForCruiser(made);
    LayersDataSource& source = TavrinLayersDataSource();
    LayerOperations::Private::ShellOperation created(
        Layers::OperationChangeDescription(Layers::kSuccess, Layers::ItemInserted, row, 0UL));
    source.PerformOperation(created);
    if (wasCurrent && document)
        set_floating_picture(document, made, true, true);
    return true;
}

void pf_revert_to_original()
{
    canvas* document = canvas_main_buffer;
    if (!HasCurrentLayer(document) || document->selected_cruiser->kind != kCruiserPlugin)
        return;
    auto* item = static_cast<cruiser_plugin*>(document->selected_cruiser);
    if (!item->source_layer)
        return;
    const bool opened = init_operations_undo(kRevertUndoOperation, document);
    pf_to_floater(item, false);
    if (opened)
        done_with_undo(document);
    rec_token(kRevertToOriginalToken);
}

namespace
{
// An empty text layer leaves an empty pixel layer in its place. False when
// that layer can't be made.
bool ReplaceEmptyText(cruiser* text)
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return false;
    const bool opened = init_operations_undo(kTextCommitUndoOperation, document);
    const Rect nothing = {0, 0, 0, 0};
    auto* made = static_cast<layer*>(make_floating_picture(document, &nothing, 0xFF000000u, false,
                                                           kFloatingMargin, kFloatingMargin, true));
    if (!made)
    {
        if (opened)
            done_with_undo(document);
        return false;
    }
    made->origin_h = int16_t(-made->h_margin);
    made->origin_v = int16_t(-made->v_margin);
    made->opacity = 0xFFFF;
    made->transparency_masked = 1;
    made->level = text->level;
    name_this_layer(made, document);
    cruiser_group* holder = find_tightest_enclosing_group(document, text);
    insqueue(static_cast<queue*>(text), static_cast<queue*>(made));
    add_undo_insert(made, holder && holder->kind == kCruiserGroup ? static_cast<picture*>(holder) : document,
                    document);
    LayersDataSource& source = TavrinLayersDataSource();
    LayerOperations::Private::ShellOperation created(Layers::OperationChangeDescription(
        Layers::kSuccess, Layers::ItemInserted, Utility::WrapperForCruiser(made), 0UL));
    source.PerformOperation(created);
    const bool wasSelected = text->selected;
    if (document->selected_cruiser == text)
        document->set_selected_cruiser(nullptr);
    if (cruiser::active_cruiser == text)
        cruiser::active_cruiser = nullptr;
    Utility::DisposeWrapperForCruiser(text);
    if (!add_undo_delete(text, document))
    {
        remqueue(static_cast<queue*>(text));
        dispose_cruiser(text);
    }
    if (wasSelected)
        set_floating_picture(document, made, true, true);
    if (opened)
        done_with_undo(document);
    else
        release_unrecorded_deletes(document);
    document->layers_changed = true;
    return true;
}

// The commit of one layer; false when nothing was committed. ends: the
// whole commit stops (a shape that can't be committed, given alone).
bool CommitOne(cruiser* item, bool flag, bool inside_walk, bool& ends)
{
    switch (item->kind)
    {
    case kCruiserShape:
        if (!ShapeCommittable(static_cast<shape*>(item)))
        {
            stop_alert(kCommitShapeAlert);
            ends = !inside_walk;
            return false;
        }
        convert_to_floater_proc(item);
        return true;
    case kCruiserText:
        if (plugin_floater_host.text_is_empty && plugin_floater_host.text_is_empty(item))
        {
            // The commit ends here whether or not the layer could be made.
            ends = !inside_walk;
            return ReplaceEmptyText(item);
        }
        convert_to_floater_proc(item);
        return true;
    case kCruiserPixels:
    {
        auto* l = static_cast<layer*>(item);
        if (l->ref_kind > 0)
        {
            // A reference layer becomes a plain layer again.
            l->ref_kind = 0;
            return true;
        }
        if (flag && !inside_walk)
        {
            init_operations_undo(kCommitUndoOperation, canvas_main_buffer);
            convert_to_floater_undo_going = true;
            const bool committed = l->Commit();
            release_unrecorded_deletes(canvas_main_buffer);
            return committed;
        }
        return false;
    }
    default:
        convert_to_floater_proc(item);
        return true;
    }
}
} // namespace

bool commit_floater_group(cruiser_group* group)
{
    bool any = false;
    std::vector<cruiser*> members;
    for (queue* q = group->members.next; q != &group->members; q = q->next)
        members.push_back(queue_cruiser(q));
    for (cruiser* c : members)
    {
        bool ends = false;
        if (c->kind == kCruiserText)
        {
            convert_to_floater_proc(c);
            any = true;
        }
        else if (c->selected)
            any = CommitOne(c, false, true, ends) || any;
        else if (c->kind == kCruiserGroup && c->open)
            any = commit_floater_group(static_cast<cruiser_group*>(c)) || any;
    }
    return any;
}

bool commit_to_floater(cruiser* item, bool flag)
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return false;
    bool any = false;
    convert_to_floater_undo_going = false;
    if (item)
    {
        bool ends = false;
        any = CommitOne(item, flag, false, ends);
        if (ends)
            return any;
    }
    else
    {
        std::vector<cruiser*> tops;
        for (queue* q = document->members.next; q != &document->members; q = q->next)
            tops.push_back(queue_cruiser(q));
        for (cruiser* c : tops)
        {
            bool ends = false;
            if (c->selected)
                any = CommitOne(c, false, true, ends) || any;
            else if (c->kind == kCruiserGroup && c->open)
                any = commit_floater_group(static_cast<cruiser_group*>(c)) || any;
        }
    }
    if (convert_to_floater_undo_going)
        done_with_undo(document);
    document->layers_changed = true;
    rec_token(kCommitToFloaterToken);
    return any;
}

bool query_commit_floater(cruiser* item, uint8_t* dont_show, const TZkStringUTF8& text)
{
    canvas* document = canvas_main_buffer;
    if (item && item->kind == kCruiserShape && !ShapeCommittable(static_cast<shape*>(item)))
        return false;
    auto commit = [&]
    {
        LayersDataSource& source = TavrinLayersDataSource();
        source.PushFilter();
        source.Filter().AllowAll();
        cruiser* before = document ? document->selected_cruiser : nullptr;
        if (layer_change_host.finish_watercolour)
            layer_change_host.finish_watercolour();
        bool result = true;
        if (!document || document->selected_cruiser == before)
            result = commit_to_floater(item, false);
        source.PopFilter();
        return result;
    };
    if (dont_show && *dont_show)
        return commit();

    cruiser* subject = item ? item : document ? document->selected_cruiser : nullptr;
    std::wstring word;
    if (!text.IsEmpty())
        word = std::wstring(text);
    else if (subject)
    {
        int entry = 0;
        if (subject->kind == kCruiserPlugin)
            entry = 59;
        else if (subject->kind == kCruiserShape)
            entry = 60;
        else if (subject->kind == kCruiserGroup)
            entry = 61;
        else if (subject->kind == kCruiserPixels && static_cast<layer*>(subject)->ref_kind > 0)
            entry = 104;
        if (entry)
            word = GetListText(400, short(entry));
    }
    std::wstring instruction =
        Halvane::Tavrin::Utility::String::Table::instance()->getString(L"Commit", L"CommitInstruction");
    const size_t at = instruction.find(L"{-}");
    if (at != std::wstring::npos)
        instruction.replace(at, 3, word);

    DataSource<bool> dontShowSource("Dont-Show-Bool", dont_show && *dont_show, false);
    DataSource<std::wstring> instructionSource("Commit-Instruction", instruction, false);
    const int answer =
        plugin_floater_host.run_modal_dialog ? plugin_floater_host.run_modal_dialog("Commit") : 0;
    if (answer != 1)
        return false;
    if (dont_show)
        *dont_show = dontShowSource.getValue() ? 1 : 0;
    return commit();
}

bool commit_to_floater_dialog(cruiser* item)
{
    return query_commit_floater(item, &prefs.commit_dont_show, TZkStringUTF8());
}

Handle pf_allocate_save_obj(cruiser_plugin* item)
{
    const Size data = item && item->plugin_data ? GetHandleSize(item->plugin_data) : 0;
    return NewHandleClear(data + kPGFLHeaderBytes + 1);
}

bool pf_pack_save_obj(cruiser_plugin* item, Handle resource, bool pixels_follow, bool source_follows)
{
    if (!item || !resource || !*resource)
        return false;
    const Size data = item->plugin_data ? GetHandleSize(item->plugin_data) : 0;
    if (GetHandleSize(resource) < data + kPGFLHeaderBytes)
        return false;
    auto* at = reinterpret_cast<uint8_t*>(*resource);
    at[0] = pixels_follow ? 1 : 0;
    at[1] = source_follows ? 1 : 0;
    std::memset(at + 2, 0, kPGFLNameBytes);
    if (item->plugin_instance)
        std::memcpy(at + 2, item->plugin_instance->name,
                    std::min<size_t>(item->plugin_instance->name[0], 31) + 1);
    at[2] = std::min<uint8_t>(at[2], 31);
    PutBytes(at + 34, &item->plugin_flags, 4);
    const int16_t rect[4] = {item->lens_rect.top, item->lens_rect.left, item->lens_rect.bottom,
                             item->lens_rect.right};
    PutBytes(at + 38, rect, 8);
    const int32_t length = int32_t(data);
    PutBytes(at + 46, &length, 4);
    if (data > 0)
        std::memcpy(at + kPGFLHeaderBytes, *item->plugin_data, size_t(data));
    return true;
}

bool pf_unpack_save_obj(Handle resource, cruiser_plugin* item, bool* pixels_follow, bool* source_follows,
                        bool* legacy_text)
{
    if (legacy_text)
        *legacy_text = false;
    if (!item)
        return false;
    item->plugin_instance = nullptr;
    if (!resource || !*resource)
        return false;
    const Size size = GetHandleSize(resource);
    if (size < kPGFLHeaderBytes)
        return false;
    const auto* at = reinterpret_cast<const uint8_t*>(*resource);
    int32_t length = 0;
    std::memcpy(&length, at + 46, 4);
    // The stored length comes from the file: it must fit the resource, and
    // the name its 32-byte field.
    if (length < 0 || Size(length) > size - kPGFLHeaderBytes || at[2] > kPGFLNameBytes - 1)
        return false;
    if (pixels_follow)
        *pixels_follow = at[0] != 0;
    if (source_follows)
        *source_follows = at[1] != 0;
    uint32_t flags = 0;
    std::memcpy(&flags, at + 34, 4);
    int16_t rect[4];
    std::memcpy(rect, at + 38, 8);
    unsigned char name[kPGFLNameBytes];
    std::memcpy(name, at + 2, kPGFLNameBytes);

    auto keepData = [&]
    {
        DisposeHandle(item->plugin_data);
        item->plugin_data = nullptr;
        if (length == 0)
            return true;
        item->plugin_data = NewHandle(length);
        if (!item->plugin_data)
            return false;
        std::memcpy(*item->plugin_data, at + kPGFLHeaderBytes, size_t(length));
        return true;
    };

    AI_plugin_instance* plugin = lookup_plugin_floater(name);
    if (!plugin)
    {
        const size_t legacyLength = sizeof kLegacyTextPlugin - 1;
        if (length != 0 && name[0] == legacyLength &&
            std::memcmp(name + 1, kLegacyTextPlugin, legacyLength) == 0)
        {
            if (!keepData())
                return false;
            if (legacy_text)
                *legacy_text = true;
            return true;
        }
        return false;
    }
    if (!keepData())
        return false;
    item->plugin_flags = flags;
    item->lens_rect = Rect{rect[0], rect[1], rect[2], rect[3]};
    item->plugin_instance = plugin;
    InstallPluginInstanceRelease();
    if (flags & (kPluginLens | kPluginUsesModule))
        plugin->AddModuleUse();
    if (flags & kPluginLens)
    {
        InstallLensRedrawHost();
        ++lensCount;
    }
    return true;
}

bool proc_commit_to_floater(short mode, session_channel* channel, token_header*, char**, bool)
{
    switch (mode)
    {
    case 0:
        register_keyword("commit_to_floater", proc_commit_to_floater);
        register_token(kCommitToFloaterToken, proc_commit_to_floater, 2);
        return true;
    case 1:
    {
        token_header h{kCommitToFloaterToken, 0, 8};
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        return true;
    }
    case 2:
        script_output("commit_to_floater\n");
        return true;
    case 3:
        commit_to_floater(nullptr, false);
        return true;
    default:
        return true;
    }
}

bool proc_revert_to_original(short mode, session_channel* channel, token_header*, char**, bool)
{
    switch (mode)
    {
    case 0:
        register_keyword("revert_to_original", proc_revert_to_original);
        register_token(kRevertToOriginalToken, proc_revert_to_original, 2);
        return true;
    case 1:
    {
        token_header h{kRevertToOriginalToken, 0, 8};
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        return true;
    }
    case 2:
        script_output("revert_to_original\n");
        return true;
    case 3:
        pf_revert_to_original();
        return true;
    default:
        return true;
    }
}

int32_t pf_tileundorect(const plugin_change_record* record, int16_t part, const Rect* rect)
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return FOUR_CHAR_CODE("DOC?");
    if (emptyqueue(&document->members))
        return FOUR_CHAR_CODE("CANT");
    if (!record || !record->layer || !rect || (part != 0 && part != 3) || !record->undo[part])
        return 0;
    // part 0: the layer's own pixels; part 3: its source layer's.
    picture* owner = record->layer;
    if (part == 3)
    {
        cruiser* source = record->layer->source_layer;
        if (!source || source->kind == kCruiserGroup || source->kind == kCruiserShape ||
            source->kind == kCruiserText)
            return 0;
        owner = static_cast<picture*>(source);
    }
    IPictureDatabase* live = owner->pd.database();
    if (!live || rect->bottom <= rect->top || rect->right <= rect->left)
        return 0;
    // The tiles under the rectangle, cut to the database.
    const int first_row = std::max(0, int(rect->top) / kTileSide);
    const int first_column = std::max(0, int(rect->left) / kTileSide);
    const int last_row = std::min(int(live->tilesDown) - 1, (int(rect->bottom) - 1) / kTileSide);
    const int last_column = std::min(int(live->tilesAcross) - 1, (int(rect->right) - 1) / kTileSide);
    for (int row = first_row; row <= last_row; ++row)
        for (int column = first_column; column <= last_column; ++column)
            live->TouchTile(record->undo[part], int16_t(column), int16_t(row));
    return 0;
}

bool pf_variant_load(const BrushDefinition& variant)
{
    if (!(variant.plugin_flags & kVariantNamesPluginLayer))
        return false;
    AI_plugin_instance* plugin = lookup_plugin_floater(variant.pf_identifier);
    if (!plugin || variant.pf_private_data[0] > 43)
        return false;
    uint8_t message[kPluginFloaterUnpackBytes] = {};
    std::memcpy(message + 12, variant.pf_private_data, size_t(variant.pf_private_data[0]) + 1);
    plugin->Send(kPluginFloaterUnpack, message);
    return true;
}

namespace
{
bool CurrentIsPluginLayer()
{
    canvas* document = canvas_main_buffer;
    return HasCurrentLayer(document) && document->selected_cruiser->kind == kCruiserPlugin;
}

void Forward(void (*operation)())
{
    if (CurrentIsPluginLayer() && operation)
        operation();
}
} // namespace

void pf_backwards_btn_proc()
{
    Forward(plugin_layer_panel_host.backwards);
}

void pf_forwards_btn_proc()
{
    Forward(plugin_layer_panel_host.forwards);
}

void pf_back_btn_proc()
{
    Forward(plugin_layer_panel_host.back);
}

void pf_front_btn_proc()
{
    Forward(plugin_layer_panel_host.front);
}

void pf_set_opacity(uint16_t opacity)
{
    if (!CurrentIsPluginLayer())
        return;
    if (layer_control_hooks::set_floater_opacity)
        layer_control_hooks::set_floater_opacity(opacity);
    if (plugin_layer_panel_host.opacity_changed)
        plugin_layer_panel_host.opacity_changed();
}

void pf_set_composite_method(int16_t method)
{
    if (!CurrentIsPluginLayer() || !plugin_layer_panel_host.set_composite_method)
        return;
    plugin_layer_panel_host.set_composite_method(method);
    if (plugin_layer_panel_host.composite_method_changed)
        plugin_layer_panel_host.composite_method_changed();
}
