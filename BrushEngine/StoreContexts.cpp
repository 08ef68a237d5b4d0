#include "StoreContexts.h"

#include "BrushEngineHost.h"
#include "BrushState.h"
#include "DigitalWet.h"

#include "Platform/FixMath/FixMath.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Picture/Picture.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "Utility/ColorOps.h"

#include <cstring>
#include <new>

namespace
{
IPictureDatabase* Usable(const picture_database& handle)
{
    IPictureDatabase* d = handle.database();
    return d && d->valid ? d : nullptr;
}

bool DigitalWetMethod(const BrushDefinition& v)
{
    return v.pen_type >= 41 && v.pen_type <= 45 && v.stroke_type != 3;
}

// What a walk of one type works on. Which undo database goes with each slot
// is kept beside it for the preload.
struct WalkPlan
{
    IPictureDatabase* database[4] = {};
    picture_database undo_stack_entry::*saved[4] = {};
    bool channel = false; // slot 1 is an 8-bit channel: no saved database, undo flag alone
    int16_t width = 240, height = 240;
    bool layout = false;
    int16_t mask_step = 4, mask_offset = 0;
};

// A walk; a preload; and the visits and the unlock that follow a preload,
// which take the preload's databases and leave the picture's wet state to it
// (the visits run on several threads at once).
enum class WalkUse
{
    Visit,
    Preload,
    Preloaded
};

// The databases of the walk type, or false when the type refuses.
bool PlanWalk(const contextinfo* request, WalkUse use, WalkPlan& plan)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    picture* P = request->picture;
    switch (request->type)
    {
    case 0:
    {
        if (!P)
            return false;
        bool dw = DigitalWetMethod(v);
        if (!dw && BrushPaintsIntoChannel())
            return false;
        if (!(plan.database[0] = Usable(P->pd)))
            return false;
        plan.saved[0] = &undo_stack_entry::pd;
        if (dw && P->digital_wet)
        {
            bool marker = v.pen_type >= 44;
            // Marked by the walk, or by the preload on the caller's thread
            // for the visits that follow it.
            if (use != WalkUse::Preloaded)
                P->digital_wet->effectsPending = !marker;
            plan.database[3] = (marker ? P->td : P->fd).database();
            plan.saved[3] = marker ? &undo_stack_entry::td : &undo_stack_entry::fd;
        }
        plan.layout = true;
        return true;
    }
    case 1:
    {
        if (!P || BrushPaintsIntoChannel())
            return false;
        // The eraser dab removes density from the wet and the dried cells,
        // never from the water.
        bool depth = v.dab_type == kDabEraser ||
                     (use != WalkUse::Visit ? v.pen_type == 23
                                            : (v.pen_type == 23 || v.pen_type == 28 || v.pen_type == 29));
        bool liquidInk = v.dab_type >= 14 && v.dab_type <= 18;
        plan.database[0] = Usable(P->pd);
        plan.database[1] = Usable(depth ? P->dd : P->wd);
        plan.database[2] = Usable(liquidInk ? P->wd : P->fd);
        if (!plan.database[0] || !plan.database[1] || !plan.database[2])
            return false;
        plan.saved[0] = &undo_stack_entry::pd;
        plan.saved[1] = depth ? &undo_stack_entry::dd : &undo_stack_entry::wd;
        plan.saved[2] = liquidInk ? &undo_stack_entry::wd : &undo_stack_entry::fd;
        plan.layout = true;
        return true;
    }
    case 2:
    {
        mask_entry* entry = glbTavrin.main_drawing_mask ? *glbTavrin.main_drawing_mask : nullptr;
        int type = entry ? entry->mask_type : 0;
        if (type > 4 || type < 0)
            return false;
        if (type >= 2)
        {
            if (!entry->mask || !(plan.database[0] = Usable(entry->mask->pd)))
                return false;
            plan.channel = true;
            plan.width = 960;
            plan.mask_step = 1;
            plan.mask_offset = 0;
        }
        else
        {
            picture* drawing = *glbTavrin.main_drawing_picture;
            if (!drawing || !(plan.database[0] = Usable(drawing->pd)))
                return false;
            plan.saved[0] = &undo_stack_entry::pd;
            plan.mask_step = 4;
            plan.mask_offset = 3;
        }
        plan.layout = true;
        return true;
    }
    case 3:
        if (!P || !Usable(P->pd) || !(plan.database[0] = Usable(P->fd)))
            return false;
        plan.saved[0] = &undo_stack_entry::fd;
        return true;
    case 4:
        if (!P || BrushPaintsIntoChannel())
            return false;
        plan.database[0] = Usable(P->pd);
        plan.database[2] = Usable(P->dd);
        if (!plan.database[0] || !plan.database[2])
            return false;
        plan.saved[0] = &undo_stack_entry::pd;
        plan.saved[2] = &undo_stack_entry::dd;
        plan.layout = true;
        return true;
    case 6:
        if (!P)
            return false;
        plan.database[0] = P->pd.database();
        plan.database[1] = P->wd.database();
        plan.database[2] = P->dd.database();
        plan.database[3] = P->fd.database();
        plan.saved[0] = &undo_stack_entry::pd;
        plan.saved[1] = &undo_stack_entry::wd;
        plan.saved[2] = &undo_stack_entry::dd;
        plan.saved[3] = &undo_stack_entry::fd;
        return plan.database[0] != nullptr;
    default:
        return false;
    }
}

