#include "LayerDialogs.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Selection/GroupMoves.h"
#include "Source/Canvas/DocumentLayerBounds.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/ScriptTypes.h"
#include "Source/Scripts/Session.h"
#include "Source/Layers/Operations/LayerOperations.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/Undo/LayerRestore.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/WetLayers/WetLayerClasses.h"
#include "Source/Workspace/DisplayNames.h"

#include "DataBinding/LayersDataSource/LayerListItem.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Platform/Ostrand/AppServices.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "UXUtility/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Halvane::Tavrin::DataBinding::DataSource;
using Halvane::Tavrin::DataBinding::IDataSource;
using Halvane::Tavrin::DataBinding::IEventArguments;
using Halvane::Tavrin::DataBinding::IEventSender;
using Halvane::Tavrin::Framework::IDialog;
using Halvane::Tavrin::Framework::ItemFactory;
using Halvane::Tavrin::Framework::MaskedEditChangedArguments;

namespace
{
constexpr short kNameOptionsToken = 91;
constexpr short kLiquidInkOptionsToken = 325;
constexpr int16_t kLayerStringList = 25;

// A position typed in the dialog, truncated toward zero into 16 bits.
int16_t TruncatedPosition(float value)
{
    if (std::isnan(value))
        return 0;
    const float t = std::trunc(value);
    return int16_t(std::fmax(-32768.0f, std::fmin(32767.0f, t)));
}

// A played value held to the range the dialog and the text form take; not a
// number keeps the layer's current value.
float Held(float played, float low, float high, float current)
{
    return played == played ? std::clamp(played, low, high) : current;
}

TZkStringUTF8 ListString(int16_t list, int16_t index)
{
    TZkStringUTF8 text;
    if (Halvane::Tavrin::Framework::AppServicesInstalled())
        GetIndexString(text, list, index);
    return text;
}

std::wstring LocalText(const wchar_t* category, const wchar_t* key)
{
    const auto* strings = Halvane::Tavrin::Framework::AppServicesInstalled()
                              ? Halvane::Tavrin::Utility::String::Table::instance()
                              : nullptr;
    return strings ? strings->getString(category, key) : std::wstring(L"?") + key + L"?";
}

// UTF-16 code units of a text held as UTF-32.
size_t Utf16Units(const std::wstring& text)
{
    size_t units = 0;
    for (wchar_t c : text)
        units += (uint32_t(c) > 0xFFFF) ? 2 : 1;
    return units;
}

layer* AsLayer(cruiser* item)
{
    return item && (item->kind == kCruiserPixels || item->kind == kCruiserWaterColor ||
                    item->kind == kCruiserLiquidInk)
               ? dynamic_cast<layer*>(item)
               : nullptr;
}

// Masking on and masking inverted, for the layers that carry them.
void MaskingFlags(cruiser* item, uint8_t& on, uint8_t& inverted)
{
    layer* l = dynamic_cast<layer*>(item);
    on = l && l->transparency_masked ? 1 : 0;
    inverted = l && l->transparency_inverted ? 1 : 0;
}

int16_t CompositeMethod(cruiser* item)
{
    layer* l = AsLayer(item);
    return l ? l->composite_method : 0;
}

// Opens the attributes entry (kind 16, operation 91) and fills it; the
// composite method goes in too so that undo can give it back.
undo_stack_entry* OpenAttributesEntry(canvas* document, cruiser* item, uint8_t protect, uint8_t inverted,
                                      int16_t dv, int16_t dh)
{
    if (!init_other_undo(document, undo_layer_attributes, kNameOptionsToken, false))
        return nullptr;
    undo_stack_entry* entry = open_undo_entry(document);
    if (!entry)
        return nullptr;
    entry->reference_layer = item;
    entry->saved_item_protect = protect;
    entry->saved_item_inverted = inverted;
    entry->saved_name = item->name;
    entry->saved_height = dv;
    entry->saved_width = dh;
    entry->saved_composite_method = CompositeMethod(item);
    entry->composite_method_saved = dynamic_cast<layer*>(item) ? 1 : 0;
    return entry;
}

// Step shared by the options functions: the old note into the entry, the
// new one onto the layer, when either is non-empty.
void ApplyNotes(undo_stack_entry* entry, cruiser* item, const TZkStringUTF8& notes)
{
    if (notes.IsEmpty() && item->notes.IsEmpty())
        return;
    // Marked as kept, so that undo exchanges it even when one side is empty.
    save_layer_note_for_undo(entry, item);
    item->AddNote(notes);
}

std::vector<unsigned char> PascalOf(const TZkStringUTF8& name)
{
    std::string bytes = name.GetUTF8();
    if (bytes.size() > 255)
    {
        // Cut before the character that does not fit whole: a played script
        // reads the name back as UTF-8.
        size_t end = 255;
        while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
            --end;
        bytes.resize(end);
    }
    std::vector<unsigned char> pascal(bytes.size() + 1);
    pascal[0] = static_cast<unsigned char>(bytes.size());
    std::memcpy(pascal.data() + 1, bytes.data(), bytes.size());
    return pascal;
}

constexpr short kFloaterListUpdate = 191;

void InvalLayer(cruiser* item)
{
    if (layer_commit_host.inval_floating_selection)
        layer_commit_host.inval_floating_selection(item);
}

void RecordLiquidInkOptions(float threshold, float amount)
{
    token_header h{kLiquidInkOptionsToken, 0, kTokenHeaderBytes + 8};
    token_put(&h, sizeof h, kFieldHeader);
    int32_t bits[2];
    std::memcpy(&bits[0], &threshold, 4);
    std::memcpy(&bits[1], &amount, 4);
    token_put(bits, sizeof bits, kField32);
}

} // namespace

