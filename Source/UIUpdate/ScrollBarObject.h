// A scroll bar of a panel as the scroll-bar dispatchers hand it to its
// owner's metric and hit procedures: the window it stands in and its
// control.
#pragma once

struct OpaqueWindowPtr;
struct OpaqueControlRef;

struct scroll_bar_object
{
    OpaqueWindowPtr* window = nullptr;
    OpaqueControlRef* control = nullptr;
};
