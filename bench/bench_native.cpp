// The native document format on a 4000 x 4000 painted document: writing
// and reading the whole document (every row through the block layer's
// prediction and coding) beside libpng at compression level 6 on the same
// rows, and beside a memcpy of the pixels; and the statistics pass alone.
// Counters: MBps (pixel bytes per second of the subject), ref_MBps, and the
// file sizes (native_bytes, png_bytes).
#include "BenchSupport.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/FileIO/NativeDocument.h"
#include "Source/FileIO/PngFile.h"
#include "Source/FileIO/RiffBlock.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Picture/PictureUtilities.h"

#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/TileServerController.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kSide = 4000;
constexpr size_t kPixelBytes = size_t(kSide) * kSide * 4;

// Paper with soft round dabs of a few colours along wandering strokes: flat
// paper, smooth ramps and overlapping edges, as a painting has.
std::vector<uint32_t> Painting()
{
    std::vector<uint32_t> p(size_t(kSide) * kSide, 0x00F4F0E8u);
    uint32_t seed = 12345;
    const auto next = [&]() { return seed = seed * 1664525u + 1013904223u; };
    for (int stroke = 0; stroke < 160; ++stroke)
    {
        double x = next() % kSide, y = next() % kSide;
        const double radius = 8 + next() % 48;
        const uint32_t colour = next() & 0x00FFFFFF;
        double angle = (next() % 628) / 100.0;
        for (int dab = 0; dab < 120; ++dab)
        {
            angle += ((next() % 100) - 50) / 400.0;
            x += std::cos(angle) * radius * 0.4, y += std::sin(angle) * radius * 0.4;
            const int x0 = std::max(0, int(x - radius)), x1 = std::min(kSide - 1, int(x + radius));
            const int y0 = std::max(0, int(y - radius)), y1 = std::min(kSide - 1, int(y + radius));
            for (int yy = y0; yy <= y1; ++yy)
                for (int xx = x0; xx <= x1; ++xx)
                {
                    const double d = std::hypot(xx - x, yy - y) / radius;
                    if (d >= 1)
                        continue;
                    const int a = int((1 - d * d) * 96); // soft edge, 0..96 of 256
                    uint32_t& cell = p[size_t(yy) * kSide + size_t(xx)];
                    uint32_t out = 0;
                    for (int shift = 0; shift < 24; shift += 8)
                    {
                        const int under = (cell >> shift) & 0xFF, over = (colour >> shift) & 0xFF;
                        out |= uint32_t(under + ((over - under) * a >> 8)) << shift;
                    }
                    const int mask = std::min(255, int(cell >> 24) + a);
                    cell = uint32_t(mask) << 24 | out;
                }
        }
    }
    return p;
}

struct Fixture
{
    std::vector<uint32_t> pixels = Painting();
    std::vector<uint32_t> copy = std::vector<uint32_t>(pixels.size());
    canvas* doc = nullptr;
    std::string native, png;

    Fixture()
    {
        setenv("XDG_CACHE_HOME", "/tmp/bench_native_cache", 0);
        IRIP* rip = RIP_instance();
        rip->SetSystemPreferences("");
        rip->SetTileServerToMemorySwap(true);
        TileServerController::SetServerClientFactory(nullptr);
        rip->init();
        // Room for the document and the one read back, in memory.
        Platform::SetPhysicalMemoryOverride(uint64_t(8192) << 20);
        rip->SetPhysicalMemoryUsage(80);
        doc = make_picture(kSide, kSide, "/tmp/BenchNative.riff", 0x00FFFFFF, false, false);
        for (int y = 0; y < kSide; ++y)
            if (!doc || !doc->pd.database()->pb_put(int16_t(y), 0, kSide, &pixels[size_t(y) * kSide]))
            {
                std::fprintf(stderr, "the document cannot be painted\n");
                std::abort();
            }
        native = WriteNative();
        png = WritePng();
    }
    ~Fixture() { dispose_picture(doc); }

    std::string WriteNative()
    {
        CMemoryDataStream out;
        if (write_RIFF(&out, doc, false, false) != 0)
            std::abort();
        return out.bytes();
    }
    void ReadNative()
    {
        CMemoryDataStream in(native);
        canvas* read = open_RIFF(&in, "/tmp/BenchNativeRead.riff", OpenRiffOptions{});
        if (!read)
        {
            std::fprintf(stderr, "the native document does not read back\n");
            std::abort();
        }
        dispose_picture(read);
    }

