#include "WindowStructure.h"

#include "Platform/Windows/Windows.h"

int16_t window_top_structure_height = 0;

void measure_window_structure()
{
    window_top_structure_height = 22;
    WindowRef test = NewHeadlessWindow(Rect{100, 100, 200, 200}, "");
    if (!test)
        return;
    Rect widths;
    if (GetWindowStructureWidths(test, &widths) == noErr)
        window_top_structure_height = widths.top;
    DisposeWindow(test);
}
