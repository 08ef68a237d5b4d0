#include "LaunchServices.h"

#include "Platform/Processes/Processes.h"

#include <cctype>
#include <cstring>
#include <mutex>

namespace Platform
{
namespace
{
std::mutex gOpenerLock;
std::function<bool(const std::vector<std::string>&)> gOpener;

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() || std::tolower((unsigned char)text[i]) != prefix[i])
            return false;
    return true;
}

bool IsHostCharacter(char c)
{
    return std::isalnum((unsigned char)c) || c == '-' || c == '.';
}

// The characters of a path, query or fragment (unreserved, reserved and the
// percent of an escape).
bool IsAddressCharacter(char c)
{
    static const char kAllowed[] = "-._~:/?#[]@!$&'()*+,;=%";
    return std::isalnum((unsigned char)c) || (c && std::strchr(kAllowed, c));
}
} // namespace

bool IsWebAddress(const std::string& text)
{
    size_t start;
    if (StartsWithNoCase(text, "https://"))
        start = 8;
    else if (StartsWithNoCase(text, "http://"))
        start = 7;
    else
        return false;
    if (text.size() > 8192)
        return false;
    size_t end = text.find_first_of("/?#", start);
    if (end == std::string::npos)
        end = text.size();
    std::string authority = text.substr(start, end - start);
    // No user information: "http://trusted@elsewhere" misleads.
    if (authority.empty() || authority.find('@') != std::string::npos)
        return false;
    size_t portStart = std::string::npos;
    if (authority[0] == '[')
    {
        size_t close = authority.find(']');
        if (close == std::string::npos || close == 1)
            return false;
        for (size_t i = 1; i < close; ++i)
            if (!std::isxdigit((unsigned char)authority[i]) && authority[i] != ':' && authority[i] != '.')
                return false;
        if (close + 1 < authority.size())
        {
            if (authority[close + 1] != ':')
                return false;
            portStart = close + 2;
        }
    }
    else
    {
        size_t colon = authority.find(':');
        size_t hostEnd = colon == std::string::npos ? authority.size() : colon;
        if (hostEnd == 0 || authority[0] == '.' || authority[0] == '-')
            return false;
        for (size_t i = 0; i < hostEnd; ++i)
            if (!IsHostCharacter(authority[i]))
                return false;
        if (colon != std::string::npos)
            portStart = colon + 1;
    }
    if (portStart != std::string::npos)
    {
        if (portStart >= authority.size() || authority.size() - portStart > 5)
            return false;
        for (size_t i = portStart; i < authority.size(); ++i)
            if (!std::isdigit((unsigned char)authority[i]))
                return false;
    }
    for (size_t i = end; i < text.size(); ++i)
    {
        char c = text[i];
        if (!IsAddressCharacter(c))
            return false;
        if (c == '%' && (i + 2 >= text.size() || !std::isxdigit((unsigned char)text[i + 1]) ||
                         !std::isxdigit((unsigned char)text[i + 2])))
            return false;
    }
    return true;
}

OSStatus OpenWebAddress(const std::string& address)
{
    if (!IsWebAddress(address))
        return kLSInvalidURLErr;
    std::vector<std::string> arguments{"xdg-open", address};
    std::function<bool(const std::vector<std::string>&)> opener;
    {
        std::lock_guard<std::mutex> guard(gOpenerLock);
        opener = gOpener;
    }
    if (opener)
        return opener(arguments) ? OSStatus(noErr) : OSStatus(kLSApplicationNotFoundErr);
    pid_t pid = LaunchProgram(arguments[0], arguments);
    if (pid < 0)
        return kLSApplicationNotFoundErr;
    // The opener hands the address on and ends in its own time.
    CollectWhenEnded(pid);
    return noErr;
}

void SetWebAddressOpenerForTesting(std::function<bool(const std::vector<std::string>&)> opener)
{
    std::lock_guard<std::mutex> guard(gOpenerLock);
    gOpener = std::move(opener);
}
} // namespace Platform
