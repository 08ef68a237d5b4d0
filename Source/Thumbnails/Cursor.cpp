#include "Cursor.h"

namespace
{
struct CursorState
{
    int16_t current = CCursor::kArrow;
    int16_t previous = CCursor::kArrow;
    uint32_t changes = 0;
};

CursorState& State()
{
    static CursorState state;
    return state;
}
} // namespace

void CCursor::set_cursor(int16_t number)
{
    CursorState& state = State();
    ++state.changes;
    if (number == kRestore)
    {
        // One level only, as the window system keeps it: a second restore
        // keeps what the first gave back.
        state.current = state.previous;
        return;
    }
    if (number != state.current)
        state.previous = state.current;
    state.current = number;
}

int16_t CCursor::current()
{
    return State().current;
}

uint32_t CCursor::changes()
{
    return State().changes;
}
