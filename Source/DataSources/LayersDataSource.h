// The Layers panel's data source as far as script playback uses it: the
// layer operations run through it and the listeners told of a change.
#pragma once

#include <functional>

class canvas;

namespace Halvane::Tavrin
{
enum class LayerOperations
{
    Initialize
};

class TavrinLayersDataSource
{
public:
    static TavrinLayersDataSource* instance();
    // Runs the operation on the document; listeners hear of it when it
    // changed something the panel shows (a document to show).
    void run(LayerOperations operation, canvas* document);
    // One listener, the Layers panel; empty: none.
    void setListener(std::function<void(LayerOperations)> listener) { mListener = std::move(listener); }
    int operationsRun() const { return mRun; }

private:
    std::function<void(LayerOperations)> mListener;
    int mRun = 0;
};
} // namespace Halvane::Tavrin

// The Initialize operation on the document, as a playback begins.
void layers_data_source_initialize(canvas* document);
