// The Memory Manager calls the program makes: pointers and relocatable
// blocks behind handles. Null on failure, as the callers expect; MemError()
// reports the last call's result on the calling thread.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);

Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
// Resizes the block; the master pointer may change, the handle does not.
void SetHandleSize(Handle h, Size newSize);
// Frees the block and leaves the handle empty (*h null, size 0), as the
// system does when it purges a purgeable block; the handle stays valid.
void EmptyHandle(Handle h);
// Gives an empty (or full) handle a fresh block of that size, its contents
// undefined; the old block goes.
void ReallocateHandle(Handle h, Size byteCount);
void HLock(Handle h);
void HUnlock(Handle h);
// The handle's state byte (bit 7 locked); HSetState restores a saved one.
SInt8 HGetState(Handle h);
void HSetState(Handle h, SInt8 state);

OSErr MemError();

// Gestalt: only the selectors the program asks for are answered; the rest
// give gestaltUnknownErr. 'ramm' answers the physical memory size in MiB,
// 'ram ' in bytes (at most 0x7FFFFFFF), 'sysv' the system version as binary-coded decimal (0x1068
// for 10.6.8).
OSErr Gestalt(OSType selector, SInt32* response);

namespace Platform
{
// Physical memory in bytes: sysconf's page count, lowered to a cgroup
// memory limit when the process runs under one.
uint64_t PhysicalMemoryBytes();
// Tests pretend any size; 0 restores the real value.
void SetPhysicalMemoryOverride(uint64_t bytes);
} // namespace Platform
