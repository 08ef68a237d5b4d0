#include "SourceImagePalette.h"

#include "Canvas.h"
#include "CanvasHost.h"
#include "CloneSourceItem.h"
#include "CloneSources.h"

#include "Source/Cloning/CloneSetup.h"
#include "Source/Picture/Picture.h"

#include "Platform/Ostrand/AppServices.h"
#include "UXUtility/StringTable.h"

#include <algorithm>
#include <cmath>

SourceImagePaletteHost source_image_palette_host;
bool pt_to_pt_cloning = false;

namespace Halvane::Tavrin
{
namespace
{
const wchar_t* const kImage = L"Image";
const wchar_t* const kCurrentPattern = L"CurrentPattern";
const wchar_t* const kSampling = L"Sampling";

// clamp(x, 0, 1); a NaN counts as 0.
float Clamp01(float x)
{
    return x > 0.0f ? std::min(x, 1.0f) : 0.0f;
}

std::wstring LocalText(const wchar_t* category, const wchar_t* key)
{
    const auto* strings = Framework::AppServicesInstalled() ? Utility::String::Table::instance() : nullptr;
    return strings ? strings->getString(category, key) : std::wstring(L"?") + key + L"?";
}

// The panel's side of the canvas's clone-source operations.
void InstallPanelHooks()
{
    clone_source_host.panel_reload = [](bool select) { SourceImagePalette::Instance()->reload(select); };
    clone_source_host.panel_enable_image_source = [](bool on)
    { SourceImagePalette::Instance()->enableImageSourceUI(on); };
    clone_source_host.panel_set_image_source = [](bool image)
    { SourceImagePalette::Instance()->setImageSourceUI(image); };
    clone_source_host.panel_set_enable_tracing_paper = [](bool on)
    { SourceImagePalette::Instance()->mTracingPaperEnabled.setValue(on, nullptr); };
    clone_source_host.panel_set_tracing_paper_on = [](bool on)
    { SourceImagePalette::Instance()->mTracingPaperOn.setValue(on, nullptr); };
    clone_source_host.panel_set_enable_delete_source = [](bool on)
    { SourceImagePalette::Instance()->mDeleteEnabled.setValue(on, nullptr); };
}
} // namespace

SourceImagePalette* SourceImagePalette::spSourceImagePalette = nullptr;

SourceImagePalette::SourceImagePalette()
    : mCurrentDocument("current-document", std::wstring()),
      mSourceType("Panel-CloneSource-SourceType", std::wstring(kCurrentPattern)),
      mImageSourceEnabled("enable-image-source", false),
      mOffsetSamplingEnabled("enable-offset-sampling", false),
      mCloneReferenceEnabled("CloneSource-ToggleCloneReference-Enabled", false),
      mCloneReference("CloneSource-ToggleCloneReference", false),
      mTracingPaperEnabled("enable-tracing-paper", false), mTracingPaperOn("tracing-paper-on", false),
      mTracingPaperResponder("Panel-CloneSource-TracingPaper", this,
                             &SourceImagePalette::onToggleTracingPaper),
      mTracingOpacity("Panel-CloneSource-Opacity", 0.5f), mOpenSourceEnabled("enable-open-source", false),
      mDeleteResponder("Panel-CloneSource-Delete", this, &SourceImagePalette::onDeleteSourceImage),
      mDeleteEnabled("enable-delete-source", false), mSourceList("clone-source-list", nullptr),
      mOpenFlyout("clone-source-panel-open-flyout-list", 1),
      mFlyoutResponder(std::string(), this, &SourceImagePalette::onContextMenuEvent)
{
    mOpenFlyout.PropertyChanged()->registerForEvent(&mFlyoutResponder);
}

SourceImagePalette::~SourceImagePalette()
{
    mOpenFlyout.PropertyChanged()->unregisterForEvent(&mFlyoutResponder, false);
    // The items belong to the panel; the list never deletes its keys.
    for (unsigned long i = 0; i < mSourceList.count(); ++i)
        delete mSourceList.getKeyAtIndex(i);
    mSourceList.clear();
}

SourceImagePalette* SourceImagePalette::Instance()
{
    if (!spSourceImagePalette)
    {
        spSourceImagePalette = new SourceImagePalette();
        InstallPanelHooks();
    }
    return spSourceImagePalette;
}

void SourceImagePalette::Finalize()
{
    delete spSourceImagePalette;
    spSourceImagePalette = nullptr;
}

void SourceImagePalette::Initialize()
{
    mSourceTypeBinding.bind(&mSourceType, this, &SourceImagePalette::onSourceTypeChanged, false);
    mCloneReferenceBinding.bind(&mCloneReference, this, &SourceImagePalette::onCloneSourceReferenceEvent,
                                false);
    mOpacityBinding.bind(&mTracingOpacity, this, &SourceImagePalette::onTracingOpacityAmountChanged, false);
}

void SourceImagePalette::setSourceType(const std::wstring& type)
{
    mSourceType.setValue(type, nullptr);
}

void SourceImagePalette::updateToBuffer(canvas& document)
{
    std::wstring caption = LocalText(L"Clone-Source-Panel", L"FileName");
    const std::wstring name(document.file_name);
    for (size_t at = caption.find(L"{filename}"); at != std::wstring::npos;
         at = caption.find(L"{filename}", at))
    {
        caption.replace(at, 10, name);
        at += name.size();
    }
    mCurrentDocument.setValue(caption, nullptr);
    mOpenSourceEnabled.setValue(!document.IsCloneReferenceCanvas(), nullptr);

    if (document.clone_source_picture)
    {
        enableImageSourceUI(true);
        mDeleteEnabled.setValue(true, nullptr);
        if (document.clone_source_prefs.use_image_source)
        {
            setSourceType(kImage);
            if (source_image_palette_host.toggle_tracing_paper)
                source_image_palette_host.toggle_tracing_paper(true,
                                                               document.clone_source_prefs.tracing_paper_on);
            clone_source = document.clone_source_picture;
        }
        else
            setSourceType(kCurrentPattern);
    }
    else
        document.SwitchCloneSource(false);
    updatePalette(&document, true);
}

void SourceImagePalette::updatePalette(canvas* document, bool reloadList)
{
    if (!document)
        return;
    if (document->clone_source_images.empty())
    {
        setSourceType(kCurrentPattern);
        return;
    }
    if (reloadList)
        reload(document, true);
    else
        setSelection();
    mTracingPaperOn.setValue(document->clone_source_prefs.tracing_paper_on, nullptr);
    mTracingOpacity.setValue(Clamp01(1.0f - document->clone_source_prefs.tracing_paper_transparency),
                             nullptr);
    mTracingPaperEnabled.setValue(document->clone_source_prefs.use_image_source, nullptr);
    setSourceType(document->clone_source_prefs.use_image_source ? kImage : kCurrentPattern);
}

void SourceImagePalette::reload(canvas* document, bool select)
{
    redoMenu();
    mSourceList.batchChange(true);
    for (unsigned long i = 0; i < mSourceList.count(); ++i)
        delete mSourceList.getKeyAtIndex(i);
    mSourceList.clear();
    if (document)
        for (CloneSourceImage* image : document->clone_source_images)
            if (image)
            {
                auto* item = new CloneSourceItem(image->name);
                mSourceList.addBack(item, item->getName());
            }
    mSourceList.batchChange(false);
    if (select)
        setSelection();
}

void SourceImagePalette::reload(bool select)
{
    reload(canvas_main_buffer, select);
}

void SourceImagePalette::redoMenu()
{
    mOpenFlyout.PropertyChanged()->unregisterForEvent(&mFlyoutResponder, false);
    mOpenFlyout.batchChange(true);
    mOpenFlyout.clear();
    const int windows = source_image_palette_host.window_count ? source_image_palette_host.window_count() : 0;
    for (short i = 0; i < short(windows); ++i)
    {
        canvas* document = source_image_palette_host.window_document
                               ? source_image_palette_host.window_document(i)
                               : nullptr;
        mOpenFlyout.addBack(i, document ? std::wstring(document->file_name) : std::wstring());
        const bool current =
            source_image_palette_host.window_is_current && source_image_palette_host.window_is_current(i);
        mOpenFlyout.setIsEnabledAtIndex(static_cast<unsigned long>(i), current);
    }
    mOpenFlyout.batchChange(false);
    mOpenFlyout.PropertyChanged()->registerForEvent(&mFlyoutResponder);
}

void SourceImagePalette::setSelection()
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return;
    for (unsigned long i = 0; i < mSourceList.count(); ++i)
        if (DataBinding::IImageListItem* item = mSourceList.getKeyAtIndex(i))
            item->setSelected(TZkStringUTF8(item->getName()) ==
                              document->clone_source_prefs.current_source_name);
    reselect();
}

