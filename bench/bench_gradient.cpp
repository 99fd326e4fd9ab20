// vornelfocus_gradient_bench: the gradient measure over a whole capture
// beside the floor of only reading the bytes of its pixels (a vectorised
// streaming read, of the widest registers the processor has: 32 bytes where
// it has AVX2, else the 16 of floors::read_stream), for each image form, on
// three captures: 3M and 12M, whose pixels fit this machine's last level
// cache in most forms (a 12M capture of 16-bit samples is 24 MB), and a
// capture from memory, the 12M capture's rows repeated until its pixels
// take four times the last level cache (its size as the system tells it),
// so that neither the floor nor the measure finds them there. The goal is
// the measure within 1.5 times its floor; the summary at the end prints the
// ratios and the measure's rate, and the share of two of its parts against
// the same floor: the fine kernels alone over the rows of 8- and 16-bit
// grey captures as the image holds them, and the read of the greens of
// 48-bit pixels alone (every byte of those pixels).
#include "floors.h"
#include "support/sample_images.h"

#include "measures/gradient_noise.h"
#include "measures/gradient_sums.h"
#include "measures/image_samples.h"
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
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace {

struct capture_size {
    const char *label;
    int width;
    int height;
    bool from_memory; // the rows repeated past the last level cache
};
constexpr capture_size sizes[] = {
    {"3M", 2048, 1536, false}, {"12M", 4096, 3072, false}, {"memory", 4096, 3072, true}};
constexpr int forms[] = {48, 16, 8, 24};

std::size_t pixel_bytes(int bits)
{
    return bits == 48 ? 6 : static_cast<std::size_t>(bits / 8);
}

// The size of the last level cache in bytes: the highest level that cpu0
// lists under /sys (the cache one core fills; glibc's sysconf counts every
// slice of a processor built of several), else sysconf's, else 64 MiB.
std::size_t last_level_cache_bytes()
{
    std::size_t bytes = 0;
#if defined(__linux__)
    int highest = 0;
    for (int index = 0; index < 16; ++index) {
        const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index);
        std::ifstream level_file(dir + "/level");
        std::ifstream size_file(dir + "/size");
        int level = 0;
        std::size_t size = 0;
        std::string unit;
        if (!(level_file >> level) || !(size_file >> size)) {
            break;
        }
        size_file >> unit;
        size *= unit == "K" ? 1024u : unit == "M" ? 1024u * 1024u : 1u;
        if (level >= highest) {
            highest = level;
            bytes = size;
        }
    }
    if (bytes == 0) {
        const long reported = sysconf(_SC_LEVEL3_CACHE_SIZE);
        bytes = reported > 0 ? static_cast<std::size_t>(reported) : 0;
    }
#endif
    return bytes > 0 ? bytes : std::size_t{64} << 20;
}

// How many times the capture from memory repeats the rows of the 12M
// capture of that form: its pixels take at least four times the last
// level cache.
int repeats_of(const capture_size &size, int bits)
{
    if (!size.from_memory) {
        return 1;
    }
    static const std::size_t cache_bytes = last_level_cache_bytes();
    const std::size_t rows_bytes = pixel_bytes(bits) * static_cast<std::size_t>(size.width) *
                                   static_cast<std::size_t>(size.height);
    return static_cast<int>((4 * cache_bytes + rows_bytes - 1) / rows_bytes);
}

int height_of(const capture_size &size, int bits)
{
    return size.height * repeats_of(size, bits);
}

std::size_t pixel_count(const capture_size &size, int bits)
{
    return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(height_of(size, bits));
}

// A capture's header and pixels, the header 40 bytes long.
constexpr std::size_t header_bytes = 40;

const vornelfocus_image_header *capture(const capture_size &size, int bits)
{
    static std::map<std::pair<std::string, int>, std::vector<unsigned char>> cache;
    auto &slot = cache[{size.label, bits}];
    if (slot.empty()) {
        test_support::plane scene =
            test_support::textured_scene(size.width, size.height, 8000, 6000, 3);
        if (bits == 8 || bits == 24) {
            for (double &v : scene.at) {
                v /= 64.0;
            }
        }
        const test_support::sample_image image(
            test_support::noisy(scene, 2.0, bits == 8 || bits == 24 ? 1.0 : 60.0, 5), bits,
            header_bytes);
        const auto *first = reinterpret_cast<const unsigned char *>(image.header());
        const std::size_t rows_bytes = pixel_bytes(bits) * static_cast<std::size_t>(size.width) *
                                       static_cast<std::size_t>(size.height);
        const int repeats = repeats_of(size, bits);
        slot.assign(first, first + header_bytes);
        for (int k = 0; k < repeats; ++k) {
            slot.insert(slot.end(), first + header_bytes, first + header_bytes + rows_bytes);
        }
        const std::int32_t height = height_of(size, bits);
        std::memcpy(slot.data() + 8, &height, 4);
    }
    return reinterpret_cast<const vornelfocus_image_header *>(slot.data());
}

