// What the harnesses share: a private folder for readers that only read
// files, application services that answer from it, and the way an oracle
// stops the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The harness entry point, called once per input by libFuzzer or by the
// replay main.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace Fuzz
{
// Prints what the oracle saw and aborts, so that libFuzzer keeps the input
// as a crash and the replay fails.
[[noreturn]] void Fail(const char* harness, const std::string& what);

// A folder only this process uses (mode 0700), made on the first call under
// $TMPDIR and removed with its contents when the process ends. Its "data"
// folder is $XDG_DATA_HOME from then on.
const std::string& PrivateFolder();

// Replaces the file's contents with the bytes; the path is inside the
// private folder. Fails the run when the file can't be written.
std::string WriteFile(const char* name, const void* bytes, size_t size);

// Installs application services for the libraries: log lines are dropped,
// files exist when the file system says so, the presets folder is
// $XDG_DATA_HOME/Tavrin/Presets in the private folder, data sources come
// from the registry, and no resource is found.
void InstallServices();
} // namespace Fuzz
