#include "ProcessSetup.h"

#include <csignal>

namespace Platform
{
void PrepareProcess()
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}
} // namespace Platform
