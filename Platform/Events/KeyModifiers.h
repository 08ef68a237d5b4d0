// The keyboard modifier state of the moment (command, shift, option,
// control and caps lock in the platform's modifier bits). Headless there is
// no keyboard: the state is what the event driver or a test last set.
#pragma once

#include <cstdint>

uint32_t GetCurrentKeyModifiers();

namespace Platform
{
// What GetCurrentKeyModifiers answers from now on.
void SetCurrentKeyModifiers(uint32_t modifiers);
} // namespace Platform