int16_t layer_region_number(uint32_t flags)
{
    if (flags & kLayerRegionRectangle)
        return 0;
    if (flags & kLayerRegionCircle)
        return 1;
    if (flags & kLayerRegionPolygon)
        return 2;
    return 0;
}

void change_float_item(cruiser* item, const TZkStringUTF8& name, int16_t dv, int16_t dh, int16_t method)
{
    if (!item)
        return;
    if (!(item->name == name))
    {
        item->name = name;
        // The panel shows the new name on the layer's row.
        if (auto* row = Utility::WrapperForExistingCruiser(item))
        {
            LayerOperations::Private::ShellOperation renamed(LayerOperations::OperationChangeDescription(
                Halvane::Tavrin::DataBinding::Layers::kSuccess,
                Halvane::Tavrin::DataBinding::Layers::NameChanged, row));
            TavrinLayersDataSource().PerformOperation(renamed);
        }
    }
    // Only the layers that composite by a method of their own take one.
    layer* l = AsLayer(item);
    const bool methodChanged = l && l->composite_method != method;
    if (dv || dh || methodChanged)
    {
        InvalLayer(item);
        add_delta_group(item, dh, dv);
        InvalLayer(item);
        if (methodChanged)
            l->composite_method = method;
    }
    update_void_dispatcher(kFloaterListUpdate, false); // "Floater List"
    if (canvas* document = canvas_main_buffer)
        document->changed = true;
}

void rec_float_name(const unsigned char* pascal, int16_t dv, int16_t dh, int16_t method)
{
    const size_t n = size_t(pascal[0]) + 1;
    const size_t padded = n + (n & 1);
    token_header h{kNameOptionsToken, 0, int32_t(kTokenHeaderBytes + 6 + padded)};
    token_put(&h, sizeof h, kFieldHeader);
    int16_t values[3] = {dv, dh, method};
    token_put(values, sizeof values, kField16);
    std::vector<unsigned char> bytes(pascal, pascal + n);
    bytes.resize(padded, 0);
    token_put(bytes.data(), short(padded), kFieldBytes);
}

