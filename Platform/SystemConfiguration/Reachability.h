// Whether the Internet can be reached, in place of the platform's
// reachability service: a host counts as reachable when its name can be
// looked up while the machine has a configured network address. The look-up
// has no time limit of its own (the resolver's apply).
#pragma once

#include <functional>
#include <string>

namespace Platform
{
bool IsHostReachable(const std::string& host);

// Tests answer the look-up themselves; an empty function restores the
// resolver.
void SetHostLookupForTesting(std::function<bool(const std::string&)> lookup);
} // namespace Platform