void SourceImagePalette::reselect()
{
    unsigned long index = 0;
    for (unsigned long i = 0; i < mSourceList.count(); ++i)
        if (DataBinding::IImageListItem* item = mSourceList.getKeyAtIndex(i); item && item->isSelected())
        {
            index = i;
            break;
        }
    mSourceList.setSelectedIndex(index < mSourceList.count() ? index : DataBinding::kNoSelection);
}

void SourceImagePalette::enableImageSourceUI(bool on)
{
    if (on)
    {
        mImageSourceEnabled.setValue(true, nullptr);
        mCloneReferenceEnabled.setValue(true, nullptr);
        mCloneReference.setValue(canvas_main_buffer && canvas_main_buffer->CloneReferenceIsOpen(), nullptr);
        return;
    }
    setSourceType(kCurrentPattern);
    mImageSourceEnabled.setValue(false, nullptr);
    mCloneReferenceEnabled.setValue(false, nullptr);
    mCloneReference.setValue(false, nullptr);
    mTracingPaperOn.setValue(false, nullptr);
    mTracingPaperEnabled.setValue(false, nullptr);
}

void SourceImagePalette::setImageSourceUI(bool image)
{
    setSourceType(image ? kImage : kCurrentPattern);
}

void SourceImagePalette::enablePointToPointCloning()
{
    if (!pt_to_pt_cloning && source_image_palette_host.is_tracing_paper_on &&
        source_image_palette_host.is_tracing_paper_on() && source_image_palette_host.toggle_tracing_paper)
        source_image_palette_host.toggle_tracing_paper(true, false);
    pt_to_pt_cloning = true;
    mOpenSourceEnabled.setValue(false, nullptr);
    mDeleteEnabled.setValue(false, nullptr);
    canvas* current =
        canvas_host.current_edit_area_document ? canvas_host.current_edit_area_document() : nullptr;
    if (current && current->clone_source_picture)
        enableImageSourceUI(true);
    else
        mTracingPaperEnabled.setValue(false, nullptr);
    reload(canvas_main_buffer, false);
    mOffsetSamplingEnabled.setValue(true, nullptr);
    setSourceType(kSampling);
}