struct TileRange
{
    int firstColumn, lastColumn, firstRow, lastRow;
};

// The tile positions the rectangle touches, on the first database's grid;
// false when none.
bool RangeOf(const Rect& r, const WalkPlan& plan, TileRange& range)
{
    const IPictureDatabase* d = plan.database[0];
    // Truncating division, so that right = 0 still names column 0; by a
    // constant for the usual 240 (a multiply, not a divide, per dab).
    auto tileOf = [](int x, int side) { return side == 240 ? x / 240 : x / side; };
    range.firstColumn = tileOf(r.left, plan.width);
    range.lastColumn = tileOf(r.right - 1, plan.width);
    range.firstRow = tileOf(r.top, plan.height);
    range.lastRow = tileOf(r.bottom - 1, plan.height);
    if (range.firstColumn >= d->tilesAcross || range.lastColumn < 0 || range.firstRow >= d->tilesDown ||
        range.lastRow < 0)
        return false;
    if (range.firstColumn < 0)
        range.firstColumn = 0;
    if (range.firstRow < 0)
        range.firstRow = 0;
    if (range.lastColumn > d->tilesAcross - 1)
        range.lastColumn = d->tilesAcross - 1;
    if (range.lastRow > d->tilesDown - 1)
        range.lastRow = d->tilesDown - 1;
    return true;
}

// The resident tile of a position, or none; a database of another grid
// has none beyond its own.
ITile* Resident(IPictureDatabase* d, int column, int row)
{
    if (column >= d->tilesAcross || row >= d->tilesDown || !d->controls)
        return nullptr;
    return d->GetSlot(column, row)->RGetTile(false);
}

// The tile of a position pinned for the caller (who unpins it): resident,
// or loaded. Pinned from the cell without a gap, so that no other thread's
// load can take it to the swap file between the look and the pin.
ITile* PinnedResidentOrLoaded(IPictureDatabase* d, int column, int row)
{
    if (column >= d->tilesAcross || row >= d->tilesDown || !d->controls)
        return nullptr;
    if (ITile* t = d->GetSlot(column, row)->PinTile(false))
        return t;
    return d->load_held_tile(int16_t(column), int16_t(row), false, false).release();
}

void WriteLayout(const WalkPlan& plan, BrushStateRec* state)
{
    if (state && plan.layout)
    {
        state->mask_step = plan.mask_step;
        state->mask_offset = plan.mask_offset;
    }
}

// Every tile position of the range, rows outer, columns inner.
template <typename Fn> void ForEachPosition(const TileRange& range, Fn&& fn)
{
    for (int row = range.firstRow; row <= range.lastRow; ++row)
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            fn(column, row);
}

void FillVisit(tileinfo& t, const WalkPlan& plan, int16_t type, int column, int row)
{
    t.type = type;
    t.org_h = int16_t(column * plan.width);
    t.org_v = int16_t(row * plan.height);
    t.width = plan.width;
    t.height = plan.height;
    t.col = int16_t(column);
    t.row = int16_t(row);
}
} // namespace

bool BrushPaintsIntoChannel()
{
    mask_entry* entry = glbTavrin.main_drawing_mask ? *glbTavrin.main_drawing_mask : nullptr;
    return entry && entry->mask_type != 0;
}

bool BrushUndoOn()
{
    if (!glbTavrin.main_drawing_undo || !*glbTavrin.main_drawing_undo)
        return false;
    canvas* document = glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
    return !(document && document->suspend_undo);
}

