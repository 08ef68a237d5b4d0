#include "CloneSources.h"

#include "Canvas.h"
#include "MakePicture.h"

#include "Source/Layers/OwnedPart.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Thumbnails/Thumbnails.h"
#include "Source/Resampling/ResizeImage.h"

#include "Platform/Ostrand/ItemFactory.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "UXUtility/ImageBuffer.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

using Halvane::Tavrin::Utility::ImageBuffer;

CloneSourceHost clone_source_host;

namespace
{
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr unsigned long kMaxCloneNameLength = 64;

void ReleaseImage(CloneSourceImage* image)
{
    delete image;
}

// A pixel store of width x height filled with value, held by owner; false
// when it cannot be made.
bool MakeStore(picture_database& store, int16_t width, int16_t height, uint32_t value, picture* owner)
{
    IPictureDatabase* made =
        RIP_instance()->CreatePictureDatabase(width, height, value, tile_data_pixels, 0, 0);
    if (!made)
        return false;
    if (!made->valid)
    {
        end_picture_database(made);
        return false;
    }
    return store.adopt(made, owner);
}

// Copies height rows of width pixels from one store to another.
bool CopyRows(IPictureDatabase* from, IPictureDatabase* to, int16_t height, int16_t width)
{
    std::vector<uint32_t> row(size_t(std::max<int16_t>(width, 1)));
    for (int16_t r = 0; r < height; ++r)
        if (!from->pb_get(r, 0, width, row.data()) || !to->pb_put(r, 0, width, row.data()))
            return false;
    return true;
}

void PanelReload(bool select)
{
    if (clone_source_host.panel_reload)
        clone_source_host.panel_reload(select);
}
void PanelEnableImageSource(bool on)
{
    if (clone_source_host.panel_enable_image_source)
        clone_source_host.panel_enable_image_source(on);
}
void PanelSetImageSource(bool image)
{
    if (clone_source_host.panel_set_image_source)
        clone_source_host.panel_set_image_source(image);
}
void PanelEnableDelete(bool on)
{
    if (clone_source_host.panel_set_enable_delete_source)
        clone_source_host.panel_set_enable_delete_source(on);
}
void PanelEnableTracingPaper(bool on)
{
    if (clone_source_host.panel_set_enable_tracing_paper)
        clone_source_host.panel_set_enable_tracing_paper(on);
}
void InvalAll()
{
    if (clone_source_host.inval_all_buffers)
        clone_source_host.inval_all_buffers();
}
picture* CurrentPatternPicture()
{
    return CurrentPattern::find ? CurrentPattern::find() : nullptr;
}
void ResetClonePoints()
{
    if (clone_source_host.reset_clone_points)
        clone_source_host.reset_clone_points();
}

// The text before the last '.', when that dot is not the first character.
std::string WithoutExtension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return name;
    return name.substr(0, dot);
}

// Keeps the first and last code points of a name over the limit, joined
// by "...", so that both ends stay readable.
std::wstring ShortenInMiddle(const std::wstring& name, size_t limit)
{
    if (name.size() <= limit)
        return name;
    const size_t keep = limit - 3;
    const size_t head = (keep + 1) / 2;
    const size_t tail = keep - head;
    return name.substr(0, head) + L"..." + name.substr(name.size() - tail);
}
} // namespace

CloneSourceImage::CloneSourceImage(canvas* document, int16_t height, int16_t width, const TZkStringUTF8& name)
    : name(name), height(height), width(width), document(document)
{
    OwnedPartRelease<CloneSourceImage>::Install(ReleaseImage);
    if (!document)
        return;
    document->EnsureCloneSourcePicture();
    picture* owner = document->clone_source_picture ? document->clone_source_picture : document;
    MakeStore(pixels, width, height, kOpaqueBlack, owner);
}

CloneSourceImage::~CloneSourceImage()
{
    pixels.release();
    delete icon;
    icon = nullptr;
}

