#include "ZkCore/TZkPlatformUtilities.h"

#include "Platform/ColorPicker/ColorPicker.h"
#include "Platform/Events/Ticks.h"
#include "Platform/LaunchServices/LaunchServices.h"
#include "Platform/Fonts/tests/TestFonts.h"
#include "Platform/Memory/Memory.h"
#include "Platform/Menus/Menus.h"
#include "Platform/Processes/ProcessManager.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Platform/Resources/Resources.h"
#include "Platform/SystemConfiguration/Reachability.h"
#include "ZkCore/TZkArray.h"
#include "ZkCore/TZkString.h"
#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TZkPlatformUtilities, TickCountFollowsThePlatformClock)
{
    Platform::UseVirtualTicks(4321);
    EXPECT_EQ(TZkPlatformUtilities::TickCount(), 4321u);
    EXPECT_EQ(TZkPlatformUtilities::GetPlatformTickCount(), 4321u);
    EXPECT_EQ(TZkPlatformUtilities::GetPlatformTicksPerSecond(), 60u);
    Platform::UseRealTicks();
}

TEST(TZkPlatformUtilities, OnlyWebAddressesReachTheBrowser)
{
    std::vector<std::vector<std::string>> launched;
    Platform::SetWebAddressOpenerForTesting(
        [&launched](const std::vector<std::string>& arguments)
        {
            launched.push_back(arguments);
            return true;
        });
    EXPECT_EQ(TZkPlatformUtilities::OpenURLInBrowser(TZkStringUTF8("https://example.com/help?topic=layers")),
              kZkNoErr);
    struct Case
    {
        const char* text;
    } refused[] = {{"not a url"}, {"file:///etc/passwd"}, {"javascript:alert(1)"}, {"-x"}, {""}};
    for (const Case& c : refused)
        EXPECT_EQ(TZkPlatformUtilities::OpenURLInBrowser(TZkStringUTF8(c.text)), kZkErrFail) << c.text;
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://example.com/help?topic=layers"}));

    Platform::SetWebAddressOpenerForTesting([](const std::vector<std::string>&) { return false; });
    EXPECT_EQ(TZkPlatformUtilities::OpenURLInBrowser(TZkStringUTF8("https://example.com")), kZkErrFail);
    Platform::SetWebAddressOpenerForTesting(nullptr);
}

TEST(TZkPlatformUtilities, InternetAccessIsALookUpOfTheMakersHost)
{
    std::vector<std::string> asked;
    bool up = true;
    Platform::SetHostLookupForTesting(
        [&](const std::string& host)
        {
            asked.push_back(host);
            return up;
        });
    TZkPlatformUtilities::SetInternetTestHost(TZkStringUTF8("support.example"));
    EXPECT_TRUE(TZkPlatformUtilities::CanAccessInternet());
    up = false;
    EXPECT_FALSE(TZkPlatformUtilities::CanAccessInternet());
    EXPECT_EQ(asked, (std::vector<std::string>{"support.example", "support.example"}));
    TZkPlatformUtilities::SetInternetTestHost(TZkStringUTF8(""));
    EXPECT_FALSE(TZkPlatformUtilities::CanAccessInternet()); // no host, no look-up
    EXPECT_EQ(asked.size(), 2u);
    Platform::SetHostLookupForTesting(nullptr);
}

TEST(TZkPlatformUtilities, VersionRecordsAreDecoded)
{
    struct Case
    {
        unsigned char bytes[4];
        int major, minor, fix;
        char stage;
        int revision;
    } cases[] = {
        {{0x0D, 0x21, 0x60, 0x05}, 13, 2, 1, 'b', 5}, {{0x01, 0x00, 0x20, 0x00}, 1, 0, 0, 'd', 0},
        {{0x02, 0x35, 0x40, 0x07}, 2, 3, 5, 'a', 7},  {{0x0E, 0x10, 0x80, 0x00}, 14, 1, 0, 0, 0},
        {{0x0E, 0x10, 0x33, 0x01}, 14, 1, 0, 'x', 1}, // an unknown stage leaves the letter
    };
    for (const Case& c : cases)
    {
        Platform::SetApplicationResource(FOUR_CHAR_CODE("vers"), 1, c.bytes, 4);
        int major = -1, minor = -1, fix = -1, revision = -1;
        char stage = 'x';
        ASSERT_EQ(TZkPlatformUtilities::GetAppVersion(major, minor, fix, stage, revision), kZkNoErr);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(fix, c.fix);
        EXPECT_EQ(stage, c.stage);
        EXPECT_EQ(revision, c.revision);
    }
    Platform::SetApplicationResource(FOUR_CHAR_CODE("vers"), 1, "\x01", 1); // too short to be one
    int major, minor, fix, revision;
    char stage;
    EXPECT_EQ(TZkPlatformUtilities::GetAppVersion(major, minor, fix, stage, revision),
              kZkErrResourceNotFound);
    Platform::RemoveApplicationResource(FOUR_CHAR_CODE("vers"), 1);
    EXPECT_EQ(TZkPlatformUtilities::GetAppVersion(major, minor, fix, stage, revision),
              kZkErrResourceNotFound);
}

