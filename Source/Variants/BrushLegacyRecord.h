// The packed binary variant record of earlier releases ("pen_control", 452
// bytes) and its upgrade by revision to the meaning of today's fields. Such
// records still arrive as the body of a variant recorded in a script.
#pragma once

#include "BrushDefinition.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kLegacyBrushRecordBytes = 452;

// Fills the definition from the record and upgrades it; the fields the
// record and the upgrade leave alone keep what the definition held. name is
// a Pascal string, cut to 63 bytes. False, with the definition unchanged,
// for a record shorter than kLegacyBrushRecordBytes.
//
// renumber, when given, is the plug-in brush registry's set_brush_type: a
// record whose pen control flags hold 0x100 and whose plug-in brush
// identifier (a Pascal string) is not empty has its plug-in stroke type or
// method renumbered to the code of the registered brush of that identifier,
// before the upgrade.
using PluginBrushRenumber = bool (*)(const unsigned char* identifier, BrushDefinition& d);
bool open_resource(BrushDefinition& d, const uint8_t* record, size_t size, const unsigned char* name,
                   PluginBrushRenumber renumber = nullptr);
// The field copies of the record (not the colour jitter and plug-in blocks
// at offsets 230 and up).
void convert_unaligned_to_aligned(const uint8_t* record, BrushDefinition& d);
void update_old_revision_brush(BrushDefinition& d);

// The record as stored in a script (big-endian) turned to the host's order
// in place: every 16- and 32-bit field of the layout is byte-reversed; the
// strings and byte blocks stay. Fields past size are left alone.
void flip_legacy_brush_record(uint8_t* record, size_t size);
