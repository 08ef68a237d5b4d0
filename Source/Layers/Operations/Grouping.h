// The Group and Ungroup actions of the Layers panel, the menus and script
// playback: each runs its layer operation on the current document through
// the layers data source. Also the legality tests of the two actions, the
// layer selection's summary, and moving a layer with all its members.
#pragma once

// floating_picture_selection lives with the tools below, which use it too.
#include "Source/Layers/Create/LayerControls.h"
#include "Platform/MacTypes/MacTypes.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class cruiser;

// True when the group operation reports success.
bool group_items(bool no_undo, const TZkStringUTF8& name);
void ungroup_items();
// More than one layer selected.
bool group_legal();
// Layers selected and a selected group at the top level.
bool ungroup_legal();
// Adds (dh, dv) to a layer's origin and bounds and to every member's of a
// container, recursively; pixel layers re-normalise their border.
void translate_group(cruiser* item, int16_t dh, int16_t dv);
