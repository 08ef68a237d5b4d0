// The application's settings records: raw byte records kept by four-char
// type and 16-bit id, each with a name, in one file under the user's
// configuration folder ("$XDG_CONFIG_HOME/Tavrin/Settings.dat"). A record
// is returned exactly as it was stored. Every change rewrites the file
// through a temporary file, so a failed write leaves the old one.
//
// File layout, big-endian: "TVST", a 32-bit record count, then per record
// type (4), id (2), name length (1), name, data length (4), data.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TavrinSettings
{
// The file the records live in (tests choose another; empty: the default).
void SetFilePath(const std::string& path);
std::string FilePath();

// Stores (or replaces) the record of that type and id; false when the file
// could not be written.
bool UpdateByOstAndId(uint32_t type, int16_t id, const std::string& name, const void* data, uint32_t size);
// The record's bytes and name; false when there is none (or the file is
// unreadable or damaged: its records are then taken as absent).
bool GetByOstAndId(uint32_t type, int16_t id, std::vector<uint8_t>& data, std::string* name = nullptr);
bool DeleteByOstAndId(uint32_t type, int16_t id);
} // namespace TavrinSettings
