// Linked into every test program: GoogleTest's main runs the tests, so the
// process is prepared here, before it.
#include "ProcessSetup.h"

namespace
{
const bool gPrepared = (Platform::PrepareProcess(), true);
} // namespace