TEST(TZkPlatformUtilities, MnemonicMarksAreCleanedUp)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"&Open", "Open"}, {"Save && Quit", "Save & Quit"},
        {"Edit&", "Edit"}, {"Plain", "Plain"},
        {"&&&x", "&x"},    {"", ""},
    };
    for (const Case& c : cases)
    {
        TZkString255 text(c.in);
        TMAC_ZkPlatformUtilities::CleanupString(text);
        EXPECT_STREQ(text.GetString(), c.out) << c.in;
    }
    TZkString255 embedded("a&b", 3);
    embedded.SetCharAt(0, 1); // a zero character ends the text
    TMAC_ZkPlatformUtilities::CleanupString(embedded);
    EXPECT_STREQ(embedded.GetString(), "a");
}

TEST(TZkPlatformUtilities, ClipboardTextRoundTrips)
{
    TZkString255 text("copied text");
    ASSERT_TRUE(TZkPlatformUtilities::CopyStringToClipboard(text));
    EXPECT_TRUE(TZkPlatformUtilities::IsClipboardTextAvailable());
    TZkString255 read;
    ASSERT_TRUE(TZkPlatformUtilities::CopyStringFromClipboard(read));
    EXPECT_STREQ(read.GetString(), "copied text");
    ASSERT_TRUE(TZkPlatformUtilities::CopyStringToClipboard(TZkString255("")));
    EXPECT_FALSE(TZkPlatformUtilities::IsClipboardTextAvailable());
    EXPECT_FALSE(TZkPlatformUtilities::CopyStringFromClipboard(read));
}

TEST(TZkPlatformUtilities, StringsAndTheUsersName)
{
    Platform::SetApplicationResource(FOUR_CHAR_CODE("STR "), 200, "\x05Hello", 6);
    TZkString255 text;
    ASSERT_EQ(TZkPlatformUtilities::GetPlatformString(200, text), kZkNoErr);
    EXPECT_STREQ(text.GetString(), "Hello");
    Platform::RemoveApplicationResource(FOUR_CHAR_CODE("STR "), 200);
    EXPECT_EQ(TZkPlatformUtilities::GetPlatformString(200, text), kZkErrResourceNotFound);

    TZkString255 name("stale");
    bool known = TZkPlatformUtilities::GetUserNameString(name);
    if (known)
        EXPECT_GT(name.GetByteLength(), 0u);
    else
        EXPECT_EQ(name.GetByteLength(), 0u);
}

TEST(TZkPlatformUtilities, ThePickerKeepsTheColourWhenCancelled)
{
    TZkRGBColor color{10, 20, 30};
    EXPECT_TRUE(TZkPlatformUtilities::PickColor(color)); // no driver: the user cancels
    EXPECT_EQ(color.red, 10);
    std::string prompt;
    Platform::SetColorPickerDriver(
        [&prompt](const std::string& text, const RGBColor&, RGBColor& out)
        {
            prompt = text;
            out = RGBColor{1, 2, 3};
            return true;
        });
    EXPECT_TRUE(TZkPlatformUtilities::PickColor(color));
    EXPECT_EQ(prompt, "Choose color");
    EXPECT_EQ(color.red, 1);
    EXPECT_EQ(color.blue, 3);
    Platform::SetColorPickerDriver(nullptr);
}

TEST(TZkPlatformUtilities, MemoryAndSmallServices)
{
    Platform::SetPhysicalMemoryOverride(1ull << 30);
    TZkMemoryInfo info{};
    EXPECT_EQ(&TZkPlatformUtilities::GetMemoryStatus(info), &info);
    EXPECT_EQ(info.physicalMemory, 1u << 30);
    EXPECT_EQ(info.physicalMemoryBytes, 1ull << 30);
    Platform::SetPhysicalMemoryOverride(0);

    int dummy = 0;
    EXPECT_EQ(MachOFunctionPointerForCFMFunctionPointer(&dummy), &dummy);
    EXPECT_EQ(CFMFunctionPointerForMachOFunctionPointer(&dummy), &dummy);
    TZkClassArray<TZkDynamicString> entries;
    TZkPlatformUtilities::GetUtilityMenuEntries(entries);
    EXPECT_EQ(entries.GetCount(), 0u);
}

