// The two values of the layer controls exposed to the user-interface
// framework: "layer-opacity" (0 to 65535) and "layer-selected". Neither is
// persisted. The controls read and set the opacity through FloaterOpacity,
// a listener of "layer-opacity".
#pragma once

#include "DataBinding/DataSource.h"
#include "DataBinding/IDataSource.h"

class FloaterOpacity : public Halvane::Tavrin::DataBinding::IDataListener
{
public:
    operator int() const { return mValue; }
    // Writes the source (this listener is not told of its own write).
    FloaterOpacity& operator=(int value);
    // A change made by anyone but the program itself (the user's, through
    // the control): the value is taken and applied by respond.
    void onSourceChanged(const Halvane::Tavrin::DataBinding::IDataSource* source) override;

    // Applies the panel value to the selected layers; installed by the layer
    // panel, none before.
    static inline void (*respond)() = nullptr;

private:
    int mValue = 65535;
};

FloaterOpacity& floater_opacity();
Halvane::Tavrin::DataBinding::DataSource<int>& layer_opacity_source();
Halvane::Tavrin::DataBinding::DataSource<bool>& layer_selected_source();
