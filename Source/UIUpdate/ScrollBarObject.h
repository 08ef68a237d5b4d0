// A scroll bar of a panel as the scroll-bar dispatchers hand it to its
// owner's metric and hit procedures: the window it stands in and its
// control. Owners register their two procedures under the scroll bar's
// name; the panels' scroll bars reach them only through the dispatchers.
#pragma once

struct OpaqueWindowPtr;
struct OpaqueControlRef;
struct EventRecord;

struct scroll_bar_object
{
    OpaqueWindowPtr* window = nullptr;
    OpaqueControlRef* control = nullptr;
};

// The bar's minimum, maximum, value and page.
using sb_metrics_proc = void (*)(scroll_bar_object* bar, unsigned long* minimum, unsigned long* maximum,
                                 unsigned long* value, unsigned long* page);
// A mouse-down on the bar; true when it hit a part.
using sb_hit_proc = bool (*)(scroll_bar_object* bar, EventRecord* event);

// Registers (null procedures: removes) the procedures of the named bar.
void register_scroll_bar_procs(const char* name, sb_metrics_proc metrics, sb_hit_proc hit);
// Call the named bar's procedure; false, with the outputs untouched, when
// it has none.
bool sb_metrics_proc_dispatcher(const char* name, scroll_bar_object* bar, unsigned long* minimum,
                                unsigned long* maximum, unsigned long* value, unsigned long* page);
bool sb_hit_proc_dispatcher(const char* name, scroll_bar_object* bar, EventRecord* event);

// The legacy layer list's bar.
constexpr const char* kFloaterListScrollBar = "Floater List";
