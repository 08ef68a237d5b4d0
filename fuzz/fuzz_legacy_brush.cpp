// Legacy variant records as a script's "variant_body" hands them over: the
// record turned to the host's order, then opened and upgraded into a
// definition. The first byte chooses the name's length, the rest is the
// record. Oracles: turning the order twice gives the bytes back; a record
// shorter than the layout is refused; opening ends, on the record as
// stored and as turned; an opened definition is written as a variant
// file that reads back.
#include "FuzzSupport.h"

#include "Source/Variants/BrushLegacyRecord.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("legacy_brush", what);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // A Pascal name of any length byte, its text what follows (zeros past
    // the input's end, as a fixed 256-byte field would hold).
    unsigned char name[256] = {};
    name[0] = data[0];
    std::memcpy(name + 1, data + 1, std::min<size_t>(size - 1, 255));
    std::vector<uint8_t> record(data + 1, data + size);
    record.resize(std::min<size_t>(record.size(), 4 * kLegacyBrushRecordBytes));

    std::vector<uint8_t> turned(record);
    flip_legacy_brush_record(turned.data(), turned.size());
    std::vector<uint8_t> back(turned);
    flip_legacy_brush_record(back.data(), back.size());
    Check(back == record, "turning the order twice changes the record");

    for (const std::vector<uint8_t>* r : {&record, &turned})
    {
        BrushDefinition d;
        const bool opened = open_resource(d, r->data(), r->size(), name);
        Check(opened == (r->size() >= kLegacyBrushRecordBytes),
              "a record of " + std::to_string(r->size()) + " bytes was " + (opened ? "opened" : "refused"));
        if (opened)
        {
            std::ostringstream out;
            d.save_to_XML(out, false, true);
            std::istringstream in(out.str());
            BrushDefinition again;
            Check(again.open_from_XML(in, L"fuzz"), "an opened record's variant file does not read back:\n" + out.str());
            BrushDefinition fields;
            convert_unaligned_to_aligned(r->data(), fields);
            update_old_revision_brush(fields);
        }
    }
    return 0;
}
