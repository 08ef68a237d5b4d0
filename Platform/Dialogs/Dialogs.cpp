#include "Dialogs.h"

#include <vector>

struct OpaqueDialogPtr
{
    struct Item
    {
        DialogItemType kind;
        Rect rect;
        std::string title;
    };
    Rect bounds;
    std::vector<Item> items;
};

namespace
{
const OpaqueDialogPtr::Item* Find(DialogRef dialog, DialogItemIndex item)
{
    if (!dialog || item < 1 || size_t(item) > dialog->items.size())
        return nullptr;
    return &dialog->items[size_t(item) - 1];
}
} // namespace

DialogRef NewHeadlessDialog(const Rect& bounds)
{
    return new OpaqueDialogPtr{bounds, {}};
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
    dialog->items.push_back({kind, rect, title});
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
