// The Apple Event Manager: events with parameters and attributes, lists,
// handlers by class and id, and delivery. Events sent to the program's own
// process arrive through the event queue as high-level events, which the
// dispatcher hands to AEProcessAppleEvent. Events from another process come
// only through ReceiveAppleEventFromProcess, which refuses other users.
#pragma once

#include "AEDataModel.h"
#include "Platform/Processes/ProcessManager.h"

#include <sys/types.h>

#include <string>
#include <vector>

typedef void* SRefCon;
typedef AEDesc AppleEvent;
typedef AEDesc AEDescList;
typedef AEDesc AEAddressDesc;
typedef OSErr (*AEEventHandlerProcPtr)(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
typedef AEEventHandlerProcPtr AEEventHandlerUPP;
typedef SInt32 AESendMode;
struct EventRecord;

enum : DescType
{
    typeAppleEvent = FOUR_CHAR_CODE("aevt"),
    typeAEList = FOUR_CHAR_CODE("list"),
    typeFSRef = FOUR_CHAR_CODE("fsrf"),
    typeChar = FOUR_CHAR_CODE("TEXT"),
    typeBoolean = FOUR_CHAR_CODE("bool"),
    typeKeyword = FOUR_CHAR_CODE("keyw"),
    typeProcessSerialNumber = FOUR_CHAR_CODE("psn "),
    typeAlias = FOUR_CHAR_CODE("alis"),
    typeWildCard = FOUR_CHAR_CODE("****"),
    typeKernelProcessID = FOUR_CHAR_CODE("kpid")
};

enum : AEKeyword
{
    keyDirectObject = FOUR_CHAR_CODE("----"),
    keyMissedKeywordAttr = FOUR_CHAR_CODE("miss"),
    keyOptionalKeywordAttr = FOUR_CHAR_CODE("optk"),
    keyErrorNumber = FOUR_CHAR_CODE("errn"),
    keyAddressAttr = FOUR_CHAR_CODE("addr"),
    keyEventClassAttr = FOUR_CHAR_CODE("evcl"),
    keyEventIDAttr = FOUR_CHAR_CODE("evid"),
    // The process id of the sender, set by the manager on delivery.
    keySenderPIDAttr = FOUR_CHAR_CODE("spid"),
    keyAnyKeyword = FOUR_CHAR_CODE("****")
};

enum : OSErr
{
    errAEParamMissed = -1715,
    errAEBadListItem = -1704,
    errAEIllegalIndex = -1719,
    errAEUnknownAddressType = -1716,
    errAEPrivilegeError = -10004,
    errAENotAppleEvent = -1707
};

enum : AESendMode
{
    kAENoReply = 0x00000001,
    kAEWaitReply = 0x00000003
};
constexpr SInt32 kAENormalPriority = 0;
constexpr SInt32 kNoTimeOut = -2;
constexpr SInt16 kAutoGenerateReturnID = -1;
constexpr SInt32 kAnyTransactionID = 0;

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target,
                         SInt16 returnID, SInt32 transactionID, AppleEvent* result);
OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size dataSize);
OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc);
OSErr AEPutAttributePtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size dataSize);
// The parameter's data, at most maximumSize bytes; actualSize gets its whole
// size. The desired type must be the parameter's own or typeWildCard (no
// coercion: errAECoercionFail). errAEDescNotFound when absent.
OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                    void* data, Size maximumSize, Size* actualSize);
OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result);
// Attributes; keyMissedKeywordAttr answers the first parameter a handler
// has not read (leaving out those listed in keyOptionalKeywordAttr), or
// errAEDescNotFound when every one was read.
OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                        DescType* actualType, void* data, Size maximumSize, Size* actualSize);

OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* result);
// index 0 (or one past the end) appends.
OSErr AEPutPtr(AEDescList* list, long index, DescType type, const void* data, Size dataSize);
OSErr AECountItems(const AEDescList* list, long* count);
OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                  DescType* actualType, void* data, Size maximumSize, Size* actualSize);

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                            SRefCon refcon, Boolean isSystemHandler);
OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                           Boolean isSystemHandler);
// Sends to the target's process. Only the program's own process (or a
// target of kCurrentProcess) is reachable headless: the event is queued
// and a high-level event is posted. Replies are not awaited.
OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, SInt32 priority, SInt32 timeout,
             void* idleProc, void* filterProc);
// Runs the handler of the queued event that the high-level event stands
// for; errAEEventNotHandled without a handler.
OSErr AEProcessAppleEvent(const EventRecord* event);

namespace Platform
{
// Runs the installed handler for the event now, with the reply given
// (created when empty); errAEEventNotHandled without a handler.
OSErr DispatchAppleEvent(const AppleEvent* event, AppleEvent* reply);
// Accepts an event from another process: refused (errAEPrivilegeError)
// unless that process runs as the same user; otherwise queued like an
// event the program sent itself, with the sender's process id attached.
OSErr ReceiveAppleEventFromProcess(const AppleEvent* event, pid_t sender, uid_t senderUser);
// The sender's process id: the program's own for events it sent itself;
// -1 when unknown.
pid_t AppleEventSender(const AppleEvent* event);
// At launch the files named on the command line become one open-documents
// event to the own process, an open-application event when there are none.
// A path that names no file is left out with a message on standard error.
OSErr PostLaunchAppleEvent(const std::vector<std::string>& paths);
size_t PendingAppleEventCount();
void ClearAppleEventHandlers();
void ClearPendingAppleEvents();
} // namespace Platform
