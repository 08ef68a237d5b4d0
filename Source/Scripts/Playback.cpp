#include "Playback.h"
#include "StrokeTokens.h"

#include "Recorder.h"
#include "ScriptPanel.h"
#include "ScriptRegistry.h"
#include "Session.h"

#include "Platform/Events/Ticks.h"
#include "Platform/Memory/Memory.h"
#include "Source/Layers/LayerSelection.h"
#include "Source/DataSources/LayersDataSource.h"
#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/Contents/Recording/SimpleParams.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Movies/MovieFrames.h"
#include "Source/Selection/SelectionEdges.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstring>

using Halvane::Tavrin::Content::ScriptLibrary;

bool in_playback_stop = false;
bool save_frames_on_playback = false;
int32_t frame_time_delta = 60;
CSymmetryData symmetryData;
PlaybackHost playback_host;

namespace
{
bool sFullPlayback = false;
// Requirement word of the token played last.
uint16_t sLastRequirements = 0;

constexpr uint32_t kPlaybackMemoryMargin = 300000;
constexpr int kThumbnailBlockBytes = 16392;
constexpr int kThumbnailHeaderBytes = 8;
constexpr short kCloseToken = 57;

constexpr short kAlertNoDocument = 173;
constexpr short kAlertNotAGroup = 243;
constexpr short kAlertBadPathCharacter = 244;
constexpr short kAlertPastTheList = 245;
constexpr short kAlertDocumentTokenOnFrames = 307;
constexpr short kAlertDocumentTokenSavingFrames = 404;

canvas* Document()
{
    return canvas_main_buffer;
}

void RestoreSymmetry()
{
    canvas* document = Document();
    if (!document)
        return;
    document->symmetry = symmetryData;
    if (playback_host.redraw_document)
        playback_host.redraw_document(document);
}

bool HasCurrentLayer(canvas* document)
{
    cruiser* layer = document->selected_cruiser;
    return layer && layer != static_cast<cruiser*>(document);
}

bool HasMarquee(canvas* document)
{
    Rect area;
    return SelectionEdges::SelectionBounds(document, &area) &&
           !(playback_host.has_path_selection && playback_host.has_path_selection(document));
}

bool HasSelection(canvas* document)
{
    bool selected = false;
    is_selection(document, &selected);
    return selected;
}

// A script without a thumbnail, or with an all-white one, takes the
// document's.
void GiveScriptThumbnail(session_channel* channel)
{
    ScriptLibrary* library = ScriptLibrary::Current();
    if (!library || channel->mode != kLibraryChannel)
        return;
    unsigned char name[32];
    bool hasThumbnail = false, visible = false;
    if (!library->GetScriptInfo(channel->script_no, name, hasThumbnail, visible))
        return;
    if (hasThumbnail)
    {
        Ptr block = NewPtr(kThumbnailBlockBytes);
        if (!block)
            return;
        bool blank = library->LoadScriptThumbnail(channel->script_no, block);
        for (int i = 0; blank && i < 4096; ++i)
        {
            uint32_t word;
            std::memcpy(&word, block + kThumbnailHeaderBytes + 4 * i, 4);
            blank = word == 0xFFFFFFFFu;
        }
        DisposePtr(block);
        if (!blank)
            return;
    }
    save_session_thumbnail(channel, nullptr);
}

// Takes the innermost state off the stack and frees it.
void PopState()
{
    playback_state* pbs = global_pbs;
    if (pbs->stroke_open)
        stroke_end_playback(pbs);
    session_term(pbs->channel);
    session_free(pbs->channel);
    playback_suspend_broadcasting = pbs->saved_suspend != 0;
    if (save_frames_on_playback)
        frame_page_up(false);
    global_pbs = pbs->next;
    DisposePtr(reinterpret_cast<Ptr>(pbs));
    if (!global_pbs)
    {
        sFullPlayback = false;
        aborted = false;
    }
}

// Steps 6 and 7 of beginning a playback, shared with the memory form.
bool StartState(playback_state* pbs)
{
    pbs->next = global_pbs;
    global_pbs = pbs;
    aborted = false;
    sFullPlayback = true;
    pbs->saved_suspend = playback_suspend_broadcasting ? 1 : 0;
    playback_suspend_broadcasting = true;
    pbs->frame_tick = TickCount();
    if (!save_frames_on_playback)
        return true;
    canvas* document = Document();
    if (!document)
    {
        stop_alert(kAlertNoDocument);
        playback_stop(true);
        return false;
    }
    if (HasMarquee(document))
        pbs->remap = 1;
    if (!start_frame_output(1))
    {
        RestoreSymmetry();
        playback_stop(true);
        return false;
    }
    return true;
}

playback_state* NewState(short kind)
{
    auto* pbs = reinterpret_cast<playback_state*>(NewPtrClear(sizeof(playback_state)));
    if (!pbs)
        return nullptr;
    pbs->document = Document();
    pbs->kind = kind;
    return pbs;
}

void TakeSymmetry()
{
    symmetryData = CSymmetryData();
    if (canvas* document = Document())
        symmetryData = document->symmetry;
}

bool IsPaintingToken(short token)
{
    switch (token)
    {
    case 2:
    case 3:
    case 53:
    case 295:
    case 296:
    case 334:
    case 335:
        return true;
    default:
        return false;
    }
}

// Step 8: whether the token can be played now. Met: 1; skip: 0; refuse: -1.
int CheckRequirements(uint16_t requirements)
{
    canvas* document = Document();
    if (requirements & kNeedsDocument && !document)
    {
        stop_alert(kAlertNoDocument);
        aborted = true;
        return -1;
    }
    const uint16_t needsDocument =
        kNeedsLayer | kNeedsSelectionOrLayer | kNeedsPlainSelection | kNeedsUndo | kNeedsWatercolorLayer;
    if (requirements & needsDocument && !document)
        return 0;
    if (requirements & kNeedsLayer && !HasCurrentLayer(document))
        return 0;
    if (requirements & kNeedsSelectionOrLayer && !HasSelection(document) && !HasCurrentLayer(document))
        return 0;
    if (requirements & kNeedsPlainSelection && !(HasSelection(document) && playback_host.has_path_selection &&
                                                 playback_host.has_path_selection(document)))
        return 0;
    if (requirements & kNeedsClipboard &&
        !(playback_host.clipboard_filled && playback_host.clipboard_filled()))
        return 0;
    if (requirements & kNeedsUndo && emptyqueue(&document->undo_queue))
        return 0;
    if (requirements & kNeedsWatercolorLayer &&
        !(HasCurrentLayer(document) && document->selected_cruiser->kind == kCruiserWaterColor))
        return 0;
    return 1;
}

bool PlayParameterChange(playback_state* pbs, token_header& header)
{
    int parameter = header.parameter & 0xFF;
    char** text = reinterpret_cast<char**>(pbs);
    if (SimpleParam* simple = GetSimpleParam(parameter))
        return simple->Play(pbs->channel, text, &header);
    if (!pn_table || parameter >= kParameterCount)
        return false;
    const parameter_table_entry& e = pn_table[parameter];
    const bool isLong = (e.flags & kParameterLong) != 0;
    if (isLong != (header.token == 5))
        return false;
    if (!e.handler)
    {
        skip_token(pbs->channel, &header);
        return false;
    }
    return e.handler(3, pbs->channel, &header, text, false);
}

// Digits of a path number: at most 255 of them, saturated to 16 bits.
bool ReadPathNumber(const char*& p, short& number)
{
    if (*p < '0' || *p > '9')
        return false;
    int32_t v = 0;
    for (int n = 0; n < 255 && *p >= '0' && *p <= '9'; ++n, ++p)
        if (v < 32767)
            v = v * 10 + (*p - '0');
    number = short(v > 32767 ? 32767 : v);
    return true;
}

// The member numbered n from the end of the group's list: the last is 1,
// the one before it 2, and the first is also 0. Null when there is none;
// past when the list is shorter than n.
cruiser* NumberedMember(cruiser_group* group, short n, bool& past)
{
    past = false;
    queue* head = &group->members;
    if (emptyqueue(head))
        return nullptr;
    if (n == 0)
        return queue_cruiser(head->next);
    queue* q = head->prev;
    for (short i = 1; i < n && q != head; ++i)
        q = q->prev;
    if (q == head)
    {
        past = true;
        return nullptr;
    }
    return queue_cruiser(q);
}

bool SelectPath(canvas* document, cruiser_group* group, const char* p)
{
    for (;;)
    {
        if (*p != '/')
            return false;
        ++p;
        for (;;)
        {
            short number;
            if (!ReadPathNumber(p, number))
                return false;
            bool past = false;
            cruiser* layer = NumberedMember(group, number, past);
            if (!layer)
            {
                if (past)
                    stop_alert(kAlertPastTheList);
                return false;
            }
            if (*p == '/')
            {
                if (layer->kind != kCruiserGroup)
                {
                    stop_alert(kAlertNotAGroup);
                    return false;
                }
                layer->open = 1;
                group = layer->as_group();
                break;
            }
            if (!HasCurrentLayer(document))
                set_floating_picture(document, layer, true, true);
            layer->selected = 1;
            if (*p == 0)
                return true;
            if (*p != ',')
            {
                stop_alert(kAlertBadPathCharacter);
                return false;
            }
            ++p;
        }
    }
}
} // namespace

