// Writes the acceptance job that ships in share/Acceptance: a brush library
// of two variants and the recorded text scripts that paint with them.
//
//   MakeAcceptanceJob FOLDER [SEED]
//
// The pen samples come from the minimal-standard generator (16807 * s mod
// 2^31 - 1) started at SEED (20261217 unless given): each stroke is a
// cubic curve between four random points of the canvas, sampled once a
// tick, its pressure rising and falling along the stroke as
// 0.15 + 0.85 sin(pi t) with a little noise, tilt and bearing drifting
// slowly. The same seed always gives the same files byte for byte.
//
// Files written into FOLDER:
//   Brushes/Acceptance Brushes/Acceptance/Round Cover.xml
//       a small circular cover variant whose size follows pressure
//   Brushes/Acceptance Brushes/Acceptance/Elliptic Buildup.xml
//       a larger computed-elliptic buildup variant whose opacity follows
//       pressure
//   (each keeps its colours, blue and red: selecting it makes them current)
//   painting.txt   the whole recording: a 1024 x 768 white document, the
//                  first variant's strokes, a new layer, the second
//                  variant's strokes on it
//   layers.txt     the same recording without the variants and strokes
//   painting.job, layers.job   job files playing them with the seed
#include "Source/Variants/BrushDefinition.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kDefaultSeed = 20261217;
// The pen-control flag "SaveColors".
constexpr int32_t kSaveColors = 1 << 1;
constexpr int kWidth = 1024, kHeight = 768;

// Brush expression input of the pen's pressure; methods "Opacity" (a
// cover) and "Subtractive" (a buildup).
constexpr int8_t kPressureInput = 4;
constexpr int16_t kCoverMethod = 2, kBuildupMethod = 3;

class Generator
{
public:
    explicit Generator(int32_t seed) : state(seed <= 0 ? 1 : seed) {}
    // 16807 * s mod (2^31 - 1), by Schrage's method (no overflow).
    int32_t Next()
    {
        const int32_t hi = state / 127773, lo = state % 127773;
        state = 16807 * lo - 2836 * hi;
        if (state <= 0)
            state += 2147483647;
        return state;
    }
    // Uniform in [0, 1).
    double Unit() { return double(Next() - 1) / 2147483646.0; }
    double Between(double low, double high) { return low + (high - low) * Unit(); }

private:
    int32_t state;
};

struct Sample
{
    double x, y;
    long time;
    double pressure, tilt, bearing;
};

std::vector<Sample> Stroke(Generator& g, long& clock, int samples)
{
    double px[4], py[4];
    for (int i = 0; i < 4; ++i)
    {
        px[i] = g.Between(64, kWidth - 64);
        py[i] = g.Between(64, kHeight - 64);
    }
    double tilt = g.Between(0.30, 0.60), bearing = g.Between(0.10, 0.90);
    std::vector<Sample> out;
    for (int i = 0; i < samples; ++i)
    {
        const double t = double(i) / double(samples - 1), u = 1 - t;
        // Cubic Bezier: u^3 P0 + 3u^2 t P1 + 3u t^2 P2 + t^3 P3.
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        Sample s;
        s.x = b0 * px[0] + b1 * px[1] + b2 * px[2] + b3 * px[3];
        s.y = b0 * py[0] + b1 * py[1] + b2 * py[2] + b3 * py[3];
        s.time = clock++;
        s.pressure = std::min(1.0, std::max(0.0, 0.15 + 0.85 * std::sin(M_PI * t) + g.Between(-0.03, 0.03)));
        tilt = std::min(1.0, std::max(0.0, tilt + g.Between(-0.01, 0.01)));
        bearing = std::min(1.0, std::max(0.0, bearing + g.Between(-0.01, 0.01)));
        s.tilt = tilt;
        s.bearing = bearing;
        out.push_back(s);
    }
    clock += 30; // the pen lifted between strokes
    return out;
}

// The recorded text form of a 16.16 value: value / 65536 with two decimals.
double Fixed(double value)
{
    return std::round(value * 65536.0) / 65536.0;
}

void WriteStrokes(std::ostream& out, Generator& g, long& clock, int strokes)
{
    char line[256];
    for (int s = 0; s < strokes; ++s)
    {
        out << "stroke_start\n";
        for (const Sample& p : Stroke(g, clock, 40))
        {
            std::snprintf(line, sizeof line,
                          "pnt x %7.2f y %7.2f time %ld prs %4.2f tlt %4.2f brg %4.2f whl %4.2f rot %4.2f\n",
                          Fixed(p.x), Fixed(p.y), p.time, Fixed(p.pressure), Fixed(p.tilt), Fixed(p.bearing),
                          0.0, 0.0);
            out << line;
        }
        out << "stroke_end\n";
    }
}

