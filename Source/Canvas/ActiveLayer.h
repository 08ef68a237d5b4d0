// The current layer of a document (in the program's words its floating
// picture) and the active layer of the current document
// (cruiser::active_cruiser).
#pragma once

class canvas;
class cruiser;

// The state change a tool is asked to accept before the layer changes.
constexpr int kLayerChangeStateChange = 849;

// What changing the current layer asks of the parts above the canvas: the
// active tool, the watercolour simulation, script playback, the selection
// code that drops floating items, the Layers panel's model and the text
// property bar. Each installs its own entry at start-up; a missing entry is
// a part that is not there (every change accepted, nothing running, no drop,
// no panel to tell).
struct LayerChangeHost
{
    // The active tool accepts the state change, or refuses it.
    bool (*accept_state_change)(int change) = nullptr;
    // Finishes a running watercolour simulation.
    void (*finish_watercolour)() = nullptr;
    // Script playback holds back broadcasting.
    bool (*broadcast_suspended)() = nullptr;
    // Merges a floating item into the pixel layer holding it (with undo).
    bool (*drop_floater_on_layer)(canvas* document, cruiser* item, bool flag) = nullptr;
    // Holds back (true) or lets through again (false) every notification of
    // the layers data source.
    void (*hold_layer_notifications)(bool hold) = nullptr;
    // Takes a dropped item out of the Layers panel and frees its list item.
    void (*remove_from_layer_view)(cruiser* item) = nullptr;
    // Tells the Layers panel the selection of item changed.
    void (*notify_selection_changed)(canvas* document, cruiser* item) = nullptr;
    // Brings the text property bar up to date.
    void (*update_text_bar)() = nullptr;
};

extern LayerChangeHost layer_change_host;

// A layer held in a pixel layer's own member list (lifted selection pixels
// or a paste not yet dropped): not a group and not at the document's top
// level.
bool is_floating_item(canvas* document, cruiser* layer);

// Drops a floating item onto its pixel layer with the Layers panel's
// notifications held back; a dropped item leaves the panel.
void drop_floating_item(canvas* document, cruiser* item);

// Makes layer (or the document itself for null) the document's current
// layer. update_list: the previous one leaves the selection and the new one
// becomes current whatever was selected; otherwise a still-selected previous
// layer stays current and the new one joins the selection. Moving off a
// floating item drops it onto its pixel layer (not while undo or redo runs
// or playback holds back broadcasting).
void set_floating_picture(canvas* document, cruiser* layer, bool update_list, bool finish_watercolour);
// Makes layer the current layer of the current document; no selected flag
// changes.
void set_active_cruiser(cruiser* layer);
// cruiser::active_cruiser becomes the current document's current layer, or
// the document itself when it has none; nothing without a current document.
void reset_active_cruiser();
