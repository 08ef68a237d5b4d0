#include "SelectionWrites.h"

#include "Picture.h"
#include "ThreadBuffers.h"

#include "EffectsManager/Arguments/IEffectArguments.h"
#include "Source/Selection/MaskRestore.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <omp.h>

#include <cassert>
#include <vector>

namespace
{
// Where a write goes: the target's pixels and where it lies in the document.
struct WriteTarget
{
    IPictureDatabase* database;
    bool is_document;
    int16_t h;
    int16_t v;
};

picture* Document()
{
    return SelectionDocument::find ? SelectionDocument::find() : nullptr;
}

bool MakeTarget(picture* target, WriteTarget& out)
{
    if (!target || !target->pd.present())
        return false;
    picture* document = Document();
    out = {target->pd.database(), !document || target == document, target->origin_h, target->origin_v};
    return true;
}

bool MakeTarget(IEffectArguments* arguments, WriteTarget& out)
{
    if (!arguments || !arguments->target_database)
        return false;
    out = {arguments->target_database, !arguments->target_is_layer, arguments->target_h, arguments->target_v};
    return true;
}

// This thread's two scan buffers of at least count pixels. Outside a
// parallel region they are grown for every thread; inside one, growing
// would free the other threads' buffers under them, so a short buffer
// there asserts and falls back on private memory for this call.
class ScanBuffers
{
public:
    explicit ScanBuffers(int count)
    {
        if (count <= 0)
            return;
        if (get_ppof_buf() && get_ppof_pixel_cnt() >= count)
        {
            first = get_ppof_buf();
            second = get_ppof_buf2();
            return;
        }
        if (!omp_in_parallel())
        {
            if (reallocate_ppof_buffer(count))
            {
                first = get_ppof_buf();
                second = get_ppof_buf2();
            }
            return;
        }
        assert(!"scan buffers must be sized before the parallel region");
        own.resize(size_t(count) * 2);
        first = own.data();
        second = own.data() + count;
    }
    bool ready() const { return first != nullptr; }

    uint32_t* first = nullptr;
    uint32_t* second = nullptr;

private:
    std::vector<uint32_t> own;
};

void PutRow(const WriteTarget& target, int16_t row, int16_t column, int16_t count, uint32_t* fresh,
            uint32_t* old)
{
    picture* document = Document();
    if (!document || !document->mask_used)
    {
        target.database->pb_put_nomask(row, column, count, fresh);
        return;
    }
    ScanBuffers buffers(count);
    if (!buffers.ready())
        return;
    if (!old)
    {
        old = buffers.first;
        target.database->pb_get(row, column, count, old);
    }
    if (target.is_document || !document->pd.present())
        mask_restore(fresh, old, count);
    else
    {
        // The extended read gives defined mask bytes where a layer hangs
        // over the document's edge.
        document->pd.database()->pb_get_extended(int16_t(row + target.v), int16_t(column + target.h), count,
                                                 buffers.second);
        mask_restore(fresh, old, buffers.second, count);
    }
    target.database->pb_put(row, column, count, fresh);
}

void PutColumn(const WriteTarget& target, int16_t row, int16_t column, int16_t count, uint32_t* fresh,
               uint32_t* old)
{
    ScanBuffers buffers(count);
    if (!buffers.ready())
        return;
    picture* document = Document();
    if (!document || !document->mask_used)
    {
        uint32_t* current = buffers.first;
        target.database->pb_get_column(row, column, count, current);
        for (int i = 0; i < count; ++i)
            current[i] = (fresh[i] & 0x00FFFFFF) | (current[i] & 0xFF000000);
        target.database->pb_put_column(row, column, count, current);
        return;
    }
    if (!old)
    {
        old = buffers.first;
        target.database->pb_get_column(row, column, count, old);
    }
    if (target.is_document || !document->pd.present())
        mask_restore(fresh, old, count);
    else
    {
        document->pd.database()->pb_get_column_extended(int16_t(row + target.v), int16_t(column + target.h),
                                                        count, buffers.second);
        mask_restore(fresh, old, buffers.second, count);
    }
    target.database->pb_put_column(row, column, count, fresh);
}

uint32_t* Restore(const WriteTarget& target, int16_t row, int16_t column, int16_t count, uint32_t* fresh,
                  uint32_t* old, bool alpha)
{
    if (!fresh || !old)
        return nullptr;
    picture* document = Document();
    if (target.is_document || !document || !document->has_selection || !document->pd.present())
    {
        mask_restore(fresh, old, count);
        return fresh;
    }
    ScanBuffers buffers(count);
    if (!buffers.ready())
        return nullptr;
    document->pd.database()->pb_get_extended(int16_t(row + target.v), int16_t(column + target.h), count,
                                             buffers.first);
    if (alpha)
        mask_restore_alpha(fresh, old, buffers.first, count);
    else
        mask_restore(fresh, old, buffers.first, count);
    return fresh;
}
} // namespace

void pic_put_obey_frisket(picture* target, int16_t row, int16_t column, int16_t count, uint32_t* fresh,
                          uint32_t* old)
{
    WriteTarget where;
    if (fresh && count > 0 && MakeTarget(target, where))
        PutRow(where, row, column, count, fresh, old);
}

void pic_put_obey_frisket(IEffectArguments* arguments, int16_t row, int16_t column, int16_t count,
                          uint32_t* fresh, uint32_t* old)
{
    WriteTarget where;
    if (fresh && count > 0 && MakeTarget(arguments, where))
        PutRow(where, row, column, count, fresh, old);
}

void pic_put_column_obey_frisket(picture* target, int16_t row, int16_t column, int16_t count, uint32_t* fresh,
                                 uint32_t* old)
{
    WriteTarget where;
    if (fresh && count > 0 && MakeTarget(target, where))
        PutColumn(where, row, column, count, fresh, old);
}

void pic_put_column_obey_frisket(IEffectArguments* arguments, int16_t row, int16_t column, int16_t count,
                                 uint32_t* fresh, uint32_t* old)
{
    WriteTarget where;
    if (fresh && count > 0 && MakeTarget(arguments, where))
        PutColumn(where, row, column, count, fresh, old);
}

uint32_t* restore_frisket_mask(picture* target, int16_t row, int16_t column, int16_t count, uint32_t* fresh,
                               uint32_t* old, bool alpha)
{
    WriteTarget where;
    if (count < 0 || !MakeTarget(target, where))
        return nullptr;
    return Restore(where, row, column, count, fresh, old, alpha);
}

uint32_t* restore_frisket_mask(IEffectArguments* arguments, int16_t row, int16_t column, int16_t count,
                               uint32_t* fresh, uint32_t* old, bool alpha)
{
    WriteTarget where;
    if (count < 0 || !MakeTarget(arguments, where))
        return nullptr;
    return Restore(where, row, column, count, fresh, old, alpha);
}

bool pb_get_xundo(canvas* document, int16_t row, int16_t column, int16_t count, uint32_t* out)
{
    if (!document || !out || !CurrentUndoTiles::find)
        return false;
    picture* opened_for = nullptr;
    picture_database saved; // holds the saved tiles for the read
    if (!CurrentUndoTiles::find(document, &opened_for, &saved) || !opened_for || !saved.database())
        return false;
    // Held too for the read: a copy of the handle raises its use count.
    const picture_database live = opened_for->kind == kCruiserWaterColor ? opened_for->wd : opened_for->pd;
    if (!live.database())
        return false;
    return saved.database()->pb_get_combined(live.database(), row, column, count, out);
}
