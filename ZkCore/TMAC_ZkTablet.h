// The tablet object on the platform's event stream: its handlers turn mouse
// and tablet events into samples in a ring buffer, keep the last hover
// sample, and queue proximity changes for the event dispatcher.
#pragma once

#include "ZkCore/TZkTablet.h"

#include "Platform/Tablet/Tablet.h"

#include <deque>

struct EventRecord;

class TMAC_ZkTablet : public TZkTablet
{
public:
    static constexpr int kRingBufferPoints = 2048;

    // A ring of samples. It holds at most n - 1 unread samples: a new sample
    // that would fill it overwrites the oldest unread one.
    class CRingBuffer
    {
    public:
        explicit CRingBuffer(int n);
        ~CRingBuffer();
        CRingBuffer(const CRingBuffer&) = delete;
        CRingBuffer& operator=(const CRingBuffer&) = delete;

        bool IsValid() const { return mFirst != nullptr; }
        bool IsEmpty() const { return mRead == mWrite; }
        bool Push(const TSpoolerPoint* point);
        // The next unread sample, or null.
        TSpoolerPoint* GetNextPoint();
        void Flush();
        // Makes the stored mouse-down sample with this time and position the
        // next to read; false when the buffer is empty or none matches.
        bool SetReadPtr(int eventTime, int x, int y);

    private:
        TSpoolerPoint* Advance(TSpoolerPoint* p) const { return p == mLast ? mFirst : p + 1; }

        TSpoolerPoint* mFirst = nullptr;
        TSpoolerPoint* mLast = nullptr;
        TSpoolerPoint* mWrite = nullptr;
        TSpoolerPoint* mRead = nullptr;
    };

    TMAC_ZkTablet();
    ~TMAC_ZkTablet() override;

    bool SyncOSMouseDown(int eventTime, int x, int y) override;
    bool ReadPacket(TZkTabletPacket& packet) override;
    bool ReadHoverPacket(TZkTabletPacket& packet) override;
    bool Push(TSpoolerPoint& point);

    // Turns a waiting proximity change into the dispatcher's record. False
    // when there is no tablet, the event is an operating-system event other
    // than mouse-moved, or no change is waiting.
    static bool ProximityChangeHook(EventRecord& event, TZkTabletEventData& data);
    static uint8_t GetWacomCursorType(unsigned char pointerType, unsigned short vendorPointerType);
    static void TabletPacketFromSpoolerPoint(TZkTabletPacket& packet, const TSpoolerPoint& point);

    // The handlers on the application's event target; both let every event
    // go on to the rest of the application.
    static OSStatus TabletEventHandler(const TabletEvent& event, void* tablet);
    static OSStatus AppActivatedEventHandler(const TabletEvent& event, void* tablet);
    bool MouseEventHandler(const TabletEvent& event, TSpoolerPoint& point);
    static OSStatus ProximityEventHandler(const TabletEvent& event);

    static bool mTabletInstalled;
    static bool mWacom;
    static bool mFloatingPointMouse;
    static bool mNewProximity;
    static TabletProximityRec mProximityRec;
    static std::deque<TabletProximityRec> mProximityQueue;

private:
    void Store(const TSpoolerPoint& point);

    CRingBuffer* mRingBuffer = nullptr;
    TZkTabletPacket mLastPacket{};
    TSpoolerPoint mHoverPoint{};
    Platform::Tablet::HandlerRef mTabletHandler = nullptr;
    Platform::Tablet::HandlerRef mActivationHandler = nullptr;
};

// Requests to the tablet driver (signature 'WaCM'). Results are platform
// error codes, 0 for success. Only the resend of the last proximity event
// ('WePx') is answered; the driver refuses the others.
struct AEDesc;

// Identifies an object of the driver by its class and index path.
struct TAEObject
{
    FourCharCode objectClass; // driver, tablet, tablet capability, transducer, button
    uint32_t tabletIndex;
    uint32_t capabilityIndex;
    uint32_t transducerIndex;
    uint32_t buttonIndex;
};

OSErr GetTabletDriverTarget(AEDesc* target);
OSErr ResendLastTabletEventofType(FourCharCode type);
// -1 for a null count pointer.
OSErr CountTabletObjects(TAEObject* object, unsigned long* count);
OSErr GetNumberOfTabletsAttached(unsigned long& count);
// -1 for a null buffer.
OSErr GetData_ofSize_ofType_ofTabletObject_ForAttribute(void* buffer, uint32_t size, FourCharCode type,
                                                        TAEObject* object, FourCharCode attribute);
OSErr GetData_ofSize_ofType_ofContext_ForAttribute(void* buffer, uint32_t size, FourCharCode type,
                                                   uint32_t context, FourCharCode attribute);
// -1 for null data.
OSErr SetData_ofSize_ofType_ofContext_ForAttribute(const void* data, uint32_t size, FourCharCode type,
                                                   uint32_t context, FourCharCode attribute);
OSErr CreateWacomContextForTablet(uint32_t tabletIndex, unsigned long* context);
OSErr DestoryWacomContext(uint32_t context);
