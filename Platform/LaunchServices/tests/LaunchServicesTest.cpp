#include "Platform/LaunchServices/LaunchServices.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(LaunchServices, OnlyWebAddressesAreAddresses)
{
    struct Case
    {
        const char* text;
        bool address;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/help/index.html?lang=en#top", true},
        {"HTTPS://Example.COM:8443/a%20b", true},
        {"http://[2001:db8::1]:80/", true},
        {"http://192.168.0.1/x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"mailto:someone@example.com", false},
        {"http://", false},
        {"http:///path", false},
        {"http://exa mple.com", false},
        {"http://example.com/a b", false},
        {"http://example.com/%zz", false},
        {"http://example.com/%4", false},
        {"http://user@example.com", false},
        {"http://-opt.example", false},
        {"http://example.com:99999999", false},
        {"http://example.com:", false},
        {"http://exa\xC3\xA9mple.com", false},
        {"http://example.com/\n", false},
        {"--help", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::IsWebAddress(c.text), c.address) << c.text;
}

TEST(LaunchServices, TheOpenerGetsTheAddressAsOneArgument)
{
    std::vector<std::string> seen;
    Platform::SetWebAddressOpenerForTesting(
        [&seen](const std::vector<std::string>& arguments)
        {
            seen = arguments;
            return true;
        });
    EXPECT_EQ(Platform::OpenWebAddress("https://example.com/a?b=c&d=e;f"), noErr);
    EXPECT_EQ(seen, (std::vector<std::string>{"xdg-open", "https://example.com/a?b=c&d=e;f"}));
    seen.clear();
    EXPECT_EQ(Platform::OpenWebAddress("file:///bin/sh"), kLSInvalidURLErr);
    EXPECT_TRUE(seen.empty());
    Platform::SetWebAddressOpenerForTesting([](const std::vector<std::string>&) { return false; });
    EXPECT_EQ(Platform::OpenWebAddress("https://example.com"), kLSApplicationNotFoundErr);
    Platform::SetWebAddressOpenerForTesting(nullptr);
}

TEST(LaunchServices, WithoutAnOpenerProgramNothingStarts)
{
    const char* path = std::getenv("PATH");
    std::string saved = path ? path : "";
    setenv("PATH", "/nonexistent-folder-51f2", 1);
    EXPECT_EQ(Platform::OpenWebAddress("https://example.com"), kLSApplicationNotFoundErr);
    setenv("PATH", saved.c_str(), 1);
}
