// The front door: the command line read into a job, and the built program
// run on the shipped acceptance job and on jobs that must fail.
#include "Source/Startup/Core/FrontDoor.h"

#include "Source/Canvas/Canvas.h"
#include "Source/FileIO/NativeDocument.h"
#include "Source/FileIO/OpenHub.h"
#include "Source/FileIO/RiffBlock.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Layers/Cruiser.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/FileIO/DataStream.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/Renderer/PigmentTables.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace
{
std::string ProgramFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    path[n] = '\0';
    std::string text(path);
    return text.substr(0, text.rfind('/'));
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

struct Outcome
{
    int status = -1;
    std::string errors;
};

// Runs a built program of bin/ with the arguments, its user folders in
// home and its working folder there too; standard error is kept.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& home)
{
    const std::string errors = home + "/stderr.txt";
    std::vector<std::string> words{ProgramFolder() + "/" + program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
                                 "XDG_CACHE_HOME=" + home + "/cache", "HOME=" + home};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_", 4) != 0 && std::strncmp(*e, "HOME=", 5) != 0)
            env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
    Outcome outcome;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.errors = Contents(errors);
    return outcome;
}

std::string Acceptance()
{
    return ProgramFolder() + "/share/Acceptance";
}

class FrontDoorRun : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        PictureRasterTest::SetUp();
        TestServices::Install();
        ASSERT_TRUE(composite_init());
        ASSERT_TRUE(riff_init());
        InstallNativeFormat();
        // Gel layers are composited with the pigment tables, as in the
        // program.
        RIP_instance()->SetAbsorbtionDensityTables(Renderer::getAbsorptionTable(),
                                                   Renderer::getDensityTable());
        ASSERT_EQ(mkdir((folder + "/out").c_str(), 0700), 0);
    }
    void TearDown() override
    {
        RIP_instance()->SetAbsorbtionDensityTables(nullptr, nullptr);
        composite_finalize();
        PictureRasterTest::TearDown();
    }
    std::string Out(const std::string& name) const { return folder + "/out/" + name; }
    static canvas* Open(const std::string& path)
    {
        canvas* document = nullptr;
        if (!open_and_read_buffer(TZkStringUTF8(path.c_str()), false, true, &document, nullptr, false, false,
                                  false, false, false, false))
            return nullptr;
        return document;
    }
};

std::vector<uint32_t> CompositeRow(canvas* document, int16_t row)
{
    std::vector<uint32_t> pixels(size_t(document->width));
    pb_get_composited(document, row, 0, document->width, pixels.data(), false, false, true);
    return pixels;
}
} // namespace

