// Layer operations: objects holding their arguments that change the layer
// tree when run against the layers data source and answer with a change
// description, which the source publishes to the Layers panel. Also the
// panel's row wrappers of layers, the single layers data source, and the
// dispatcher of the layer-mask context menu.
//
// Main thread only.
#pragma once

#include "DataBinding/Events.h"
#include "DataBinding/LayersDataSource/ChangeDescription.h"
#include "Platform/MacTypes/MacTypes.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>

class canvas;
class cruiser;
class cruiser_group;
class layer;

namespace Halvane::Tavrin::DataBinding
{
class LayersDataSource;
class LayerListItem;
} // namespace Halvane::Tavrin::DataBinding

// The Layers panel's single data source, made on first use (registered).
Halvane::Tavrin::DataBinding::LayersDataSource& TavrinLayersDataSource();
// Destroys it (shut-down; tests).
void FinalizeTavrinLayersDataSource();

namespace Utility
{
// The row of a layer, made (and attached to the layers data source and to
// its enclosing group's row) when it has none.
Halvane::Tavrin::DataBinding::LayerListItem* WrapperForCruiser(cruiser* item);
// The row of a layer, or null.
Halvane::Tavrin::DataBinding::LayerListItem* WrapperForExistingCruiser(cruiser* item);
void DisposeWrapperForCruiser(cruiser* item);
// Drops the layer's row from the table without disposing it (its owner
// disposes it).
void ForgetWrapper(cruiser* item);
} // namespace Utility

namespace LayerOperations
{

using Halvane::Tavrin::DataBinding::LayersDataSource;
using Halvane::Tavrin::DataBinding::Layers::OperationChangeDescription;

// 0 to 6 the kind, 7 the canvas, 8 a reference layer, 9 a floating item.
int GetCruiserType(cruiser* item);

// Counts the items it is applied to until it meets the layer.
struct IndexOfCruiser
{
    explicit IndexOfCruiser(cruiser* target) : target(target) {}
    void operator()(cruiser* item)
    {
        if (found)
            return;
        if (item == target)
            found = true;
        else
            ++index;
    }
    cruiser* target;
    unsigned long index = 0;
    bool found = false;
};

class BaseLayerOperation
{
public:
    explicit BaseLayerOperation(canvas* document) : mDocument(document) {}
    virtual ~BaseLayerOperation() = default;
    virtual OperationChangeDescription operator()(LayersDataSource& source) = 0;
    // True without a canvas, or when the canvas is the current document.
    virtual bool allowNotification() const;
    OperationChangeDescription invoke(LayersDataSource& source) { return (*this)(source); }
    canvas* Document() const { return mDocument; }

private:
    canvas* mDocument;
};

namespace Private
{
// Reports a prepared change.
class ShellOperation : public BaseLayerOperation
{
public:
    explicit ShellOperation(const OperationChangeDescription& description)
        : BaseLayerOperation(nullptr), mDescription(description)
    {
    }
    OperationChangeDescription operator()(LayersDataSource&) override { return mDescription; }

private:
    OperationChangeDescription mDescription;
};
} // namespace Private

// Turns a group into one pixel layer in its place (with undo).
class CollapseGroup : public BaseLayerOperation
{
public:
    CollapseGroup(canvas* document, cruiser_group* group, int16_t method, int16_t depth_method,
                  bool keep_methods, uint16_t opacity, bool full_opacity)
        : BaseLayerOperation(document), group(group), method(method), depth_method(depth_method),
          keep_methods(keep_methods), opacity(opacity), full_opacity(full_opacity)
    {
    }
    OperationChangeDescription operator()(LayersDataSource& source) override;

