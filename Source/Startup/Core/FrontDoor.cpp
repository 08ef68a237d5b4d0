#include "FrontDoor.h"

#include "Application.h"

#include "LoaderApp/UXBridge.h"
#include "Platform/AppleEvents/AppleEvents.h"
#include "Platform/Events/EventManager.h"
#include "Platform/Ostrand/UserExperience.h"
#include "Platform/Processes/ProcessManager.h"
#include "Source/BrushLibrary/VariantScriptTokens.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DocumentCommands/OpenDocuments.h"
#include "Source/DocumentDialogs/FileType.h"
#include "Source/Events/AppleEventHandlers.h"
#include "Source/FileIO/SaveHub.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/Session.h"
#include "Utility/Random.h"

#include <omp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace FrontDoor
{
namespace
{
// A job file is a few lines; anything longer is not one.
constexpr size_t kLargestJobFile = 1 << 20;

bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() > n && text.compare(text.size() - n, n, suffix) == 0;
}

std::string Absolute(const std::string& path, const std::string& base)
{
    if (path.empty() || path[0] == '/')
        return path;
    return base + "/" + path;
}

std::string CurrentFolder()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool ParseNumber(const std::string& text, long lowest, long highest, long& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < lowest || parsed > highest)
        return false;
    value = parsed;
    return true;
}

// One option with its value; paths relative to base.
bool TakeOption(const std::string& option, const std::string& value, const std::string& base, Job& job,
                std::string& problem)
{
    long number = 0;
    if (value.empty())
        return problem = option + " takes a value", false;
    // A job file may hold a NUL, which would end the path the system is
    // handed early: "notes.txt\0.rif" passes the ending check but writes
    // over notes.txt.
    if (value.find('\0') != std::string::npos)
        return problem = option + " takes a value without a NUL character", false;
    if (option == "--script")
        job.scripts.push_back(Absolute(value, base));
    else if (option == "--out")
    {
        if (!job.nativeOut.empty() || !EndsWith(value, ".rif"))
            return problem = "--out takes one file name ending in .rif", false;
        job.nativeOut = Absolute(value, base);
    }
    else if (option == "--png")
    {
        if (!job.pngOut.empty() || !EndsWith(value, ".png"))
            return problem = "--png takes one file name ending in .png", false;
        job.pngOut = Absolute(value, base);
    }
    else if (option == "--seed")
    {
        if (!ParseNumber(value, 1, 2147483646, number))
            return problem = "--seed takes a number from 1 to 2147483646", false;
        job.seeded = true;
        job.seed = int32_t(number);
    }
    else if (option == "--threads")
    {
        if (!ParseNumber(value, 1, 256, number))
            return problem = "--threads takes a number from 1 to 256", false;
        job.threads = int(number);
    }
    else
        return problem = "unknown option " + option, false;
    return true;
}

bool IsOptionWord(const std::string& word)
{
    return word.size() > 2 && word.compare(0, 2, "--") == 0;
}

bool IsKnownOption(const std::string& word)
{
    for (const char* known : {"--script", "--out", "--png", "--seed", "--threads"})
        if (word == known)
            return true;
    return false;
}

// Whether the file's text starts with an option word; reads it when so.
bool ReadJobFile(const std::string& path, std::string& text)
{
    // Only a regular file is looked into: opening a pipe would wait for a
    // writer.
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) > kLargestJobFile)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text.compare(first, 2, "--") == 0;
}

bool ParseJobFile(const std::string& path, const std::string& text, Job& job, std::string& problem)
{
    const std::string base = FolderOf(path);
    size_t start = 0;
    int lineNumber = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        line = line.substr(first);
        const size_t gap = line.find_first_of(" \t");
        const std::string option = line.substr(0, gap);
        std::string value;
        if (gap != std::string::npos)
            value = line.substr(line.find_first_not_of(" \t", gap));
        if (!IsOptionWord(option) || !TakeOption(option, value, base, job, problem))
        {
            const std::string detail = problem.empty() ? "not an option: " + option : problem;
            problem = path + ", line " + std::to_string(lineNumber) + ": " + detail;
            return false;
        }
    }
    return true;
}

// The job's run through the event loop.
enum class Stage
{
    Import,
    Play,
    Outputs,
    Quit,
    QuitPosted,
    Done
};

struct Imported
{
    short number;
    int32_t endOffset;
};

struct Run final : Platform::EventDriver
{
    Job job;
    Stage stage = Stage::Import;
    std::unique_ptr<Halvane::Tavrin::Content::ScriptLibrary> library;
    std::vector<Imported> scripts;
    size_t next = 0;
    bool playing = false;
    // Set by ScriptStep when the running playback ended.
    bool ended = false;
    int32_t endedAt = -1;
    int quitTries = 0;
    bool succeeded = false;
    std::string failure;
    std::vector<std::string> written;

