// Writes the bristle point set of the "StaticBristle" dab: points in the
// unit tile with blue-noise spacing, each with its squared distance to its
// nearest neighbour, in the resource's big-endian format:
//   u16 count, then count records of three u32: x, y, d^2 (fractions of 2^32).
//
// The points are made by Mitchell's best-candidate method on the torus (the
// tile repeats, so distances wrap): each new point is the one of
// 10 x (points so far) + 1 random candidates that lies farthest from every
// point placed. The generator is xorshift32 from a fixed seed, so the file
// is the same on every build.
//
// Usage: MakeBristlePoints <output file>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kPoints = 400;
constexpr uint32_t kSeed = 0x7A3B19C5u;

uint32_t gState = kSeed;
double Random01()
{
    gState ^= gState << 13;
    gState ^= gState >> 17;
    gState ^= gState << 5;
    return gState / 4294967296.0;
}

double TorusDistance2(double ax, double ay, double bx, double by)
{
    double dx = std::fabs(ax - bx), dy = std::fabs(ay - by);
    dx = std::fmin(dx, 1 - dx);
    dy = std::fmin(dy, 1 - dy);
    return dx * dx + dy * dy;
}

uint32_t Fraction32(double v)
{
    double scaled = std::floor(v * 4294967296.0);
    return scaled >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(scaled);
}

void PutBig(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: MakeBristlePoints <output file>\n");
        return 2;
    }
    std::vector<double> xs, ys;
    for (int n = 0; n < kPoints; ++n)
    {
        double bestX = 0, bestY = 0, bestD = -1;
        int candidates = 10 * n + 1;
        for (int c = 0; c < candidates; ++c)
        {
            double x = Random01(), y = Random01(), nearest = 2;
            for (size_t i = 0; i < xs.size(); ++i)
                nearest = std::fmin(nearest, TorusDistance2(x, y, xs[i], ys[i]));
            if (nearest > bestD)
                bestD = nearest, bestX = x, bestY = y;
        }
        xs.push_back(bestX);
        ys.push_back(bestY);
    }
    std::vector<uint8_t> out;
    PutBig(out, kPoints, 2);
    for (int i = 0; i < kPoints; ++i)
    {
        double nearest = 2;
        for (int j = 0; j < kPoints; ++j)
            if (j != i)
                nearest = std::fmin(
                    nearest, TorusDistance2(xs[size_t(i)], ys[size_t(i)], xs[size_t(j)], ys[size_t(j)]));
        PutBig(out, Fraction32(xs[size_t(i)]), 4);
        PutBig(out, Fraction32(ys[size_t(i)]), 4);
        PutBig(out, Fraction32(nearest), 4);
    }
    FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0)
    {
        std::fprintf(stderr, "MakeBristlePoints: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