std::map<std::string, double> g_seconds;

void gradient(benchmark::State &state, const capture_size &size, int bits)
{
    const vornelfocus_image_header *image = capture(size, bits);
    for (auto _ : state) {
        vornelfocus_capture_report r{};
        r.size = sizeof r;
        benchmark::DoNotOptimize(
            vornelfocus_measure_report(VORNELFOCUS_MEASURE_GRADIENT, 70, image, nullptr, &r));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) *
                            static_cast<long long>(pixel_bytes(bits) * pixel_count(size, bits)));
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

// The measure with one kernel pinned: those a processor without AVX-512
// or AVX2 runs (32-bit Windows, say), beside the fastest.
void gradient_pinned(benchmark::State &state, const capture_size &size, int bits,
                     vornelfocus::gradient_kernel kernel)
{
    vornelfocus::force_gradient_kernel(kernel);
    gradient(state, size, bits);
    vornelfocus::force_gradient_kernel(vornelfocus::gradient_kernel::automatic);
}

void floor_read(benchmark::State &state, const capture_size &size, int bits)
{
    const auto *pixels =
        reinterpret_cast<const unsigned char *>(capture(size, bits)) + header_bytes;
    const std::size_t bytes = pixel_bytes(bits) * pixel_count(size, bits);
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_stream(pixels, bytes));
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) *
                            static_cast<long long>(bytes));
}

// The fine kernels alone over a grey capture's rows, a row of blocks (16
// rows, one above and below) at a time, as the measure's pass hands them:
// in place, or read into rows of their own where the image's rows are a
// whole number of 1024 bytes apart (as they are here), as the pass does.
// The part of the measure that must compute on every pixel.
void fine_pass(benchmark::State &state, const capture_size &size, int bits)
{
    const auto *image = reinterpret_cast<const unsigned char *>(capture(size, bits));
    const unsigned char *pixels = image + header_bytes;
    const vornelfocus::image_form form = vornelfocus::form_of(image);
    const auto width = static_cast<std::size_t>(size.width);
    const auto height = static_cast<std::size_t>(height_of(size, bits));
    const std::size_t row_bytes = pixel_bytes(bits) * width;
    const std::size_t side = vornelfocus::gradient_block_side;
    const std::size_t slots = side + 2;
    const bool in_place = row_bytes % 1024 != 0;
    const std::size_t slot_bytes = (2 * width + 31) / 32 * 32 + 64;
    const std::size_t blocks = (width - 2 + side - 1) / side;
    std::vector<unsigned char> memory(
        static_cast<std::size_t>(vornelfocus::block_row_bytes(blocks)) + slots * slot_bytes + 64);
    unsigned char *at = memory.data();
    at += (64 - reinterpret_cast<std::uintptr_t>(at) % 64) % 64;
    const vornelfocus::block_row sums = vornelfocus::block_row_at(at + slots * slot_bytes, blocks);
    const auto row_at = [&](std::size_t y) -> const unsigned char * {
        if (in_place) {
            return pixels + y * row_bytes;
        }
        unsigned char *slot = at + (y % slots) * slot_bytes;
        if (bits == 8) {
            vornelfocus::read_narrow_samples(form, pixels + y * row_bytes, width, slot);
        } else {
            vornelfocus::read_samples(form, pixels + y * row_bytes, width,
                                      reinterpret_cast<std::uint16_t *>(slot));
        }
        return slot;
    };
    for (auto _ : state) {
        const unsigned char *rows[side + 2];
        rows[0] = row_at(0);
        rows[1] = row_at(1);
        for (std::size_t first = 1; first + 1 < height; first += side) {
            const std::size_t last = height - 1 - first < side ? height - 1 : first + side;
            const std::size_t count = last - first + 2;
            const unsigned char *block_rows[side + 2];
            for (std::size_t y = first - 1; y <= last; ++y) {
                if (y > first) {
                    rows[y % slots] = row_at(y);
                }
                block_rows[y - (first - 1)] = rows[y % slots];
            }
            vornelfocus::clear_block_row(sums, blocks);
            if (bits == 8) {
                vornelfocus::add_narrow_block_rows(
                    reinterpret_cast<const std::uint8_t *const *>(block_rows), count, width, sums);
            } else {
                const std::uint16_t *wide[side + 2];
                for (std::size_t k = 0; k < count; ++k) {
                    wide[k] = reinterpret_cast<const std::uint16_t *>(block_rows[k]);
                }
                vornelfocus::add_block_rows(wide, count, width, sums);
            }
            benchmark::DoNotOptimize(sums.energy[0]);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) *
                            static_cast<long long>(row_bytes * height));
}

