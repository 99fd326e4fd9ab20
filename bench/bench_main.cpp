// vornelfocus_bench: the library's exports beside a straight transcription
// of each algorithm and a floor (the cost of only reading the bytes the
// computation must read), with heap requests counted through the platform
// layer. This file builds the inputs and registers the cases (their sizes
// and names are in cases.h); summary.cpp prints what the runs measured and
// whether each goal is met (informational: timing never fails the program;
// a result that differs from the transcription does).
#include "cases.h"
#include "floors.h"
#include "measures/green_sums.h"
#include "inputs.h"
#include "summary.h"
#include "transcription.h"

#include "platform/bytes.h"
#include "platform/platform.h"
#include "tiff/tiff_read.h"
#include "vornelfocus.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace bench;

// Inputs are built once and shared by every benchmark that uses them.
template <typename Key, typename Value>
const Value &cached(std::map<Key, std::unique_ptr<Value>> &cache, const Key &key,
                    const std::function<Value()> &make)
{
    auto &slot = cache[key];
    if (!slot) {
        slot = std::make_unique<Value>(make());
    }
    return *slot;
}

using sample_lines = std::vector<std::uint16_t>;
using byte_block = std::vector<unsigned char>;

const sample_lines &raw_lines(int width, int line_count, int samples_per_pixel)
{
    static std::map<std::vector<int>, std::unique_ptr<sample_lines>> cache;
    return cached<std::vector<int>, sample_lines>(
        cache, {width, line_count, samples_per_pixel},
        [=] { return bench::make_raw_lines(width, line_count, samples_per_pixel, 7); });
}

const byte_block &image(int width, int height)
{
    static std::map<std::vector<int>, std::unique_ptr<byte_block>> cache;
    return cached<std::vector<int>, byte_block>(cache, {width, height}, [=] {
        return bench::make_image(width, height, vornelfocus::header_size, 11);
    });
}

// Splits a scan of rows rows into files of rows_per_file rows each.
const std::vector<byte_block> &tiff_files(int width, int rows, int rows_per_file)
{
    static std::map<std::vector<int>, std::unique_ptr<std::vector<byte_block>>> cache;
    return cached<std::vector<int>, std::vector<byte_block>>(
        cache, {width, rows, rows_per_file}, [=] {
            const sample_lines &lines = raw_lines(width, rows, 3);
            std::vector<byte_block> files;
            for (int first = 0; first < rows; first += rows_per_file) {
                files.push_back(
                    bench::make_tiff(width, std::min(rows_per_file, rows - first),
                                     lines.data() + static_cast<std::size_t>(first) * 3 * width));
            }
            return files;
        });
}

// Runs body once per iteration and reports heap requests per iteration.
template <typename Body>
void run_ours(benchmark::State &state, Body body)
{
    const long long before = vornelfocus::heap_request_count();
    for (auto _ : state) {
        benchmark::DoNotOptimize(body());
    }
    const long long requests = vornelfocus::heap_request_count() - before;
    state.counters["heap_requests"] =
        static_cast<double>(requests) / static_cast<double>(state.iterations());
}

template <typename Body>
void run_plain(benchmark::State &state, Body body)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(body());
    }
}

// Registers the three variants of one case. ours, transcribed and floor
// each return a value; ours and transcribed must agree.
void add_case(const std::string &name, const case_info &info,
              const std::function<long long()> &ours, const std::function<long long()> &transcribed,
              const std::function<long long()> &floor)
{
    g_registered.push_back(name);
    const auto bytes = static_cast<std::int64_t>(info.bytes_read);
    const auto check = [=](benchmark::State &state) {
        const long long a = ours();
        const long long b = transcribed();
        if (a != b) {
            state.SkipWithError(("differs from the transcription: " + std::to_string(a) +
                                 " against " + std::to_string(b))
                                    .c_str());
            return false;
        }
        return true;
    };
    g_cases[name + "/ours"] = info;
    benchmark::RegisterBenchmark((name + "/ours").c_str(), [=](benchmark::State &state) {
        if (!check(state)) {
            return;
        }
        run_ours(state, ours);
        state.SetBytesProcessed(state.iterations() * bytes);
    });
    g_cases[name + "/transcription"] = info;
    benchmark::RegisterBenchmark((name + "/transcription").c_str(), [=](benchmark::State &state) {
        run_plain(state, transcribed);
        state.SetBytesProcessed(state.iterations() * bytes);
    });
    g_cases[name + "/floor"] = info;
    benchmark::RegisterBenchmark((name + "/floor").c_str(), [=](benchmark::State &state) {
        run_plain(state, floor);
        state.SetBytesProcessed(state.iterations() * bytes);
    });
}