namespace Halvane::Tavrin
{

LayerDialog::LayerDialog()
    : mNotesLabel(ListString(kLayerStringList, 9)), mName("Layer-Attribute-Name", TZkStringUTF8()),
      mTop("Layer-Attribute-PosTop", 0.0f), mLeft("Layer-Attribute-PosLeft", 0.0f),
      mNoteLabel("Layer-Attribute-NoteLabel", std::wstring()),
      mNotes("Layer-Attribute-Notes", TZkStringUTF8()),
      mNameResponder("Layer-Attribute-Name-Update", this, &LayerDialog::onNameFilterChanged)
{
    mNoteLabel.setValue(std::wstring(mNotesLabel), nullptr);
}

LayerDialog::~LayerDialog() = default;

void LayerDialog::onNameFilterChanged(const IEventSender*, const IEventArguments* arguments)
{
    static const char* const MAX_NAME_STR = "31";
    static const unsigned MAX_NAME_UINT = unsigned(std::stoul(MAX_NAME_STR));
    const auto* changed = dynamic_cast<const MaskedEditChangedArguments*>(arguments);
    if (!changed || !mDialog)
        return;
    if (changed->text.empty())
    {
        mDialog->disableOK();
        return;
    }
    if (Utf16Units(changed->text) > MAX_NAME_UINT)
    {
        // Only the keystroke that makes it too long alerts.
        if (mDialog->isOKEnabled())
        {
            std::wstring message = GetListText(1, kNameTooLongAlert);
            const size_t at = message.find(L"%d");
            if (at != std::wstring::npos)
                message.replace(at, 2, L"31");
            stop_alert(1, kNameTooLongAlert, TZkStringUTF8(message), 0);
        }
        mDialog->disableOK();
        return;
    }
    mDialog->enableOK();
}

void LayerDialog::loadCommon(const TZkStringUTF8& name, int16_t top, int16_t left, const TZkStringUTF8& notes)
{
    mName.setValue(name, nullptr);
    mTop.setValue(float(top), nullptr);
    mLeft.setValue(float(left), nullptr);
    mNotes.setValue(notes, nullptr);
}

void LayerDialog::storeCommon(TZkStringUTF8& name, int16_t& top, int16_t& left, TZkStringUTF8& notes) const
{
    name = mName.getValue();
    top = TruncatedPosition(mTop.getValue());
    left = TruncatedPosition(mLeft.getValue());
    notes = mNotes.getValue();
}

bool LayerDialog::runDialog(const wchar_t* name)
{
    mDialog = ItemFactory()->createModalDialog(name, false);
    if (!mDialog)
        return false;
    const int result = mDialog->runModal();
    mDialog->release();
    mDialog = nullptr;
    return result == 1;
}

LayerAttributeDialog::LayerAttributeDialog()
    : mURLLabel(ListString(kLayerStringList, 10)), mRegionText("0"), mWebLink("Layer-Attribute-WWW", false),
      mPolygonAllowed("Layer-Attribute-Poly", false), mRegion("Layer-Attribute-Radio", L"0")
{
}

void LayerAttributeDialog::followWebLink(bool on)
{
    mNoteLabel.setValue(std::wstring(on ? mURLLabel : mNotesLabel), nullptr);
    mPolygonAllowed.setValue(on && mIsShape, nullptr);
}

bool LayerAttributeDialog::execute(TZkStringUTF8& name, int16_t& top, int16_t& left, bool& webLink,
                                   bool isShape, int16_t& region, TZkStringUTF8& notes)
{
    mName.setValue(name, nullptr);
    mTop.setValue(float(top), nullptr);
    mLeft.setValue(float(left), nullptr);
    mWebLink.setValue(webLink, nullptr);
    mIsShape = isShape;
    followWebLink(webLink);
    mRegionText = TZkStringUTF8(std::to_string(region));
    mRegion.setValue(std::wstring(mRegionText), nullptr);
    mNotes.setValue(notes, nullptr);
    mWebLinkBinding.bind(&mWebLink, this, &LayerAttributeDialog::onWWWChanged, false);

    if (!runDialog(L"Layer Attribute"))
        return false;
    TZkStringUTF8 newName, newNotes;
    int16_t newTop = 0, newLeft = 0;
    storeCommon(newName, newTop, newLeft, newNotes);
    name = newName;
    top = newTop;
    left = newLeft;
    notes = newNotes;
    webLink = mWebLink.getValue();
    wchar_t* end = nullptr;
    const std::wstring& text = mRegion.getValue();
    const long value = std::wcstol(text.c_str(), &end, 10);
    // A number beyond 16 bits is no region; wrapped it could name one.
    region = end == text.c_str()                    ? int16_t(0)
             : value < INT16_MIN || value > INT16_MAX ? int16_t(-1)
                                                      : int16_t(value);
    return true;
}

void LayerAttributeDialog::onWWWChanged(const IDataSource* source)
{
    if (!dynamic_cast<const DataBinding::TypedDataSource<bool>*>(source))
        return;
    followWebLink(mWebLink.getValue());
}

LiquidLayerDialog::LiquidLayerDialog()
    : mThreshold("Dialog-Liquid-Ink-Layer-Threshold", 0.0f), mAmount("Dialog-Liquid-Ink-Layer-Amount", 0.0f)
{
}

bool LiquidLayerDialog::execute(TZkStringUTF8& name, int16_t& top, int16_t& left, TZkStringUTF8& notes,
                                float& threshold, float& amount)
{
    loadCommon(name, top, left, notes);
    mThreshold.setValue(threshold, nullptr);
    mAmount.setValue(amount, nullptr);
    if (!runDialog(L"Liquid Ink Layer"))
        return false;
    storeCommon(name, top, left, notes);
    threshold = mThreshold.getValue();
    amount = mAmount.getValue();
    return true;
}

bool WatercolorLayerDialog::execute(TZkStringUTF8& name, int16_t& top, int16_t& left, TZkStringUTF8& notes)
{
    loadCommon(name, top, left, notes);
    if (!runDialog(L"Watercolor Layer"))
        return false;
    storeCommon(name, top, left, notes);
    return true;
}

} // namespace Halvane::Tavrin

