// How many dabs the engine has stored, for rates: each thread counts its own
// dabs in a slot of its own (an increment, no shared write on the dab path),
// and a read sums the slots of the living threads and what ended threads
// left behind.
#pragma once

#include <atomic>
#include <cstdint>

namespace DabCount
{
class Slot
{
public:
    Slot();
    ~Slot();
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    // Only the owning thread writes; readers load.
    void Add() { count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    uint64_t Read() const { return count.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> count{0};
};

inline thread_local Slot tThisThread;

inline void Add()
{
    tThisThread.Add();
}

// Every thread's dabs since the program started.
uint64_t Total();
} // namespace DabCount
