#include "Reachability.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <mutex>

namespace Platform
{
namespace
{
std::mutex gLookupLock;
std::function<bool(const std::string&)> gLookup;

bool ResolverLookup(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Without a configured address (only loopback) nothing is reachable.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found)
        freeaddrinfo(found);
    return result == 0;
}
} // namespace

bool IsHostReachable(const std::string& host)
{
    if (host.empty() || host.find('\0') != std::string::npos)
        return false;
    std::function<bool(const std::string&)> lookup;
    {
        std::lock_guard<std::mutex> guard(gLookupLock);
        lookup = gLookup;
    }
    return lookup ? lookup(host) : ResolverLookup(host);
}

void SetHostLookupForTesting(std::function<bool(const std::string&)> lookup)
{
    std::lock_guard<std::mutex> guard(gLookupLock);
    gLookup = std::move(lookup);
}
} // namespace Platform