void create_clone_filename(canvas* document, const TZkStringUTF8& file_name, TZkStringUTF8& out)
{
    const std::string base = WithoutExtension(file_name.GetUTF8());
    auto taken = [document](const TZkStringUTF8& candidate)
    { return document && document->CloneSourceImageFind(candidate) != nullptr; };
    std::wstring name = std::wstring(TZkStringUTF8(base));
    TZkStringUTF8 candidate(ShortenInMiddle(name, kMaxCloneNameLength));
    for (int n = 1; taken(candidate) && n < 1000000; ++n)
    {
        wchar_t suffix[16];
        std::swprintf(suffix, 16, L" %03d", n);
        candidate = TZkStringUTF8(ShortenInMiddle(name + suffix, kMaxCloneNameLength));
    }
    out = candidate;
}

bool canvas::EnsureCloneSourcePicture()
{
    if (!clone_source_picture)
    {
        canvas* made =
            make_picture(height, width, clone_source_prefs.current_source_name, paper_color, false, false);
        if (!made)
            return false;
        made->paper_color = paper_color;
        made->flags |= kCruiserCloneSource;
        clone_source_picture = made;
    }
    if (!clone_source)
        clone_source = clone_source_picture;
    return true;
}

void canvas::SetupCloneSourcing()
{
    EnsureCloneSourcePicture();
}

CloneSourceImage* canvas::CloneSourceImageFind(const TZkStringUTF8& name) const
{
    for (CloneSourceImage* image : clone_source_images)
        if (image && image->name == name)
            return image;
    return nullptr;
}

CloneSourceImage* canvas::CloneSourceImageRemove(const TZkStringUTF8& name)
{
    for (auto it = clone_source_images.begin(); it != clone_source_images.end(); ++it)
        if (*it && (*it)->name == name)
        {
            CloneSourceImage* image = *it;
            clone_source_images.erase(it);
            return image;
        }
    return nullptr;
}

void canvas::DisposeCloneSourceList()
{
    for (CloneSourceImage* image : clone_source_images)
        delete image;
    clone_source_images.clear();
}

// Disposes the hidden picture. The images' stores named it as their owner:
// they are handed to the document, which outlives them.
static void DropHiddenPicture(canvas* document)
{
    picture* old = document->clone_source_picture;
    if (!old)
        return;
    for (CloneSourceImage* image : document->clone_source_images)
        if (image && image->pixels.owner == old)
            image->pixels.owner = document;
    if (clone_source == old)
        clone_source = nullptr;
    document->clone_source_picture = nullptr;
    dispose_picture(old);
}

// The rebuild's fall-back when no image is current: the pattern, if any.
static void FallBackToPattern(canvas* document)
{
    if (document->clone_source_prefs.use_image_source)
        PanelSetImageSource(false);
    document->clone_source_prefs.use_image_source = false;
    if (picture* pattern = CurrentPatternPicture())
        set_clone_to_pattern(pattern);
    PanelEnableImageSource(false);
    PanelEnableDelete(false);
    PanelReload(true);
    InvalAll();
}

void canvas::UpdateEmbeddedCloneSource()
{
    if (!clone_source_picture)
        return;
    CloneSourceImage* image = CloneSourceImageFind(clone_source_prefs.current_source_name);
    if (!image || !image->pixels.present())
    {
        DropHiddenPicture(this);
        FallBackToPattern(this);
        return;
    }

    if (clone_source_picture->height != height || clone_source_picture->width != width)
    {
        DropHiddenPicture(this);
        if (!EnsureCloneSourcePicture())
        {
            FallBackToPattern(this);
            return;
        }
        // The stores were handed to the document while no picture existed.
        for (CloneSourceImage* each : clone_source_images)
            if (each)
                each->pixels.owner = clone_source_picture;
    }
    clone_source_picture->name = clone_source_prefs.current_source_name;

    const int H = height, W = width, h = image->height, w = image->width;
    // Centre the smaller extent in the larger one (integer halves).
    const int dy = h < H ? (H - h) / 2 : 0;
    const int dx = w < W ? (W - w) / 2 : 0;
    const int sy = H < h ? (h - H) / 2 : 0;
    const int sx = W < w ? (w - W) / 2 : 0;
    const int rows = std::min(H, h), columns = std::min(W, w);

    IPictureDatabase* target = clone_source_picture->pd.database();
    IPictureDatabase* source = image->pixels.database();
    if (target && source)
    {
        std::vector<uint32_t> row(size_t(W), paper_color);
        for (int r = 0; r < H; ++r)
            target->pb_put(short(r), 0, short(W), row.data());
        for (int i = 0; i < rows; ++i)
            if (source->pb_get(short(sy + i), short(sx), short(columns), row.data()))
                target->pb_put(short(dy + i), short(dx), short(columns), row.data());
    }

    if (!image->icon)
        image->icon = MakeEmbeddedCloneSourceIcon();
    ResetClonePoints();
    clone_source = clone_source_picture;
    clone_source_stale = false;
}

