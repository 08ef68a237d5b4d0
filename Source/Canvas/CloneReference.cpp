// The clone reference: the current clone-source image opened as a document
// of its own, linked both ways with its source document, and committed back
// into the source's clone sources when the user asks.
#include "Canvas.h"
#include "CanvasHost.h"
#include "CloneSources.h"

#include "Source/Startup/WindowStructure.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"
#include "Platform/Events/EventQueue.h"
#include "Platform/Events/Ticks.h"
#include "Platform/Ostrand/AppServices.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "UXUtility/StringTable.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

Rect canvas::CloneReferenceStoredBounds = {0, 0, 0, 0};
bool canvas::CloneReferenceInitialOpen = true;

namespace
{
constexpr int16_t kReferenceOffset = 40;

// The window's rectangle in screen coordinates; false without one.
bool WindowBounds(const canvas* document, Rect& bounds)
{
    int16_t frame[4] = {0, 0, 0, 0};
    if (!document->doc_window || !canvas_host.window_get_frame ||
        !canvas_host.window_get_frame(document->doc_window, frame))
        return false;
    bounds = Rect{frame[1], frame[0], int16_t(frame[1] + frame[3]), int16_t(frame[0] + frame[2])};
    return true;
}

std::wstring Replace(std::wstring text, const std::wstring& what, const std::wstring& with)
{
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::wstring LocalText(const wchar_t* category, const wchar_t* key)
{
    // The string table finds its files through the application's services.
    const auto* strings = Halvane::Tavrin::Framework::AppServicesInstalled()
                              ? Halvane::Tavrin::Utility::String::Table::instance()
                              : nullptr;
    return strings ? strings->getString(category, key) : std::wstring(L"?") + key + L"?";
}

// Quick clone from the reference into its owner.
void CloneInto(canvas* reference, canvas* owner)
{
    if (clone_source_host.clone_using_canvas)
        clone_source_host.clone_using_canvas(reference, owner);
}
} // namespace

void canvas::CloneReferenceOpen()
{
    if (clone_reference)
        return;
    CloneSourceReferenceNew();
    CloneSourceReferenceLoad();
}

void canvas::CloneSourceReferenceInitialLayout()
{
    Rect frame;
    if (!WindowBounds(this, frame))
        return;
    CloneReferenceStoredBounds =
        Rect{int16_t(frame.top + kReferenceOffset), int16_t(frame.left + kReferenceOffset),
             int16_t(frame.bottom + kReferenceOffset), int16_t(frame.right + kReferenceOffset)};
}

void canvas::CloneReferenceRememberWindow()
{
    if (clone_reference)
        WindowBounds(clone_reference, CloneReferenceStoredBounds);
}

void canvas::CloneSourceReferenceNew()
{
    if (clone_reference)
        return;
    CloneSourceImage* image = CloneSourceImageFind(clone_source_prefs.current_source_name);
    if (!image || !clone_source_host.make_reference_document)
        return;

    // The reference opens in a window of its own, beside the source.
    if (auto* fullScreen = dynamic_cast<Halvane::Tavrin::DataBinding::TypedDataSource<bool>*>(
            Halvane::Tavrin::DataBinding::FindBoundDataSource("document-in-full-screen-mode")))
        fullScreen->setValue(false, nullptr);
    if (CloneReferenceInitialOpen)
        CloneSourceReferenceInitialLayout();
    CloneReferenceInitialOpen = false;
    const Rect& r = CloneReferenceStoredBounds;
    char frame[64];
    std::snprintf(frame, sizeof frame, "%d %d %d %d", r.left, r.top - window_top_structure_height, r.right,
                  r.bottom);

    canvas* reference =
        clone_source_host.make_reference_document(image->name, image->height, image->width, frame);
    if (!reference)
        return;
    clone_reference = reference;
    reference->clone_reference_owner = this;
    reference->changed = false;
    WindowBounds(reference, CloneReferenceStoredBounds);
    reference->UpdateWindowTitle();
}

void canvas::CloneSourceReferenceLoad()
{
    canvas* reference = clone_reference;
    if (!reference || !reference->clone_reference_owner)
        return;
    canvas* owner = reference->clone_reference_owner;
    CloneSourceImage* image = owner->CloneSourceImageFind(owner->clone_source_prefs.current_source_name);
    if (!image || !image->pixels.present())
        return;

    const bool resized = reference->height != image->height || reference->width != image->width;
    if (resized)
    {
        IPictureDatabase* made = RIP_instance()->CreatePictureDatabase(
            image->width, image->height, owner->paper_color, tile_data_pixels, 0, 0);
        if (!made)
            return;
        if (!made->valid)
        {
            end_picture_database(made);
            return;
        }
        if (!reference->pd.adopt(made, reference))
            return;
        reference->height = image->height;
        reference->width = image->width;
        reference->bounds.bottom = int16_t(reference->bounds.top + image->height);
        reference->bounds.right = int16_t(reference->bounds.left + image->width);
    }

    IPictureDatabase* target = reference->pd.database();
    IPictureDatabase* source = image->pixels.database();
    if (target && source)
    {
        std::vector<uint32_t> row(size_t(image->width));
        for (int16_t r = 0; r < image->height; ++r)
        {
            std::fill(row.begin(), row.end(), owner->paper_color);
            target->pb_put(r, 0, image->width, row.data());
            if (source->pb_get(r, 0, image->width, row.data()))
                target->pb_put(r, 0, image->width, row.data());
        }
    }

    if (EditArea* area = reference->GetEditArea(); area && canvas_host.edit_area_invalidate)
        canvas_host.edit_area_invalidate(area);
    reference->clone_reference_name = owner->clone_source_prefs.current_source_name;
    reference->file_name = owner->clone_source_prefs.current_source_name;
    reference->UpdateWindowTitle();
    reference->changed = false;
}

void canvas::CloneReferenceUpdate()
{
    if (clone_reference)
        CloneSourceReferenceLoad();
}

int canvas::CloneSourceReferenceHandleModifiedDialog()
{
    using Halvane::Tavrin::DataBinding::DataSource;
    DataSource<std::wstring> question("Dialog-CommitCloneRef-QuestionStr", std::wstring());
    DataSource<std::wstring> hint("Dialog-CommitCloneRef-HelpfulHint", std::wstring());
    DataSource<std::wstring> to("Dialog-CommitCloneRef-To", L"0");

    using namespace Halvane::Tavrin::Framework;
    IDialog* dialog = ItemFactory()->createModalDialog(L"Commit Clone Reference", false);
    if (!dialog)
        return -1;
    const std::wstring file =
        std::wstring(IsCloneReferenceCanvas() ? file_name : clone_source_prefs.current_source_name);
    question.setValue(Replace(LocalText(L"CommitCloneRef", L"Question"), L"{file}", file), nullptr);
    hint.setValue(Replace(LocalText(L"CommitCloneRef", L"HelpfulHint"), L"{file}", file), nullptr);

    const int run = dialog->runModal();
    dialog->release();
    if (run != 1)
        return -1;
    const std::wstring& chosen = to.getValue();
    wchar_t* end = nullptr;
    errno = 0;
    const long value = std::wcstol(chosen.c_str(), &end, 10);
    // Beyond an int the choice would wrap onto another one.
    if (end == chosen.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return -1;
    return int(value);
}

bool canvas::CloneReferenceSync()
{
    if (!clone_reference || !clone_reference->changed)
        return false;
    canvas* reference = clone_reference;
    Point before{0, 0};
    GetGlobalMouse(&before);
    const int choice = CloneSourceReferenceHandleModifiedDialog();
    if (choice < 0 || choice > 2)
        return false;
    if (choice == 1)
        RemoveCurrentCloneSource(false);
    if (choice == 0 || choice == 1)
        CloneInto(reference, this);
    canvas::SilentDeselectAndDropAllAndDryDigitalWet(reference, false);
    if (clone_source_host.dispose_undo_redo)
        clone_source_host.dispose_undo_redo(reference);
    CloneSourceReferenceLoad();
    reference->modified_warning_shown = false;

    // The modal dialog swallowed the end of the click that brought the
    // user here: finish it where it began, then move to where the pointer
    // is now.
    Point after{0, 0};
    GetGlobalMouse(&after);
    const uint32_t moved = uint32_t(mouseMovedMessage) << 24;
    PostEventRecord(EventRecord{osEvt, moved, TickCount(), before, 0});
    PostEventRecord(EventRecord{mouseUp, 0, TickCount(), before, 0});
    PostEventRecord(EventRecord{osEvt, moved, TickCount(), after, 0});
    return true;
}

bool canvas::CloneReferenceCanUserClose(int* choice)
{
    // A cancelled question keeps the window open: closing it would lose the
    // reference's edits.
    if (IsCloneReferenceCanvas() && changed)
    {
        canvas* owner = clone_reference_owner;
        const int result = CloneSourceReferenceHandleModifiedDialog();
        if (choice)
            *choice = result;
        if (result < 0 || result > 2)
            return false;
        if (result == 1)
            owner->RemoveCurrentCloneSource(false);
        if (result == 0 || result == 1)
            CloneInto(this, owner);
        modified_warning_shown = false;
    }
    if (clone_reference && clone_reference->changed)
    {
        canvas* reference = clone_reference;
        const int result = reference->CloneSourceReferenceHandleModifiedDialog();
        if (choice)
            *choice = result;
        if (result < 0 || result > 2)
            return false;
        if (result == 1)
            RemoveCurrentCloneSource(false);
        if (result == 0 || result == 1)
        {
            CloneInto(reference, this);
            changed = true;
        }
        reference->modified_warning_shown = false;
    }
    return true;
}

void canvas::CloneReferenceClose()
{
    canvas* reference = clone_reference;
    if (!reference || !reference->getWindow() || !reference->GetEditArea())
        return;
    clone_reference = nullptr;
    if (clone_source_host.close_reference_window)
        clone_source_host.close_reference_window(reference);
    if (clone_source_host.make_buffer_active)
        clone_source_host.make_buffer_active(this);
}

bool canvas::CloneSourceReferenceModifiedWarningDialog()
{
    if (clone_source_host.do_not_warn && clone_source_host.do_not_warn())
        return false;
    if (!IsCloneReferenceCanvas() || modified_warning_shown)
        return false;
    using namespace Halvane::Tavrin::Framework;
    IDialog* dialog = ItemFactory()->createModalDialog(L"Clone Reference Edit", false);
    if (!dialog)
        return false;
    dialog->runModal();
    dialog->release();
    modified_warning_shown = true;
    return true;
}