    cruiser_group* group;
    int16_t method;
    int16_t depth_method;
    bool keep_methods;
    uint16_t opacity;
    bool full_opacity;
};

// Groups the selected layers into a new closed, selected group.
class Group : public BaseLayerOperation
{
public:
    Group(canvas* document, bool no_undo, const TZkStringUTF8& name)
        : BaseLayerOperation(document), mNoUndo(no_undo), mName(name)
    {
    }
    OperationChangeDescription operator()(LayersDataSource& source) override;
    cruiser_group* Made() const { return mMade; }

private:
    bool mNoUndo;
    TZkStringUTF8 mName;
    cruiser_group* mMade = nullptr;
};

// Ungroups every selected group of the document at any depth.
class Ungroup : public BaseLayerOperation
{
public:
    explicit Ungroup(canvas* document) : BaseLayerOperation(document) {}
    OperationChangeDescription operator()(LayersDataSource& source) override;
};

// Deletes every selected layer (closed groups whole) with undo label 49.
class DeleteLayer : public BaseLayerOperation
{
public:
    DeleteLayer(canvas* document, bool layers_only) : BaseLayerOperation(document), mLayersOnly(layers_only)
    {
    }
    OperationChangeDescription operator()(LayersDataSource& source) override;

private:
    bool mLayersOnly;
};

// What a layer-mask operation does to its layer.
enum LayerMaskOperationType : int8_t
{
    kLayerMaskCreate = 0,
    kLayerMaskDelete = 1,
    // Changes nothing: the panel hears that the layer's mask came or went.
    kLayerMaskReport = 2,
};

// A layer's mask made, taken off or reported. Its description's change kind
// is LayerMaskChanged with the layer's row (null when it has none) and
// true exactly for a creation. Create: a mask over the union of the two
// rectangles (document pixels) filled with fill; nothing (the layer's mask
// cache only marked stale) when it has one already. Delete: the mask comes
// off the layer but is not freed (the caller keeps it, say for undo); the
// document's first channel becomes current when the mask was. Report:
// succeeds with nothing changed. Missing input or an unknown type reports
// nothing done.
class LayerMaskOperation : public BaseLayerOperation
{
public:
    LayerMaskOperation(canvas* document, cruiser* layer, LayerMaskOperationType type)
        : BaseLayerOperation(document), mLayer(layer), mType(type)
    {
    }
    LayerMaskOperation(canvas* document, cruiser* layer, const Rect& a, const Rect& b, uint8_t fill,
                       LayerMaskOperationType type)
        : BaseLayerOperation(document), mLayer(layer), mA(a), mB(b), mFill(fill), mType(type)
    {
    }
    OperationChangeDescription operator()(LayersDataSource& source) override;
    cruiser* Layer() const { return mLayer; }
    LayerMaskOperationType Type() const { return mType; }

private:
    cruiser* mLayer;
    Rect mA = {0, 0, 0, 0};
    Rect mB = {0, 0, 0, 0};
    uint8_t mFill = 255;
    LayerMaskOperationType mType;
};

// Rebuilds the panel model of the document: a row for every layer and group
// of its tree; reports the whole list refreshed.
class Initialize : public BaseLayerOperation
{
public:
    explicit Initialize(canvas* document) : BaseLayerOperation(document) {}
    OperationChangeDescription operator()(LayersDataSource& source) override;
};

} // namespace LayerOperations

// Lets the libraries below this one (script playback) run Initialize on a
// document through the layers data source.
void InstallLayersPanelRefresh();
// Lets the undo engine report a layer's mask coming or going to the Layers
// panel (a report operation through the layers data source).
void InstallLayerMaskReport();
// Gives layer::Commit (in the picture library) the copy, undo, panel and
// current-layer services it needs, and cruiser::CreateLMCache its builder.
void InstallLayerCommitHost();

// Undo labels of the operations.
constexpr int16_t kCollapseUndoOperation = 479;
constexpr int16_t kGroupUndoOperation = 248;
constexpr int16_t kUngroupUndoOperation = 249;
constexpr int16_t kDeleteUndoOperation = 49;
// Item of string list 1 titling the collapse's progress.
constexpr int16_t kCollapseProgressItem = 479;

// Runs the collapse operation on the current document.
bool collapse_group(cruiser_group* group, int16_t method, int16_t depth_method, bool keep_methods,
                    uint16_t opacity, bool full_opacity);

// What layer operations ask of the parts above them; a missing entry is a
// part that is not there.
struct LayerOperationsHost
{
    // Shows the named context menu of the user-interface framework.
    void (*show_context_menu)(const char* name) = nullptr;
    // Refreshes the layer controls, the channel list and the menus.
    void (*flo_reset)(bool) = nullptr;
    void (*mask_list_reset)() = nullptr;
    void (*menu_update)() = nullptr;
};
extern LayerOperationsHost layer_operations_host;

// Answers the Layers panel's "onLayerMaskMenu" event.
class LayerOperationsDispatcher
{
public:
    LayerOperationsDispatcher();
    void OnLayerMaskContextMenu(const Halvane::Tavrin::DataBinding::IEventSender* sender,
                                const Halvane::Tavrin::DataBinding::IEventArguments* arguments);

private:
    Halvane::Tavrin::DataBinding::EventHandler<LayerOperationsDispatcher> mHandler;
};
extern LayerOperationsDispatcher gNewLayerOperationDispatcher;