// The selection steps: rebuild from the current name and tell whoever
// shows it.
static void SelectCurrent(canvas* document)
{
    document->clone_source_stale = true;
    document->UpdateEmbeddedCloneSource();
    PanelEnableDelete(true);
    document->CloneReferenceUpdate();
    InvalAll();
}

bool canvas::SetCurrentCloneSource()
{
    if (!clone_source || !clone_source_picture)
        return false;
    SelectCurrent(this);
    return true;
}

void canvas::EmbedCloneSourceFromCanvas(canvas* source)
{
    if (!source || source->width <= 0 || source->height <= 0)
        return;

    // Another document is flattened and resized as a copy: it stays as the
    // user left it, layers and selection included. This document embeds
    // itself only after its caller flattened it under an undo checkpoint.
    canvas* flat = source;
    if (source != this)
    {
        flat = source->duplicate();
        if (!flat)
            return;
        canvas::SilentDeselectAndDropAllAndDryDigitalWet(flat, false);
        const float f =
            std::min({float(width) / float(source->width), float(height) / float(source->height), 1.0f});
        if (f < 1.0f && !resize_image(flat, f, true))
        {
            dispose_picture(flat);
            return;
        }
    }

    TZkStringUTF8 name;
    create_clone_filename(this, source->file_name, name);
    clone_source_prefs.current_source_name = name;
    clone_source_prefs.use_image_source = true;

    auto* image = new (std::nothrow) CloneSourceImage(this, flat->height, flat->width, name);
    bool copied = image && image->pixels.present() && flat->pd.database() &&
                  CopyRows(flat->pd.database(), image->pixels.database(), flat->height, flat->width);
    if (flat != source)
        dispose_picture(flat);
    if (!copied)
    {
        delete image;
        return;
    }
    clone_source_images.push_back(image);

    if (clone_source && clone_source_picture)
        SelectCurrent(this);
    changed = true;
    PanelReload(true);
    PanelEnableImageSource(true);
    PanelSetImageSource(true);
}

void canvas::EmbedCloneSourceFromSelf(bool untitled, bool clear)
{
    void* checkpoint =
        clone_source_host.get_undo_checkpoint ? clone_source_host.get_undo_checkpoint() : nullptr;

    // The flattening below removes the selection; saved first, the return
    // to the checkpoint brings it back.
    if ((has_selection || selection_active || paths_active) && clone_source_host.save_selection_undo)
        clone_source_host.save_selection_undo(this);
    canvas::SilentDeselectAndDropAllAndDryDigitalWet(this, true);
    EmbedCloneSourceFromCanvas(this);

    if (clear && clone_source_host.fill_document)
        clone_source_host.fill_document(this, paper_color);
    if (untitled && clone_source_host.get_untitled_name)
    {
        const TZkStringUTF8 title = clone_source_host.get_untitled_name();
        file_name = title;
        temp_file_name = title;
        UpdateWindowTitle();
        if (clone_source_host.rebuild_windows_menu)
            clone_source_host.rebuild_windows_menu();
    }

    PanelEnableTracingPaper(true);
    if (clone_source_host.is_tracing_paper_on && clone_source_host.is_tracing_paper_on() &&
        clone_source_host.panel_set_tracing_paper_on)
        clone_source_host.panel_set_tracing_paper_on(true);

    if (checkpoint && clone_source_host.revert_to_undo_checkpoint)
        clone_source_host.revert_to_undo_checkpoint(checkpoint);
}

bool canvas::RenameCurrentCloneSource(const TZkStringUTF8& name)
{
    if (!canvas_main_buffer)
        return false;
    if (CloneSourceImageFind(name))
        return false;
    CloneSourceImage* image = CloneSourceImageFind(clone_source_prefs.current_source_name);
    if (!image || image->name == name)
        return false;
    image->name = name;
    clone_source_prefs.current_source_name = name;
    if (clone_reference)
    {
        clone_reference->file_name = name;
        clone_reference->clone_reference_name = name;
        clone_reference->UpdateWindowTitle();
    }
    changed = true;
    return true;
}