void SourceImagePalette::disablePointToPointCloning()
{
    if (!pt_to_pt_cloning)
        return;
    set_clone_type(0, false, true);
    mOffsetSamplingEnabled.setValue(false, nullptr);
    pt_to_pt_cloning = false;
    if (canvas_host.current_edit_area_document)
        if (canvas* current = canvas_host.current_edit_area_document())
            updateToBuffer(*current);
}

void SourceImagePalette::turnPointToPointOff()
{
    disablePointToPointCloning();
}

bool SourceImagePalette::isImageCloningOn() const
{
    return mCloneReferenceEnabled.getValue() && mCloneReference.getValue() &&
           mSourceType.getValue() == kImage;
}

void SourceImagePalette::onSourceTypeChanged(const DataBinding::IDataSource* source)
{
    const auto* text = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    if (text && text != &mSourceType)
        setSourceType(text->getValue());
    canvas* document = canvas_main_buffer;
    const std::wstring& type = mSourceType.getValue();
    if (document && type == kImage)
    {
        turnPointToPointOff();
        document->SwitchCloneSource(true);
    }
    else if (type == kCurrentPattern || !document)
    {
        turnPointToPointOff();
        picture* pattern = CurrentPattern::find ? CurrentPattern::find() : nullptr;
        if (pattern)
        {
            if (document && document->clone_source_prefs.use_image_source)
                document->SwitchCloneSource(false);
            else
                set_clone_to_pattern(pattern);
        }
    }
}

