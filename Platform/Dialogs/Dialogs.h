// The Dialog Manager as the legacy dialog drawers use it: a dialog of
// numbered items (from 1), each with a kind, a rectangle in the dialog's
// coordinates and a title. The window layer or a test makes the dialog and
// its items; the drawers ask for them by number.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <functional>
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

// The value of an item's control (radio buttons and check boxes: 0 off, 1
// on); 0 for an item the dialog does not have, which a set leaves alone.
void SetDialogItemValue(DialogRef dialog, DialogItemIndex item, SInt16 value);
SInt16 GetDialogItemValue(DialogRef dialog, DialogItemIndex item);

// The items Return and Escape stand for; paramErr for an item the dialog
// does not have.
OSErr SetDialogDefaultItem(DialogRef dialog, DialogItemIndex item);
OSErr SetDialogCancelItem(DialogRef dialog, DialogItemIndex item);

// The colour icon an item shows, by resource id (PlotCIcon into the item's
// rectangle); 0 for none.
void PlotDialogItemIcon(DialogRef dialog, DialogItemIndex item, SInt16 iconID);
SInt16 GetDialogItemIcon(DialogRef dialog, DialogItemIndex item);

// The next item the user hits in the modal dialog. The driver answers it;
// without one the user escapes: the cancel item, else the default item,
// else 1. An empty function removes the driver.
void SetModalDialogDriver(std::function<DialogItemIndex(DialogRef dialog)> driver);
void ModalDialog(DialogRef dialog, DialogItemIndex* itemHit);
