// The front door's command line and job files. The bytes are a job file in
// the private folder, read through the command line that names it, and,
// cut at line ends, a command line of their own run from the private
// folder. Only parsing: no job runs. Oracles: parsing ends; a job taken
// holds absolute paths only, none with a NUL inside, the outputs keep their
// endings and the numbers their ranges; paths from a job file sit in its
// folder unless absolute.
#include "FuzzSupport.h"

#include "Source/Startup/Core/FrontDoor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

namespace
{
void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("front_door", what);
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void CheckJob(const FrontDoor::Job& job)
{
    // The system sees a path up to its first NUL: one inside would make it
    // another path than the one checked.
    for (const std::vector<std::string>* paths : {&job.scripts, &job.documents})
        for (const std::string& path : *paths)
            Check(path.find('\0') == std::string::npos,
                  "a path with a NUL: " + path.substr(0, path.find('\0')));
    for (const std::string* path : {&job.nativeOut, &job.pngOut})
        Check(path->find('\0') == std::string::npos,
              "an output with a NUL: " + path->substr(0, path->find('\0')));
    for (const std::string& path : job.scripts)
        Check(!path.empty() && path[0] == '/', "a relative script path: " + path);
    for (const std::string& path : job.documents)
        Check(!path.empty() && path[0] == '/', "a relative document path: " + path);
    Check(job.nativeOut.empty() || (job.nativeOut[0] == '/' && EndsWith(job.nativeOut, ".rif")),
          "a native output of " + job.nativeOut);
    Check(job.pngOut.empty() || (job.pngOut[0] == '/' && EndsWith(job.pngOut, ".png")),
          "a PNG output of " + job.pngOut);
    Check(!job.seeded || (job.seed >= 1 && job.seed <= 2147483646), "a seed of " + std::to_string(job.seed));
    Check(job.threads >= 0 && job.threads <= 256, "threads " + std::to_string(job.threads));
}

bool Parse(std::vector<std::string> words, FrontDoor::Job& job, std::string& problem)
{
    std::vector<char*> argv;
    static char program[] = "tavrin";
    argv.push_back(program);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return FrontDoor::ParseCommandLine(int(argv.size() - 1), argv.data(), job, problem);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Relative names on the command line stay inside the private folder.
    static const std::string folder = []
    {
        const std::string here = Fuzz::PrivateFolder() + "/jobs";
        ::mkdir(here.c_str(), 0700);
        if (::chdir(here.c_str()) != 0)
            Fuzz::Fail("front_door", "no private folder");
        return here;
    }();
    size = std::min<size_t>(size, 1 << 16);
    const std::string text(reinterpret_cast<const char*>(data), size);

    // As a job file.
    const std::string path = Fuzz::WriteFile("jobs/job", data, size);
    FrontDoor::Job job;
    std::string problem;
    if (Parse({path}, job, problem))
    {
        CheckJob(job);
        for (const std::string& script : job.scripts)
            Check(script[0] == '/' || script.rfind(folder + "/", 0) == 0,
                  "a job file's script outside its folder: " + script);
    }
    else
        Check(!problem.empty(), "a refused job file without a reason");

    // As a command line: words a line each.
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size() && words.size() < 64)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // The program never sees a NUL inside an argument.
        std::string word = text.substr(start, end - start);
        words.push_back(word.substr(0, word.find('\0')));
        start = end + 1;
    }
    if (Parse(words, job, problem))
        CheckJob(job);
    else
        Check(!problem.empty(), "a refused command line without a reason");
    return 0;
}
