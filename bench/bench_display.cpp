// The display walk beside plain reads: canvas::Image filling a 3840 x 2160
// window band by band (64 rows a band) over a 4000 x 3000 document of noise
// with 1, 4 and 10 visible normal layers, beside pb_get of the same picture
// rows from the canvas and each layer in the same run; at 100 %, 50 % and
// 400 %, on one thread and on all. At 50 % the walk is a redraw (reduced
// copies cached by an earlier walk); the cold row makes them afresh. Also the canvas-only walk with
// ten small layers whose bounds miss the window, beside the canvas-only walk.
#include "BenchSupport.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/Display/CanvasDisplay.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/ThreadBuffers.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include "Platform/Memory/Memory.h"
#include "Platform/QuickDraw/QuickDraw.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kWindowWidth = 3840, kWindowHeight = 2160, kBand = 64;

void FillNoiseRows(IPictureDatabase* db, int width, int height, uint32_t& seed)
{
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y)
    {
        TavrinBench::FillNoise(row.data(), row.size(), seed);
        db->pb_put(int16_t(y), 0, int16_t(width), row.data());
    }
}

layer* NoiseLayer(canvas* doc, const Rect& area, uint32_t& seed)
{
    const int w = area.right - area.left, h = area.bottom - area.top;
    auto* l = static_cast<layer*>(make_picture_scrap(int16_t(h), int16_t(w), 0xFF000000, false));
    l->bounds = area;
    l->origin_h = area.left;
    l->origin_v = area.top;
    l->opacity = 0xFFFF;
    l->composite_method = 8;
    l->transparency_masked = 1;
    FillNoiseRows(l->pd.database(), w, h, seed);
    insqueue(doc->members.prev, static_cast<queue*>(l));
    return l;
}

