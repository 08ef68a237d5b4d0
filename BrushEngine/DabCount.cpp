#include "DabCount.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace DabCount
{
namespace
{
// The living threads' slots and the counts of those that ended; built on
// first use, never destroyed, so that a thread ending after static
// destruction still finds them.
struct Registry
{
    std::mutex lock;
    std::vector<const Slot*> slots;
    uint64_t ended = 0;
};
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}
} // namespace

Slot::Slot()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.slots.push_back(this);
}

Slot::~Slot()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.ended += Read();
    r.slots.erase(std::remove(r.slots.begin(), r.slots.end(), this), r.slots.end());
}

uint64_t Total()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    uint64_t total = r.ended;
    for (const Slot* s : r.slots)
        total += s->Read();
    return total;
}
} // namespace DabCount
