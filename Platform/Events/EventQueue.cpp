#include "EventQueue.h"

#include <deque>

namespace
{
std::deque<EventRecord>& Queue()
{
    static std::deque<EventRecord> queue;
    return queue;
}
Point mouse = {0, 0};
} // namespace

OSErr PostEventRecord(const EventRecord& event)
{
    Queue().push_back(event);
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
    if (Queue().empty())
        return false;
    event = Queue().front();
    Queue().pop_front();
    return true;
}

size_t QueuedEventCount()
{
    return Queue().size();
}

void FlushQueuedEvents()
{
    Queue().clear();
}
} // namespace Platform