// A scan of line_count raw lines handed in per_call lines at a time; the
// last call finishes it. The lines come from a buffer of capture_lines
// lines, used round and round: capture_lines = line_count is one long
// capture in memory, a small capture_lines the buffer a capture loop fills
// again before each call (so its lines are fresh in the cache).
void add_raw_scan(int width, int samples_per_pixel, int line_count, int per_call, int capture_lines)
{
    const std::string name =
        raw_scan_name(width, samples_per_pixel, line_count, per_call, capture_lines);
    const int stored = std::min(line_count, 768);
    case_info info;
    info.bytes_read = 256.0 * 6 * stored;
    info.rows = stored;
    info.expected_heap = 1;
    const std::size_t samples = samples_per_pixel == 4 ? 4 : 3;
    const std::size_t line_samples = samples * static_cast<std::size_t>(width);
    const auto source = [=] { return raw_lines(width, capture_lines, samples_per_pixel).data(); };
    // The first line of the call that starts at line first.
    const auto call_lines = [=](const std::uint16_t *buffer, int first) {
        return buffer + static_cast<std::size_t>(first % capture_lines) * line_samples;
    };
    add_case(
        name, info,
        [=]() -> long long {
            const std::uint16_t *buffer = source();
            int result = 0;
            for (int first = 0; first < line_count; first += per_call) {
                const int count = std::min(per_call, line_count - first);
                const int finish = first + count >= line_count ? 1 : 0;
                result =
                    f_set_pos(finish, call_lines(buffer, first), samples_per_pixel, width, count);
            }
            return result;
        },
        [=]() -> long long {
            const std::uint16_t *buffer = source();
            std::vector<unsigned char> scan_image(transcription::scan_image_bytes);
            for (int first = 0; first < line_count; first += per_call) {
                const int count = std::min(per_call, line_count - first);
                transcription::read_raw_lines(scan_image.data(), first == 0 ? 1 : 0,
                                              call_lines(buffer, first), samples_per_pixel, width,
                                              count);
            }
            return transcription::f_set_pos_cal(scan_image.data());
        },
        [=]() -> long long {
            const std::uint16_t *buffer = source();
            std::uint64_t sum = 0;
            for (int first = 0; first < stored; first += per_call) {
                const int count = std::min(per_call, stored - first);
                sum += floors::read_chosen_pixels(
                    reinterpret_cast<const unsigned char *>(call_lines(buffer, first)), 2 * samples,
                    width, count);
            }
            return static_cast<long long>(sum);
        });
}

// Where each of those files keeps its rows, as the library's directory
// reader finds them (outside the floor's timed loop).
struct strip {
    const unsigned char *first_row;
    int rows;
};

const std::vector<strip> &tiff_strips(int width, int rows, int rows_per_file)
{
    static std::map<std::vector<int>, std::unique_ptr<std::vector<strip>>> cache;
    return cached<std::vector<int>, std::vector<strip>>(cache, {width, rows, rows_per_file}, [=] {
        std::vector<strip> strips;
        for (const byte_block &file : tiff_files(width, rows, rows_per_file)) {
            vornelfocus::tiff_layout layout{};
            vornelfocus::describe_tiff(file.data(), file.size(), &layout);
            strips.push_back({file.data() + layout.strip_offset, layout.info.image_length});
        }
        return strips;
    });
}

