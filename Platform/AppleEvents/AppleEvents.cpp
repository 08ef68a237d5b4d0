#include "AppleEvents.h"
#include "AEDataModel_p.h"

#include "Platform/Events/EventQueue.h"
#include "Platform/Events/Ticks.h"
#include "Platform/Files/FileManager.h"
#include "Platform/Processes/ProcessManager.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

namespace
{
struct HandlerEntry
{
    AEEventClass eventClass;
    AEEventID eventID;
    AEEventHandlerUPP handler;
    SRefCon refcon;
};

std::vector<HandlerEntry>& Handlers()
{
    static std::vector<HandlerEntry> handlers;
    return handlers;
}

// Events delivered but not yet processed, oldest first.
std::deque<AppleEvent>& Pending()
{
    static std::deque<AppleEvent> pending;
    return pending;
}

bool IsEvent(const AppleEvent* event)
{
    return event && event->descriptorType == typeAppleEvent && event->dataHandle;
}

AEKeyedDesc* Find(std::vector<AEKeyedDesc>& entries, AEKeyword keyword)
{
    for (AEKeyedDesc& entry : entries)
        if (entry.keyword == keyword)
            return &entry;
    return nullptr;
}

OSErr PutKeyed(std::vector<AEKeyedDesc>& entries, AEKeyword keyword, DescType type, const void* data,
               Size dataSize)
{
    AEDesc desc;
    if (OSErr error = AECreateDesc(type, data, dataSize, &desc))
        return error;
    if (AEKeyedDesc* existing = Find(entries, keyword))
    {
        AEDisposeDesc(&existing->desc);
        existing->desc = desc;
        existing->read = false;
    }
    else
        entries.push_back(AEKeyedDesc{keyword, desc});
    return noErr;
}

OSErr CopyOut(const AEDesc& desc, DescType desiredType, DescType* actualType, void* data, Size maximumSize,
              Size* actualSize)
{
    if (desiredType != typeWildCard && desiredType != desc.descriptorType)
        return errAECoercionFail;
    Size size = AEGetDescDataSize(&desc);
    if (actualType)
        *actualType = desc.descriptorType;
    if (actualSize)
        *actualSize = size;
    if (data && maximumSize > 0 && size > 0)
        std::memcpy(data, desc.dataHandle->bytes.data(), size_t(std::min(size, maximumSize)));
    return noErr;
}

OSErr CopyDesc(const AEDesc& from, AEDesc* to)
{
    AEInitializeDescInline(to);
    if (OSErr error =
            AECreateDesc(from.descriptorType, from.dataHandle ? from.dataHandle->bytes.data() : nullptr,
                         AEGetDescDataSize(&from), to))
        return error;
    if (!from.dataHandle)
        return noErr;
    for (const AEKeyedDesc& entry : from.dataHandle->parameters)
    {
        AEKeyedDesc copy{entry.keyword, {}, false};
        CopyDesc(entry.desc, &copy.desc);
        to->dataHandle->parameters.push_back(copy);
    }
    for (const AEKeyedDesc& entry : from.dataHandle->attributes)
    {
        AEKeyedDesc copy{entry.keyword, {}, false};
        CopyDesc(entry.desc, &copy.desc);
        to->dataHandle->attributes.push_back(copy);
    }
    for (const AEDesc& item : from.dataHandle->items)
    {
        AEDesc copy;
        CopyDesc(item, &copy);
        to->dataHandle->items.push_back(copy);
    }
    return noErr;
}

FourCharCode AttributeCode(const AppleEvent* event, AEKeyword keyword)
{
    FourCharCode code = 0;
    AEGetAttributePtr(event, keyword, typeType, nullptr, &code, sizeof code, nullptr);
    return code;
}

OSErr Queue(const AppleEvent* event, pid_t sender)
{
    AppleEvent copy;
    if (OSErr error = CopyDesc(*event, &copy))
        return error;
    int32_t pid = sender;
    PutKeyed(copy.dataHandle->attributes, keySenderPIDAttr, typeKernelProcessID, &pid, sizeof pid);
    Pending().push_back(copy);
    // The class in the message and the id in where, as the platform packs
    // a high-level event.
    FourCharCode id = AttributeCode(&copy, keyEventIDAttr);
    EventRecord record{};
    record.what = kHighLevelEvent;
    record.message = AttributeCode(&copy, keyEventClassAttr);
    record.where.v = int16_t(id >> 16);
    record.where.h = int16_t(id & 0xFFFF);
    record.when = TickCount();
    return PostEventRecord(record);
}
} // namespace

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target, SInt16,
                         SInt32, AppleEvent* result)
{
    if (!result)
        return paramErr;
    if (OSErr error = AECreateDesc(typeAppleEvent, nullptr, 0, result))
        return error;
    auto& attributes = result->dataHandle->attributes;
    PutKeyed(attributes, keyEventClassAttr, typeType, &eventClass, sizeof eventClass);
    PutKeyed(attributes, keyEventIDAttr, typeType, &eventID, sizeof eventID);
    if (target && target->dataHandle)
        PutKeyed(attributes, keyAddressAttr, target->descriptorType, target->dataHandle->bytes.data(),
                 AEGetDescDataSize(target));
    return noErr;
}

OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size dataSize)
{
    if (!IsEvent(event))
        return errAENotAppleEvent;
    return PutKeyed(event->dataHandle->parameters, keyword, type, data, dataSize);
}

OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc)
{
    if (!IsEvent(event) || !desc)
        return errAENotAppleEvent;
    AEDesc copy;
    if (OSErr error = CopyDesc(*desc, &copy))
        return error;
    auto& parameters = event->dataHandle->parameters;
    if (AEKeyedDesc* existing = Find(parameters, keyword))
    {
        AEDisposeDesc(&existing->desc);
        existing->desc = copy;
        existing->read = false;
    }
    else
        parameters.push_back(AEKeyedDesc{keyword, copy});
    return noErr;
}

OSErr AEPutAttributePtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size dataSize)
{
    if (!IsEvent(event))
        return errAENotAppleEvent;
    return PutKeyed(event->dataHandle->attributes, keyword, type, data, dataSize);
}

OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                    void* data, Size maximumSize, Size* actualSize)
{
    if (!IsEvent(event))
        return errAENotAppleEvent;
    AEKeyedDesc* entry = Find(event->dataHandle->parameters, keyword);
    if (!entry)
        return errAEDescNotFound;
    entry->read = true;
    return CopyOut(entry->desc, desiredType, actualType, data, maximumSize, actualSize);
}

OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result)
{
    if (!result)
        return paramErr;
    AEInitializeDescInline(result);
    if (!IsEvent(event))
        return errAENotAppleEvent;
    AEKeyedDesc* entry = Find(event->dataHandle->parameters, keyword);
    if (!entry)
        return errAEDescNotFound;
    entry->read = true;
    if (desiredType != typeWildCard && desiredType != entry->desc.descriptorType)
        return errAECoercionFail;
    return CopyDesc(entry->desc, result);
}

OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                        DescType* actualType, void* data, Size maximumSize, Size* actualSize)
{
    if (!IsEvent(event))
        return errAENotAppleEvent;
    if (keyword == keyMissedKeywordAttr)
    {
        std::vector<AEKeyword> optional;
        if (AEKeyedDesc* listed = Find(event->dataHandle->attributes, keyOptionalKeywordAttr))
            for (const AEDesc& item :
                 listed->desc.dataHandle ? listed->desc.dataHandle->items : std::vector<AEDesc>{})
            {
                AEKeyword key = 0;
                AEGetDescData(&item, &key, sizeof key);
                optional.push_back(key);
            }
        for (const AEKeyedDesc& entry : event->dataHandle->parameters)
            if (!entry.read && std::find(optional.begin(), optional.end(), entry.keyword) == optional.end())
            {
                AEDesc missed;
                AECreateDesc(typeKeyword, &entry.keyword, sizeof entry.keyword, &missed);
                OSErr error = CopyOut(missed, desiredType, actualType, data, maximumSize, actualSize);
                AEDisposeDesc(&missed);
                return error;
            }
        return errAEDescNotFound;
    }
    AEKeyedDesc* entry = Find(event->dataHandle->attributes, keyword);
    if (!entry)
        return errAEDescNotFound;
    return CopyOut(entry->desc, desiredType, actualType, data, maximumSize, actualSize);
}

OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* result)
{
    if (!result || isRecord)
        return paramErr;
    return AECreateDesc(typeAEList, nullptr, 0, result);
}

OSErr AEPutPtr(AEDescList* list, long index, DescType type, const void* data, Size dataSize)
{
    if (!list || list->descriptorType != typeAEList || !list->dataHandle)
        return errAEWrongDataType;
    auto& items = list->dataHandle->items;
    if (index < 0 || size_t(index) > items.size() + 1)
        return errAEIllegalIndex;
    AEDesc item;
    if (OSErr error = AECreateDesc(type, data, dataSize, &item))
        return error;
    if (index == 0 || size_t(index) == items.size() + 1)
        items.push_back(item);
    else
    {
        AEDisposeDesc(&items[size_t(index - 1)]);
        items[size_t(index - 1)] = item;
    }
    return noErr;
}

OSErr AECountItems(const AEDescList* list, long* count)
{
    if (!count)
        return paramErr;
    if (!list || list->descriptorType != typeAEList || !list->dataHandle)
        return errAEWrongDataType;
    *count = long(list->dataHandle->items.size());
    return noErr;
}

OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                  DescType* actualType, void* data, Size maximumSize, Size* actualSize)
{
    if (!list || list->descriptorType != typeAEList || !list->dataHandle)
        return errAEWrongDataType;
    const auto& items = list->dataHandle->items;
    if (index < 1 || size_t(index) > items.size())
        return errAEIllegalIndex;
    if (keyword)
        *keyword = keyAnyKeyword;
    return CopyOut(items[size_t(index - 1)], desiredType, actualType, data, maximumSize, actualSize);
}

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                            SRefCon refcon, Boolean)
{
    if (!handler)
        return paramErr;
    for (HandlerEntry& entry : Handlers())
        if (entry.eventClass == eventClass && entry.eventID == eventID)
        {
            entry.handler = handler;
            entry.refcon = refcon;
            return noErr;
        }
    Handlers().push_back(HandlerEntry{eventClass, eventID, handler, refcon});
    return noErr;
}

OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, Boolean)
{
    auto& handlers = Handlers();
    auto found = std::find_if(handlers.begin(), handlers.end(),
                              [&](const HandlerEntry& entry) {
                                  return entry.eventClass == eventClass && entry.eventID == eventID &&
                                         entry.handler == handler;
                              });
    if (found == handlers.end())
        return errAEEventNotHandled;
    handlers.erase(found);
    return noErr;
}

OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode, SInt32, SInt32, void*, void*)
{
    if (reply)
        AEInitializeDescInline(reply);
    if (!IsEvent(event))
        return errAENotAppleEvent;
    AEKeyedDesc* address = Find(event->dataHandle->attributes, keyAddressAttr);
    if (!address)
        return errAEUnknownAddressType;
    // Only the own process is reachable: its serial number carries the
    // process id in the low word.
    ProcessSerialNumber target{};
    if (address->desc.descriptorType == typeProcessSerialNumber &&
        AEGetDescDataSize(&address->desc) == Size(sizeof target))
        AEGetDescData(&address->desc, &target, sizeof target);
    else
        return errAEUnknownAddressType;
    bool current = target.highLongOfPSN == 0 && target.lowLongOfPSN == 2; // kCurrentProcess
    if (!current && target.lowLongOfPSN != UInt32(getpid()))
        return procNotFound;
    return Queue(event, getpid());
}