void canvas::SwitchCloneSource(bool image)
{
    if (image)
    {
        if (clone_source_picture)
        {
            clone_source = clone_source_picture;
            PanelEnableImageSource(true);
            PanelSetImageSource(true);
            PanelEnableTracingPaper(true);
            PanelEnableDelete(true);
            clone_source_prefs.use_image_source = true;
            ResetClonePoints();
        }
        else if (clone_source)
            return;
        else if (picture* pattern = CurrentPatternPicture())
        {
            set_clone_to_pattern(pattern);
            PanelEnableImageSource(false);
            clone_source_prefs.use_image_source = false;
        }
        else
            return;
    }
    else
    {
        clone_source = nullptr;
        if (clone_source_prefs.use_image_source)
            PanelSetImageSource(false);
        clone_source_prefs.use_image_source = false;
        if (picture* pattern = CurrentPatternPicture())
            set_clone_to_pattern(pattern);
        PanelEnableImageSource(clone_source_picture != nullptr);
        PanelEnableDelete(clone_source_picture != nullptr);
    }
    PanelReload(true);
    InvalAll();
}

void canvas::RemoveCurrentCloneSource(bool ask)
{
    if (!canvas_main_buffer)
        return;
    if (!CloneSourceImageFind(clone_source_prefs.current_source_name))
        return;
    if (ask)
    {
        using namespace Halvane::Tavrin::Framework;
        if (IDialog* dialog = ItemFactory()->createModalDialog(L"Delete Source Image", false))
        {
            const int result = dialog->runModal();
            dialog->release();
            if (result == 0)
                return;
        }
    }
    delete CloneSourceImageRemove(clone_source_prefs.current_source_name);
    if (!ask)
        return;

    if (clone_source_images.empty())
    {
        if (clone_reference && clone_reference->getWindow())
        {
            canvas* reference = clone_reference;
            clone_reference = nullptr;
            if (clone_source_host.close_reference_window)
                clone_source_host.close_reference_window(reference);
            if (clone_source_host.make_buffer_active)
                clone_source_host.make_buffer_active(this);
        }
        clone_source_prefs.current_source_name = TZkStringUTF8();
        DropHiddenPicture(this);
        FallBackToPattern(this);
    }
    else
    {
        clone_source_prefs.current_source_name = clone_source_images.front()->name;
        SelectCurrent(this);
    }
    PanelReload(true);
    changed = true;
}

void canvas::LoadCloneSourceList()
{
    EnsureCloneSourcePicture();
    const TZkStringUTF8 kept = clone_source_prefs.current_source_name;
    for (CloneSourceImage* image : clone_source_images)
        if (image && !image->icon)
        {
            clone_source_prefs.current_source_name = image->name;
            SelectCurrent(this);
        }
    clone_source_prefs.current_source_name = kept;
    SelectCurrent(this);
}

ImageBuffer* canvas::MakeEmbeddedCloneSourceIcon()
{
    canvas* hidden = static_cast<canvas*>(clone_source_picture);
    return MakeEmbeddedCloneSourceIcon(hidden);
}

ImageBuffer* canvas::MakeEmbeddedCloneSourceIcon(canvas* source)
{
    if (!source || !source->pd.present())
        return nullptr;
    if (source->thumbnails)
        source->thumbnails->Empty();
    if (!clone_source_host.make_thumbnail)
        return nullptr;
    return clone_source_host.make_thumbnail(source, kCloneSourceIconSize);
}

bool can_use_tracing_paper(canvas* document)
{
    if (!document)
        document = canvas_main_buffer;
    if (!document || !clone_source)
        return false;
    if (document->frame_stack)
        return true;
    return clone_source != CurrentPatternPicture() && document->clone_source_picture != nullptr;
}

void CloneUsingCanvas(canvas* source, canvas* target)
{
    if (!target)
        target = canvas_main_buffer;
    if (!source || !target)
        return;
    target->EmbedCloneSourceFromCanvas(source);
    target->SwitchCloneSource(true);
}