bool isFullPlayback()
{
    return sFullPlayback;
}

void setFullPlayback(bool running)
{
    sFullPlayback = running;
}

int playback_depth()
{
    int n = 0;
    for (playback_state* p = global_pbs; p; p = p->next)
        ++n;
    return n;
}

bool last_token_continues_single_step()
{
    return (sLastRequirements & kNoSingleStepPause) != 0;
}

bool playback_init(short scriptNo, short kind)
{
    ScriptLibrary* library = ScriptLibrary::Current();
    if (!library || library->GetScriptSize(scriptNo) <= 0)
        return false;
    TakeSymmetry();
    playback_state* pbs = NewState(kind);
    if (!pbs)
        return false;
    unsigned char name[32] = {};
    pbs->channel = session_init(session_storage_type, scriptNo, 0, name);
    if (!pbs->channel)
    {
        DisposePtr(reinterpret_cast<Ptr>(pbs));
        return false;
    }
    if (playback_host.allow_stroke_previews)
        playback_host.allow_stroke_previews(false);
    layers_data_source_initialize(Document());
    return StartState(pbs);
}

bool playback_step(playback_state* pbs, bool check_events)
{
    if (!pbs)
        return false;
    bool newFrame = false;
    if (save_frames_on_playback && is_movie(pbs->document) &&
        int32_t(TickCount() - pbs->frame_tick) >= frame_time_delta)
    {
        if (!frame_page_up(false))
            return false;
        if (pbs->remap)
            new_frame_select_all();
        pbs->frame_tick = TickCount();
        newFrame = true;
    }
    if (playback_host.memory_prep)
        playback_host.memory_prep(kPlaybackMemoryMargin);
    if (check_events)
    {
        if (playback_host.serve_update_events)
            playback_host.serve_update_events();
        if (test_abort())
            return false;
    }
    if (in_playback_stop || !global_pbs)
        return false;

    token_header header;
    if (session_get_bytes(pbs->channel, &header, sizeof header, kFieldHeader) != 0)
    {
        if (pbs != global_pbs || !pbs->next)
            return false;
        if (in_playback_stop)
            return true;
        return playback_stop(false);
    }
    if (newFrame && IsPaintingToken(header.token) && playback_host.start_undo_for_painting)
        playback_host.start_undo_for_painting(1);

    const token_table_entry* entry = to_table ? &to_table[header.token] : nullptr;
    const uint16_t requirements = entry ? entry->requirements : 0;
    switch (CheckRequirements(requirements))
    {
    case -1:
        return false;
    case 0:
        skip_token(pbs->channel, &header);
        return true;
    default:
        break;
    }
    sLastRequirements = requirements;
    single_stepping_continue = (requirements & kNoSingleStepPause) != 0;

    if (header.token == 5 || header.token == 6 || header.token == 349)
        return PlayParameterChange(pbs, header);

    const uint16_t flags = entry ? entry->playback_flags : 0;
    if (flags & kTokenMakesDocument && (pbs->kind == 3 || save_frames_on_playback))
    {
        stop_alert(pbs->kind == 3 ? kAlertDocumentTokenOnFrames : kAlertDocumentTokenSavingFrames);
        aborted = true;
        return false;
    }
    if (header.token == kCloseToken && test_abort())
        return false;
    script_handler handler = entry ? entry->handler : nullptr;
    if (!handler)
    {
        skip_token(pbs->channel, &header);
        return false;
    }
    if (!handler(3, pbs->channel, &header, reinterpret_cast<char**>(pbs), false))
        return false;
    if ((flags & (kTokenMakesDocument | kTokenClearsRemapping)) ==
        (kTokenMakesDocument | kTokenClearsRemapping))
        pbs->remap = 0;
    pbs->document = Document();
    return true;
}

