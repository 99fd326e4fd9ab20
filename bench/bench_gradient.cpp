// vornelfocus_gradient_bench: the gradient measure over a whole capture
// beside the floor of only reading the bytes of its pixels (a vectorised
// streaming read), for each image form. The goal is the measure within
// 1.5 times its floor; the summary at the end prints the ratios.
#include "floors.h"
#include "support/sample_images.h"

#include "vornelfocus.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int bench_width = 2048;
constexpr int bench_height = 1536;
constexpr int forms[] = {48, 16, 8, 24};

const test_support::sample_image &capture(int bits)
{
    static std::map<int, std::unique_ptr<test_support::sample_image>> cache;
    auto &slot = cache[bits];
    if (!slot) {
        test_support::plane scene =
            test_support::textured_scene(bench_width, bench_height, 8000, 6000, 3);
        if (bits == 8 || bits == 24) {
            for (double &v : scene.at) {
                v /= 64.0;
            }
        }
        slot = std::make_unique<test_support::sample_image>(
            test_support::noisy(scene, 2.0, bits == 8 || bits == 24 ? 1.0 : 60.0, 5), bits);
    }
    return *slot;
}

std::size_t pixel_bytes(int bits)
{
    return bits == 48 ? 6 : static_cast<std::size_t>(bits / 8);
}

std::map<std::string, double> g_seconds;

void gradient(benchmark::State &state, int bits)
{
    const vornelfocus_image_header *image = capture(bits).header();
    for (auto _ : state) {
        vornelfocus_capture_report r{};
        r.size = sizeof r;
        benchmark::DoNotOptimize(
            vornelfocus_measure_report(VORNELFOCUS_MEASURE_GRADIENT, 70, image, nullptr, &r));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) *
                            static_cast<long long>(pixel_bytes(bits)) * bench_width * bench_height);
}

void floor_read(benchmark::State &state, int bits)
{
    const auto *pixels = reinterpret_cast<const unsigned char *>(capture(bits).header()) + 40;
    const std::size_t bytes = pixel_bytes(bits) * bench_width * bench_height;
    for (auto _ : state) {
        benchmark::DoNotOptimize(floors::read_stream(pixels, bytes));
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) *
                            static_cast<long long>(bytes));
}

// Keeps each run's time per iteration, for the summary.
class keeping_reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                g_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    for (const int bits : forms) {
        const std::string suffix = "/bits:" + std::to_string(bits);
        benchmark::RegisterBenchmark(("gradient" + suffix).c_str(), gradient, bits)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("floor" + suffix).c_str(), floor_read, bits)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    keeping_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ngradient measure against the floor (goal: at most 1.5x), %d x %d:\n",
                bench_width, bench_height);
    for (const int bits : forms) {
        const std::string suffix = "/bits:" + std::to_string(bits);
        const auto g = g_seconds.find("gradient" + suffix);
        const auto f = g_seconds.find("floor" + suffix);
        if (g != g_seconds.end() && f != g_seconds.end() && f->second > 0.0) {
            std::printf("  %2d bits: %.2fx\n", bits, g->second / f->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
