// A text layer's baseline curve in its packed form, as the curve undo record
// and the text curve token carry it, through the text's curve reader.
// Oracles: a refused block leaves the curve, the text offset and the layout
// count alone; a taken one packs again to the same bytes.
#include "FuzzSupport.h"

#include "Text/CText.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CText text;
    TextBezier kept;
    kept.type = 5;
    text.curve = {kept};
    text.SetTextOffset(3.0f);
    const int renders = text.renders;
    if (!text.UnpackCurveData(data, size))
    {
        if (text.curve.size() != 1 || text.curve[0].type != 5 || text.GetTextOffset() != 3.0f ||
            text.renders != renders)
            Fuzz::Fail("text_curve", "a refused curve changed the text");
        return 0;
    }
    if (size_t(text.GetPackedCurveSize()) != size)
        Fuzz::Fail("text_curve", "a taken curve packs to another size");
    std::vector<uint8_t> again(size);
    text.PackCurveData(again.data());
    if (std::memcmp(again.data(), data, size) != 0)
        Fuzz::Fail("text_curve", "a taken curve packs to other bytes");
    return 0;
}