// The greens of a 48-bit capture alone, row by row into one row of
// samples, as the measure's pass reads them.
void green_read(benchmark::State &state, const capture_size &size, int bits)
{
    const auto *image = reinterpret_cast<const unsigned char *>(capture(size, bits));
    const vornelfocus::image_form form = vornelfocus::form_of(image);
    const auto width = static_cast<std::size_t>(size.width);
    const auto height = static_cast<std::size_t>(height_of(size, bits));
    const std::size_t row_bytes = pixel_bytes(bits) * width;
    std::vector<std::uint16_t> out(width);
    for (auto _ : state) {
        for (std::size_t y = 0; y < height; ++y) {
            vornelfocus::read_samples(form, image + header_bytes + y * row_bytes, width,
                                      out.data());
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) *
                            static_cast<long long>(row_bytes * height));
}

void fine_pass_pinned(benchmark::State &state, const capture_size &size, int bits,
                      vornelfocus::gradient_kernel kernel)
{
    vornelfocus::force_gradient_kernel(kernel);
    fine_pass(state, size, bits);
    vornelfocus::force_gradient_kernel(vornelfocus::gradient_kernel::automatic);
}

// Keeps each run's time per iteration, for the summary: the median of the
// repetitions where there are several (--benchmark_repetitions).
class keeping_reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 &&
                medians_.count(run.run_name.str()) == 0) {
                g_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                g_seconds[run.run_name.str()] = run.GetAdjustedRealTime();
                medians_.insert(run.run_name.str());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

  private:
    std::set<std::string> medians_;
};

// The summary's name of a capture: the capture from memory with its size.
std::string label_of(const capture_size &size, int bits)
{
    if (!size.from_memory) {
        return size.label;
    }
    const std::size_t megabytes = (pixel_bytes(bits) * pixel_count(size, bits)) >> 20;
    return std::string(size.label) + " (" + std::to_string(megabytes) + " MiB)";
}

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
        for (const int bits : {16, 8}) {
            benchmark::RegisterBenchmark(("fine" + suffix_of(size, bits)).c_str(), fine_pass, size,
                                         bits)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("greens" + suffix_of(size, 48)).c_str(), green_read, size, 48)
            ->Unit(benchmark::kMillisecond);
    }
    const struct {
        const char *label;
        vornelfocus::gradient_kernel kernel;
    } pinned[] = {{"portable", vornelfocus::gradient_kernel::portable},
                  {"sse2", vornelfocus::gradient_kernel::sse2},
                  {"avx2", vornelfocus::gradient_kernel::avx2},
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
        for (const int bits : {16, 8}) {
            benchmark::RegisterBenchmark(
                ("fine" + suffix_of(sizes[0], bits) + "/kernel:" + p.label).c_str(),
                fine_pass_pinned, sizes[0], bits, p.kernel)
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
                std::printf("  %s, %2d bits: %.2fx\n", label_of(size, bits).c_str(), bits,
                            g->second / f->second);
            }
        }
    }
    std::printf("\nparts of the measure against the same floor:\n");
    for (const capture_size &size : sizes) {
        for (const auto &part :
             {std::pair<const char *, int>{"fine", 8}, {"fine", 16}, {"greens", 48}}) {
            const std::string suffix = suffix_of(size, part.second);
            const auto p = g_seconds.find(part.first + suffix);
            const auto f = g_seconds.find("floor" + suffix);
            if (p != g_seconds.end() && f != g_seconds.end() && f->second > 0.0) {
                std::printf(
                    "  %s, %2d bits, %s: %.2fx\n", label_of(size, part.second).c_str(), part.second,
                    part.second == 48 ? "the greens' read alone" : "rows and fine kernels alone",
                    p->second / f->second);
            }
        }
    }
    std::printf("\nthe measure's rate, and the floor's:\n");
    for (const capture_size &size : sizes) {
        for (const int bits : forms) {
            const std::string suffix = suffix_of(size, bits);
            const auto g = g_seconds.find("gradient" + suffix);
            const auto f = g_seconds.find("floor" + suffix);
            if (g != g_seconds.end() && f != g_seconds.end() && g->second > 0.0 &&
                f->second > 0.0) {
                // Times are in milliseconds.
                const double pixels = static_cast<double>(pixel_count(size, bits));
                std::printf("  %s, %2d bits: %.2f Gpixel/s; floor %.1f GB/s\n",
                            label_of(size, bits).c_str(), bits, pixels / g->second * 1e-6,
                            pixels * static_cast<double>(pixel_bytes(bits)) / f->second * 1e-6);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
