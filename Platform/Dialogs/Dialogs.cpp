#include "Dialogs.h"

#include <utility>
#include <vector>

struct OpaqueDialogPtr
{
    struct Item
    {
        DialogItemType kind;
        Rect rect;
        std::string title;
        SInt16 value = 0;
        SInt16 icon = 0;
    };
    Rect bounds;
    std::vector<Item> items;
    DialogItemIndex default_item = 0;
    DialogItemIndex cancel_item = 0;
};

namespace
{
OpaqueDialogPtr::Item* Find(DialogRef dialog, DialogItemIndex item)
{
    if (!dialog || item < 1 || size_t(item) > dialog->items.size())
        return nullptr;
    return &dialog->items[size_t(item) - 1];
}

std::function<DialogItemIndex(DialogRef)>& Driver()
{
    static std::function<DialogItemIndex(DialogRef)> driver;
    return driver;
}
} // namespace

DialogRef NewHeadlessDialog(const Rect& bounds)
{
    return new OpaqueDialogPtr{bounds, {}, 0, 0};
}

void DisposeDialog(DialogRef dialog)
{
    delete dialog;
}

DialogItemIndex AppendDialogItem(DialogRef dialog, DialogItemType kind, const Rect& rect,
                                 const std::string& title)
{
    if (!dialog || dialog->items.size() >= 32767)
        return 0;
    dialog->items.push_back({kind, rect, title, 0, 0});
    return DialogItemIndex(dialog->items.size());
}

void GetDialogItem(DialogRef dialog, DialogItemIndex item, DialogItemType* kind, Handle* handle, Rect* rect)
{
    const OpaqueDialogPtr::Item* found = Find(dialog, item);
    if (kind)
        *kind = found ? found->kind : 0;
    if (handle)
        *handle = nullptr;
    if (rect)
        *rect = found ? found->rect : Rect{0, 0, 0, 0};
}

std::string GetDialogItemTitle(DialogRef dialog, DialogItemIndex item)
{
    const OpaqueDialogPtr::Item* found = Find(dialog, item);
    return found ? found->title : std::string();
}

void SetDialogItemValue(DialogRef dialog, DialogItemIndex item, SInt16 value)
{
    if (OpaqueDialogPtr::Item* found = Find(dialog, item))
        found->value = value;
}

SInt16 GetDialogItemValue(DialogRef dialog, DialogItemIndex item)
{
    const OpaqueDialogPtr::Item* found = Find(dialog, item);
    return found ? found->value : SInt16(0);
}

OSErr SetDialogDefaultItem(DialogRef dialog, DialogItemIndex item)
{
    if (!Find(dialog, item))
        return paramErr;
    dialog->default_item = item;
    return noErr;
}

OSErr SetDialogCancelItem(DialogRef dialog, DialogItemIndex item)
{
    if (!Find(dialog, item))
        return paramErr;
    dialog->cancel_item = item;
    return noErr;
}

void PlotDialogItemIcon(DialogRef dialog, DialogItemIndex item, SInt16 iconID)
{
    if (OpaqueDialogPtr::Item* found = Find(dialog, item))
        found->icon = iconID;
}

SInt16 GetDialogItemIcon(DialogRef dialog, DialogItemIndex item)
{
    const OpaqueDialogPtr::Item* found = Find(dialog, item);
    return found ? found->icon : SInt16(0);
}

void SetModalDialogDriver(std::function<DialogItemIndex(DialogRef dialog)> driver)
{
    Driver() = std::move(driver);
}

void ModalDialog(DialogRef dialog, DialogItemIndex* itemHit)
{
    if (!itemHit)
        return;
    if (Driver())
    {
        *itemHit = Driver()(dialog);
        return;
    }
    *itemHit = !dialog ? DialogItemIndex(0)
               : dialog->cancel_item ? dialog->cancel_item
               : dialog->default_item ? dialog->default_item
                                      : DialogItemIndex(1);
}