namespace
{
// Steps 2 to 5 of the attributes dialog: the confirmed values in the
// arguments, the web-link bits on the layer.
bool RunAttributes(cruiser* item, TZkStringUTF8& name, int16_t& top, int16_t& left, TZkStringUTF8& notes)
{
    if (layer* l = dynamic_cast<layer*>(item))
        recompute_mask_bounds(l, false);
    name = item->name;
    top = item->bounds.top;
    left = item->bounds.left;
    notes = item->notes;
    bool webLink = (item->flags & kLayerWebLink) != 0;
    int16_t region = layer_region_number(item->flags);
    bool confirmed;
    {
        Halvane::Tavrin::LayerAttributeDialog dialog;
        confirmed = dialog.execute(name, top, left, webLink, item->kind == kCruiserShape, region, notes);
    }
    if (!confirmed)
        return false;
    if (webLink)
    {
        item->flags |= kLayerWebLink;
        item->flags &= ~uint32_t(kLayerRegionRectangle | kLayerRegionCircle | kLayerRegionPolygon);
        if (region == 0)
            item->flags |= kLayerRegionRectangle;
        else if (region == 1)
            item->flags |= kLayerRegionCircle;
        else if (region == 2)
            item->flags |= kLayerRegionPolygon;
    }
    else
        item->flags &= ~uint32_t(kLayerWebLink);
    return true;
}
} // namespace

int do_floater_options(cruiser* item)
{
    if (!item)
        return 0;
    TZkStringUTF8 name, notes;
    int16_t top = 0, left = 0;
    if (!RunAttributes(item, name, top, left, notes))
        return 0;
    std::optional<TZkStringUTF8> newNotes;
    if (!notes.IsEmpty())
        newNotes = notes;
    LayerOperations::SetNameAndAttributes operation(canvas_main_buffer, item, std::wstring(name), true, top,
                                                    left, newNotes);
    TavrinLayersDataSource().PerformOperation(operation);
    return 1;
}

bool floating_picture_name_dialog(layer* item, int16_t* top, int16_t* left, TZkStringUTF8* name,
                                  TZkStringUTF8* notes)
{
    if (!item || !top || !left || !name || !notes)
        return false;
    return RunAttributes(item, *name, *top, *left, *notes);
}

