#include "TMAC_ZkTablet.h"

#include "Platform/AppleEvents/AEDataModel.h"
#include "Platform/Events/Events.h"
#include "Platform/Events/Ticks.h"

#include <cmath>
#include <cstring>
#include <new>

bool TMAC_ZkTablet::mTabletInstalled = false;
bool TMAC_ZkTablet::mWacom = false;
bool TMAC_ZkTablet::mFloatingPointMouse = false;
bool TMAC_ZkTablet::mNewProximity = false;
TabletProximityRec TMAC_ZkTablet::mProximityRec{};
std::deque<TabletProximityRec> TMAC_ZkTablet::mProximityQueue;

namespace
{
constexpr uint32_t kMouseKinds = Platform::Tablet::KindBit(TabletEventKind::MouseDown) |
                                 Platform::Tablet::KindBit(TabletEventKind::MouseUp) |
                                 Platform::Tablet::KindBit(TabletEventKind::MouseMoved) |
                                 Platform::Tablet::KindBit(TabletEventKind::MouseDragged);
constexpr uint32_t kTabletKinds = kMouseKinds | Platform::Tablet::KindBit(TabletEventKind::TabletPoint) |
                                  Platform::Tablet::KindBit(TabletEventKind::TabletProximity);

// A floating coordinate as an integer kept to 16 bits.
int16_t KeepTo16Bits(float v)
{
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return 0;
    return int16_t(uint16_t(uint32_t(int32_t(v))));
}
} // namespace

// ---------------------------------------------------------------------------
// Ring buffer

TMAC_ZkTablet::CRingBuffer::CRingBuffer(int n)
{
    if (n < 2)
        return;
    mFirst = new (std::nothrow) TSpoolerPoint[size_t(n)]();
    if (!mFirst)
        return;
    mLast = mFirst + n - 1;
    mWrite = mRead = mFirst;
}

TMAC_ZkTablet::CRingBuffer::~CRingBuffer()
{
    delete[] mFirst;
}

bool TMAC_ZkTablet::CRingBuffer::Push(const TSpoolerPoint* point)
{
    if (!mFirst || !point)
        return false;
    *mWrite = *point;
    mWrite = Advance(mWrite);
    // A full ring drops its oldest unread sample rather than all of them.
    if (mWrite == mRead)
        mRead = Advance(mRead);
    return true;
}

TSpoolerPoint* TMAC_ZkTablet::CRingBuffer::GetNextPoint()
{
    if (!mFirst || IsEmpty())
        return nullptr;
    TSpoolerPoint* point = mRead;
    mRead = Advance(mRead);
    return point;
}

void TMAC_ZkTablet::CRingBuffer::Flush()
{
    mRead = mWrite = mFirst;
}

