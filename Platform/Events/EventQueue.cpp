#include "EventQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace
{
// Input may be posted from another thread (the front door, a tablet
// reader): the queue is locked, and a waiting loop wakes on a post.
std::mutex gQueueMutex;
std::condition_variable gPosted;

std::deque<EventRecord>& Queue()
{
    static std::deque<EventRecord> queue;
    return queue;
}
Point mouse = {0, 0};
} // namespace

OSErr PostEventRecord(const EventRecord& event)
{
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        Queue().push_back(event);
    }
    gPosted.notify_all();
    return noErr;
}

void GetGlobalMouse(Point* where)
{
    if (where)
        *where = mouse;
}

namespace Platform
{
void SetGlobalMouse(Point where)
{
    mouse = where;
}

bool TakeQueuedEvent(EventRecord& event)
{
    return TakeQueuedEventMatching(0xFFFF, event);
}

bool TakeQueuedEventMatching(uint16_t mask, EventRecord& event)
{
    std::lock_guard<std::mutex> lock(gQueueMutex);
    auto& queue = Queue();
    for (auto it = queue.begin(); it != queue.end(); ++it)
        if (EventMaskMatches(mask, it->what))
        {
            event = *it;
            queue.erase(it);
            return true;
        }
    return false;
}

bool PeekQueuedEvent(uint16_t mask, EventRecord& event)
{
    std::lock_guard<std::mutex> lock(gQueueMutex);
    for (const EventRecord& queued : Queue())
        if (EventMaskMatches(mask, queued.what))
        {
            event = queued;
            return true;
        }
    return false;
}

void RemoveQueuedEvents(uint16_t whichMask, uint16_t stopMask)
{
    std::lock_guard<std::mutex> lock(gQueueMutex);
    auto& queue = Queue();
    for (auto it = queue.begin(); it != queue.end();)
    {
        if (EventMaskMatches(stopMask, it->what))
            break;
        if (EventMaskMatches(whichMask, it->what))
            it = queue.erase(it);
        else
            ++it;
    }
}

bool WaitForQueuedEvent(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(gQueueMutex);
    return gPosted.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return !Queue().empty(); });
}

size_t QueuedEventCount()
{
    std::lock_guard<std::mutex> lock(gQueueMutex);
    return Queue().size();
}

void FlushQueuedEvents()
{
    std::lock_guard<std::mutex> lock(gQueueMutex);
    Queue().clear();
}
} // namespace Platform
