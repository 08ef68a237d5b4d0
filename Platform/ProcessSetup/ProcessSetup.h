// What every Tavrin executable does first, before any other code runs.
#pragma once

namespace Platform
{
// Sets up the process as the rest of the program expects it:
// - SIGXFSZ is ignored, so that a write past the file-size limit (ulimit -f)
//   fails with EFBIG and is reported like a full disk, instead of ending the
//   process and leaving a half-written temporary file.
// Safe to call more than once. Programs started with fork and exec get
// default signal handling back (see Platform/Processes).
void PrepareProcess();
} // namespace Platform
