// The mouse cursor by number. The window system draws it; here is which one
// is shown and the one to go back to.
#pragma once

#include <cstdint>

class CCursor
{
public:
    static constexpr int16_t kArrow = 0;
    static constexpr int16_t kBusy = 4;
    static constexpr int16_t kRestore = -1;

    // Shows cursor number; -1 goes back to the cursor shown before the last
    // change (the arrow when there was none).
    static void set_cursor(int16_t number);
    static int16_t current();
    // How many times the cursor has been set since start-up.
    static uint32_t changes();
};