bool playback_stop(bool all)
{
    RestoreSymmetry();
    if (in_playback_stop || !global_pbs)
        return true;
    if (playback_host.modal_menus)
        playback_host.modal_menus(false);
    in_playback_stop = true;
    if (Document())
        GiveScriptThumbnail(global_pbs->channel);
    const bool result = !aborted;
    do
        PopState();
    while (global_pbs && (all || aborted));
    in_playback_stop = false;
    if (playback_host.allow_stroke_previews)
        playback_host.allow_stroke_previews(true);
    if (playback_host.refresh_variant_preview)
        playback_host.refresh_variant_preview();
    return result;
}

namespace
{
// Steps 3 to 5 of the synchronous forms, the set-aside stack put back after.
bool PlayToEnd(playback_state* outer, bool outerRunning, bool check_events, bool stoppedIsSuccess)
{
    while (playback_step(global_pbs, check_events))
    {
    }
    bool result;
    if (in_playback_stop || !global_pbs)
        result = stoppedIsSuccess;
    else
    {
        RestoreSymmetry();
        result = playback_stop(true);
    }
    global_pbs = outer;
    sFullPlayback = outerRunning;
    return result;
}
} // namespace

bool playback_session(short scriptNo, short kind, bool check_events)
{
    playback_state* outer = global_pbs;
    const bool outerRunning = sFullPlayback;
    global_pbs = nullptr;
    if (!playback_init(scriptNo, kind))
    {
        global_pbs = outer;
        sFullPlayback = outerRunning;
        return false;
    }
    return PlayToEnd(outer, outerRunning, check_events, false);
}

