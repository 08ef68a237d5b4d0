// The Process Manager calls the program makes: walking the running
// applications. On Linux these are the processes of this user whose
// executables can be read; an application's signature is the creator code
// of its executable file (see Platform/Files), 0 where it has none.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

struct FSSpec;

struct ProcessSerialNumber
{
    UInt32 highLongOfPSN;
    UInt32 lowLongOfPSN; // the process id
};

// kNoProcess starts a walk.
constexpr UInt32 kNoProcess = 0;

enum : OSErr
{
    procNotFound = -600
};

struct ProcessInfoRec
{
    UInt32 processInfoLength;
    StringPtr processName; // when not null: the name as a Pascal string (buffer of 32 bytes)
    ProcessSerialNumber processNumber;
    UInt32 processType;      // 'APPL'
    OSType processSignature; // the creator code of the executable, or 0
    UInt32 processMode;
    Ptr processLocation;
    UInt32 processSize;
    UInt32 processFreeMem;
    ProcessSerialNumber processLauncher;
    UInt32 processLaunchDate;
    UInt32 processActiveTime;
    FSSpec* processAppSpec; // when not null: the executable
};

// The process after *process in the walk (the first one after kNoProcess);
// procNotFound at the end.
OSErr GetNextProcess(ProcessSerialNumber* process);
// paramErr without a record or with a processInfoLength other than 60;
// procNotFound for a process that has ended.
OSErr GetProcessInformation(const ProcessSerialNumber* process, ProcessInfoRec* info);
// The first running process whose signature is the creator code;
// procNotFound when none runs.
OSErr FindRunningAppBySignature(OSType signature, ProcessSerialNumber* process);
