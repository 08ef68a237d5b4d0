#include "FrisketModes.h"

#include "Source/BrushLibrary/CurrentBrush.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScriptTypes.h"
#include "Source/UIUpdate/UpdateTable.h"

bool dont_flo_reset = false;

namespace
{
// The current edit area's document: the current document when it is shown.
canvas* EditAreaDocument()
{
    canvas* document = canvas_main_buffer;
    return document && document->GetEditArea() ? document : nullptr;
}

void ShowMarquee(canvas* document, bool show)
{
    document->marquee_on = show ? 1 : 0;
    if (frisket_hooks::set_marquee_state)
        frisket_hooks::set_marquee_state(document, show);
}

void PenType()
{
    if (brush_library_host.set_pen_type)
        brush_library_host.set_pen_type();
}

void ShowMode()
{
    update_short_dispatcher(kUpdateFrisketDrawMode, get_pencil_value(), false);
}

// The mode on the current edit area's document, not shown and not recorded.
void SetMode(FrisketMode mode)
{
    canvas* document = EditAreaDocument();
    if (!document)
        return;
    switch (mode)
    {
    case kFrisketAnywhere:
        document->paths_active = 0;
        PenType();
        break;
    case kFrisketOutside:
    case kFrisketInside:
        document->paths_active = 1;
        document->selection_active = true;
        ShowMarquee(document, true);
        document->draw_inside = mode == kFrisketInside ? 1 : 0;
        PenType();
        break;
    default:
        break;
    }
}

void RecordMode(int16_t mode)
{
    token_header header{kFrisketDrawModeToken, 0, int32_t(sizeof(token_header) + 2)};
    token_put(&header, short(sizeof header), kFieldHeader);
    token_put(&mode, 2, kField16);
}
} // namespace

FrisketMode Frisket(int16_t v)
{
    if (v <= 0)
        return kFrisketAnywhere;
    if (v >= 3)
        return kFrisketNoChange;
    return FrisketMode(v);
}

int16_t get_pencil_value()
{
    const canvas* document = canvas_main_buffer;
    if (!document || !document->paths_active)
        return kFrisketAnywhere;
    return document->draw_inside ? kFrisketInside : kFrisketOutside;
}

void external_set_pencil(FrisketMode mode)
{
    SetMode(mode);
    ShowMode();
}

void assure_frisket_display()
{
    canvas* document = EditAreaDocument();
    if (!document)
        return;
    ShowMarquee(document, true);
    document->selection_active = true;
    SetMode(kFrisketInside);
    ShowMode();
    RecordMode(kFrisketInside);
    if (frisket_hooks::menu_update)
        frisket_hooks::menu_update();
}

void redo_fri_list(canvas* document)
{
    if (!document || !emptyqueue(&document->selection_paths) || document->selection_rendered)
        return;
    external_set_pencil(kFrisketAnywhere);
    ShowMarquee(document, false);
}

void fri_reset(bool reset)
{
    if (reset)
        inval_frisket_commands();
}

void inval_frisket_commands()
{
    if (dont_flo_reset)
        return;
    if (canvas* document = EditAreaDocument())
        redo_fri_list(document);
}
