#include "TracingPaper.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CloneSources.h"
#include "Source/Canvas/SourceImagePalette.h"

using Halvane::Tavrin::SourceImagePalette;

bool toggle_tracing_paper(bool explicit_on, bool on)
{
    canvas* document = canvas_main_buffer;
    if (!document || !can_use_tracing_paper(nullptr))
        return false;
    if (!explicit_on)
        on = !document->clone_source_prefs.tracing_paper_on;
    if (document->GetEditArea() && document->clone_source_stale)
        document->UpdateEmbeddedCloneSource();
    if (clone_source_host.inval_all_buffers)
        clone_source_host.inval_all_buffers();
    document->clone_source_prefs.tracing_paper_on = on;
    SourceImagePalette* panel = SourceImagePalette::Instance();
    panel->mTracingPaperEnabled.setValue(true, nullptr);
    panel->mTracingPaperOn.setValue(on, nullptr);
    // Not clamped: the panel's handler clamps what it stores back.
    panel->mTracingOpacity.setValue(1.0f - document->clone_source_prefs.tracing_paper_transparency, nullptr);
    return true;
}

bool is_tracing_paper_on()
{
    canvas* document = canvas_main_buffer;
    return document && document->clone_source_prefs.use_image_source &&
           document->clone_source_prefs.tracing_paper_on;
}

void install_tracing_paper_services()
{
    source_image_palette_host.toggle_tracing_paper = toggle_tracing_paper;
    source_image_palette_host.is_tracing_paper_on = is_tracing_paper_on;
    source_image_palette_host.can_use_tracing_paper = can_use_tracing_paper;
    clone_source_host.is_tracing_paper_on = is_tracing_paper_on;
}
