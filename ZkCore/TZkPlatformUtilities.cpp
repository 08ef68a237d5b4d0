#include "TZkPlatformUtilities.h"

#include "TMAC_ZkFile.h"
#include "TZkString.h"
#include "TZkStringUTF8.h"
#include "ZkPlatformErrors.h"

#include "Platform/ColorPicker/ColorPicker.h"
#include "Platform/Events/Ticks.h"
#include "Platform/LaunchServices/LaunchServices.h"
#include "Platform/Memory/Memory.h"
#include "Platform/Menus/Menus.h"
#include "Platform/Processes/ProcessManager.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Platform/Resources/Resources.h"
#include "Platform/Scrap/Scrap.h"
#include "Platform/SystemConfiguration/Reachability.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
std::mutex gHostLock;
// The maker's web site; the application may name another.
std::string gInternetTestHost = "www.halvane.com";
} // namespace

uint32_t TZkPlatformUtilities::TickCount()
{
    return ::TickCount();
}

uint32_t TZkPlatformUtilities::GetPlatformTickCount()
{
    return ::TickCount();
}

uint32_t TZkPlatformUtilities::GetPlatformTicksPerSecond()
{
    return 60;
}

ZkResult TZkPlatformUtilities::OpenURLInBrowser(const TZkStringUTF8& address)
{
    std::string text;
    if (!PathBytesOf(address, text))
        return OSErrToZkErr(int16_t(kLSInvalidURLErr));
    return OSErrToZkErr(int16_t(Platform::OpenWebAddress(text)));
}

bool TZkPlatformUtilities::CanAccessInternet()
{
    std::string host;
    {
        std::lock_guard<std::mutex> guard(gHostLock);
        host = gInternetTestHost;
    }
    return Platform::IsHostReachable(host);
}

void TZkPlatformUtilities::SetInternetTestHost(const TZkStringUTF8& host)
{
    std::string text;
    if (!PathBytesOf(host, text))
        text.clear();
    std::lock_guard<std::mutex> guard(gHostLock);
    gInternetTestHost = text;
}

ZkResult TZkPlatformUtilities::GetAppVersion(int& major, int& minor, int& fixLevel, char& stage,
                                             int& revision)
{
    Handle record = Get1Resource(FOUR_CHAR_CODE("vers"), 1);
    if (!record)
        return kZkErrResourceNotFound;
    if (GetHandleSize(record) < 4)
    {
        ReleaseResource(record);
        return kZkErrResourceNotFound;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*record);
    major = bytes[0];
    minor = bytes[1] >> 4;
    fixLevel = bytes[1] & 0x0F;
    switch (bytes[2])
    {
    case 0x20:
        stage = 'd';
        break;
    case 0x40:
        stage = 'a';
        break;
    case 0x60:
        stage = 'b';
        break;
    case 0x80:
        stage = 0;
        break;
    default:
        break;
    }
    revision = bytes[3];
    ReleaseResource(record);
    return kZkNoErr;
}

bool TZkPlatformUtilities::PickColor(TZkRGBColor& color)
{
    static const unsigned char kPrompt[] = "\x0C"
                                           "Choose color";
    RGBColor in{color.red, color.green, color.blue};
    RGBColor out = in;
    if (GetColor(Point{-1, -1}, kPrompt, &in, &out))
        color = TZkRGBColor{out.red, out.green, out.blue};
    return true;
}

TZkMemoryInfo& TZkPlatformUtilities::GetMemoryStatus(TZkMemoryInfo& info)
{
    SInt32 bytes = 0;
    if (Gestalt(FOUR_CHAR_CODE("ram "), &bytes) != noErr)
        bytes = 0;
    info.physicalMemory = uint32_t(bytes);
    info.physicalMemoryBytes = Platform::PhysicalMemoryBytes();
    return info;
}

bool TZkPlatformUtilities::GetUserNameString(TZkString& name)
{
    name.FromText("", 0);
    StringHandle owner = GetString(-16096);
    if (!owner)
        return false;
    name.FromPPtr(*owner);
    ReleaseResource(reinterpret_cast<Handle>(owner));
    return true;
}

bool TZkPlatformUtilities::IsClipboardTextAvailable()
{
    ScrapRef scrap = nullptr;
    Size size = 0;
    return GetCurrentScrap(&scrap) == noErr &&
           GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) == noErr && size > 0;
}

bool TZkPlatformUtilities::CopyStringFromClipboard(TZkString& text)
{
    ScrapRef scrap = nullptr;
    Size size = 0;
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr ||
        size <= 0)
        return false;
    std::vector<char> bytes(static_cast<size_t>(size));
    if (GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, bytes.data()) != noErr)
        return false;
    text.FromText(bytes.data(), uint32_t(size));
    return true;
}

bool TZkPlatformUtilities::CopyStringToClipboard(const TZkString& text)
{
    ScrapRef scrap = nullptr;
    return ClearCurrentScrap() == noErr && GetCurrentScrap(&scrap) == noErr &&
           PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, Size(text.GetByteLength()), text.GetString()) ==
               noErr;
}

ZkResult TZkPlatformUtilities::GetPlatformString(short id, TZkString& text)
{
    StringHandle string = GetString(id);
    if (!string)
        return kZkErrResourceNotFound;
    Size size = GetHandleSize(reinterpret_cast<Handle>(string));
    if (size > 0)
        text.FromText(*string + 1, uint32_t(size - 1));
    else
        text.FromText("", 0);
    ReleaseResource(reinterpret_cast<Handle>(string));
    return kZkNoErr;
}

void TZkPlatformUtilities::Beep(int) {}

void TZkPlatformUtilities::GetUtilityMenuEntries(TZkClassArray<TZkDynamicString>&) {}

