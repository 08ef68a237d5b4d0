// The colour picker. The platform layer has no display of its own: the
// picker's answer comes from whoever drives the program (a test, or the
// user-interface framework), and without one the user is taken to cancel.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Platform/QuickDraw/QuickDraw.h"

#include <functional>
#include <string>

// Shows the picker at where ((0, 0) or (-1, -1): centred on the main screen)
// with the prompt, starting from inColor. True when the user accepted a
// colour, which outColor then holds; false (outColor untouched) when the
// user cancelled.
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor);

namespace Platform
{
// The driver of the picker: given the prompt and the starting colour, it
// answers whether the user accepted and with which colour. An empty
// function restores cancelling.
void SetColorPickerDriver(
    std::function<bool(const std::string& prompt, const RGBColor& in, RGBColor& out)> driver);
} // namespace Platform