    bool Pump(UInt32) override;
    void Fail(const std::string& why);
    bool ImportScripts();
    void PlayNext();
    void WriteOutputs();
    void PostQuit();
};

std::unique_ptr<Run> sRun;
std::vector<std::string> sAlerts;
std::string sNoFailure;

// A job has nobody to ask whether to go on without a recorded variant: it
// says which one is missing and stops, as a stop chosen in the question.
bool StopAtLostVariant(short kind, const TZkStringUTF8& text)
{
    const std::string name = text.GetUTF8();
    if (kind == 11)
        error(("The variant \"" + name + "\" cannot be found in the current brush library.").c_str());
    else
        error(("The variant cannot be found in the brush library \"" + name + "\".").c_str());
    return false;
}

void Run::Fail(const std::string& why)
{
    if (failure.empty())
        failure = why;
    if (stage < Stage::Quit)
        stage = Stage::Quit;
}

bool Run::ImportScripts()
{
    library = std::make_unique<Halvane::Tavrin::Content::ScriptLibrary>("front door");
    Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(library.get());
    for (const std::string& path : job.scripts)
    {
        session_channel* channel = token_start(kLibraryChannel, 0);
        if (!channel)
            return Fail("no script library for \"" + path + "\""), false;
        lnumber = 0;
        // A script is a regular file (a pipe or a device would hold the
        // reader, a folder reads as nothing).
        struct stat info;
        const bool read = stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                          access(path.c_str(), R_OK) == 0 &&
                          text_file_to_session(channel, TZkStringUTF8(path.c_str()));
        const int32_t end = get_session_offset(channel);
        rec_token_direct(channel, 0);
        const short number = channel->script_no;
        token_end(channel);
        if (!read)
        {
            delete_last_recording(channel);
            session_free(channel);
            const std::string where = lnumber > 0 ? " (line " + std::to_string(lnumber) + ")" : std::string();
            if (sAlerts.empty())
                error(("The script \"" + path + "\" cannot be read" + where + ".").c_str());
            return Fail("the script \"" + path + "\" cannot be read" + where), false;
        }
        session_free(channel);
        scripts.push_back({number, end});
    }
    return true;
}

void Run::PlayNext()
{
    if (playing)
    {
        if (isFullPlayback())
            return;
        playing = false;
        const Imported& done = scripts[next - 1];
        if (!ended || endedAt != done.endOffset)
            return Fail("the script \"" + job.scripts[next - 1] + "\" stopped before its end");
    }
    if (!sAlerts.empty())
        return Fail("an alert was shown: " + sAlerts.front());
    if (next == scripts.size())
    {
        stage = Stage::Outputs;
        return;
    }
    ended = false;
    endedAt = -1;
    const Imported& script = scripts[next++];
    if (!playback_init(script.number, 1))
        return Fail("the script \"" + job.scripts[next - 1] + "\" cannot be played");
    playing = true;
}

void Run::WriteOutputs()
{
    stage = Stage::Quit;
    struct Output
    {
        const std::string& path;
        int16_t type;
    };
    const Output outputs[] = {{job.nativeOut, 1}, {job.pngOut, 3}};
    canvas* document = canvas_main_buffer;
    if (!document && (!job.nativeOut.empty() || !job.pngOut.empty()))
    {
        error("No document is open to write.");
        return Fail("no document is open to write");
    }
    // Every folder is checked before anything is written, so a job that
    // cannot write all its outputs writes none.
    for (const Output& output : outputs)
    {
        if (output.path.empty())
            continue;
        const std::string folder = FolderOf(output.path);
        struct stat info;
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            access(folder.c_str(), W_OK | X_OK) != 0)
        {
            error(("The folder \"" + folder + "\" cannot be written to.").c_str());
            return Fail("the folder \"" + folder + "\" cannot be written to");
        }
    }
    for (const Output& output : outputs)
    {
        if (output.path.empty())
            continue;
        document->setFullPathPOSIX(TZkStringUTF8(output.path.c_str()));
        if (document->file_type)
            document->file_type->SetFileType(output.type);
        document->has_file = true;
        if (write_out_file(document, 0, false, false, false) != 0)
        {
            for (const std::string& path : written)
                std::remove(path.c_str());
            written.clear();
            if (sAlerts.empty())
                error(("The file \"" + output.path + "\" cannot be written.").c_str());
            return Fail("the file \"" + output.path + "\" cannot be written");
        }
        written.push_back(output.path);
    }
    succeeded = sAlerts.empty();
    if (!succeeded)
    {
        for (const std::string& path : written)
            std::remove(path.c_str());
        written.clear();
        Fail("an alert was shown: " + sAlerts.front());
    }
}