    static void PngWriteData(png_structp png_ptr, png_bytep data, png_size_t length)
    {
        static_cast<std::string*>(png_get_io_ptr(png_ptr))
            ->append(reinterpret_cast<const char*>(data), length);
    }
    std::string WritePng()
    {
        std::string out;
        out.reserve(kPixelBytes / 2);
        png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(w);
        if (setjmp(png_jmpbuf(w)))
            std::abort();
        png_set_write_fn(w, &out, PngWriteData, nullptr);
        png_set_compression_level(w, 6);
        png_set_IHDR(w, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(w, info);
        png_set_bgr(w); // the pixels' memory order: blue, green, red, mask
        for (int y = 0; y < kSide; ++y)
            png_write_row(w, reinterpret_cast<png_const_bytep>(&pixels[size_t(y) * kSide]));
        png_write_end(w, info);
        png_destroy_write_struct(&w, &info);
        return out;
    }
    struct PngSource
    {
        const std::string* bytes;
        size_t at;
    };
    static void PngReadData(png_structp png_ptr, png_bytep data, png_size_t length)
    {
        auto* s = static_cast<PngSource*>(png_get_io_ptr(png_ptr));
        if (s->at + length > s->bytes->size())
            png_error(png_ptr, "short");
        std::memcpy(data, s->bytes->data() + s->at, length);
        s->at += length;
    }
    void ReadPng()
    {
        PngSource source{&png, 0};
        png_structp r = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(r);
        if (setjmp(png_jmpbuf(r)))
        {
            std::fprintf(stderr, "the PNG does not read back\n");
            std::abort();
        }
        png_set_read_fn(r, &source, PngReadData);
        png_read_info(r, info);
        png_set_bgr(r);
        for (int y = 0; y < kSide; ++y)
            png_read_row(r, reinterpret_cast<png_bytep>(&copy[size_t(y) * kSide]), nullptr);
        png_read_end(r, nullptr);
        png_destroy_read_struct(&r, &info, nullptr);
    }
    // The document as a PNG file through the save path (composite rows,
    // libpng at its default level, one flush) into a scratch file.
    void CreatePng()
    {
        static bool composited = composite_init();
        if (!composited)
            std::abort();
        const std::string path =
            std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/BenchCreatePng.png";
        doc->setFullPathPOSIX(TZkStringUTF8(path.c_str()));
        if (create_PNG(doc, false, false) != 0)
            std::abort();
        std::remove(path.c_str());
    }
    void Memcpy() { std::memcpy(copy.data(), pixels.data(), kPixelBytes); }

    // The block layer's statistics over every row, as a coded write does.
    void Statistics()
    {
        CMemoryDataStream sink;
        RIFF_IO_Block* block = ro_open(&sink, kSide, kSide, 7, 0, false, -1);
        int32_t counts[256] = {};
        for (int y = 0; y < kSide; ++y)
            ro_compute(block, &pixels[size_t(y) * kSide], counts);
        benchmark::DoNotOptimize(counts);
        ro_close(block, false);
    }
};

// Made on first use and disposed before the raster core stops.
Fixture* gFixture = nullptr;
Fixture& Shared()
{
    if (!gFixture)
        gFixture = new Fixture();
    return *gFixture;
}

void Report(benchmark::State& state, const TavrinBench::PairedTimes& t)
{
    if (t.passes == 0)
        return;
    state.counters["MBps"] = double(kPixelBytes) * double(t.passes) / t.subjectSeconds / 1e6;
    state.counters["ref_MBps"] = double(kPixelBytes) * double(t.passes) / t.referenceSeconds / 1e6;
    state.counters["native_bytes"] = double(Shared().native.size());
    state.counters["png_bytes"] = double(Shared().png.size());
}

void Register()
{
    using TavrinBench::BesideReference;
    using TavrinBench::RunBesideReference;
    BesideReference("native/write_vs_libpng6_write", benchmark::kMillisecond,
                    [](benchmark::State& s)
                    {
                        Fixture& f = Shared();
                        Report(s, RunBesideReference(
                                      s, [&] { benchmark::DoNotOptimize(f.WriteNative()); },
                                      [&] { benchmark::DoNotOptimize(f.WritePng()); }));
                    });
    BesideReference(
        "png/create_PNG_vs_libpng6_write", benchmark::kMillisecond,
        [](benchmark::State& s)
        {
            Fixture& f = Shared();
            Report(s, RunBesideReference(
                          s, [&] { f.CreatePng(); }, [&] { benchmark::DoNotOptimize(f.WritePng()); }));
        });
    BesideReference("native/read_vs_libpng6_read", benchmark::kMillisecond,
                    [](benchmark::State& s)
                    {
                        Fixture& f = Shared();
                        Report(s, RunBesideReference(
                                      s, [&] { f.ReadNative(); }, [&] { f.ReadPng(); }));
                    });
    BesideReference(
        "native/write_vs_memcpy", benchmark::kMillisecond,
        [](benchmark::State& s)
        {
            Fixture& f = Shared();
            Report(s, RunBesideReference(
                          s, [&] { benchmark::DoNotOptimize(f.WriteNative()); }, [&] { f.Memcpy(); }));
        });
    BesideReference("native/read_vs_memcpy", benchmark::kMillisecond,
                    [](benchmark::State& s)
                    {
                        Fixture& f = Shared();
                        Report(s, RunBesideReference(
                                      s, [&] { f.ReadNative(); }, [&] { f.Memcpy(); }));
                    });
    BesideReference("native/statistics_vs_memcpy", benchmark::kMillisecond,
                    [](benchmark::State& s)
                    {
                        Fixture& f = Shared();
                        Report(s, RunBesideReference(
                                      s, [&] { f.Statistics(); }, [&] { f.Memcpy(); }));
                    });
}
} // namespace

int main(int argc, char** argv)
{
    const int result = TavrinBench::Main(argc, argv, Register);
    delete gFixture;
    RIP_terminate();
    return result;
}
