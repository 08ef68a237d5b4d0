#include "FrisketPacking.h"

#include "Frisket.h"

#include "Platform/Memory/Memory.h"
#include "Utility/BigEndianReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t kPathHeaderBytes = 12, kPointBytes = 8;

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, uint16_t(v >> 16));
    Put16(out, uint16_t(v));
}

int16_t CountPaths(const queue* list)
{
    int16_t n = 0;
    for (const queue* q = list->next; q != list && n < INT16_MAX; q = q->next)
        ++n;
    return n;
}

void PackList(std::vector<uint8_t>& out, const queue* list, bool with_sub_paths, int nesting)
{
    const int16_t count = CountPaths(list);
    const queue* q = list->next;
    for (int16_t i = 0; i < count; ++i, q = q->next)
    {
        const auto* path = reinterpret_cast<const frisket*>(q);
        const int16_t last = path->points ? path->last_point : int16_t(-1);
        const int64_t held = path->points ? int64_t(GetHandleSize(path->points)) / int64_t(kPointBytes) : 0;
        const int16_t points = int16_t(std::min<int64_t>(int64_t(last) + 1, held));
        const bool subs = with_sub_paths && nesting + 1 < kMaxPackedPathNesting;
        Put16(out, path->flags);
        Put16(out, uint16_t(points - 1));
        Put16(out, uint16_t(path->group_mark));
        Put32(out, uint32_t(path->feather));
        Put16(out, uint16_t(subs ? CountPaths(&path->sub_paths) : 0));
        const auto* xy = points > 0 ? reinterpret_cast<const int32_t*>(*path->points) : nullptr;
        for (int k = 0; k < 2 * points; ++k)
            Put32(out, uint32_t(xy[k]));
        if (subs)
            PackList(out, &path->sub_paths, true, nesting + 1);
    }
}

struct Reader : BigEndianReader
{
    // count paths into list; false at the first that is not whole.
    bool ReadList(queue* list, int16_t count, int nesting)
    {
        if (count < 0 || size_t(count) > (bytes - at) / kPathHeaderBytes)
            return false;
        for (int16_t i = 0; i < count; ++i)
        {
            int16_t flags, last, mark, subs;
            int32_t feather;
            if (!Get16(flags) || !Get16(last) || !Get16(mark) || !Get32(feather) || !Get16(subs) ||
                last < -1 || size_t(last + 1) > (bytes - at) / kPointBytes)
                return false;
            frisket* path = newfrisket(int16_t(last + 1));
            if (!path)
                return false;
            insqueue(list->prev, &path->link);
            path->flags = uint16_t(flags);
            path->group_mark = mark;
            path->feather = feather;
            for (int k = 0; k <= last; ++k)
            {
                int32_t* xy = frisket_point(path, int16_t(k));
                if (!Get32(xy[0]) || !Get32(xy[1]))
                    return false;
            }
            if (subs != 0 &&
                (nesting + 1 >= kMaxPackedPathNesting || !ReadList(&path->sub_paths, subs, nesting + 1)))
                return false;
        }
        return true;
    }
};
} // namespace

Handle pack_frisket_queue(const queue* paths, int16_t, bool with_sub_paths)
{
    if (!paths || !paths->next || emptyqueue(const_cast<queue*>(paths)))
        return nullptr;
    std::vector<uint8_t> out = {'J', 'N', 'K', 'T'};
    Put16(out, uint16_t(CountPaths(paths)));
    PackList(out, paths, with_sub_paths, 0);
    Handle h = NewHandle(Size(out.size()));
    if (h)
        std::memcpy(*h, out.data(), out.size());
    return h;
}

bool unpack_frisket_queue(queue* paths, const uint8_t* data, size_t bytes)
{
    if (!paths || !data || bytes < 6 || std::memcmp(data, "JNKT", 4) != 0)
        return false;
    Reader reader{{data, bytes, 4}};
    int16_t count = 0;
    queue read;
    initqueue(&read);
    if (!reader.Get16(count) || !reader.ReadList(&read, count, 0))
    {
        free_frisket_queue(&read);
        return false;
    }
    while (!emptyqueue(&read))
    {
        queue* q = read.next;
        remqueue(q);
        insqueue(paths->prev, q);
    }
    return true;
}