bool TMAC_ZkTablet::CRingBuffer::SetReadPtr(int eventTime, int x, int y)
{
    if (!mFirst || IsEmpty())
        return false;
    for (TSpoolerPoint* p = mFirst; p <= mLast; ++p)
        if (p->mouseKind == TSpoolerPoint::kMouseKindDown && p->eventTime == uint32_t(eventTime) &&
            p->x == x && p->y == y)
        {
            mRead = p;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
// The tablet object

TMAC_ZkTablet::TMAC_ZkTablet()
{
    mPressureLevels = 4096;
    auto* ring = new (std::nothrow) CRingBuffer(kRingBufferPoints);
    if (ring && ring->IsValid())
        mRingBuffer = ring;
    else
        delete ring;
    mEventHandlerInstalled =
        Platform::Tablet::InstallHandler(TabletEventHandler, kTabletKinds, this, &mTabletHandler) == noErr;
    Platform::Tablet::InstallHandler(AppActivatedEventHandler,
                                     Platform::Tablet::KindBit(TabletEventKind::ApplicationActivated), this,
                                     &mActivationHandler);
}

TMAC_ZkTablet::~TMAC_ZkTablet()
{
    if (mTabletHandler)
        Platform::Tablet::RemoveHandler(mTabletHandler);
    if (mActivationHandler)
        Platform::Tablet::RemoveHandler(mActivationHandler);
    delete mRingBuffer;
    mTabletInstalled = false;
}

bool TMAC_ZkTablet::Push(TSpoolerPoint& point)
{
    return mRingBuffer && mRingBuffer->Push(&point);
}

void TMAC_ZkTablet::Store(const TSpoolerPoint& point)
{
    if (point.flags & TSpoolerPoint::kHover)
        mHoverPoint = point;
    else if (mRingBuffer)
        mRingBuffer->Push(&point);
}

bool TMAC_ZkTablet::SyncOSMouseDown(int eventTime, int x, int y)
{
    if (!mRingBuffer || !mRingBuffer->SetReadPtr(eventTime, x, y))
        return false;
    Platform::Tablet::SetMouseCoalescingEnabled(false);
    return true;
}

bool TMAC_ZkTablet::ReadPacket(TZkTabletPacket& packet)
{
    if (!mRingBuffer)
        return false;
    // Pull the samples of waiting mouse events in first: a mouse-up only
    // looked at (it stays for the application), one mouse drag taken.
    TabletEvent event;
    if (Platform::Tablet::PeekMouseEvent(&event) && event.kind == TabletEventKind::MouseUp)
        TabletEventHandler(event, this);
    if (Platform::Tablet::TakeMouseDragged(&event))
        TabletEventHandler(event, this);

    if (TSpoolerPoint* point = mRingBuffer->GetNextPoint())
    {
        TabletPacketFromSpoolerPoint(packet, *point);
        mLastPacket = packet;
        if (packet.buttonDown)
            return true;
    }
    else
    {
        packet = mLastPacket;
        packet.buttonDown = Platform::Tablet::IsMouseButtonDown();
        if (packet.buttonDown)
            return true;
    }
    Platform::Tablet::SetMouseCoalescingEnabled(true);
    return true;
}

bool TMAC_ZkTablet::ReadHoverPacket(TZkTabletPacket& packet)
{
    if (!(mHoverPoint.flags & TSpoolerPoint::kHover))
        return false;
    TabletPacketFromSpoolerPoint(packet, mHoverPoint);
    return true;
}

bool TMAC_ZkTablet::ProximityChangeHook(EventRecord& event, TZkTabletEventData& data)
{
    if (!mTabletInstalled)
        return false;
    data = TZkTabletEventData{0, TZkTabletEventData::kNoProximity, TZkTabletEventData::kNoCursorType, 0, 0};
    if (event.what == osEvt && (event.message >> 24) != mouseMovedMessage)
        return false;
    if (!mNewProximity)
        return false;
    if (mProximityRec.enterProximity)
    {
        data.proximity = TZkTabletEventData::kEntering;
        data.cursorType = GetWacomCursorType(mProximityRec.pointerType, mProximityRec.vendorPointerType);
        if (mWacom)
        {
            data.serial = mProximityRec.pointerSerialNumber;
            data.vendorPointerType = mProximityRec.vendorPointerType;
        }
    }
    else
        data.proximity = TZkTabletEventData::kLeaving;
    if (!mProximityQueue.empty())
    {
        mProximityRec = mProximityQueue.front();
        mProximityQueue.pop_front();
    }
    else
        mNewProximity = false;
    return true;
}

uint8_t TMAC_ZkTablet::GetWacomCursorType(unsigned char pointerType, unsigned short vendorPointerType)
{
    if (vendorPointerType != 0 && mWacom)
    {
        switch (vendorPointerType & 0x0F06)
        {
        case 0x0004:
            return 4;
        case 0x0006:
            return 3;
        case 0x0902:
            return pointerType == kTabletPointerPen ? 5 : 6;
        default:
            return pointerType == kTabletPointerPen ? 1 : 2;
        }
    }
    switch (pointerType)
    {
    case kTabletPointerPen:
        return 1;
    case kTabletPointerEraser:
        return 2;
    case kTabletPointerCursor:
        return 3;
    default:
        return 7;
    }
}

void TMAC_ZkTablet::TabletPacketFromSpoolerPoint(TZkTabletPacket& packet, const TSpoolerPoint& point)
{
    packet = TZkTabletPacket{};
    packet.kind = (point.flags & TSpoolerPoint::kTablet) ? TZkTabletPacket::kTablet : TZkTabletPacket::kMouse;
    packet.buttonDown = point.flags & TSpoolerPoint::kButtonDown;
    packet.eraser = point.pointerType == kTabletPointerEraser;
    packet.hasPressure = point.flags & TSpoolerPoint::kHasPressure;
    packet.hasTangentialPressure = point.flags & TSpoolerPoint::kHasTangentialPressure;
    packet.hasTilt = point.flags & TSpoolerPoint::kHasTilt;
    packet.hasZ = point.flags & TSpoolerPoint::kHasZ;
    packet.hasRotation = point.flags & TSpoolerPoint::kHasRotation;
    packet.hasFloatPosition = point.hasFloatPosition;
    packet.buttons = point.buttons;
    packet.reserved = 0;
    packet.cursorType = GetWacomCursorType(point.pointerType, uint16_t(point.vendorPointerType));
    packet.serial = point.serial;
    packet.vendorPointerType = point.vendorPointerType;
    packet.x = point.x;
    packet.y = point.y;
    packet.z = point.z;
    packet.fx = point.fx;
    packet.fy = point.fy;
    packet.tickCount = point.tickCount;
    packet.eventTime = point.eventTime;
    packet.pressure = point.pressure;
    packet.tangentialPressure = uint16_t(point.tangentialPressure);
    packet.rotation = point.rotation;
    packet.tiltX = point.tiltX;
    packet.tiltY = point.tiltY;
}

// ---------------------------------------------------------------------------
// Event handlers

bool TMAC_ZkTablet::MouseEventHandler(const TabletEvent& event, TSpoolerPoint& point)
{
    point = TSpoolerPoint{};
    if (mFloatingPointMouse && event.hasFloatPosition)
    {
        point.x = KeepTo16Bits(event.fx + 0.5f);
        point.y = KeepTo16Bits(event.fy + 0.5f);
    }
    else
    {
        point.x = event.x;
        point.y = event.y;
    }
    switch (event.kind)
    {
    case TabletEventKind::MouseDown:
        point.mouseKind = TSpoolerPoint::kMouseKindDown;
        point.flags = TSpoolerPoint::kButtonDown;
        break;
    case TabletEventKind::MouseDragged:
        point.flags = TSpoolerPoint::kButtonDown;
        break;
    case TabletEventKind::MouseUp:
        point.mouseKind = TSpoolerPoint::kMouseKindUp;
        break;
    case TabletEventKind::MouseMoved:
        point.flags = TSpoolerPoint::kHover;
        break;
    default:
        return false;
    }
    double ticks = event.timeSeconds * 60 + 0.5;
    point.eventTime = ticks > 0 && ticks < 4294967295.0 ? uint32_t(ticks) : 0;
    point.tickCount = TickCount();
    return true;
}

OSStatus TMAC_ZkTablet::ProximityEventHandler(const TabletEvent& event)
{
    const TabletProximityRec& record = event.proximity;
    if (record.pointerID != 0)
        return eventNotHandledErr;
    if (mNewProximity)
        mProximityQueue.push_back(record);
    else
    {
        mProximityRec = record;
        mNewProximity = true;
    }
    mWacom = record.vendorID == kWacomVendorID;
    return eventNotHandledErr;
}

OSStatus TMAC_ZkTablet::TabletEventHandler(const TabletEvent& event, void* userData)
{
    auto* tablet = static_cast<TMAC_ZkTablet*>(userData);
    if (!tablet)
        return eventNotHandledErr;
    if (event.data == TabletEventData::Proximity)
        return ProximityEventHandler(event);

    TSpoolerPoint point;
    if (!tablet->MouseEventHandler(event, point))
        return eventNotHandledErr;
    if (event.data != TabletEventData::Point)
    {
        tablet->Store(point);
        return eventNotHandledErr;
    }

    const TabletPointRec& sample = event.point;
    if (sample.deviceID != mProximityRec.deviceID && mWacom)
    {
        // The pen changed without our hearing of it: ask for its proximity.
        ResendLastTabletEventofType(kTabletResendProximity);
        if (sample.deviceID != mProximityRec.deviceID)
            return eventNotHandledErr;
    }
    if (mProximityRec.pointerID != 0)
        return eventNotHandledErr;

    point.flags |= TSpoolerPoint::kTablet;
    if (event.hasFloatPosition)
    {
        point.fx = event.fx;
        point.fy = event.fy;
        point.hasFloatPosition = true;
    }
    point.z = sample.absZ;
    point.pressure = uint16_t(sample.pressure >> 4);
    point.tangentialPressure = int16_t(sample.tangentialPressure >> 3);
    point.tiltX = int16_t(sample.tiltX >> 9);
    point.tiltY = int16_t(sample.tiltY >> 9);
    point.rotation = sample.rotation;
    point.pointerType = mProximityRec.pointerType;
    point.buttons = sample.buttons;
    uint32_t capabilities = mProximityRec.capabilityMask;
    if (capabilities & kTransducerPressureBitMask)
        point.flags |= TSpoolerPoint::kHasPressure;
    if (capabilities & kTransducerOrientInfoBitMask)
        point.flags |= TSpoolerPoint::kHasTilt | TSpoolerPoint::kHasRotation;
    if (capabilities & kTransducerTangentialPressureBitMask)
        point.flags |= TSpoolerPoint::kHasTangentialPressure;
    if (capabilities & kTransducerAbsZBitMask)
        point.flags |= TSpoolerPoint::kHasZ;
    point.vendorPointerType = mProximityRec.vendorPointerType;
    point.serial = mProximityRec.pointerSerialNumber;
    tablet->Store(point);
    return eventNotHandledErr;
}

OSStatus TMAC_ZkTablet::AppActivatedEventHandler(const TabletEvent&, void*)
{
    if (mWacom)
        ResendLastTabletEventofType(kTabletResendProximity);
    return eventNotHandledErr;
}

// ---------------------------------------------------------------------------
// Tablet-driver requests

OSErr GetTabletDriverTarget(AEDesc* target)
{
    if (!target)
        return paramErr;
    FourCharCode signature = kTabletDriverSignature;
    OSErr err = AECreateDesc(typeApplSignature, &signature, sizeof signature, target);
    if (err != noErr)
        AEDisposeDesc(target);
    return err;
}

namespace
{
// Builds the driver's address, as every request does, then takes its answer.
template <class Request> OSErr SendToDriver(Request request)
{
    AEDesc target;
    OSErr err = GetTabletDriverTarget(&target);
    if (err != noErr)
        return err;
    err = request();
    AEDisposeDesc(&target);
    return err;
}
} // namespace

OSErr ResendLastTabletEventofType(FourCharCode type)
{
    return SendToDriver([type] { return Platform::Tablet::DriverResendLastEvent(type); });
}

OSErr CountTabletObjects(TAEObject*, unsigned long* count)
{
    if (!count)
        return -1;
    return SendToDriver([] { return Platform::Tablet::DriverAnswerOtherRequest(); });
}

OSErr GetNumberOfTabletsAttached(unsigned long& count)
{
    TAEObject tablets{FOUR_CHAR_CODE("Tblt"), 0, 0, 0, 0};
    return CountTabletObjects(&tablets, &count);
}

OSErr GetData_ofSize_ofType_ofTabletObject_ForAttribute(void* buffer, uint32_t, FourCharCode, TAEObject*,
                                                        FourCharCode)
{
    if (!buffer)
        return -1;
    return SendToDriver([] { return Platform::Tablet::DriverAnswerOtherRequest(); });
}

OSErr GetData_ofSize_ofType_ofContext_ForAttribute(void* buffer, uint32_t, FourCharCode, uint32_t,
                                                   FourCharCode)
{
    if (!buffer)
        return -1;
    return SendToDriver([] { return Platform::Tablet::DriverAnswerOtherRequest(); });
}

OSErr SetData_ofSize_ofType_ofContext_ForAttribute(const void* data, uint32_t, FourCharCode, uint32_t,
                                                   FourCharCode)
{
    if (!data)
        return -1;
    return SendToDriver([] { return Platform::Tablet::DriverAnswerOtherRequest(); });
}

OSErr CreateWacomContextForTablet(uint32_t, unsigned long* context)
{
    if (!context)
        return -1;
    return SendToDriver([] { return Platform::Tablet::DriverAnswerOtherRequest(); });
}

OSErr DestoryWacomContext(uint32_t)
{
    return SendToDriver([] { return Platform::Tablet::DriverAnswerOtherRequest(); });
}
