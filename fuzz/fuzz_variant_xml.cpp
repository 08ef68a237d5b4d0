// A brush variant file read into a definition. Oracle: the reader leaves no
// parser behind and reports one of its own error codes; a definition it
// accepted is written as a document that reads back as accepted.
#include "FuzzSupport.h"

#include "Source/Variants/BrushDefinition.h"

#include <sstream>
#include <string>

namespace
{
void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("variant_xml", what);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BrushDefinition d;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    bool ok = d.open_from_XML(in, L"fuzz variant");
    Check(d.parser == nullptr, "the parser outlived the reading");
    Check(d.error_code >= -1 && d.error_code <= 54, "error code " + std::to_string(d.error_code));
    if (!ok)
        return 0;
    Check(d.variant_name[0] <= 63 && d.identifier[0] <= 31 && d.pf_identifier[0] <= 31,
          "a name over capacity");

    std::ostringstream out;
    d.save_to_XML(out, false, true);
    BrushDefinition again;
    std::istringstream back(out.str());
    Check(again.open_from_XML(back, L"fuzz variant"), "the written document does not read back (" +
                                                          std::to_string(again.error_code) + "):\n" +
                                                          out.str());
    return 0;
}
