// Walks over a document's layer tree with a callback, counts, the search for
// the group enclosing a layer, and group rectangles. A document is a group:
// its top level is its own member list.
#pragma once

#include "Cruiser.h"

#include <functional>

using cruiser_callback = std::function<void(cruiser*)>;

// Selected layers of a document (closed groups as one item, open groups
// member by member, a selected pixel layer and then all its floating items).
void for_all_selected_floaters_on_canvas(cruiser_group* document, const cruiser_callback& callback);
// The members of group upwards: leaves and closed groups when selected (or
// all), a selected pixel-layer container and then its members with all set,
// other containers walked with the same all.
void fasf_group(cruiser_group* group, const cruiser_callback& callback, bool all);
// Every layer of a document, closed groups as one item.
void for_all_floaters_of(cruiser_group* document, const cruiser_callback& callback);
// The same three walks over the current document (none without one);
// the shapes walk is the selection walk: its callbacks test the kind.
void for_all_selected_floaters(const cruiser_callback& callback);
void for_all_selected_shapes(const cruiser_callback& callback);
void for_all_floaters(const cruiser_callback& callback);
// All members at every depth; groups themselves only with with_groups.
void fafg_group(cruiser_group* group, const cruiser_callback& callback, bool with_groups);
void for_all_floaters_in_group(cruiser_group* group, const cruiser_callback& callback);
void for_all_floaters_including_group(cruiser_group* group, const cruiser_callback& callback);

// Selected members, descending into open groups and pixel-layer containers
// (a closed group counts as one).
int count_selected_floaters(cruiser_group* group);
// Layers whose hidden bit is clear (groups themselves not counted).
int count_visible_floaters(cruiser_group* document);
// Shapes, selected or not.
int count_selected_shapes(cruiser_group* document);
bool document_contains_shapes(cruiser_group* group);
// Every selected member is an ordinary pixel layer: open groups are looked
// into, a selected closed group passes only when it holds pixel layers alone.
bool asf_are_real_pictures(cruiser_group* group);

// The top-level item of root that holds target (target itself when it is
// top-level); null when target is not in the tree.
cruiser_group* real_find_enclosing_group(cruiser_group* root, cruiser_group* target);
// The innermost group (or pixel-layer container) directly holding target,
// root for a top-level item, null when target is not in the tree.
cruiser_group* find_tightest_enclosing_group(cruiser_group* root, cruiser* target);

// A group's bounds become the union of its members' (a pixel-layer
// container's also keep its own); the canvas and empty groups keep theirs.
void compute_group_rect(cruiser_group* group);
// An item's bounds into out, brought up to date first: a group's (not the
// canvas's) from its members, a shape's from its outline.
void compute_item_rect(cruiser* item, Rect* out);
