// The Dialog Manager as the legacy dialog drawers use it: a dialog of
// numbered items (from 1), each with a kind, a rectangle in the dialog's
// coordinates and a title. The window layer or a test makes the dialog and
// its items; the drawers ask for them by number.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <string>

struct OpaqueDialogPtr;
typedef OpaqueDialogPtr* DialogRef;
typedef DialogRef DialogPtr;
typedef SInt16 DialogItemIndex;
typedef SInt16 DialogItemType;

DialogRef NewHeadlessDialog(const Rect& bounds);
void DisposeDialog(DialogRef dialog);
// The new item's number.
DialogItemIndex AppendDialogItem(DialogRef dialog, DialogItemType kind, const Rect& rect,
                                 const std::string& title);
// Kind, handle (none here) and rectangle of the item; each out pointer may
// be null. An item the dialog does not have gives kind 0 and an empty
// rectangle.
void GetDialogItem(DialogRef dialog, DialogItemIndex item, DialogItemType* kind, Handle* handle, Rect* rect);
// The item's title; empty for none.
std::string GetDialogItemTitle(DialogRef dialog, DialogItemIndex item);
