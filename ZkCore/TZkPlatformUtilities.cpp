#include "TZkPlatformUtilities.h"

#include "TMAC_ZkFile.h"
#include "TZkString.h"
#include "TZkStringUTF8.h"
#include "ZkPlatformErrors.h"

#include "Platform/ColorPicker/ColorPicker.h"
#include "Platform/Events/Ticks.h"
#include "Platform/LaunchServices/LaunchServices.h"
#include "Platform/Memory/Memory.h"
#include "Platform/Processes/ProcessManager.h"
#include "Platform/Resources/Resources.h"
#include "Platform/Scrap/Scrap.h"
#include "Platform/SystemConfiguration/Reachability.h"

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
    if (!PathBytesOf(address, text)) return OSErrToZkErr(int16_t(kLSInvalidURLErr));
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
    if (!PathBytesOf(host, text)) text.clear();
    std::lock_guard<std::mutex> guard(gHostLock);
    gInternetTestHost = text;
}

ZkResult TZkPlatformUtilities::GetAppVersion(int& major, int& minor, int& fixLevel, char& stage,
                                             int& revision)
{
    Handle record = Get1Resource(FOUR_CHAR_CODE("vers"), 1);
    if (!record) return kZkErrResourceNotFound;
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
    if (GetColor(Point{-1, -1}, kPrompt, &in, &out)) color = TZkRGBColor{out.red, out.green, out.blue};
    return true;
}

TZkMemoryInfo& TZkPlatformUtilities::GetMemoryStatus(TZkMemoryInfo& info)
{
    SInt32 bytes = 0;
    if (Gestalt(FOUR_CHAR_CODE("ram "), &bytes) != noErr) bytes = 0;
    info.physicalMemory = uint32_t(bytes);
    info.physicalMemoryBytes = Platform::PhysicalMemoryBytes();
    return info;
}

bool TZkPlatformUtilities::GetUserNameString(TZkString& name)
{
    name.FromText("", 0);
    StringHandle owner = GetString(-16096);
    if (!owner) return false;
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
    if (GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, bytes.data()) != noErr) return false;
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
    if (!string) return kZkErrResourceNotFound;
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
            if (i + 1 < length && bytes[i + 1] != 0) cleaned += bytes[++i];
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
        if (OSErr err = GetNextProcess(&current)) return err;
        ProcessInfoRec info{};
        info.processInfoLength = 60;
        info.processAppSpec = spec;
        OSErr err = GetProcessInformation(&current, &info);
        if (err == procNotFound) continue; // ended since the walk found it
        if (err) return err;
        if (info.processSignature == creator)
        {
            process = current;
            return noErr;
        }
    }
}
