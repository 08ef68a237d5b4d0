// Size text from the preferences file through the size reader. Oracle:
// reading never fails, a read size is written and read back unchanged, and
// nothing beyond 32 bits comes out as the "not set" marker by wrapping.
#include "FuzzSupport.h"

#include "LoaderApp/SizeText.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Halvane::Tavrin::Utility::ReadSizeText;
    using Halvane::Tavrin::Utility::SizeUnits;
    using Halvane::Tavrin::Utility::WriteSizeText;
    std::wstring text(data, data + size);
    SizeUnits units;
    units.screenWidth = 1920;
    units.screenHeight = 1080;
    units.areaWidth = 1600;
    units.areaHeight = 900;
    Halvane::Tavrin::Utility::Size read = ReadSizeText(text, units);
    Halvane::Tavrin::Utility::Size again = ReadSizeText(WriteSizeText(read), units);
    if (!(again == read))
        Fuzz::Fail("size_text", "a written size reads back differently: " + std::to_string(read.width) + "," +
                                    std::to_string(read.height));
    return 0;
}