struct Document
{
    canvas* doc = nullptr;
    std::vector<layer*> layers;
    // layers whole-document layers, or, with missing, ten 240 x 240 layers
    // below the window.
    Document(int count, bool missing, uint32_t seed)
    {
        doc = make_picture(kHeight, kWidth, "/tmp/Bench.riff", 0x00FFFFFF, false, false);
        FillNoiseRows(doc->pd.database(), kWidth, kHeight, seed);
        for (int k = 0; k < count; ++k)
        {
            const Rect area = missing ? Rect{2400, int16_t(k * 300), 2640, int16_t(k * 300 + 240)}
                                      : Rect{0, 0, kHeight, kWidth};
            layers.push_back(NoiseLayer(doc, area, seed));
        }
    }
    ~Document() { dispose_picture(doc); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
};

void StartRasterCore()
{
    RIP_terminate();
    RIP_instance()->init();
    Platform::SetPhysicalMemoryOverride(uint64_t(8192) << 20);
    RIP_instance()->SetPhysicalMemoryUsage(80);
}

CanvasTransforms ViewAt(int32_t zoom)
{
    CanvasTransforms view{};
    const int32_t origin[2] = {0, 0};
    const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
    view.Init(origin, origin, zoom, identity);
    return view;
}

// The whole window, band by band, as the edit area draws it.
void Redraw(canvas* doc, const CanvasTransforms& view, std::vector<uint32_t>& window)
{
    for (int top = 0; top < kWindowHeight; top += kBand)
    {
        const int bottom = std::min(kWindowHeight, top + kBand);
        const Rect band = {int16_t(top), 0, int16_t(bottom), kWindowWidth};
        doc->Image(window.data() + size_t(top) * kWindowWidth, band, view, false, doc, false);
    }
}

// The picture rows the window shows, read plainly from the canvas and
// each layer that lies there.
void PlainReads(Document& d, const CanvasTransforms& view, std::vector<uint32_t>& row)
{
    Rect shown;
    view.window_rect_to_picture_rect(Rect{0, 0, kWindowHeight, kWindowWidth}, shown);
    const int right = std::min<int>(shown.right, kWidth), bottom = std::min<int>(shown.bottom, kHeight);
    for (int y = 0; y < bottom; ++y)
        d.doc->pd.database()->pb_get(int16_t(y), 0, int16_t(right), row.data());
    for (layer* l : d.layers)
        for (int y = std::max<int>(l->bounds.top, 0); y < std::min<int>(l->bounds.bottom, bottom); ++y)
        {
            const int left = std::max<int>(l->bounds.left, 0), end = std::min<int>(l->bounds.right, right);
            if (end > left)
                l->pd.database()->pb_get(int16_t(y - l->origin_v), int16_t(left - l->origin_h),
                                         int16_t(end - left), row.data());
        }
    benchmark::DoNotOptimize(row.data());
}

void MakeReductionsStale(Document& d)
{
    std::vector<IPictureDatabase*> databases{d.doc->pd.database()};
    for (layer* l : d.layers)
        databases.push_back(l->pd.database());
    for (IPictureDatabase* db : databases)
        for (int row = 0; row < db->tilesDown; ++row)
            for (int column = 0; column < db->tilesAcross; ++column)
                db->GetSlot(column, row)->MarkCachesStale();
}

void Prepare(int threads)
{
    omp_set_num_threads(threads);
    pVisRgn = nullptr;
    // Buffers for the thread count in force.
    make_per_thread_buffers();
}

void WalkBesidePlainReads(benchmark::State& state, int layers, int32_t zoom, int threads, bool cold = false)
{
    StartRasterCore();
    Prepare(threads);
    const uint64_t bytes = uint64_t(kWidth) * kHeight * 4 * uint64_t(layers + 1);
    TavrinBench::Rotation<Document> documents(
        TavrinBench::CopiesOutOfCache(bytes),
        [&](int i) { return std::make_unique<Document>(layers, false, 977u + uint32_t(i)); });
    const CanvasTransforms view = ViewAt(zoom);
    for (size_t i = 0; i < documents.Size(); ++i)
        documents[i].doc->view_scale = zoom;
    std::vector<uint32_t> window(size_t(kWindowWidth) * kWindowHeight), row(kWidth);
    // A redraw: at 50 % and below each document's reduced copies were made
    // by a first walk, as on screen (the cold row times that first walk).
    if (zoom <= 0x8000 && !cold)
        for (size_t i = 0; i < documents.Size(); ++i)
            Redraw(documents[i].doc, view, window);
    // The cold row makes every reduced copy stale before each pass, untimed.
    Document* current = nullptr;
    size_t referencePass = 0;
    const TavrinBench::PairedTimes times = TavrinBench::RunBesideReference(
        state,
        [&]
        {
            Redraw(current->doc, view, window);
            benchmark::DoNotOptimize(window.data());
        },
        [&] { PlainReads(documents[referencePass++ % documents.Size()], view, row); },
        [&]
        {
            current = &documents.Next();
            if (cold)
                MakeReductionsStale(*current);
        });
    if (times.subjectSeconds > 0)
        state.counters["window_pixels_per_s"] =
            double(kWindowWidth) * kWindowHeight * double(times.passes) / times.subjectSeconds;
    state.counters["goal_x_ref"] = 2.0;
    dispose_per_thread_buffers();
}

// Ten layers whose bounds miss the window beside the canvas alone: the
// reference pass takes the layers out of the list (ten queue operations)
// and puts them back, so both passes walk the same document.
void MissedLayers(benchmark::State& state, int threads)
{
    StartRasterCore();
    Prepare(threads);
    const uint64_t bytes = uint64_t(kWidth) * kHeight * 4;
    TavrinBench::Rotation<Document> documents(
        TavrinBench::CopiesOutOfCache(bytes),
        [&](int i) { return std::make_unique<Document>(10, true, 977u + uint32_t(i)); });
    const CanvasTransforms view = ViewAt(0x10000);
    for (size_t i = 0; i < documents.Size(); ++i)
        documents[i].doc->view_scale = 0x10000;
    std::vector<uint32_t> window(size_t(kWindowWidth) * kWindowHeight);
    TavrinBench::RunOverRotation(
        state, documents, [&](Document& d) { Redraw(d.doc, view, window); },
        [&](Document& d)
        {
            for (layer* l : d.layers)
                remqueue(static_cast<queue*>(l));
            Redraw(d.doc, view, window);
            for (layer* l : d.layers)
                insqueue(d.doc->members.prev, static_cast<queue*>(l));
        });
    state.counters["goal_x_ref"] = 1.1;
    dispose_per_thread_buffers();
}

// At 25 % over a 16000 x 16000 canvas, a walk whose reduced tile copies
// are cached (every pass after the first) beside the 100 % walk of the same
// window of the same document. One document: it is out of cache by itself.
void CachedQuarterZoom(benchmark::State& state)
{
    StartRasterCore();
    Prepare(1);
    constexpr int kLarge = 16000;
    canvas* doc = make_picture(kLarge, kLarge, "/tmp/BenchLarge.riff", 0x00FFFFFF, false, false);
    if (!doc)
    {
        state.SkipWithError("no 16000 x 16000 document");
        return;
    }
    uint32_t seed = 977u;
    FillNoiseRows(doc->pd.database(), kLarge, kLarge, seed);
    const CanvasTransforms quarter = ViewAt(0x4000), full = ViewAt(0x10000);
    std::vector<uint32_t> window(size_t(kWindowWidth) * kWindowHeight);
    TavrinBench::RunBesideReference(
        state,
        [&]
        {
            doc->view_scale = 0x4000;
            Redraw(doc, quarter, window);
        },
        [&]
        {
            doc->view_scale = 0x10000;
            Redraw(doc, full, window);
        });
    state.counters["goal_x_ref"] = 2.0;
    dispose_picture(doc);
    dispose_per_thread_buffers();
}

void Register()
{
    const int all = omp_get_num_procs();
    struct Zoom
    {
        const char* name;
        int32_t zoom;
    } zooms[] = {{"100pct", 0x10000}, {"50pct", 0x8000}, {"400pct", 0x40000}};
    for (const Zoom& z : zooms)
        for (int layers : {1, 4, 10})
        {
            if (z.zoom != 0x10000 && layers != 4)
                continue;
            for (int threads : {1, all})
            {
                const std::string name = std::string("Image/") + z.name + "/" + std::to_string(layers) +
                                         "_layers/threads:" + std::to_string(threads) + "_vs_pb_get";
                const int32_t zoom = z.zoom;
                TavrinBench::BesideReference(name, benchmark::kMillisecond,
                                             [=](benchmark::State& s)
                                             { WalkBesidePlainReads(s, layers, zoom, threads); });
            }
        }
    for (int threads : {1, all})
        TavrinBench::BesideReference(
            "Image/50pct_cold/4_layers/threads:" + std::to_string(threads) + "_vs_pb_get",
            benchmark::kMillisecond,
            [=](benchmark::State& s) { WalkBesidePlainReads(s, 4, 0x8000, threads, true); });
    for (int threads : {1, all})
        TavrinBench::BesideReference(
            "Image/100pct/10_missed_layers/threads:" + std::to_string(threads) + "_vs_canvas_only",
            benchmark::kMillisecond, [=](benchmark::State& s) { MissedLayers(s, threads); });
    TavrinBench::BesideReference("Image/25pct_cached/16000_square/threads:1_vs_100pct",
                                 benchmark::kMillisecond, CachedQuarterZoom);
}
} // namespace

int main(int argc, char** argv)
{
    int result = TavrinBench::Main(argc, argv, Register);
    RIP_terminate();
    return result;
}