bool playback_session(const uint8_t* bytes, int32_t length, const TZkStringUTF8&, bool check_events)
{
    playback_state* outer = global_pbs;
    const bool outerRunning = sFullPlayback;
    global_pbs = nullptr;
    TakeSymmetry();
    playback_state* pbs = NewState(1);
    if (pbs)
        pbs->channel = session_init(kMemoryChannel, bytes, length);
    if (!pbs || !pbs->channel)
    {
        if (pbs)
            DisposePtr(reinterpret_cast<Ptr>(pbs));
        global_pbs = outer;
        sFullPlayback = outerRunning;
        return false;
    }
    if (!StartState(pbs))
    {
        global_pbs = outer;
        sFullPlayback = outerRunning;
        return false;
    }
    return PlayToEnd(outer, outerRunning, check_events, true);
}

namespace
{
// Step 4 and 5 of the asynchronous step, shared with the stop request.
void EndOrPause(bool stopAll)
{
    if (stopAll)
    {
        RestoreSymmetry();
        if (!in_playback_stop)
        {
            if (global_pbs)
                playback_stop(true);
            else
                session_finished();
        }
    }
    if (!global_pbs)
        session_finished();
    else if (single_stepping && !last_token_continues_single_step())
        session_exit_playback_single_step();
}
} // namespace

bool handleScriptStepEvent()
{
    if (!sFullPlayback)
        return false;
    if (playback_host.erase_ghost)
        playback_host.erase_ghost();
    const bool stepped = playback_step(global_pbs, false);
    EndOrPause(!stepped);
    return true;
}

void handleScriptStopEvent()
{
    EndOrPause(true);
}

bool set_float_path(const char* path)
{
    canvas* document = Document();
    if (!document)
        return false;
    cruiser* previous = document->selected_cruiser;
    if (HasCurrentLayer(document) && playback_host.redraw_rect)
        playback_host.redraw_rect(document, previous->bounds);
    set_floating_picture(document, nullptr, true, true);
    clear_all_selected(document);
    const bool result = !path || !*path || float_select_path(document, previous, path);
    if (playback_host.reset_layer_lists)
        playback_host.reset_layer_lists();
    return result;
}

bool float_select_path(cruiser_group* group, cruiser*, const char* path)
{
    canvas* document = Document();
    if (!group || !path || !document)
        return false;
    return SelectPath(document, group, path);
}
