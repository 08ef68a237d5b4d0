// The translation of platform results into the core library's result codes:
// the platform's 16-bit result codes, and the errno values of the POSIX
// calls the file class makes itself. Both are pure tables.
#pragma once

#include "ZkCore/ZkErrors.h"

#include <cstdint>

ZkResult OSErrToZkErr(int16_t platformResult);
ZkResult ErrnoToZkErr(int error);