TEST(FrontDoorCommandLine, OptionsAndFilesMakeTheJob)
{
    struct Case
    {
        std::vector<std::string> words;
        bool ok;
        const char* problem; // part of the problem's words
    };
    const Case cases[] = {
        {{}, true, ""},
        {{"--script", "/a.txt", "--script", "/b.txt", "--out", "/o/x.rif", "--png", "/o/x.png"}, true, ""},
        {{"--seed", "2147483646", "--threads", "256"}, true, ""},
        {{"--seed", "0"}, false, "--seed"},
        {{"--seed", "12x"}, false, "--seed"},
        {{"--threads", "0"}, false, "--threads"},
        {{"--threads", "257"}, false, "--threads"},
        {{"--out", "/o/x.png"}, false, ".rif"},
        {{"--png", "/o/x.rif"}, false, ".png"},
        {{"--out", "/o/a.rif", "--out", "/o/b.rif"}, false, "--out"},
        {{"--script"}, false, "takes a value"},
        {{"--script", ""}, false, "takes a value"},
        {{"--colour", "red"}, false, "unknown option --colour"},
        {{"--colour"}, false, "unknown option --colour"},
        {{""}, false, "empty"},
    };
    for (const Case& c : cases)
    {
        std::string joined;
        for (const std::string& w : c.words)
            joined += "[" + w + "]";
        SCOPED_TRACE(joined);
        std::vector<std::string> words{"tavrin"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        FrontDoor::Job job;
        std::string problem;
        EXPECT_EQ(FrontDoor::ParseCommandLine(int(argv.size()), argv.data(), job, problem), c.ok);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    std::vector<std::string> words{"tavrin", "--script",  "/a.txt",   "--script",
                                   "/b.txt", "--out",     "/o/x.rif", "--seed",
                                   "99",     "--threads", "3",        "/docs/picture.rif"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    FrontDoor::Job job;
    std::string problem;
    ASSERT_TRUE(FrontDoor::ParseCommandLine(int(argv.size()), argv.data(), job, problem));
    EXPECT_EQ(job.scripts, (std::vector<std::string>{"/a.txt", "/b.txt"}));
    EXPECT_EQ(job.nativeOut, "/o/x.rif");
    EXPECT_TRUE(job.pngOut.empty());
    EXPECT_TRUE(job.seeded);
    EXPECT_EQ(job.seed, 99);
    EXPECT_EQ(job.threads, 3);
    EXPECT_EQ(job.documents, (std::vector<std::string>{"/docs/picture.rif"}));
    EXPECT_TRUE(job.IsJob());
}

TEST(FrontDoorCommandLine, AJobFileTakesItsPathsFromItsOwnFolder)
{
    std::string base = ::testing::TempDir() + "jobfile-XXXXXX";
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    const std::string job_path = base + "/night.job";
    std::ofstream(job_path) << "--script strokes.txt\n\n# the outputs\n  --out  out/night.rif \r\n"
                               "--png /abs/night.png\n--seed 5\n";
    std::ofstream(base + "/bad.job") << "--script a.txt\nstrokes.txt\n";
    std::ofstream(base + "/document.rif") << "RIFF";

    std::vector<std::string> words{"tavrin", job_path, base + "/document.rif", "--threads", "2"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    FrontDoor::Job job;
    std::string problem;
    ASSERT_TRUE(FrontDoor::ParseCommandLine(int(argv.size()), argv.data(), job, problem)) << problem;
    EXPECT_EQ(job.scripts, (std::vector<std::string>{base + "/strokes.txt"}));
    EXPECT_EQ(job.nativeOut, base + "/out/night.rif");
    EXPECT_EQ(job.pngOut, "/abs/night.png");
    EXPECT_EQ(job.seed, 5);
    EXPECT_EQ(job.threads, 2);
    EXPECT_EQ(job.documents, (std::vector<std::string>{base + "/document.rif"}));

    ASSERT_EQ(mkfifo((base + "/pipe").c_str(), 0600), 0);
    for (const std::string& not_a_file : {base + "/pipe", base})
    {
        words = {"tavrin", not_a_file};
        argv.clear();
        for (std::string& w : words)
            argv.push_back(w.data());
        EXPECT_FALSE(FrontDoor::ParseCommandLine(int(argv.size()), argv.data(), job, problem));
        EXPECT_NE(problem.find("not a regular file"), std::string::npos) << problem;
    }

    words = {"tavrin", base + "/bad.job"};
    argv.clear();
    for (std::string& w : words)
        argv.push_back(w.data());
    EXPECT_FALSE(FrontDoor::ParseCommandLine(int(argv.size()), argv.data(), job, problem));
    EXPECT_NE(problem.find("bad.job, line 2"), std::string::npos) << problem;
    std::system(("rm -rf '" + base + "'").c_str());
}

// A NUL in a job file's value would cut the path the system sees: the
// output checked as "keep.txt\0.rif" would be written as "keep.txt".
TEST(FrontDoorCommandLine, AJobFileValueWithANulIsRefused)
{
    std::string base = ::testing::TempDir() + "jobnul-XXXXXX";
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    using namespace std::string_literals;
    const std::string lines[] = {"--out keep.txt\0.rif\n"s, "--png keep\0.png\n"s, "--script /a.txt\0b\n"s};
    for (const std::string& line : lines)
    {
        SCOPED_TRACE(line.substr(0, line.find('\0')));
        const std::string job_path = base + "/nul.job";
        std::ofstream(job_path, std::ios::binary | std::ios::trunc) << "--seed 3\n" << line;
        std::vector<std::string> words{"tavrin", job_path};
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        FrontDoor::Job job;
        std::string problem;
        EXPECT_FALSE(FrontDoor::ParseCommandLine(int(argv.size()), argv.data(), job, problem));
        EXPECT_NE(problem.find("nul.job, line 2"), std::string::npos) << problem;
        EXPECT_NE(problem.find("NUL"), std::string::npos) << problem;
    }
    std::system(("rm -rf '" + base + "'").c_str());
}

// The files shipped in share/Acceptance are what the documented generator
// makes from its seed.
TEST_F(FrontDoorRun, TheShippedAcceptanceFilesAreTheGeneratorsOutput)
{
    const std::string made = folder + "/made";
    ASSERT_EQ(RunProgram("MakeAcceptanceJob", {made}, folder).status, 0);
    for (const char* file : {"painting.txt", "layers.txt", "painting.job", "layers.job",
                             "Brushes/Acceptance Brushes/Acceptance/Round Cover.xml",
                             "Brushes/Acceptance Brushes/Acceptance/Elliptic Buildup.xml"})
    {
        SCOPED_TRACE(file);
        const std::string shipped = Contents(Acceptance() + "/" + file);
        EXPECT_FALSE(shipped.empty());
        EXPECT_EQ(Contents(made + "/" + file), shipped);
    }
}

// The layers job on one and on four threads: both runs end with 0 and no
// alert, write the same files, the PNG is the golden image (white paper
// everywhere: the layer added is transparent), and the native file reads
// back as the played document and writes back to the same bytes.
TEST_F(FrontDoorRun, TheLayersJobWritesTheSameFilesOnOneAndFourThreads)
{
    const std::string job = Acceptance() + "/layers.job";
    for (const char* threads : {"1", "4"})
    {
        SCOPED_TRACE(threads);
        const std::string rif = Out(std::string("t") + threads + ".rif"),
                          png = Out(std::string("t") + threads + ".png");
        const Outcome outcome =
            RunProgram("tavrin", {job, "--threads", threads, "--out", rif, "--png", png}, folder);
        EXPECT_EQ(outcome.status, 0) << outcome.errors;
        EXPECT_EQ(outcome.errors.find("Alert:"), std::string::npos) << outcome.errors;
        ASSERT_TRUE(Exists(rif));
        ASSERT_TRUE(Exists(png));
    }
    EXPECT_EQ(Contents(Out("t1.rif")), Contents(Out("t4.rif")));
    EXPECT_EQ(Contents(Out("t1.png")), Contents(Out("t4.png")));
    // The native file given on the command line opens through the launch's
    // open-documents event and makes the same PNG.
    const Outcome reopened = RunProgram("tavrin", {Out("t1.rif"), "--png", Out("again.png")}, folder);
    EXPECT_EQ(reopened.status, 0) << reopened.errors;
    EXPECT_EQ(Contents(Out("again.png")), Contents(Out("t1.png")));

    canvas* image = Open(Out("t1.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 1024);
    EXPECT_EQ(image->height, 768);
    canvas* played = Open(Out("t1.rif"));
    ASSERT_NE(played, nullptr);
    // The played document, field by field.
    EXPECT_EQ(played->width, 1024);
    EXPECT_EQ(played->height, 768);
    EXPECT_EQ(played->resolution, 72.0f);
    EXPECT_EQ(played->paper_color & 0xFFFFFFu, 0xFFFFFFu);
    ASSERT_EQ(countqueue(&played->members), 1) << "one layer made by create_floater";
    cruiser* added = queue_cruiser(played->members.next);
    EXPECT_EQ(added->kind, kCruiserPixels);
    // Pixel by pixel: the golden image is white paper; the PNG and the
    // native file's composite both are.
    for (int16_t row = 0; row < 768; row += 1)
    {
        const std::vector<uint32_t> fromPng = CompositeRow(image, row),
                                    fromNative = CompositeRow(played, row);
        for (int column = 0; column < 1024; ++column)
        {
            ASSERT_EQ(fromNative[size_t(column)] & 0xFFFFFFu, 0xFFFFFFu) << row << "," << column;
            ASSERT_EQ(fromPng[size_t(column)] & 0xFFFFFFu, 0xFFFFFFu) << row << "," << column;
        }
    }
    // Written again, the read document gives the same bytes.
    CMemoryDataStream again;
    ASSERT_EQ(write_RIFF(&again, played, true, false), 0);
    EXPECT_EQ(again.bytes(), Contents(Out("t1.rif")));
    dispose_picture(played);
    dispose_picture(image);
}

// Jobs that cannot be done end with 1, say why in an alert and leave no
// output behind.
TEST_F(FrontDoorRun, AFailedJobEndsWithOneItsAlertAndNoOutput)
{
    std::ofstream(folder + "/bad-line.txt")
        << "new_3 \"n\" width 64 height 48 resolution 72 width_unit 1 "
           "height_unit 1 resolution_unit 1 paper_color red 255 green 255 "
           "blue 255 movie 0 frames 1\nno_such_keyword 1 2 3\n";
    std::ofstream(folder + "/fine.txt") << "new_3 \"n\" width 64 height 48 resolution 72 width_unit 1 "
                                           "height_unit 1 resolution_unit 1 paper_color red 255 green 255 "
                                           "blue 255 movie 0 frames 1\n";
    std::ofstream(folder + "/a-file") << "not a folder";
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
        const char* alert;
    };
    const Case cases[] = {
        {"a bad line", {"--script", folder + "/bad-line.txt"}, "bad-line.txt\" cannot be read"},
        {"a missing script", {"--script", folder + "/missing.txt"}, "missing.txt\" cannot be read"},
        {"a folder for a script", {"--script", folder + "/out"}, "out\" cannot be read"},
        {"a pipe for a script", {"--script", folder + "/pipe"}, "pipe\" cannot be read"},
        {"a missing folder",
         {"--script", folder + "/fine.txt", "--png", folder + "/nowhere/x.png"},
         "nowhere\" cannot be written to"},
        {"a file for a folder",
         {"--script", folder + "/fine.txt", "--png", folder + "/a-file/x.png"},
         "a-file\" cannot be written to"},
        {"no document to write", {"--out", Out("x.rif")}, "No document is open to write."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--out", Out("x.rif")});
        if (std::string(c.what) == "no document to write")
            arguments = c.arguments;
        const Outcome outcome = RunProgram("tavrin", arguments, folder);
        EXPECT_EQ(outcome.status, 1) << outcome.errors;
        EXPECT_NE(outcome.errors.find("Alert: "), std::string::npos) << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.alert), std::string::npos) << outcome.errors;
        EXPECT_FALSE(Exists(Out("x.rif")));
        EXPECT_FALSE(Exists(folder + "/nowhere/x.png"));
    }
}

TEST_F(FrontDoorRun, ABadCommandLineEndsWithTwoAndTheUsage)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--threads", "many"}, {"--out", Out("x.png")}, {"--bogus", "1"}})
    {
        const Outcome outcome = RunProgram("tavrin", arguments, folder);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.errors.find("usage: tavrin"), std::string::npos) << outcome.errors;
    }
}

// The painting job: the shipped recording of two variants' strokes, the
// second on a new layer, played by the built program with the job's seed.
// Its PNG is checked against tests/golden/painting.png: the engine paints
// the same pixels on one thread and on four, so one golden serves both.
// After a deliberate change of the painting, regenerate it with
//   TAVRIN_REGENERATE_GOLDEN=1 build/test/bin/TavrinCore_tests --gtest_filter='FrontDoorRun.ThePainting*'
// and look at the image before committing it.
TEST_F(FrontDoorRun, ThePaintingJobPaintsTheSameOnOneAndFourThreads)
{
    const std::string job = Acceptance() + "/painting.job";
    struct Run
    {
        const char* name;
        const char* threads;
    };
    for (const Run& run : {Run{"p1", "1"}, Run{"p4", "4"}, Run{"again1", "1"}})
    {
        SCOPED_TRACE(run.name);
        const Outcome outcome =
            RunProgram("tavrin",
                       {job, "--threads", run.threads, "--out", Out(std::string(run.name) + ".rif"), "--png",
                        Out(std::string(run.name) + ".png")},
                       folder);
        EXPECT_EQ(outcome.status, 0) << outcome.errors;
        EXPECT_EQ(outcome.errors.find("Alert:"), std::string::npos) << outcome.errors;
    }
    const std::string rif = Contents(Out("p1.rif")), png = Contents(Out("p1.png"));
    ASSERT_FALSE(rif.empty());
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(Contents(Out("p4.rif")), rif) << "four threads wrote another native file";
    EXPECT_EQ(Contents(Out("p4.png")), png) << "four threads wrote another PNG";
    EXPECT_EQ(Contents(Out("again1.rif")), rif) << "a second run wrote another native file";
    EXPECT_EQ(Contents(Out("again1.png")), png) << "a second run wrote another PNG";

    const std::string goldenPath = std::string(TAVRIN_FRONT_DOOR_GOLDEN_DIR) + "/painting.png";
    if (std::getenv("TAVRIN_REGENERATE_GOLDEN"))
        std::ofstream(goldenPath, std::ios::binary) << png;
    canvas* image = Open(Out("p1.png"));
    canvas* golden = Open(goldenPath);
    canvas* played = Open(Out("p1.rif"));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(golden, nullptr) << "no golden image " << goldenPath;
    ASSERT_NE(played, nullptr);
    ASSERT_EQ(golden->width, 1024);
    ASSERT_EQ(golden->height, 768);
    ASSERT_EQ(image->width, 1024);
    ASSERT_EQ(image->height, 768);

    // The played document, field by field: the new document of the script
    // and the one layer create_floater made, painted with buildup (Gel).
    EXPECT_EQ(played->width, 1024);
    EXPECT_EQ(played->height, 768);
    EXPECT_EQ(played->resolution, 72.0f);
    EXPECT_EQ(played->paper_color & 0xFFFFFFu, 0xFFFFFFu);
    ASSERT_EQ(countqueue(&played->members), 1) << "one layer made by create_floater";
    cruiser* added = queue_cruiser(played->members.next);
    EXPECT_EQ(added->kind, kCruiserPixels);
    auto* pixels = dynamic_cast<layer*>(added);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->composite_method, 1) << "buildup on a fresh layer paints through Gel";

    // Pixel by pixel: the PNG is the golden image and the native file's
    // composite is the PNG. The strokes are there in both colours: the
    // round cover's blue on the canvas, the buildup's red on the layer.
    size_t differ = 0, fromFile = 0, blue = 0, red = 0;
    for (int16_t row = 0; row < 768; ++row)
    {
        const std::vector<uint32_t> want = CompositeRow(golden, row), got = CompositeRow(image, row),
                                    native = CompositeRow(played, row);
        for (size_t column = 0; column < 1024; ++column)
        {
            const uint32_t p = got[column] & 0xFFFFFFu;
            differ += (want[column] & 0xFFFFFFu) != p;
            fromFile += (native[column] & 0xFFFFFFu) != p;
            const int r = int(p >> 16), b = int(p & 0xFF);
            blue += b > r + 40;
            red += r > b + 40;
        }
    }
    EXPECT_EQ(differ, 0u) << "the PNG differs from the golden image";
    EXPECT_EQ(fromFile, 0u) << "the native file does not give back the played pixels";
    EXPECT_GT(blue, size_t(5000)) << "the round cover strokes hardly painted";
    EXPECT_GT(red, size_t(5000)) << "the buildup strokes on the layer hardly painted";

    // Written again, the read document gives the same bytes.
    CMemoryDataStream again;
    ASSERT_EQ(write_RIFF(&again, played, true, false), 0);
    EXPECT_EQ(again.bytes(), rif);
    dispose_picture(played);
    dispose_picture(golden);
    dispose_picture(image);
}

// A painting job that cannot be played to its end or written ends with 1,
// says why in an alert and writes neither output.
TEST_F(FrontDoorRun, AFailedPaintingJobEndsWithOneItsAlertAndNoOutput)
{
    const std::string script = Contents(Acceptance() + "/painting.txt");
    ASSERT_FALSE(script.empty());
    auto replaced = [&](const std::string& from, const std::string& to)
    {
        std::string text = script;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };
    std::ofstream(folder + "/missing-variant.txt") << replaced("\"Round Cover\"", "\"Square Cover\"");
    std::ofstream(folder + "/missing-second.txt") << replaced("\"Elliptic Buildup\"", "\"Flat Buildup\"");
    std::ofstream(folder + "/missing-library.txt")
        << replaced("variant \"Acceptance Brushes\"", "variant \"Lost Brushes\"");
    std::ofstream(folder + "/bad-point.txt") << replaced("pnt x  565.08 y  500.68", "pnt x  565.08 y  five");
    std::ofstream(folder + "/cut-short.txt") << script.substr(0, script.find("create_floater") + 10);
    struct Case
    {
        const char* what;
        std::string script;
        std::string png;
        const char* alert;
    };
    const Case cases[] = {
        // Before the first variant another library is current: the recorded
        // library is named.
        {"a missing variant", "missing-variant.txt", Out("x.png"),
         "The variant cannot be found in the brush library \"Acceptance Brushes\"."},
        {"a missing second variant", "missing-second.txt", Out("x.png"),
         "The variant \"Acceptance/Flat Buildup\" cannot be found"},
        {"a missing library", "missing-library.txt", Out("x.png"),
         "cannot be found in the brush library \"Lost Brushes\""},
        {"a bad point line", "bad-point.txt", Out("x.png"), "bad-point.txt\" cannot be read (line 9)"},
        {"a line cut short", "cut-short.txt", Out("x.png"), "cut-short.txt\" cannot be read"},
        {"a missing output folder", "missing-variant.txt", folder + "/nowhere/x.png",
         "nowhere\" cannot be written to"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string scriptPath = folder + "/" + c.script;
        if (std::string(c.what) == "a missing output folder")
            scriptPath = Acceptance() + "/painting.txt";
        const Outcome outcome = RunProgram(
            "tavrin", {"--script", scriptPath, "--seed", "20261217", "--out", Out("x.rif"), "--png", c.png},
            folder);
        EXPECT_EQ(outcome.status, 1) << outcome.errors;
        EXPECT_NE(outcome.errors.find("Alert: "), std::string::npos) << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.alert), std::string::npos) << outcome.errors;
        EXPECT_FALSE(Exists(Out("x.rif")));
        EXPECT_FALSE(Exists(c.png));
    }
}

// A folder the program may not write into: the job writes nothing.
TEST_F(FrontDoorRun, APaintingJobIntoAReadOnlyFolderWritesNothing)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: every folder is writable";
    const std::string locked = folder + "/locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    const Outcome outcome = RunProgram(
        "tavrin", {Acceptance() + "/painting.job", "--out", Out("x.rif"), "--png", locked + "/x.png"},
        folder);
    EXPECT_EQ(outcome.status, 1) << outcome.errors;
    EXPECT_NE(outcome.errors.find("locked\" cannot be written to"), std::string::npos) << outcome.errors;
    EXPECT_FALSE(Exists(Out("x.rif")));
    EXPECT_FALSE(Exists(locked + "/x.png"));
    chmod(locked.c_str(), 0700);
}
