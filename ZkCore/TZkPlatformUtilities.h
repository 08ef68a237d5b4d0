// Small platform services of the core library, all static: the tick clock,
// opening a web address in the user's browser, whether the Internet can be
// reached, the application's version, the colour picker, the clipboard's
// text, string resources and the user's name.
#pragma once

#include "ZkCore/TZkRect.h"
#include "ZkCore/TZkString.h"
#include "ZkCore/ZkErrors.h"

#include <cstdint>

class TZkString;
class TZkStringUTF8;
class TZkDynamicString;
template <class T> class TZkClassArray;
struct ProcessSerialNumber;
struct FSSpec;

struct TZkRGBColor
{
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

struct TZkMemoryInfo
{
    // The physical memory in bytes, as far as 31 bits hold it.
    uint32_t physicalMemory;
    // The whole size.
    uint64_t physicalMemoryBytes;
};

class TZkPlatformUtilities
{
public:
    // Ticks of 1/60 second since start-up.
    static uint32_t TickCount();
    static uint32_t GetPlatformTickCount();
    static uint32_t GetPlatformTicksPerSecond();

    // Opens an http or https address with the user's browser; kZkErrFail for
    // any other text, or when no browser could be started.
    static ZkResult OpenURLInBrowser(const TZkStringUTF8& address);
    // Whether the maker's web site's host can be looked up. Blocks until the
    // resolver answers.
    static bool CanAccessInternet();
    // The host CanAccessInternet asks about.
    static void SetInternetTestHost(const TZkStringUTF8& host);

    // From the application's version record ('vers' 1): major, minor, fix
    // level, the stage letter ('d', 'a', 'b', or 0 for a final release; left
    // as it was for an unknown stage) and the pre-release revision.
    // kZkErrResourceNotFound without the record.
    static ZkResult GetAppVersion(int& major, int& minor, int& fixLevel, char& stage, int& revision);
    // Shows the colour picker from the colour; an accepted colour replaces
    // it. Always true.
    static bool PickColor(TZkRGBColor& color);
    static TZkMemoryInfo& GetMemoryStatus(TZkMemoryInfo& info);
    // The owner's name; false when the system does not know it.
    static bool GetUserNameString(TZkString& name);

    static bool IsClipboardTextAvailable();
    static bool CopyStringFromClipboard(TZkString& text);
    static bool CopyStringToClipboard(const TZkString& text);

    // The string resource of that id; kZkErrResourceNotFound without it.
    static ZkResult GetPlatformString(short id, TZkString& text);

    // These do nothing on this platform.
    static void Beep(int count);
    static void GetUtilityMenuEntries(TZkClassArray<TZkDynamicString>& entries);
    static void HandleUtilityMenuItem(const TZkString& item, unsigned index);
    static void GainControl(bool gain);
};

class TMAC_ZkPlatformUtilities
{
public:
    // Translates the string after reading, then drops menu-mnemonic marks:
    // "&x" gives "x", "&&" one "&", a final "&" goes; the text ends at its
    // first zero character.
    static void CleanupString(TZkString& text);
};

struct OpaqueMenuRef;

// A pop-up menu with a label. Nothing in the program makes one with a menu
// yet; a caller that needs it passes the menu in, and without a menu every
// item operation does nothing.
class TMAC_ZkPlatformPopup
{
public:
    // The menu, when given, is inserted into the menu list as a pop-up; the
    // caller keeps owning it.
    explicit TMAC_ZkPlatformPopup(int16_t initialItem, OpaqueMenuRef* menu = nullptr);
    virtual ~TMAC_ZkPlatformPopup();
    // 0-based.
    virtual int16_t GetCurrentItem() const;

    void Draw() const;
    void Disable(bool disabled, bool redraw);
    // item is 1-based, as the menu counts.
    void EnableDisableItem(int16_t item, bool enable);
    void GetItemText(int16_t item, TZkString& text) const;
    void AddItem(const TZkString& text);
    int16_t GetItemsCount() const;
    // Lays the label and the pop-up part out in the control's rectangle and
    // answers the pop-up part's bottom; 0 when the menu has no items or no
    // size to lay out.
    int32_t SetExtent(const TZkRect& extent);
    // Shows the menu under the pop-up part. Picking another item makes it
    // current and answers its 0-based number; picking nothing or the current
    // item answers the menu's own result unchanged.
    int32_t PopupSelect();

    const TZkRect& GetControlRect() const { return mControlRect; }
    const TZkRect& GetPopupRect() const { return mPopupRect; }
    const TZkRect& GetLabelRect() const { return mLabelRect; }
    bool IsDisabled() const { return mDisabled != 0; }
    bool IsInserted() const { return mInserted != 0; }

private:
    OpaqueMenuRef* mMenu;
    TZkString255 mLabel;
    int16_t mCurrentItem;
    TZkRect mControlRect;
    TZkRect mPopupRect;
    TZkRect mLabelRect;
    uint8_t mDisabled;
    uint8_t mInserted;
};

// Both calling conventions are the same here: the pointer comes back as it is.
void* MachOFunctionPointerForCFMFunctionPointer(void* pointer);
void* CFMFunctionPointerForMachOFunctionPointer(void* pointer);

// The first running application with that signature (and, when spec is not
// null, its executable). The platform's result, untranslated: procNotFound
// (-600) when none has it.
int16_t FindRunningAppBySignature(uint32_t creator, ProcessSerialNumber& process, FSSpec* spec);
