// The front door: what the command line asks the program to do, and the
// job that runs inside the event loop. A job imports each script into the
// current script library and plays it, one token per null event; then it
// writes the current document as a native file and as a PNG, and asks the
// program to quit, answering the close question "Don't Save".
//
//   tavrin [options] [FILE...]
//     --script F    a recorded text script to play (repeatable, in order)
//     --out F.rif   the native file to write at the end
//     --png F.png   the PNG to write at the end
//     --seed N      seeds every random sequence before start-up (1 to
//                   2147483646)
//     --threads N   the brush engine's threads (1 to 256)
//   A FILE whose text starts with an option word is a job file: options a
//   line each (blank lines and lines starting with '#' are skipped), its
//   relative paths taken from the job file's folder. Other FILEs are opened
//   as documents.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace FrontDoor
{
struct Job
{
    std::vector<std::string> documents;
    std::vector<std::string> scripts;
    std::string nativeOut;
    std::string pngOut;
    bool seeded = false;
    int32_t seed = 0;
    int threads = 0; // 0: the runtime's default
    // Whether anything beyond opening documents was asked for.
    bool IsJob() const { return !scripts.empty() || !nativeOut.empty() || !pngOut.empty(); }
};

// Reads the arguments after the program name. False with the problem in
// words for a command line that cannot be run.
bool ParseCommandLine(int argc, char** argv, Job& job, std::string& problem);
// The usage text printed with a bad command line.
const char* Usage();

// Seeds the random sequences and pins the thread count (before start-up).
void ApplyBeforeStartup(const Job& job);

// Hands the job to the event loop: the launch's documents as one
// open-documents event, then the scripts, the outputs and the quit as the
// loop asks for work.
void Start(const Job& job);
// The step of the running playback for a null event; false when none runs.
// Notes whether a finished playback reached its end token.
bool ScriptStep();
// Whether the job has run to its end with every script played and every
// output written.
bool Succeeded();
// Why the job failed (empty while it has not).
const std::string& Failure();
// An alert the user saw while the job ran (the job fails on any).
void NoteAlert(const std::string& text);
// Every alert text the job saw.
const std::vector<std::string>& Alerts();
// Ends the job's hold on the loop (after the loop has ended).
void Stop();
} // namespace FrontDoor