std::string Script(int32_t seed, bool painting)
{
    Generator g(seed);
    long clock = 600;
    std::ostringstream out;
    out << "script_version_number version 6\n"
        << "artist_name \"\"\n"
        << "start_time date Thu, Dec 17, 2026 time 9:00 AM\n"
        << "start_random " << seed << "\n"
        << "new_3 \"Acceptance\" width " << kWidth << " height " << kHeight
        << " resolution   72.00000 width_unit 1 height_unit 1 resolution_unit 1 paper_color red 255 green "
           "255 "
           "blue 255 movie 0 frames 1\n";
    if (painting)
    {
        out << "variant \"Acceptance Brushes\" \"Acceptance\" \"Round Cover\"\n";
        WriteStrokes(out, g, clock, 6);
    }
    out << "create_floater x 0 y 0 width " << kWidth << " height " << kHeight << "\n";
    if (painting)
    {
        out << "variant \"Acceptance Brushes\" \"Acceptance\" \"Elliptic Buildup\"\n";
        WriteStrokes(out, g, clock, 4);
    }
    out << "end_time date Thu, Dec 17, 2026 time 9:01 AM\n";
    return out.str();
}

void Name(BrushDefinition& d, const char* name)
{
    d.variant_name[0] = uint8_t(std::strlen(name));
    std::memcpy(d.variant_name + 1, name, d.variant_name[0]);
}

std::string Variant(bool round)
{
    BrushDefinition d;
    d.version_number = 1;
    // Selecting the variant makes its colours current: each paints in its
    // own colour.
    d.pen_control_flags = kSaveColors;
    if (round)
    {
        Name(d, "Round Cover");
        d.dab_type = kDabCircular;
        d.pen_type = kCoverMethod;
        d.radius = 6.0f;
        d.min_radius_fraction = 0.3f;
        d.radius_animator = kPressureInput;
        d.pressure_radius = true;
        d.opacity = 0.9f;
        d.foreground_color = 0x2A63B5;
        d.background_color = 0xFFFFFF;
    }
    else
    {
        Name(d, "Elliptic Buildup");
        d.dab_type = kDabComputedElliptic;
        d.pen_type = kBuildupMethod;
        d.radius = 18.0f;
        d.thinness = 0.45f;
        d.base_angle = 0.6f;
        d.opacity = 0.6f;
        d.min_opacity_fraction = 0.2f;
        d.opacity_animator = kPressureInput;
        d.foreground_color = 0xB5402A;
        d.background_color = 0xFFFFFF;
    }
    std::ostringstream out;
    d.save_to_XML(out, false, false);
    return out.str();
}

bool Write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        std::fprintf(stderr, "MakeAcceptanceJob: cannot write %s\n", path.c_str());
    return bool(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: MakeAcceptanceJob FOLDER [SEED]\n");
        return 2;
    }
    const std::string folder = argv[1];
    int32_t seed = kDefaultSeed;
    if (argc == 3)
    {
        char* end = nullptr;
        const long value = std::strtol(argv[2], &end, 10);
        if (*end != '\0' || value < 1 || value > 2147483646)
        {
            std::fprintf(stderr, "MakeAcceptanceJob: the seed is a number from 1 to 2147483646\n");
            return 2;
        }
        seed = int32_t(value);
    }
    const std::string category = folder + "/Brushes/Acceptance Brushes/Acceptance";
    for (const std::string& made :
         {folder, folder + "/Brushes", folder + "/Brushes/Acceptance Brushes", category})
        mkdir(made.c_str(), 0755);
    const std::string seedLine = "--seed " + std::to_string(seed) + "\n";
    const bool ok = Write(category + "/Round Cover.xml", Variant(true)) &&
                    Write(category + "/Elliptic Buildup.xml", Variant(false)) &&
                    Write(folder + "/painting.txt", Script(seed, true)) &&
                    Write(folder + "/layers.txt", Script(seed, false)) &&
                    Write(folder + "/painting.job", "--script painting.txt\n" + seedLine) &&
                    Write(folder + "/layers.job", "--script layers.txt\n" + seedLine);
    return ok ? 0 : 1;
}
