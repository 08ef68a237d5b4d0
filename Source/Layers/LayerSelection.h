// Which layers of a document are selected in the Layers panel.
#pragma once

class cruiser_group;

// The outline marquee of the selected layers is shown.
extern bool display_item_marquee;

// Clears the selected mark of every layer of the tree, nested ones included.
void clear_all_selected(cruiser_group* root);