void Run::PostQuit()
{
    // The documents were played from scripts: what they hold is in the
    // outputs (or the job failed), so the close question discards them.
    if (auto* ux = Halvane::Tavrin::UXBridge::sInstance)
        if (auto* driver = ux->driver())
            driver->setMessageBoxAnswer(L"Message Boxes|Save Changes", 1);
    const ProcessSerialNumber self{0, UInt32(getpid())};
    Halvane::Tavrin::Events::SendAppleEvent(Halvane::Tavrin::Events::kCoreEventClass, FOUR_CHAR_CODE("quit"),
                                            self, FOUR_CHAR_CODE("null"), nullptr, 0);
}

bool Run::Pump(UInt32)
{
    // Runs the job on until it needs the loop: null events for a playback,
    // or the dispatch of the quit it posted.
    for (;;)
        switch (stage)
        {
        case Stage::Import:
            stage = Stage::Play;
            ImportScripts();
            break;
        case Stage::Play:
            PlayNext();
            if (playing)
                return false;
            break;
        case Stage::Outputs:
            WriteOutputs();
            break;
        case Stage::Quit:
            stage = Stage::QuitPosted;
            PostQuit();
            return true;
        case Stage::QuitPosted:
            // The quit was refused: the documents go without asking, and
            // after a second refusal the loop is ended here, so a job always
            // ends.
            if (gDoneTavrin)
                return false;
            Fail("the program refused to quit");
            close_all_documents(false);
            if (++quitTries < 2)
            {
                PostQuit();
                return true;
            }
            stage = Stage::Done;
            gDoneTavrin = true;
            return false;
        case Stage::Done:
            return false;
        }
}
} // namespace

const char* Usage()
{
    return "usage: tavrin [--script F]... [--out F.rif] [--png F.png] [--seed N] [--threads N] [FILE...]\n"
           "A FILE whose text starts with an option is a job file: options a line each.\n";
}

bool ParseCommandLine(int argc, char** argv, Job& job, std::string& problem)
{
    job = Job();
    problem.clear();
    const std::string here = CurrentFolder();
    for (int i = 1; i < argc; ++i)
    {
        const std::string word = argv[i] ? argv[i] : "";
        if (IsOptionWord(word))
        {
            if (!IsKnownOption(word))
                return problem = "unknown option " + word, false;
            if (i + 1 >= argc)
                return problem = word + " takes a value", false;
            if (!TakeOption(word, argv[++i], here, job, problem))
                return false;
            continue;
        }
        if (word.empty())
            return problem = "an empty file name", false;
        const std::string path = Absolute(word, here);
        // A document is a regular file; anything else (a pipe would hold the
        // reader) is refused here.
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return problem = path + " is not a regular file", false;
        std::string text;
        if (ReadJobFile(path, text))
        {
            if (!ParseJobFile(path, text, job, problem))
                return false;
        }
        else
            job.documents.push_back(path);
    }
    return true;
}

void ApplyBeforeStartup(const Job& job)
{
    if (job.seeded)
    {
        seed.store(job.seed, std::memory_order_relaxed);
        random_going.store(true, std::memory_order_relaxed);
        eng_seed.store(job.seed, std::memory_order_relaxed);
    }
    if (job.threads > 0)
        omp_set_num_threads(job.threads);
}

void Start(const Job& job)
{
    sAlerts.clear();
    sRun = std::make_unique<Run>();
    sRun->job = job;
    Platform::PostLaunchAppleEvent(job.documents);
    if (!job.IsJob())
    {
        sRun.reset();
        return;
    }
    variant_lost_item = StopAtLostVariant;
    Platform::SetEventDriver(sRun.get());
}

bool ScriptStep()
{
    if (!isFullPlayback())
        return false;
    // The offset of the token this step plays, when the outermost playback
    // plays it: at the end token the playback has run to its end.
    int32_t at = -1;
    if (global_pbs && !global_pbs->next && global_pbs->channel)
        at = next_token_offset(global_pbs->channel);
    handleScriptStepEvent();
    if (!isFullPlayback() && sRun)
    {
        sRun->ended = true;
        sRun->endedAt = at;
    }
    return true;
}

bool Succeeded()
{
    return sRun && sRun->succeeded && sRun->failure.empty();
}

const std::string& Failure()
{
    return sRun ? sRun->failure : sNoFailure;
}

void NoteAlert(const std::string& text)
{
    sAlerts.push_back(text);
}

const std::vector<std::string>& Alerts()
{
    return sAlerts;
}

void Stop()
{
    Platform::SetEventDriver(nullptr);
    if (variant_lost_item == StopAtLostVariant)
        variant_lost_item = nullptr;
    if (sRun && sRun->library)
    {
        kill_all_sessions();
        Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(nullptr);
        sRun->library.reset();
    }
}
} // namespace FrontDoor