void SourceImagePalette::onCloneSourceReferenceEvent(const DataBinding::IDataSource*)
{
    canvas* document = canvas_main_buffer;
    if (!document || !mCloneReferenceEnabled.getValue())
        return;
    if (mCloneReference.getValue())
        document->CloneReferenceOpen();
    else if (document->CloneReferenceCanUserClose(nullptr))
        document->CloneReferenceClose();
    else
        mCloneReference.setValue(true, nullptr);
    mOpenSourceEnabled.setValue(!document->IsCloneReferenceCanvas(), nullptr);
}

void SourceImagePalette::onToggleTracingPaper(const DataBinding::IEventSender*,
                                              const DataBinding::IEventArguments*)
{
    if (source_image_palette_host.toggle_tracing_paper)
        source_image_palette_host.toggle_tracing_paper(false, false);
}

void SourceImagePalette::onTracingOpacityAmountChanged(const DataBinding::IDataSource* source)
{
    canvas* document = canvas_main_buffer;
    if (!document || !source_image_palette_host.can_use_tracing_paper ||
        !source_image_palette_host.can_use_tracing_paper(nullptr))
        return;
    if (const auto* value = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
        value && value != &mTracingOpacity)
        mTracingOpacity.setValue(value->getValue(), nullptr);
    document->clone_source_prefs.tracing_paper_transparency = Clamp01(1.0f - mTracingOpacity.getValue());
    if (clone_source_host.inval_all_buffers)
        clone_source_host.inval_all_buffers();
    if (source_image_palette_host.update_frames_for_tracing_paper)
        source_image_palette_host.update_frames_for_tracing_paper();
    document->Invalidate();
}

void SourceImagePalette::onDeleteSourceImage(const DataBinding::IEventSender*,
                                             const DataBinding::IEventArguments*)
{
    if (source_image_palette_host.delete_image_command)
        source_image_palette_host.delete_image_command();
}

void SourceImagePalette::onContextMenuEvent(const DataBinding::IEventSender* sender,
                                            const DataBinding::IEventArguments* arguments)
{
    if (!sender || sender != static_cast<const DataBinding::IEventSender*>(&mOpenFlyout))
        return;
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (!changed || changed->getPropertyName() != DataBinding::kSelectionProperty)
        return;
    const short key = mOpenFlyout.getSelectedKey();
    if (key == -2)
    {
        if (source_image_palette_host.select_image_command)
            source_image_palette_host.select_image_command();
        return;
    }
    const int windows = source_image_palette_host.window_count ? source_image_palette_host.window_count() : 0;
    if (key < 0 || key >= windows)
        return;
    canvas* current = canvas_main_buffer;
    if (source_image_palette_host.window_is_current && source_image_palette_host.window_is_current(key))
    {
        if (current)
            current->EmbedCloneSourceFromSelf(false, false);
        return;
    }
    canvas* source =
        source_image_palette_host.window_document ? source_image_palette_host.window_document(key) : nullptr;
    if (source && clone_source_host.clone_using_canvas)
        clone_source_host.clone_using_canvas(source, nullptr);
}

} // namespace Halvane::Tavrin