void TZkPlatformUtilities::HandleUtilityMenuItem(const TZkString&, unsigned) {}

void TZkPlatformUtilities::GainControl(bool) {}

void TMAC_ZkPlatformUtilities::CleanupString(TZkString& text)
{
    text.TranslateAfterRead();
    TZkString255 copy(text);
    const char* bytes = copy.GetString();
    uint32_t length = copy.GetByteLength();
    std::string cleaned;
    for (uint32_t i = 0; i < length && bytes[i] != 0; ++i)
    {
        if (bytes[i] == '&')
        {
            if (i + 1 < length && bytes[i + 1] != 0)
                cleaned += bytes[++i];
            continue; // a final '&' goes
        }
        cleaned += bytes[i];
    }
    text.FromText(cleaned.data(), uint32_t(cleaned.size()));
}

void* MachOFunctionPointerForCFMFunctionPointer(void* pointer)
{
    return pointer;
}

void* CFMFunctionPointerForMachOFunctionPointer(void* pointer)
{
    return pointer;
}

int16_t FindRunningAppBySignature(uint32_t creator, ProcessSerialNumber& process, FSSpec* spec)
{
    ProcessSerialNumber current{0, kNoProcess};
    for (;;)
    {
        if (OSErr err = GetNextProcess(&current))
            return err;
        ProcessInfoRec info{};
        info.processInfoLength = 60;
        info.processAppSpec = spec;
        OSErr err = GetProcessInformation(&current, &info);
        if (err == procNotFound)
            continue; // ended since the walk found it
        if (err)
            return err;
        if (info.processSignature == creator)
        {
            process = current;
            return noErr;
        }
    }
}

// ---- TMAC_ZkPlatformPopup

TMAC_ZkPlatformPopup::TMAC_ZkPlatformPopup(int16_t initialItem, OpaqueMenuRef* menu)
    : mMenu(menu), mCurrentItem(initialItem), mControlRect(TZkRect::kZero), mPopupRect(TZkRect::kZero),
      mLabelRect(TZkRect::kZero), mDisabled(0), mInserted(0)
{
    if (mMenu)
    {
        InsertMenu(mMenu, kInsertHierarchicalMenu);
        mInserted = 1;
    }
}

TMAC_ZkPlatformPopup::~TMAC_ZkPlatformPopup() = default;

int16_t TMAC_ZkPlatformPopup::GetCurrentItem() const
{
    return mCurrentItem;
}

void TMAC_ZkPlatformPopup::Draw() const {}

void TMAC_ZkPlatformPopup::Disable(bool disabled, bool)
{
    mDisabled = disabled ? 1 : 0;
}

void TMAC_ZkPlatformPopup::EnableDisableItem(int16_t item, bool enable)
{
    if (!mMenu || item < 0)
        return;
    if (enable)
        EnableMenuItem(mMenu, MenuItemIndex(item));
    else
        DisableMenuItem(mMenu, MenuItemIndex(item));
}

void TMAC_ZkPlatformPopup::GetItemText(int16_t item, TZkString& text) const
{
    Str255 itemText;
    itemText[0] = 0;
    if (mMenu && item > 0)
        GetMenuItemText(mMenu, MenuItemIndex(item), itemText);
    text.FromText(reinterpret_cast<const char*>(itemText + 1), itemText[0]);
}

void TMAC_ZkPlatformPopup::AddItem(const TZkString& text)
{
    if (!mMenu)
        return;
    Str255 itemText;
    uint32_t n = std::min<uint32_t>(text.GetByteLength(), 255);
    itemText[0] = uint8_t(n);
    std::memcpy(itemText + 1, text.GetString(), n);
    AppendMenu(mMenu, itemText);
    CalcMenuSize(mMenu);
}

int16_t TMAC_ZkPlatformPopup::GetItemsCount() const
{
    return mMenu ? int16_t(CountMenuItems(mMenu)) : 0;
}

int32_t TMAC_ZkPlatformPopup::SetExtent(const TZkRect& extent)
{
    mControlRect = extent;
    if (!mMenu)
        return 0;
    if (GetMenuWidth(mMenu) <= 0 || GetMenuHeight(mMenu) <= 0)
        CalcMenuSize(mMenu);
    int32_t count = CountMenuItems(mMenu);
    if (count <= 0)
        return 0;
    int32_t menuWidth = GetMenuWidth(mMenu);
    int32_t itemHeight = GetMenuHeight(mMenu) / count;
    if (menuWidth <= 0 || itemHeight <= 0)
        return 0;
    int32_t labelWidth = TextWidth(mLabel.GetString(), 0, int16_t(mLabel.GetByteLength()));
    mPopupRect.left = extent.left + labelWidth + 4;
    mPopupRect.right = std::min(extent.left + menuWidth + labelWidth + 4, extent.right);
    mPopupRect.top = extent.top;
    mPopupRect.bottom = extent.top + itemHeight;
    mLabelRect = TZkRect(extent.left, mPopupRect.top, mPopupRect.left, mPopupRect.bottom);
    return mPopupRect.bottom;
}

int32_t TMAC_ZkPlatformPopup::PopupSelect()
{
    if (!mMenu)
        return 0;
    Point corner;
    corner.h = int16_t(mPopupRect.left);
    corner.v = int16_t(mPopupRect.top);
    LocalToGlobal(&corner);
    int32_t result = PopUpMenuSelect(mMenu, corner.v, corner.h, int16_t(mCurrentItem + 1));
    int32_t picked = result & 0xFFFF;
    if (picked == 0 || picked == mCurrentItem + 1)
        return result;
    mCurrentItem = int16_t(picked - 1);
    return mCurrentItem;
}
