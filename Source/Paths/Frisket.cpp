#include "Frisket.h"

#include "Source/Layers/OwnedPart.h"
#include "Source/Picture/Picture.h"

#include "Platform/Memory/Memory.h"

#include <cstring>
#include <new>

frisket* newfrisket(int16_t count)
{
    auto* path = new (std::nothrow) frisket;
    if (!path)
        return nullptr;
    // A picture that keeps the path frees and moves it through these.
    OwnedPartRelease<frisket>::Install(freefrisket);
    initqueue(&path->link);
    initqueue(&path->sub_paths);
    if (count > 0)
    {
        path->points = NewHandleClear(Size(count) * 8);
        if (!path->points)
        {
            delete path;
            return nullptr;
        }
        path->last_point = int16_t(count - 1);
    }
    return path;
}

int32_t* frisket_point(frisket* path, int16_t index)
{
    return reinterpret_cast<int32_t*>(*path->points) + 2 * index;
}

void freefrisket(frisket* path)
{
    if (!path)
        return;
    free_frisket_queue(&path->sub_paths);
    if (path->points)
        DisposeHandle(path->points);
    delete path;
}

void free_frisket_queue(queue* head)
{
    while (!emptyqueue(head))
    {
        queue* q = head->next;
        remqueue(q);
        freefrisket(reinterpret_cast<frisket*>(q));
    }
    initqueue(head);
}

SInt8 temp_lock_frisket(frisket* path)
{
    if (!path->points)
        return 0;
    SInt8 state = HGetState(path->points);
    HLock(path->points);
    return state;
}

void temp_unlock_frisket(frisket* path, SInt8 state)
{
    if (path->points)
        HSetState(path->points, state);
}

frisket* copyfrisket(const frisket* path)
{
    if (!path)
        return nullptr;
    frisket* copy = newfrisket(0);
    if (!copy)
        return nullptr;
    copy->flags = path->flags;
    copy->last_point = path->last_point;
    copy->group_mark = path->group_mark;
    copy->feather = path->feather;
    if (path->points)
    {
        const Size bytes = GetHandleSize(path->points);
        copy->points = NewHandle(bytes);
        if (!copy->points)
        {
            freefrisket(copy);
            return nullptr;
        }
        std::memcpy(*copy->points, *path->points, size_t(bytes));
    }
    if (!copy_frisket_queue(&copy->sub_paths, &path->sub_paths))
    {
        freefrisket(copy);
        return nullptr;
    }
    return copy;
}

bool copy_frisket_queue(queue* destination, const queue* source)
{
    if (!destination)
        return false;
    if (destination->next && destination->prev)
        free_frisket_queue(destination);
    initqueue(destination);
    if (!source || !source->next)
        return true;
    for (const queue* q = source->next; q != source; q = q->next)
    {
        frisket* copy = copyfrisket(reinterpret_cast<const frisket*>(q));
        if (!copy)
        {
            free_frisket_queue(destination);
            return false;
        }
        insqueue(destination->prev, &copy->link);
    }
    return true;
}

bool are_rendered_friskets(const picture* target)
{
    if (!target || !target->selection_paths.next)
        return false;
    const queue* head = &target->selection_paths;
    for (const queue* q = head->next; q != head; q = q->next)
        if (reinterpret_cast<const frisket*>(q)->flags & kFrisketSelected)
            return true;
    return false;
}
