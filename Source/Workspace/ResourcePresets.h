// The preset store: named binary records of a four-character type (a
// perspective grid preset, the saved grid), kept in one file and written
// through at every change.
//
// The file, little-endian: "TPRS", a 16-bit version (1), a 32-bit record
// count, then per record the type (32 bits), the name's length (16 bits, at
// most 255) and its UTF-8 bytes, the data's length (32 bits, at most 65,536)
// and the data. A file that does not read whole is set aside as
// "<file>.damaged" and the store starts empty, so nothing in it is lost.
//
// Main thread only.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ResourcePresets
{
constexpr size_t kMaxNameBytes = 255;
constexpr size_t kMaxDataBytes = 65536;
constexpr uint32_t kMaxRecords = 4096;

// Reads the store from the file and writes every later change to it; an
// empty path keeps the store in memory only. A missing file is an empty
// store. False when the file was there and could not be read (it was set
// aside).
bool Open(const std::string& path);
// Forgets every record and the file (the file stays as it is).
void Close();

// The store's bytes as written to its file, and the reader of those bytes:
// false (out untouched) for anything that is not a whole store.
struct Record
{
    ResType type;
    std::string name;
    std::vector<uint8_t> data;
};
std::vector<uint8_t> Encode(const std::vector<Record>& records);
bool Decode(const uint8_t* bytes, size_t size, std::vector<Record>* out);

// Asked before an existing record is replaced when the caller asks; null
// (the start) refuses, so nothing is replaced unasked.
inline bool (*confirm_replace)(ResType type, const std::string& name) = nullptr;
} // namespace ResourcePresets

using resource_packer = void (*)(uint8_t* block, size_t length);
using resource_unpacker = void (*)(const uint8_t* block, size_t length);

// Stores a record of the type under the name, the packer filling a zeroed
// block of the length. With ask, an existing record is replaced only when
// confirm_replace agrees. False for an empty or over-long name or length,
// a refused replacement, or a file that cannot be written (the store is
// then as it was).
bool save_resource(ResType type, const std::string& name, size_t length, resource_packer packer, bool ask);
// Hands the record's bytes to the unpacker; false (nothing called) when
// there is none. by_key looks the name up through the type's key table,
// which so far maps every display name to itself.
bool restore_resource(ResType type, const std::string& name, resource_unpacker unpacker, bool by_key);
// Removes the record; false when there was none or the file cannot be
// written.
bool delete_preset(ResType type, const std::string& name);
// The names of every record of the type, in the order they were stored.
std::vector<std::string> preset_names(ResType type);