namespace LayerOperations
{
SetNameAndAttributes::SetNameAndAttributes(canvas* document, cruiser* item, std::wstring name,
                                           bool applyPosition, int16_t top, int16_t left,
                                           std::optional<TZkStringUTF8> notes)
    : BaseLayerOperation(document), mItem(item), mName(std::move(name)), mApplyPosition(applyPosition),
      mTop(top), mLeft(left), mNotes(std::move(notes))
{
}

OperationChangeDescription SetNameAndAttributes::operator()(LayersDataSource&)
{
    using namespace Halvane::Tavrin::DataBinding::Layers;
    if (!mItem)
        return OperationChangeDescription();
    const TZkStringUTF8 name(mName);
    const bool renamed = !(name == mItem->name);
    OperationChangeDescription description(renamed ? kSuccess : kNothingDone, NameChanged,
                                           Utility::WrapperForCruiser(mItem));
    canvas* document = canvas_main_buffer;
    if (!document || !document->GetEditArea())
        return description;

    const int16_t dv = mApplyPosition ? int16_t(mTop - mItem->bounds.top) : int16_t(0);
    const int16_t dh = mApplyPosition ? int16_t(mLeft - mItem->bounds.left) : int16_t(0);
    const int16_t method = CompositeMethod(mItem);
    uint8_t protect = 0, inverted = 0;
    MaskingFlags(mItem, protect, inverted);
    undo_stack_entry* entry = OpenAttributesEntry(document, mItem, protect, inverted, dv, dh);
    if (mNotes)
    {
        save_layer_note_for_undo(entry, mItem);
        mItem->AddNote(*mNotes);
    }
    change_float_item(mItem, name, dv, dh, method);
    const std::vector<unsigned char> pascal = PascalOf(name);
    rec_float_name(pascal.data(), dv, dh, method);
    document->changed = true;
    if (layer_operations_host.mask_list_reset)
        layer_operations_host.mask_list_reset();
    if (layer_operations_host.flo_reset)
        layer_operations_host.flo_reset(false);
    if (layer_operations_host.menu_update)
        layer_operations_host.menu_update();
    return description;
}
} // namespace LayerOperations

bool liquid_ink_layer_name_dialog(liquid_ink_layer* item, int16_t* top, int16_t* left, TZkStringUTF8* name,
                                  TZkStringUTF8* notes, float* threshold, float* amount)
{
    if (!item || !top || !left || !name || !notes || !threshold || !amount)
        return false;
    recompute_mask_bounds(item, false);
    *name = item->name;
    *top = item->bounds.top;
    *left = item->bounds.left;
    *notes = item->notes;
    Halvane::Tavrin::LiquidLayerDialog dialog;
    return dialog.execute(*name, *top, *left, *notes, *threshold, *amount);
}

int do_liquid_ink_layer_options(cruiser* item)
{
    auto* ink = dynamic_cast<liquid_ink_layer*>(item);
    if (!ink)
        return 0;
    float threshold = ink->threshold, amount = ink->amount;
    uint8_t protect = 0, inverted = 0;
    MaskingFlags(ink, protect, inverted);
    TZkStringUTF8 name, notes;
    int16_t top = 0, left = 0;
    if (!liquid_ink_layer_name_dialog(ink, &top, &left, &name, &notes, &threshold, &amount))
        return 0;

    const int16_t dv = int16_t(top - ink->bounds.top);
    const int16_t dh = int16_t(left - ink->bounds.left);
    undo_stack_entry* entry = OpenAttributesEntry(canvas_main_buffer, ink, protect, inverted, dv, dh);
    change_float_item(ink, name, dv, dh, 0);
    ApplyNotes(entry, ink, notes);
    ink->threshold = threshold;
    ink->amount = amount;
    const std::vector<unsigned char> pascal = PascalOf(name);
    rec_float_name(pascal.data(), dv, dh, 0);
    RecordLiquidInkOptions(threshold, amount);
    ink->m2d_draw_R(nullptr);
    InvalLayer(ink);
    return 1;
}

