#include "TextBox.h"

#include "Source/Layers/OwnedPart.h"

#include <new>

CText* make_text(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    OwnedPartRelease<CText>::Install([](CText* text) { delete text; });
    return new (std::nothrow) CText(left, top, right, bottom);
}
