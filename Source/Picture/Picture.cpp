#include "Picture.h"

#include "Source/DialogUtilities/Alerts.h"
#include "Source/Layers/OwnedPart.h"
#include "Utility/queue.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include "Platform/Memory/Memory.h"

#include <cstdio>
#include <string>

picture* main_drawing_picture = nullptr;
picture* clone_source = nullptr;
int16_t lensCount = 0;

namespace
{
// A cached composite is a picture of its own; the owner's mask it points at
// stays with the owner.
void ReleaseCachedComposite(picture* cache)
{
    cache->layer_mask = nullptr;
    cache->Dispose();
}

// Takes every element off a list, oldest first, and hands it to release.
template <class Release> void DrainList(queue& head, Release release)
{
    while (!emptyqueue(&head))
    {
        queue* element = head.next;
        remqueue(element);
        release(element);
    }
}
} // namespace

void set_clone_to_pattern(picture* pattern)
{
    clone_source = pattern;
}

picture::picture()
{
    initqueue(&selection_paths);
    initqueue(&annotations);
    initqueue(&channels);
    OwnedPartRelease<picture>::Install(ReleaseCachedComposite);
}

picture::~picture()
{
    if (main_drawing_picture == this)
        main_drawing_picture = nullptr;
    if (clone_source == this)
    {
        clone_source = nullptr;
        // Never hand over to the picture that is going.
        if (picture* pattern = CurrentPattern::find ? CurrentPattern::find() : nullptr;
            pattern && pattern != this)
            set_clone_to_pattern(pattern);
    }
    OwnedPartRelease<IMip>::Run(mip);
    mip = nullptr;
    DrainList(annotations, [](queue* q) { delete reinterpret_cast<annotation*>(q); });
    wd.release();
    fd.release();
    td.release();
    dd.release();
    pd.release();
    // Channel entries are layer objects of their own.
    DrainList(channels, [](queue* q) { delete static_cast<base_cruiser*>(q); });
    DrainList(selection_paths,
              [](queue* q) { OwnedPartRelease<frisket>::Run(reinterpret_cast<frisket*>(q)); });
    OwnedPartRelease<DigitalWet>::Run(digital_wet);
    digital_wet = nullptr;
}

void picture::Dispose()
{
    if (ref_count > 0)
    {
        --ref_count;
        return;
    }
    delete this;
}

void picture::dump_to_text_file(const char* path, const char* title, bool append, bool detail)
{
    FILE* file = std::fopen(path, append ? "a" : "w");
    if (!file)
        return;
    std::fprintf(file, "%s\n", title);
    const struct
    {
        const char* label;
        picture_database* handle;
    } planes[] = {{"pd", &pd}, {"fd", &fd}, {"wd", &wd}, {"dd", &dd}, {"td", &td}};
    for (const auto& plane : planes)
    {
        IPictureDatabase* database = plane.handle->database();
        if (!database || !database->valid)
            continue;
        std::string text = database->GetDataAsText(width, height, detail);
        std::fprintf(file, "%s\n%s\n", plane.label, text.c_str());
    }
    std::fclose(file);
}

layer::~layer()
{
    if (floating && ref_kind == 1 && ref_source)
        ref_source->Dispose();
}

LayerCommitHost layer_commit_host;

void layer::setPrivate()
{
    private_layer = 1;
    if (layer_commit_host.report_private)
        layer_commit_host.report_private(this);
}

bool layer::Commit()
{
    cruiser* made = layer_commit_host.duplicate ? layer_commit_host.duplicate(this, &bounds) : nullptr;
    if (!made)
    {
        stop_alert(kCommitFailedAlert);
        return false;
    }
    if (made->kind == kCruiserPixels)
        static_cast<layer*>(made)->fresh_layer = 1;

    queue* before = static_cast<queue*>(this)->prev;
    selected = 0;
    // Taken out through undo, which keeps it (or frees it when the operation
    // closes); otherwise unlinked here and freed once nothing below needs it.
    const bool kept = layer_commit_host.add_undo_delete && layer_commit_host.add_undo_delete(this);
    if (!kept)
        remqueue(static_cast<queue*>(this));
    if (layer_commit_host.remove_from_layer_view)
        layer_commit_host.remove_from_layer_view(this);
    insqueue(before, static_cast<queue*>(made));
    if (layer_commit_host.add_undo_insert)
        layer_commit_host.add_undo_insert(made);
    if (layer_commit_host.report_created)
        layer_commit_host.report_created(made);

    if (layer_commit_host.inval_floating_selection)
        layer_commit_host.inval_floating_selection(this);
    if (layer_commit_host.set_floating_picture)
        layer_commit_host.set_floating_picture(made);
    if (layer_commit_host.mask_list_reset)
        layer_commit_host.mask_list_reset();
    if (layer_commit_host.redo_flo_list)
        layer_commit_host.redo_flo_list();
    if (layer_commit_host.menu_update)
        layer_commit_host.menu_update();
    if (!kept)
        Dispose(); // the last use of this object
    return true;
}

cruiser_plugin::~cruiser_plugin()
{
    if (plugin_instance)
    {
        if (plugin_flags & kPluginLens)
            --lensCount;
        // The instance's code module is used once per such layer.
        if (plugin_flags & (kPluginLens | kPluginUsesModule))
            OwnedPartRelease<AI_plugin_instance>::Run(plugin_instance);
    }
    dispose_cruiser(source_layer);
    source_layer = nullptr;
    DisposeHandle(plugin_data);
    DisposeHandle(plugin_data2);
    plugin_data = plugin_data2 = nullptr;
    kind = kCruiserPixels;
}

shape::shape()
{
    initqueue(&children);
}

shape::~shape()
{
    DisposeHandle(points);
    points = nullptr;
    DrainList(children, [](queue* q) { delete static_cast<base_cruiser*>(q); });
}

text_cruiser::text_cruiser() = default;

text_cruiser::~text_cruiser()
{
    OwnedPartRelease<CText>::Run(text);
    text = nullptr;
}