bool do_water_color_layer_options(cruiser* item)
{
    auto* wet = dynamic_cast<water_color_layer*>(item);
    if (!wet)
        return false;
    uint8_t protect = 0, inverted = 0;
    MaskingFlags(wet, protect, inverted);
    recompute_mask_bounds(wet, false);
    TZkStringUTF8 name = wet->name, notes = wet->notes;
    int16_t top = wet->bounds.top, left = wet->bounds.left;
    {
        Halvane::Tavrin::WatercolorLayerDialog dialog;
        if (!dialog.execute(name, top, left, notes))
            return false;
    }
    wet->flags &= ~uint32_t(kLayerWebLink);
    const int16_t dv = int16_t(top - wet->bounds.top);
    const int16_t dh = int16_t(left - wet->bounds.left);
    const int16_t method = wet->composite_method;
    undo_stack_entry* entry = OpenAttributesEntry(canvas_main_buffer, wet, protect, inverted, dv, dh);
    change_float_item(wet, name, dv, dh, method);
    ApplyNotes(entry, wet, notes);
    const std::vector<unsigned char> pascal = PascalOf(name);
    rec_float_name(pascal.data(), dv, dh, method);
    wet->draw_R(nullptr, false);
    InvalLayer(wet);
    return true;
}

bool proc_liquid_ink_options(short mode, session_channel* channel, token_header*, char** text, bool)
{
    float values[2] = {0.0f, 0.0f};
    switch (mode)
    {
    case 0:
        return register_token_row(kLiquidInkOptionsToken, proc_liquid_ink_options);
    case 1:
    {
        if (!kw_float(text, "threshold", &values[0], -0.5f, 2.0f) ||
            !kw_float(text, "amount", &values[1], 0.0f, 10.0f))
            return false;
        token_header h{kLiquidInkOptionsToken, 0, kTokenHeaderBytes + 8};
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        int32_t bits[2];
        std::memcpy(bits, values, sizeof bits);
        token_put_inner(channel, bits, sizeof bits, kField32);
        return true;
    }
    case 2:
    case 3:
    {
        int32_t bits[2];
        if (session_get_bytes(channel, bits, sizeof bits, kField32) != 0)
            return false;
        std::memcpy(values, bits, sizeof values);
        if (mode == 2)
            return script_printf("liquid_ink_options threshold %2.5f amount %2.5f\n", double(values[0]),
                                 double(values[1])) != EOF;
        canvas* document = canvas_main_buffer;
        auto* ink = document ? dynamic_cast<liquid_ink_layer*>(document->selected_cruiser) : nullptr;
        if (ink)
        {
            ink->threshold = Held(values[0], -0.5f, 2.0f, ink->threshold);
            ink->amount = Held(values[1], 0.0f, 10.0f, ink->amount);
            ink->m2d_draw_R(nullptr);
        }
        return true;
    }
    default:
        return true;
    }
}

void bind_layer_dialog_script_handlers()
{
    bind_script_handler("proc_liquid_ink_options", proc_liquid_ink_options);
}

void get_picture_info()
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return;
    DataSource<std::wstring> fileName("get-info-dialog-file-name", std::wstring());
    DataSource<std::wstring> info("get-info-dialog-info", std::wstring(document->notes));
    DataSource<bool> imageMap("get-info-dialog-www-map", (document->flags & kDocumentImageMap) != 0);
    std::wstring line = LocalText(L"GetInfo Dialog", L"FileNameFormat");
    for (size_t at = line.find(L"{1}"); at != std::wstring::npos; at = line.find(L"{1}", at))
    {
        const std::wstring name(document->file_name);
        line.replace(at, 3, name);
        at += name.size();
    }
    fileName.setValue(line, nullptr);

    IDialog* dialog = ItemFactory()->createModalDialog(L"File Info", false);
    if (!dialog)
        return;
    if (dialog->runModal() == 1)
    {
        document->AddNote(TZkStringUTF8(info.getValue()));
        if (imageMap.getValue())
            document->flags |= kDocumentImageMap;
        else
            document->flags &= ~kDocumentImageMap;
        document->changed = true;
    }
    dialog->release();
}
