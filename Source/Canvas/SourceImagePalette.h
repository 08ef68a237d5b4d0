// The Clone Source panel's model: named data sources and responders that
// the panel drawn by the UI framework binds to. It shows the current
// document's embedded clone-source images, the kind of clone source,
// tracing paper and its opacity, the clone-reference toggle, and a flyout of
// the open documents. Main thread only.
#pragma once

#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"
#include "DataBinding/ImageListItem.h"
#include "DataBinding/ListDataSource.h"

#include <string>

class canvas;
class picture;

// What the panel asks of the parts above the canvas; a missing entry is a
// part that is not there.
struct SourceImagePaletteHost
{
    // The tracing-paper switch: (explicit, on); false when tracing paper
    // cannot be used.
    bool (*toggle_tracing_paper)(bool explicit_on, bool on) = nullptr;
    bool (*is_tracing_paper_on)() = nullptr;
    // Whether tracing paper can be used with the current clone source.
    bool (*can_use_tracing_paper)(canvas* document) = nullptr;
    void (*update_frames_for_tracing_paper)() = nullptr;
    // The Windows menu's windows: how many, the document of one, and
    // whether it is the current edit area.
    int (*window_count)() = nullptr;
    canvas* (*window_document)(int index) = nullptr;
    bool (*window_is_current)(int index) = nullptr;
    // The commands the panel runs.
    void (*select_image_command)() = nullptr;
    void (*delete_image_command)() = nullptr;
};
extern SourceImagePaletteHost source_image_palette_host;

// Point-to-point cloning is on: the clone source is a point set with a
// click in an open document.
extern bool pt_to_pt_cloning;

namespace Halvane::Tavrin
{

class SourceImagePalette
{
public:
    static SourceImagePalette* Instance();
    static void Finalize();
    void Initialize();

    void updateToBuffer(canvas& document);
    void updatePalette(canvas* document, bool reload);
    void reload(canvas* document, bool select);
    void reload(bool select);
    void redoMenu();
    void setSelection();
    void reselect();
    void enableImageSourceUI(bool on);
    void setImageSourceUI(bool image);
    void enablePointToPointCloning();
    void disablePointToPointCloning();
    bool isImageCloningOn() const;

    void onSourceTypeChanged(const DataBinding::IDataSource* source);
    void onCloneSourceReferenceEvent(const DataBinding::IDataSource* source);
    void onTracingOpacityAmountChanged(const DataBinding::IDataSource* source);
    void onToggleTracingPaper(const DataBinding::IEventSender* sender,
                              const DataBinding::IEventArguments* arguments);
    void onDeleteSourceImage(const DataBinding::IEventSender* sender,
                             const DataBinding::IEventArguments* arguments);
    void onContextMenuEvent(const DataBinding::IEventSender* sender,
                            const DataBinding::IEventArguments* arguments);

    ~SourceImagePalette();

    DataBinding::DataSource<std::wstring> mCurrentDocument;
    DataBinding::DataSource<std::wstring> mSourceType;
    DataBinding::DataSource<bool> mImageSourceEnabled;
    DataBinding::DataSource<bool> mOffsetSamplingEnabled;
    DataBinding::ReflectBinding<SourceImagePalette> mSourceTypeBinding;
    DataBinding::DataSource<bool> mCloneReferenceEnabled;
    DataBinding::DataSource<bool> mCloneReference;
    DataBinding::ReflectBinding<SourceImagePalette> mCloneReferenceBinding;
    DataBinding::DataSource<bool> mTracingPaperEnabled;
    DataBinding::DataSource<bool> mTracingPaperOn;
    DataBinding::EventHandler<SourceImagePalette> mTracingPaperResponder;
    DataBinding::DataSource<float> mTracingOpacity;
    DataBinding::ReflectBinding<SourceImagePalette> mOpacityBinding;
    DataBinding::DataSource<bool> mOpenSourceEnabled;
    DataBinding::EventHandler<SourceImagePalette> mDeleteResponder;
    DataBinding::DataSource<bool> mDeleteEnabled;
    DataBinding::ListDataSource<DataBinding::IImageListItem*> mSourceList;
    DataBinding::ListDataSource<short> mOpenFlyout;
    DataBinding::EventHandler<SourceImagePalette> mFlyoutResponder;

private:
    SourceImagePalette();
    void setSourceType(const std::wstring& type);
    void turnPointToPointOff();

    static SourceImagePalette* spSourceImagePalette;
};

} // namespace Halvane::Tavrin