OSErr AEProcessAppleEvent(const EventRecord* event)
{
    if (!event || event->what != kHighLevelEvent || Pending().empty())
        return errAEEventNotHandled;
    AppleEvent apple = Pending().front();
    Pending().pop_front();
    AppleEvent reply;
    AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, &reply);
    OSErr result = Platform::DispatchAppleEvent(&apple, &reply);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&apple);
    return result;
}

namespace Platform
{
OSErr DispatchAppleEvent(const AppleEvent* event, AppleEvent* reply)
{
    if (!IsEvent(event))
        return errAENotAppleEvent;
    AEEventClass eventClass = AttributeCode(event, keyEventClassAttr);
    AEEventID eventID = AttributeCode(event, keyEventIDAttr);
    AppleEvent localReply;
    AEInitializeDescInline(&localReply);
    if (reply && !reply->dataHandle)
        AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, reply);
    // Handlers may install or remove handlers: call a copy of the entry.
    for (HandlerEntry entry : Handlers())
        if (entry.eventClass == eventClass && entry.eventID == eventID)
        {
            if (!reply)
            {
                AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0,
                                   &localReply);
                OSErr result = entry.handler(event, &localReply, entry.refcon);
                AEDisposeDesc(&localReply);
                return result;
            }
            return entry.handler(event, reply, entry.refcon);
        }
    return errAEEventNotHandled;
}

OSErr ReceiveAppleEventFromProcess(const AppleEvent* event, pid_t sender, uid_t senderUser)
{
    if (!IsEvent(event))
        return errAENotAppleEvent;
    if (senderUser != geteuid())
        return errAEPrivilegeError;
    return Queue(event, sender);
}

pid_t AppleEventSender(const AppleEvent* event)
{
    int32_t pid = -1;
    if (AEGetAttributePtr(event, keySenderPIDAttr, typeKernelProcessID, nullptr, &pid, sizeof pid, nullptr))
        return -1;
    return pid;
}

OSErr PostLaunchAppleEvent(const std::vector<std::string>& paths)
{
    AEDescList list;
    if (OSErr error = AECreateList(nullptr, 0, false, &list))
        return error;
    for (const std::string& path : paths)
    {
        FSRef ref;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
        {
            std::fprintf(stderr, "Cannot open \"%s\": no such file\n", path.c_str());
            continue;
        }
        AEPutPtr(&list, 0, typeFSRef, &ref, sizeof ref);
    }
    long count = 0;
    AECountItems(&list, &count);
    ProcessSerialNumber self{0, UInt32(getpid())};
    AEAddressDesc address;
    AppleEvent event;
    AEInitializeDescInline(&event);
    OSErr error = AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &address);
    if (!error)
        error = AECreateAppleEvent(FOUR_CHAR_CODE("aevt"),
                                   count ? FOUR_CHAR_CODE("odoc") : FOUR_CHAR_CODE("oapp"), &address,
                                   kAutoGenerateReturnID, kAnyTransactionID, &event);
    if (!error && count)
        error = AEPutParamDesc(&event, keyDirectObject, &list);
    if (!error)
        error = AESend(&event, nullptr, kAENoReply, kAENormalPriority, kNoTimeOut, nullptr, nullptr);
    AEDisposeDesc(&event);
    AEDisposeDesc(&address);
    AEDisposeDesc(&list);
    return error;
}

size_t PendingAppleEventCount()
{
    return Pending().size();
}

void ClearAppleEventHandlers()
{
    Handlers().clear();
}

void ClearPendingAppleEvents()
{
    for (AppleEvent& event : Pending())
        AEDisposeDesc(&event);
    Pending().clear();
}
} // namespace Platform
