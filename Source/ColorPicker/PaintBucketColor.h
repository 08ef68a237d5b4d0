// The paint bucket fills with the colour of its bar's source
// "selected-paint-bucket-color"; the picker keeps that source on the colour
// it edits, after a change of the current colour and on every hit of the
// hue picker, ring and triangle.
#pragma once

namespace Halvane::Tavrin
{

// Stores the packed 0x00RRGGBB colour in the paint bucket's colour source.
// False, with nothing changed, while the bar has not registered it (or the
// name holds a source of another type).
bool SetPaintBucketColor(unsigned int rgb);

} // namespace Halvane::Tavrin
