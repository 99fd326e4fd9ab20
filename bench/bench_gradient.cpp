// vornelfocus_gradient_bench: the gradient measure over a whole capture
// beside the floor of only reading the bytes of its pixels (a vectorised
// streaming read, of the widest registers the processor has: 32 bytes where
// it has AVX2, else the 16 of floors::read_stream), for each image form, on a capture whose pixels
// fit the last level cache and on one four times larger that does not. The goal is the measure
// within 1.5 times its floor; the summary at the end prints the ratios.
#include "floors.h"
#include "support/sample_images.h"

#include "measures/gradient_sums.h"
#include "vornelfocus.h"

#include <benchmark/benchmark.h>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define GRADIENT_BENCH_AVX2_FLOOR 1
#else
#define GRADIENT_BENCH_AVX2_FLOOR 0
#endif

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct capture_size {
    const char *label;
    int width;
    int height;
};
constexpr capture_size sizes[] = {{"3M", 2048, 1536}, {"12M", 4096, 3072}};
constexpr int forms[] = {48, 16, 8, 24};

const test_support::sample_image &capture(const capture_size &size, int bits)
{
    static std::map<std::pair<int, int>, std::unique_ptr<test_support::sample_image>> cache;
    auto &slot = cache[{size.width, bits}];
    if (!slot) {
        test_support::plane scene =
            test_support::textured_scene(size.width, size.height, 8000, 6000, 3);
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

void gradient(benchmark::State &state, const capture_size &size, int bits)
{
    const vornelfocus_image_header *image = capture(size, bits).header();
    for (auto _ : state) {
        vornelfocus_capture_report r{};
        r.size = sizeof r;
        benchmark::DoNotOptimize(
            vornelfocus_measure_report(VORNELFOCUS_MEASURE_GRADIENT, 70, image, nullptr, &r));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) *
                            static_cast<long long>(pixel_bytes(bits)) * size.width * size.height);
}

#if GRADIENT_BENCH_AVX2_FLOOR
// Four independent sums of 32 bytes, so that only the loads bound the rate.
__attribute__((target("avx2"))) std::uint64_t read_stream_avx2(const unsigned char *bytes,
                                                               std::size_t size)
{
    __m256i s0 = _mm256_setzero_si256();
    __m256i s1 = s0;
    __m256i s2 = s0;
    __m256i s3 = s0;
    std::size_t i = 0;
    for (; i + 128 <= size; i += 128) {
        const auto *p = reinterpret_cast<const __m256i *>(bytes + i);
        s0 = _mm256_add_epi64(s0, _mm256_loadu_si256(p));
        s1 = _mm256_add_epi64(s1, _mm256_loadu_si256(p + 1));
        s2 = _mm256_add_epi64(s2, _mm256_loadu_si256(p + 2));
        s3 = _mm256_add_epi64(s3, _mm256_loadu_si256(p + 3));
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes),
                       _mm256_add_epi64(_mm256_add_epi64(s0, s1), _mm256_add_epi64(s2, s3)));
    std::uint64_t sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    for (; i < size; ++i) {
        sum += bytes[i];
    }
    return sum;
}
#endif

std::uint64_t read_stream(const unsigned char *bytes, std::size_t size)
{
#if GRADIENT_BENCH_AVX2_FLOOR
    if (__builtin_cpu_supports("avx2")) {
        return read_stream_avx2(bytes, size);
    }
#endif
    return floors::read_stream(bytes, size);
}

// The measure with one kernel pinned: the one a target without AVX2 runs
// (32-bit Windows, say), beside the fastest.
void gradient_pinned(benchmark::State &state, const capture_size &size, int bits,
                     vornelfocus::gradient_kernel kernel)
{
    vornelfocus::force_gradient_kernel(kernel);
    gradient(state, size, bits);
    vornelfocus::force_gradient_kernel(vornelfocus::gradient_kernel::automatic);
}

void floor_read(benchmark::State &state, const capture_size &size, int bits)
{
    const auto *pixels = reinterpret_cast<const unsigned char *>(capture(size, bits).header()) + 40;
    const std::size_t bytes = pixel_bytes(bits) * static_cast<std::size_t>(size.width) *
                              static_cast<std::size_t>(size.height);
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_stream(pixels, bytes));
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

std::string suffix_of(const capture_size &size, int bits)
{
    return std::string("/") + size.label + "/bits:" + std::to_string(bits);
}

} // namespace

int main(int argc, char **argv)
{
    for (const capture_size &size : sizes) {
        for (const int bits : forms) {
            const std::string suffix = suffix_of(size, bits);
            benchmark::RegisterBenchmark(("gradient" + suffix).c_str(), gradient, size, bits)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("floor" + suffix).c_str(), floor_read, size, bits)
                ->Unit(benchmark::kMillisecond);
        }
    }
    const struct {
        const char *label;
        vornelfocus::gradient_kernel kernel;
    } pinned[] = {{"portable", vornelfocus::gradient_kernel::portable},
                  {"sse2", vornelfocus::gradient_kernel::sse2},
                  {"neon", vornelfocus::gradient_kernel::neon}};
    for (const auto &p : pinned) {
        if (!vornelfocus::gradient_kernel_available(p.kernel)) {
            continue;
        }
        for (const int bits : forms) {
            benchmark::RegisterBenchmark(
                ("gradient" + suffix_of(sizes[0], bits) + "/kernel:" + p.label).c_str(),
                gradient_pinned, sizes[0], bits, p.kernel)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    keeping_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ngradient measure against the floor (goal: at most 1.5x):\n");
    for (const capture_size &size : sizes) {
        for (const int bits : forms) {
            const std::string suffix = suffix_of(size, bits);
            const auto g = g_seconds.find("gradient" + suffix);
            const auto f = g_seconds.find("floor" + suffix);
            if (g != g_seconds.end() && f != g_seconds.end() && f->second > 0.0) {
                std::printf("  %s, %2d bits: %.2fx\n", size.label, bits, g->second / f->second);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
