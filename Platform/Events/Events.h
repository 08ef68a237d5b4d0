// The platform's classic event record, as the event dispatcher and the
// tablet's proximity hook see it. The queue itself comes with the event loop.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

typedef uint16_t EventKind;
typedef uint16_t EventModifiers;

enum : EventKind
{
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23
};

// The high byte of an operating-system event's message.
enum : uint32_t
{
    suspendResumeMessage = 0x01,
    mouseMovedMessage = 0xFA
};

// Modifier bits of an event record.
enum : EventModifiers
{
    cmdKey = 0x0100
};

struct EventRecord
{
    EventKind what;
    uint32_t message;
    uint32_t when;
    Point where;
    EventModifiers modifiers;
};

// The answer of an event handler that lets the event go on to the others.
constexpr OSStatus eventNotHandledErr = -9874;