// A scan of rows rows handed in as TIFF files of rows_per_file rows.
void add_tiff_scan(int width, int rows, int rows_per_file)
{
    const std::string name = tiff_scan_name(width, rows, rows_per_file);
    const int file_count = (rows + rows_per_file - 1) / rows_per_file;
    case_info info;
    info.bytes_read = 256.0 * 6 * std::min(rows, 768);
    info.rows = std::min(rows, 768);
    info.expected_heap = 1 + file_count; // the scan image, one record per file
    const auto files = [=] { return &tiff_files(width, rows, rows_per_file); };
    const auto strips = [=] { return &tiff_strips(width, rows, rows_per_file); };
    add_case(
        name, info,
        [=]() -> long long {
            const std::vector<byte_block> &f = *files();
            int result = 0;
            for (std::size_t i = 0; i < f.size(); ++i) {
                result = f_set_pos_tiff(i + 1 == f.size() ? 1 : 0, f[i].data());
            }
            return result;
        },
        [=]() -> long long {
            const std::vector<byte_block> &f = *files();
            std::vector<const unsigned char *> pointers;
            for (const byte_block &b : f) {
                pointers.push_back(b.data());
            }
            return transcription::scan_tiff(pointers.data(), static_cast<int>(pointers.size()));
        },
        [=]() -> long long {
            // The chosen pixels of every row, file by file.
            std::uint64_t sum = 0;
            for (const strip &s : *strips()) {
                sum += floors::read_chosen_pixels(s.first_row, 6, width, s.rows);
            }
            return static_cast<long long>(sum);
        });
}

void add_position_cal(int height)
{
    case_info info;
    info.bytes_read = 80.0 * 87 * 6;
    info.expected_heap = 0;
    const auto img = [=] { return image(256, height).data(); };
    add_case(
        position_cal_name(height), info,
        [=]() -> long long {
            return f_set_pos_cal(reinterpret_cast<const vornelfocus_image_header *>(img()));
        },
        [=]() -> long long { return transcription::f_set_pos_cal(img()); },
        [=]() -> long long { return static_cast<long long>(floors::read_band_lines(img())); });
}

// The columns cal_fpal reads at span level 50 (m - 1 ... W - m - 1, with
// m = W / 10) over the first 100 rows, and the bytes they hold.
struct focus_columns {
    int rows;
    std::size_t first;
    std::size_t used;
    case_info info;
};

focus_columns focus_value_columns(int width, int height)
{
    focus_columns c;
    c.rows = std::min(height, 100);
    const int margin = width / 10;
    c.first = static_cast<std::size_t>(margin - 1);
    c.used = static_cast<std::size_t>(width - margin) - c.first;
    c.info.bytes_read = 6.0 * static_cast<double>(c.used) * c.rows;
    c.info.expected_heap = 1;
    return c;
}

constexpr int focus_span_level = 50;

// The floor reads what cal_fpal must read: columns m - 1 ... W - m - 1 of
// the first 100 rows (only their means enter a difference), row by row.
void add_focus_value(
    int width, int height,
    vornelfocus::green_sum_kernel kernel = vornelfocus::green_sum_kernel::automatic,
    const std::string &kernel_name = "")
{
    const focus_columns columns = focus_value_columns(width, height);
    const int rows = columns.rows;
    const std::size_t first = columns.first;
    const std::size_t used = columns.used;
    const int span_level = focus_span_level;
    const auto img = [=] { return image(width, height).data(); };
    const std::string name = focus_value_name(width, height, kernel_name);
    add_case(
        name, columns.info,
        [=]() -> long long {
            vornelfocus::force_green_sum_kernel(kernel);
            const int value =
                cal_fpal(span_level, reinterpret_cast<const vornelfocus_image_header *>(img()));
            vornelfocus::force_green_sum_kernel(vornelfocus::green_sum_kernel::automatic);
            return value;
        },
        [=]() -> long long { return transcription::cal_fpal(span_level, img()); },
        [=]() -> long long {
            const unsigned char *row = img() + vornelfocus::header_size + 6 * first;
            std::uint64_t sum = 0;
            for (int r = 0; r < rows; ++r) {
                sum += floors::read_stream(row, 6 * used);
                row += 6 * static_cast<std::size_t>(width);
            }
            return static_cast<long long>(sum);
        });
}

