#include "FileCommands.h"

#include "OpenHub.h"
#include "SaveHub.h"

#include "Source/Canvas/Canvas.h"
#include "Source/DataSources/LayersDataSource.h"
#include "Source/Picture/PictureUtilities.h"

#include <sys/stat.h>

FileCommandsHost file_commands_host;

namespace
{
canvas* Current()
{
    return file_commands_host.current_document ? file_commands_host.current_document() : canvas::main_buffer;
}

bool FileExistsAt(const TZkStringUTF8& path)
{
    struct stat st;
    return !path.IsEmpty() && ::stat(path.GetUTF8(), &st) == 0 && S_ISREG(st.st_mode);
}

// Without a host of its own the Layers panel's model is rebuilt from the
// document read.
void RevertEnd(canvas* doc)
{
    if (file_commands_host.revert_end)
        file_commands_host.revert_end(doc);
    else
        layers_data_source_initialize(doc);
}

void MakeCurrent(canvas* doc)
{
    if (file_commands_host.make_current)
        file_commands_host.make_current(doc);
    else
        canvas::main_buffer = doc;
}

bool CloseDocument(canvas* doc, bool ask)
{
    canvas* hand_back_to = nullptr;
    if (ask && doc->IsCloneReferenceCanvas())
    {
        // The reference asks about its own edits; a cancel keeps it open.
        if (!doc->CloneReferenceCanUserClose(nullptr))
            return false;
        hand_back_to = doc->clone_reference_owner;
    }
    else if (doc->IsCloneSourceCanvas())
    {
        // The reference shows this document's clone source: it goes first.
        if (!CloseDocument(doc->clone_reference, ask))
            return false;
        if (ask)
        {
            MakeCurrent(doc);
            if (!test_changes(doc))
                return false;
        }
    }
    else if (ask && !test_changes(doc))
        return false;
    if (file_commands_host.close_recent)
        file_commands_host.close_recent(doc->getFullPathPOSIX(), doc->getFrame());
    if (file_commands_host.close_window)
        file_commands_host.close_window(doc);
    else
    {
        if (canvas::main_buffer == doc)
            canvas::main_buffer = nullptr;
        dispose_picture(doc);
    }
    if (hand_back_to)
        MakeCurrent(hand_back_to);
    return true;
}
} // namespace

void do_canvas_file_save(bool add_to_recent, bool check_exists, bool confirm)
{
    canvas* doc = Current();
    if (!doc)
        return;
    const bool force_save_as = !doc->has_file || (check_exists && !FileExistsAt(doc->getFullPathPOSIX()));
    if (write_file(doc, force_save_as, true, confirm))
        doc->changed = false;
    if (add_to_recent && file_commands_host.add_to_recent && doc->has_file)
        file_commands_host.add_to_recent(doc->getFullPathPOSIX(), doc->file_name);
}

void do_file_save(bool add_to_recent, bool check_exists, bool confirm)
{
    do_canvas_file_save(add_to_recent, check_exists, confirm);
}

void do_file_revert(bool silent)
{
    canvas* doc = Current();
    if (!doc || !doc->has_file)
        return;
    if (!silent && file_commands_host.ask && file_commands_host.ask("Message Boxes|Revert To Saved", 3) == 3)
        return;
    TZkStringUTF8 name = doc->temp_file_name.IsEmpty() ? doc->file_name : doc->temp_file_name;
    std::string folder = doc->getPathPOSIX().GetUTF8();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    TZkStringUTF8 path((folder + name.GetUTF8()).c_str());
    // Emptying the document comes only after the file has been read once
    // aside.
    canvas* trial = nullptr;
    const bool readable =
        open_and_read_buffer(path, false, true, &trial, nullptr, false, true, false, false, true, false);
    clean_up(trial);
    if (!readable)
        return;
    if (file_commands_host.revert_begin)
        file_commands_host.revert_begin(doc);
    // Reading with revert fills the current document in place.
    canvas* const kept_current = canvas::main_buffer;
    canvas::main_buffer = doc;
    has_selection = false;
    doc->selection_active = false;
    canvas* read = read_file(path, true, false, false, true, false, false, true, true, &name, nullptr);
    canvas::main_buffer = kept_current;
    if (read != doc)
    {
        // A reader that made a document of its own in spite of the revert.
        clean_up(read);
        RevertEnd(doc);
        return;
    }
    if (has_selection)
        doc->selection_active = true;
    doc->changed = false;
    if (file_commands_host.rec_revert)
        file_commands_host.rec_revert();
    if (file_commands_host.document_structure_changed)
        file_commands_host.document_structure_changed(doc);
    RevertEnd(doc);
}

bool test_changes(canvas* doc)
{
    if (!doc || !doc->changed)
        return true;
    const int answer =
        file_commands_host.ask_buttons
            ? file_commands_host.ask_buttons("Message Boxes|ConfirmSave", 9, "DontSave", "Save", "Cancel")
            : kCloseSave;
    if (answer == kCloseCancel)
        return false;
    if (answer != kCloseSave)
        return true;
    if (!write_file(doc, false, true, true))
        return false;
    doc->changed = false;
    if (file_commands_host.add_to_recent)
        file_commands_host.add_to_recent(doc->getFullPathPOSIX(), doc->file_name);
    return true;
}

bool close_file(bool ask)
{
    canvas* doc = Current();
    if (!doc)
        return false;
    unsigned char name[256] = {};
    doc->file_name.ToPPtr(name);
    const bool not_current = doc != canvas::main_buffer;
    if (!CloseDocument(doc, ask))
        return false;
    if (file_commands_host.rec_close)
        file_commands_host.rec_close(not_current, name);
    return true;
}
