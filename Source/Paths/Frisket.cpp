#include "Frisket.h"

#include "Source/Layers/OwnedPart.h"

#include "Platform/Memory/Memory.h"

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