void for_all_tiles_touching_rect(contextinfo* request, TileWalkProc proc)
{
    WalkPlan plan;
    if (!request->rect || !PlanWalk(request, WalkUse::Visit, plan))
        return;
    WriteLayout(plan, request->state);
    TileRange range;
    if (!RangeOf(*request->rect, plan, range))
        return;
    ForEachPosition(range,
                    [&](int column, int row)
                    {
                        tileinfo t;
                        std::memset(&t, 0, sizeof t);
                        for (int i = 0; i < 4; ++i)
                        {
                            t.database[i] = plan.database[i];
                            if (plan.database[i])
                                t.tile[i] = PinnedResidentOrLoaded(plan.database[i], column, row);
                        }
                        FillVisit(t, plan, request->type, column, row);
                        proc(request, &t);
                        for (ITile* tile : t.tile)
                            if (tile)
                                tile->Unpin();
                    });
}

bool pin_single_tile(contextinfo* request, tileinfo* visit)
{
    WalkPlan plan;
    if (!request->rect || !PlanWalk(request, WalkUse::Visit, plan))
        return false;
    const Rect& r = *request->rect;
    // Above the grid's first row and column the walk clips; a rectangle
    // that starts there is left to it.
    if (r.top < 0 || r.left < 0 || r.bottom <= r.top || r.right <= r.left)
        return false;
    // By the plan's constants: multiplies, not divides.
    const int column = plan.width == 960 ? r.left / 960 : r.left / 240;
    const int row = r.top / 240;
    if ((plan.width == 960 ? (r.right - 1) / 960 : (r.right - 1) / 240) != column ||
        (r.bottom - 1) / 240 != row)
        return false;
    // Every field is written below: no clearing of the record first.
    for (int i = 0; i < 4; ++i)
    {
        IPictureDatabase* d = plan.database[i];
        visit->database[i] = d;
        visit->tile[i] = nullptr;
        if (!d)
            continue;
        ITile* t = nullptr;
        if (column < d->tilesAcross && row < d->tilesDown && d->controls)
            t = d->GetSlot(column, row)->PinTile(false);
        if (!t)
        {
            // A tile to load: the walk does it, outside this path.
            for (int k = 0; k < i; ++k)
                if (visit->tile[k])
                    visit->tile[k]->Unpin();
            return false;
        }
        visit->tile[i] = t;
    }
    WriteLayout(plan, request->state);
    FillVisit(*visit, plan, request->type, column, row);
    return true;
}

void unpin_single_tile(tileinfo* visit)
{
    for (ITile*& t : visit->tile)
        if (t)
        {
            t->Unpin();
            t = nullptr;
        }
}

void preload_tiles_touching_rect(contextinfo* request, undo_stack_entry* undo)
{
    WalkPlan plan;
    if (!request->rect || !PlanWalk(request, WalkUse::Preload, plan))
        return;
    // The visits of the preloaded tiles run on several threads at once: the
    // layout is written here, on the caller's thread, and only here.
    WriteLayout(plan, request->state);
    TileRange range;
    if (!RangeOf(*request->rect, plan, range))
        return;
    const bool undoOn = BrushUndoOn();
    const bool channelUndo = glbTavrin.main_drawing_undo && *glbTavrin.main_drawing_undo;
    ForEachPosition(
        range,
        [&](int column, int row)
        {
            for (int i = 0; i < 4; ++i)
            {
                IPictureDatabase* d = plan.database[i];
                // Held until unlock_tiles_touching_rect.
                ITile* t = d ? PinnedResidentOrLoaded(d, column, row) : nullptr;
                if (!t)
                    continue;
                bool channel = plan.channel && i == 0;
                IPictureDatabase* saved =
                    (!channel && undo && plan.saved[i]) ? (undo->*plan.saved[i]).database() : nullptr;
                glbFunc.touch_tile(d, int16_t(column), int16_t(row), channel ? channelUndo : undoOn, saved);
            }
        });
}

