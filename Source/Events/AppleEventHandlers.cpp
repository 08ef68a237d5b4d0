#include "AppleEventHandlers.h"

#include "Platform/Files/FileManager.h"
#include "Platform/Memory/Memory.h"
#include "Platform/Processes/ProcessManager.h"

#include <unistd.h>

namespace Halvane::Tavrin::Events
{
bool can_quit = false;
bool first_apple_event = false;
io_connect_t root_port = 0;
bool can_show_welcome_screen = true;

namespace
{
AppleEventHost* gHost = nullptr;

constexpr OSErr kUserCanceled = -128;

OSErr Checked(const AppleEvent* event)
{
    return MissedAnyParameters(event) ? OSErr(errAEParamMissed) : OSErr(noErr);
}

OSErr aevt_no_docs(const AppleEvent* event, AppleEvent*, SRefCon)
{
    first_apple_event = true;
    gHost->bringToFront();
    return Checked(event);
}

OSErr aevt_open(const AppleEvent* event, AppleEvent* reply, SRefCon)
{
    OSErr result = do_open_and_print(event, reply, false);
    first_apple_event = true;
    return result;
}

OSErr aevt_print(const AppleEvent* event, AppleEvent* reply, SRefCon)
{
    OSErr result = do_open_and_print(event, reply, true);
    first_apple_event = true;
    return result;
}

OSErr aevt_quit(const AppleEvent* event, AppleEvent* reply, SRefCon)
{
    if (MissedAnyParameters(event))
        return errAEParamMissed;
    can_quit = true;
    if (gHost->quitCheck())
        return noErr;
    SInt32 error = kUserCanceled;
    AEPutParamPtr(reply, keyErrorNumber, typeSInt32, &error, sizeof error);
    return kUserCanceled;
}

OSErr aevt_display(const AppleEvent*, AppleEvent*, SRefCon)
{
    if (!gHost->featureEnabled("Radidezu-UI"))
        gHost->recalculateMonitors();
    return noErr;
}

OSErr aevt_doScript(const AppleEvent* event, AppleEvent*, SRefCon)
{
    AEDesc text;
    if (OSErr error = AEGetParamDesc(event, keyDirectObject, typeChar, &text))
        return error;
    AEDisposeDesc(&text);
    return noErr;
}

OSErr aevt_showWelcome(const AppleEvent*, AppleEvent*, SRefCon)
{
    if (can_show_welcome_screen)
        gHost->showWelcomeScreen();
    else
        can_show_welcome_screen = true;
    return noErr;
}

// The optional Boolean direct object: absent, or one byte. Any other size
// is errAECoercionFail (-1700).
OSErr OptionalBoolean(const AppleEvent* event, bool& present, bool& value)
{
    UInt8 byte = 0;
    Size size = 0;
    present = false;
    value = false;
    if (AEGetParamPtr(event, keyDirectObject, typeBoolean, nullptr, &byte, sizeof byte, &size) != noErr)
        return noErr;
    if (size != 1)
        return errAECoercionFail;
    present = true;
    value = byte != 0;
    return noErr;
}

OSErr aevt_hideWelcome(const AppleEvent* event, AppleEvent*, SRefCon)
{
    bool present, dontShow;
    if (OSErr error = OptionalBoolean(event, present, dontShow))
        return error;
    if (present)
        gHost->setShowWelcomeAtStartup(dontShow ? 0 : 1);
    gHost->disposeWelcomeScreen();
    return noErr;
}

// Closing without asking loses unsaved work: only the application itself
// may ask for it. From another process every close asks.
OSErr aevt_closeAllDocuments(const AppleEvent* event, AppleEvent*, SRefCon)
{
    bool present, withoutAsking;
    if (OSErr error = OptionalBoolean(event, present, withoutAsking))
        return error;
    bool fromSelf = Platform::AppleEventSender(event) == getpid();
    gHost->closeAllDocuments(!(withoutAsking && fromSelf));
    return noErr;
}

OSErr aevt_queuedAction(const AppleEvent*, AppleEvent*, SRefCon)
{
    gHost->doQueuedAction();
    return noErr;
}
} // namespace

bool MissedAnyParameters(const AppleEvent* event)
{
    AEKeyword missed = 0;
    DescType type = 0;
    Size size = 0;
    return AEGetAttributePtr(event, keyMissedKeywordAttr, typeKeyword, &type, &missed, sizeof missed,
                             &size) != errAEDescNotFound;
}

OSErr do_open_and_print(const AppleEvent* event, AppleEvent*, bool print)
{
    can_show_welcome_screen = false;
    gHost->bringToFront();
    AEDescList list;
    if (OSErr error = AEGetParamDesc(event, keyDirectObject, typeAEList, &list))
        return error;
    OSErr result = noErr;
    long count = 0;
    if (MissedAnyParameters(event))
        result = errAEParamMissed;
    else if ((result = AECountItems(&list, &count)) == noErr)
    {
        bool firstDocument = true;
        for (long index = 1; index <= count; ++index)
        {
            FSRef file;
            Size size = 0;
            result = AEGetNthPtr(&list, index, typeFSRef, nullptr, nullptr, &file, sizeof file, &size);
            if (result == noErr && size != Size(sizeof file))
                result = errAECoercionFail;
            if (result != noErr)
                break;
            gHost->autoOpenFile(file, print, !first_apple_event, &firstDocument);
        }
    }
    AEDisposeDesc(&list);
    return result;
}

void InstallAppleEventHandlers(AppleEventHost* host)
{
    gHost = host;
    struct Entry
    {
        AEEventClass eventClass;
        AEEventID eventID;
        AEEventHandlerUPP handler;
    };
    const Entry table[] = {
        {kCoreEventClass, FOUR_CHAR_CODE("oapp"), aevt_no_docs},
        {kCoreEventClass, FOUR_CHAR_CODE("odoc"), aevt_open},
        {kCoreEventClass, FOUR_CHAR_CODE("pdoc"), aevt_print},
        {kCoreEventClass, FOUR_CHAR_CODE("quit"), aevt_quit},
        {kCoreEventClass, FOUR_CHAR_CODE("cnfg"), aevt_display},
        {FOUR_CHAR_CODE("misc"), FOUR_CHAR_CODE("dosc"), aevt_doScript},
        {kAppEventClass, FOUR_CHAR_CODE("welc"), aevt_showWelcome},
        {kAppEventClass, FOUR_CHAR_CODE("hwel"), aevt_hideWelcome},
        {kAppEventClass, FOUR_CHAR_CODE("cdoc"), aevt_closeAllDocuments},
        {kAppEventClass, FOUR_CHAR_CODE("qact"), aevt_queuedAction},
    };
    for (const Entry& entry : table)
        AEInstallEventHandler(entry.eventClass, entry.eventID, entry.handler, nullptr, false);
    // Once per run: without a connection sleep messages are not watched.
    if (root_port == 0)
    {
        IONotificationPortRef port = nullptr;
        io_object_t notifier = 0;
        root_port = IORegisterForSystemPower(nullptr, &port, sleep_callback, &notifier);
    }
}

void sleep_callback(void*, io_service_t, unsigned messageType, void* messageArgument)
{
    switch (messageType)
    {
    case kIOMessageCanSystemSleep:
        IOAllowPowerChange(root_port, reinterpret_cast<intptr_t>(messageArgument));
        break;
    case kIOMessageSystemWillSleep:
        // The sketchbook, which would be saved first, is not in this
        // edition ("Sketchbook" is off): nothing else holds the sleep.
        IOAllowPowerChange(root_port, reinterpret_cast<intptr_t>(messageArgument));
        break;
    default:
        break;
    }
}

void SendAppleEvent(unsigned long eventClass, unsigned long eventID, const ProcessSerialNumber& target,
                    unsigned long dataType, const void* data, long dataSize)
{
    AEAddressDesc address;
    AppleEvent event;
    AEInitializeDescInline(&address);
    AEInitializeDescInline(&event);
    OSErr error = AECreateDesc(typeProcessSerialNumber, &target, sizeof target, &address);
    if (!error)
        error = AECreateAppleEvent(AEEventClass(eventClass), AEEventID(eventID), &address,
                                   kAutoGenerateReturnID, kAnyTransactionID, &event);
    if (!error && dataType != typeNull)
        error = AEPutParamPtr(&event, keyDirectObject, DescType(dataType), data, dataSize);
    if (!error)
        AESend(&event, nullptr, kAENoReply, kAENormalPriority, kNoTimeOut, nullptr, nullptr);
    AEDisposeDesc(&event);
    AEDisposeDesc(&address);
}

OSErr SendFinderSyncAppleEvent(AliasRecord** item)
{
    ProcessSerialNumber finder{};
    const OSErr found = FindRunningAppBySignature(FOUR_CHAR_CODE("MACS"), &finder);
    if (found != noErr)
        return found;
    AEAddressDesc address;
    AppleEvent event;
    AEInitializeDescInline(&address);
    AEInitializeDescInline(&event);
    OSErr error = AECreateDesc(typeProcessSerialNumber, &finder, sizeof finder, &address);
    if (!error)
        error = AECreateAppleEvent(FOUR_CHAR_CODE("fndr"), FOUR_CHAR_CODE("fupd"), &address,
                                   kAutoGenerateReturnID, kAnyTransactionID, &event);
    auto alias = reinterpret_cast<Handle>(item);
    if (!error && alias)
        error = AEPutParamPtr(&event, keyDirectObject, FOUR_CHAR_CODE("alis"), *alias, GetHandleSize(alias));
    if (!error)
        AESend(&event, nullptr, kAENoReply, kAENormalPriority, kNoTimeOut, nullptr, nullptr);
    AEDisposeDesc(&event);
    AEDisposeDesc(&address);
    return noErr;
}

bool AppHandleSpecialKey(char, bool, bool, bool, bool)
{
    return false;
}

void ResetAppleEventState()
{
    can_quit = false;
    first_apple_event = false;
    can_show_welcome_screen = true;
}
} // namespace Halvane::Tavrin::Events