TEST(TZkPlatformUtilities, RunningApplicationsAreFoundBySignature)
{
    ProcessSerialNumber process{7, 7};
    // No process of this test carries the Finder's signature.
    EXPECT_EQ(FindRunningAppBySignature(FOUR_CHAR_CODE("MACS"), process, nullptr), procNotFound);
    EXPECT_EQ(process.lowLongOfPSN, 7u);
}

TEST(TMAC_ZkPlatformPopup, WithoutAMenuItDoesNothing)
{
    TMAC_ZkPlatformPopup popup(2);
    EXPECT_EQ(popup.GetCurrentItem(), 2);
    EXPECT_FALSE(popup.IsInserted());
    EXPECT_EQ(popup.GetPopupRect(), TZkRect::kZero);
    popup.AddItem(TZkString255("One"));
    EXPECT_EQ(popup.GetItemsCount(), 0);
    EXPECT_EQ(popup.SetExtent(TZkRect(0, 0, 100, 20)), 0);
    EXPECT_EQ(popup.GetControlRect(), TZkRect(0, 0, 100, 20));
    EXPECT_EQ(popup.PopupSelect(), 0);
    TZkString255 text("stale");
    popup.GetItemText(1, text);
    EXPECT_STREQ(text.GetString(), "");
}

TEST(TMAC_ZkPlatformPopup, LaysOutAndSelectsThroughItsMenu)
{
    TestFonts::Use();
    const unsigned char title[] = "\x05Sizes";
    MenuRef menu = NewMenu(501, title);
    {
        TMAC_ZkPlatformPopup popup(0, menu);
        EXPECT_TRUE(popup.IsInserted());
        EXPECT_EQ(GetMenuHandle(501), menu);
        for (const char* item : {"Small", "Medium", "Large"})
            popup.AddItem(TZkString255(item));
        ASSERT_EQ(popup.GetItemsCount(), 3);
        TZkString255 text;
        popup.GetItemText(2, text);
        EXPECT_STREQ(text.GetString(), "Medium");

        // The empty label takes no width: the pop-up part starts 4 pixels in
        // and is one item high; a narrow control clips it.
        int32_t bottom = popup.SetExtent(TZkRect(10, 30, 15, 200));
        EXPECT_EQ(bottom, 30 + Platform::kMenuItemHeight);
        EXPECT_EQ(popup.GetPopupRect(), TZkRect(14, 30, 15, 30 + Platform::kMenuItemHeight));
        EXPECT_EQ(popup.GetLabelRect(), TZkRect(10, 30, 14, 30 + Platform::kMenuItemHeight));
        popup.SetExtent(TZkRect(10, 30, 1000, 200));
        EXPECT_EQ(popup.GetPopupRect().right, 10 + GetMenuWidth(menu) + 4);

        Platform::SetPortGlobalOrigin(Point{100, 200}); // v, h
        Point shownAt{0, 0};
        short marked = 0;
        int pick = 3;
        Platform::SetPopUpMenuDriver(
            [&](MenuRef, Point where, short item)
            {
                shownAt = where;
                marked = item;
                return pick;
            });
        EXPECT_EQ(popup.PopupSelect(), 2); // a new item: its 0-based number
        EXPECT_EQ(popup.GetCurrentItem(), 2);
        EXPECT_EQ(shownAt.h, 214);
        EXPECT_EQ(shownAt.v, 130);
        EXPECT_EQ(marked, 1);
        EXPECT_EQ(popup.PopupSelect(), (501 << 16) | 3); // the same item: the menu's answer
        pick = 0;
        EXPECT_EQ(popup.PopupSelect(), 0);
        EXPECT_EQ(popup.GetCurrentItem(), 2);

        popup.EnableDisableItem(1, false);
        EXPECT_FALSE(IsMenuItemEnabled(menu, 1));
        popup.EnableDisableItem(1, true);
        EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
        popup.Disable(true, false);
        EXPECT_TRUE(popup.IsDisabled());
        Platform::SetPopUpMenuDriver(nullptr);
        Platform::SetPortGlobalOrigin(Point{0, 0});
    }
    DisposeMenu(menu);
}
