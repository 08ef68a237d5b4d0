// Opening a web address with the user's preferred application: xdg-open,
// started with an argument vector (never through a shell). Only http and
// https addresses are opened; anything else could make the opener run
// local programs or files.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <functional>
#include <string>
#include <vector>

enum : OSStatus
{
    kLSApplicationNotFoundErr = -10814, // no opener could be started
    kLSInvalidURLErr = -30773           // the text is no web address
};

namespace Platform
{
// An absolute http or https address of printable ASCII: a host of letters,
// digits, '-' and '.' (or an IPv6 address in brackets), an optional port,
// and a path, query and fragment of the characters addresses allow, with
// "%" only before two hexadecimal digits.
bool IsWebAddress(const std::string& text);

// noErr once the opener runs; kLSInvalidURLErr for text that is no web
// address; kLSApplicationNotFoundErr when the opener cannot be started.
OSStatus OpenWebAddress(const std::string& address);

// Tests see the argument vector instead of a program being started; the
// opener answers whether it started. An empty function restores xdg-open.
void SetWebAddressOpenerForTesting(std::function<bool(const std::vector<std::string>&)> opener);
} // namespace Platform
