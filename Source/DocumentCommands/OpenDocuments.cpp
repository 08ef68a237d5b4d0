#include "OpenDocuments.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/FileIO/OpenHub.h"
#include "Source/FileIO/Tokens/FileTokens.h"
#include "Source/Picture/PictureUtilities.h"

#include <algorithm>
#include <limits>

OpenDocumentsHost open_documents_host;

namespace
{
std::vector<canvas*> sDocuments;
int sUntitled = 0;
} // namespace

const std::vector<canvas*>& open_documents()
{
    return sDocuments;
}

void make_current(canvas* document)
{
    canvas_main_buffer = document;
}

void add_open_document(canvas* document)
{
    if (!document)
        return;
    if (std::find(sDocuments.begin(), sDocuments.end(), document) == sDocuments.end())
        sDocuments.push_back(document);
    make_current(document);
}

canvas* new_file(int16_t width, int16_t height, double resolution, int16_t, int16_t resolution_unit,
                 uint32_t paper)
{
    const std::string name = "Untitled-" + std::to_string(++sUntitled);
    canvas* document = make_picture(height, width, TZkStringUTF8(name.c_str()), paper, false, false);
    if (!document)
        return nullptr;
    document->paper_color = paper & 0x00FFFFFF;
    // Beyond a float the conversion itself would be undefined.
    if (resolution > 0 && resolution <= double(std::numeric_limits<float>::max()))
        document->resolution = float(resolution);
    document->resolution_unit = resolution_unit;
    add_open_document(document);
    return document;
}

bool close_document(canvas* document, bool ask)
{
    auto found = std::find(sDocuments.begin(), sDocuments.end(), document);
    if (found == sDocuments.end())
        return true;
    if (ask && document->changed)
    {
        const int answer =
            open_documents_host.ask_save_changes ? open_documents_host.ask_save_changes(document) : 3;
        if (answer == 3)
            return false;
        if (answer == 2 && !(open_documents_host.save && open_documents_host.save(document)))
            return false;
    }
    sDocuments.erase(found);
    if (canvas_main_buffer == document)
        make_current(sDocuments.empty() ? nullptr : sDocuments.back());
    dispose_picture(document);
    return true;
}

bool close_all_documents(bool ask)
{
    while (!sDocuments.empty())
        if (!close_document(sDocuments.back(), ask))
            return false;
    return true;
}

canvas* next_document(canvas* previous)
{
    if (!previous)
        return sDocuments.empty() ? nullptr : sDocuments.front();
    auto found = std::find(sDocuments.begin(), sDocuments.end(), previous);
    if (found == sDocuments.end() || ++found == sDocuments.end())
        return nullptr;
    return *found;
}

void InstallOpenDocuments()
{
    file_tokens_host.current_document = [] { return canvas_main_buffer; };
    file_tokens_host.new_file = new_file;
    file_tokens_host.close_file = []
    {
        if (canvas_main_buffer)
            close_document(canvas_main_buffer, true);
    };
    open_hub_host.current_document = [] { return canvas_main_buffer; };
    open_hub_host.next_document = next_document;
    open_hub_host.make_current = make_current;
    open_hub_host.make_edit_window = [](canvas* document)
    {
        add_open_document(document);
        return true;
    };
}