// cal_fpal_report: cal_fpal's pass and the report's own look at the
// capture (its noise and clipped samples); the value must be cal_fpal's.
void add_focus_report(int width, int height)
{
    const int span_level = focus_span_level;
    const auto img = [=] { return image(width, height).data(); };
    add_case(
        focus_report_name(width, height), focus_value_columns(width, height).info,
        [=]() -> long long {
            vornelfocus_capture_report report{};
            report.size = sizeof report;
            const int value = cal_fpal_report(
                span_level, reinterpret_cast<const vornelfocus_image_header *>(img()), &report);
            return report.noise_value < 0 ? -1 : value;
        },
        [=]() -> long long { return transcription::cal_fpal(span_level, img()); },
        [=]() -> long long {
            return cal_fpal(span_level, reinterpret_cast<const vornelfocus_image_header *>(img()));
        });
}

// Five-sample sets that take every road through the interpolation.
constexpr int peak_sets[4][10] = {
    {0, 10, 10, 50, 20, 90, 30, 60, 40, 20},
    {-40, 10, -30, 50, -20, 90, -10, 60, 0, 20},
    {10, 3, 10, 8, 20, 5, 0, 1, 30, 2},
    {0, 5, 10, 9, 20, 9, 30, 9, 40, 5},
};

long long all_peaks(int (*peak)(int, int, int, int, int, int, int, int, int, int))
{
    long long sum = 0;
    for (const auto &s : peak_sets) {
        sum = sum * 131 + peak(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9]);
    }
    return sum;
}

void add_peak()
{
    case_info info;
    info.bytes_read = 4.0 * 40;
    info.expected_heap = 0;
    add_case(
        "cal_f_peak/sets:4", info,
        []() -> long long {
            long long sum = 0;
            for (const auto &s : peak_sets) {
                sum = sum * 131 +
                      cal_f_peak(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9]);
            }
            return sum;
        },
        []() -> long long { return all_peaks(transcription::cal_f_peak); },
        []() -> long long {
            std::uint64_t sum = 0;
            for (const auto &s : peak_sets) {
                sum += floors::read_peak_arguments(s);
            }
            return static_cast<long long>(sum);
        });
}

// Every case, in the order the summary's table lists them.
void register_all()
{
    for (int width : widths) {
        for (int spp : samples_per_pixel) {
            for (const scan_form &form : scan_forms) {
                add_raw_scan(width, spp, scan_lines, form.per_call, form.capture_lines);
            }
        }
    }
    for (int lines : growth_lines) {
        if (lines != scan_lines) { // the one-call form above has it
            add_raw_scan(growth_width, 3, lines, lines, lines);
        }
    }
    for (int per_call : growth_per_call) {
        if (per_call != scan_forms[0].per_call && per_call != scan_forms[1].per_call) {
            add_raw_scan(growth_width, 3, scan_lines, per_call, per_call);
        }
    }
    for (int width : widths) {
        add_tiff_scan(width, scan_lines, scan_lines);
    }
    add_tiff_scan(growth_width, scan_lines, 16);
    for (int height : position_heights) {
        add_position_cal(height);
    }
    for (int width : widths) {
        for (int height : focus_heights) {
            add_focus_value(width, height);
        }
    }
    // The kernels other targets use, measured here: SSE2 (32-bit x86,
    // Windows) and the portable loop (other processors).
    if (vornelfocus::green_sum_kernel_available(vornelfocus::green_sum_kernel::sse2)) {
        add_focus_value(widest, 100, vornelfocus::green_sum_kernel::sse2, "sse2");
    }
    add_focus_value(widest, 100, vornelfocus::green_sum_kernel::portable, "portable");
    for (int height : focus_heights) {
        add_focus_report(widest, height);
    }
    add_peak();
}

} // namespace

int main(int argc, char **argv)
{
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    summary_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    print_summary();
    return report_failures() == 0 ? 0 : 1;
}
