// Tests: memory running out on demand. The next count blocks of the Memory
// Manager calls (pointers and handles, on any thread) are granted, every one
// after them fails with memFullErr until StopFailingAllocations.
#pragma once

namespace Platform
{
void FailAllocationsAfter(long count);
void StopFailingAllocations();
} // namespace Platform