void for_all_preloaded_tiles_touching_rect(contextinfo* request, TileWalkProc proc)
{
    // The databases the preload pinned (a wet walk of pen type 28 or 29 has
    // the water there, not the depth), and no write to the picture's wet
    // state: this runs on several threads at once.
    WalkPlan plan;
    if (!request->rect || !PlanWalk(request, WalkUse::Preloaded, plan))
        return;
    // The preload wrote the layout; writing it again from each of several
    // threads would race, so it is written only when it differs.
    if (request->state && plan.layout &&
        (request->state->mask_step != plan.mask_step || request->state->mask_offset != plan.mask_offset))
        WriteLayout(plan, request->state);
    TileRange range;
    if (!RangeOf(*request->rect, plan, range))
        return;
    ForEachPosition(range,
                    [&](int column, int row)
                    {
                        tileinfo t;
                        std::memset(&t, 0, sizeof t);
                        for (int i = 0; i < 4; ++i)
                            if ((t.database[i] = plan.database[i]))
                                t.tile[i] = Resident(plan.database[i], column, row);
                        FillVisit(t, plan, request->type, column, row);
                        proc(request, &t);
                    });
}

void unlock_tiles_touching_rect(contextinfo* request)
{
    WalkPlan plan;
    if (!request->rect || !PlanWalk(request, WalkUse::Preloaded, plan))
        return;
    TileRange range;
    if (!RangeOf(*request->rect, plan, range))
        return;
    ForEachPosition(range,
                    [&](int column, int row)
                    {
                        for (IPictureDatabase* d : plan.database)
                            if (d)
                                if (ITile* t = Resident(d, column, row))
                                    t->Unpin();
                    });
}

int g_max_num_threads = 0;
regtilecontext* regtilecontext_array = nullptr;
regtilecontext* graintilecontext_array = nullptr;
regmasktilecontext* regmasktilecontext_array = nullptr;
regmasktilecontext* grainmasktilecontext_array = nullptr;
regclonetilecontext* regclonetilecontext_array = nullptr;
regclonedepthtilecontext* regclonedepthtilecontext_array = nullptr;
grainclonetilecontext* grainclonetilecontext_array = nullptr;
grainwettilecontext* grainwettilecontext_array = nullptr;
uint32_t** frisket_tile_row = nullptr;

namespace
{
template <typename T> bool Allocate(T*& array, int n)
{
    array = new (std::nothrow) T[n]();
    return array != nullptr;
}
template <typename T> void Free(T*& array)
{
    delete[] array;
    array = nullptr;
}
} // namespace

bool allocate_store_contexts()
{
    dispose_store_contexts();
    // The engine's one thread count: no span team is ever larger.
    const int n = BrushEngineThreadCount();
    bool ok = Allocate(regtilecontext_array, n) && Allocate(graintilecontext_array, n) &&
              Allocate(regmasktilecontext_array, n) && Allocate(grainmasktilecontext_array, n) &&
              Allocate(regclonetilecontext_array, n) && Allocate(regclonedepthtilecontext_array, n) &&
              Allocate(grainclonetilecontext_array, n) && Allocate(grainwettilecontext_array, n) &&
              Allocate(frisket_tile_row, n);
    for (int i = 0; ok && i < n; ++i)
        ok = (frisket_tile_row[i] = new (std::nothrow) uint32_t[960]()) != nullptr;
    if (!ok)
    {
        g_max_num_threads = n; // lets dispose free the row buffers made so far
        dispose_store_contexts();
        return false;
    }
    g_max_num_threads = n;
    return true;
}

void dispose_store_contexts()
{
    Free(regtilecontext_array);
    Free(graintilecontext_array);
    Free(regmasktilecontext_array);
    Free(grainmasktilecontext_array);
    Free(regclonetilecontext_array);
    Free(regclonedepthtilecontext_array);
    Free(grainclonetilecontext_array);
    Free(grainwettilecontext_array);
    if (frisket_tile_row)
        for (int i = 0; i < g_max_num_threads; ++i)
            delete[] frisket_tile_row[i];
    Free(frisket_tile_row);
    g_max_num_threads = 0;
}

void build_mask_table()
{
    BrushStateRec& s = *pBSR;
    if (!s.mask_table)
    {
        s.mask_table = new (std::nothrow) uint32_t[256];
        if (!s.mask_table)
            return;
    }
    // Entry i weighs the current colour by i / 255 as a 16-bit weight
    // (0 .. 0xFEFF); the last entry by 0xFFFF, not 0x10000.
    for (int i = 0; i < 255; ++i)
        s.mask_table[i] =
            mix_colors(s.bkg_color, s.cur_color, uint16_t(FixRatio(int16_t(i), 255))) & 0xFFFFFF;
    s.mask_table[255] = mix_colors(s.bkg_color, s.cur_color, 0xFFFF) & 0xFFFFFF;
}
