// The position scan's protocol: the input becomes a sequence of f_set_pos,
// f_set_pos_tiff and f_set_pos_tiff_sized calls (the same calls on a scan
// record of the target's own, scan_checks.h) with varying finish flags,
// widths (below 1 and above 5,504 included), sample counts, line counts,
// TIFF files of accepted and refused forms, and heap requests that fail.
//
// Every buffer holds exactly what the caller contract asks for (width x
// samples x line_count samples, a complete file), so the sanitizers see any
// read beyond it. A model of the scan predicts after each call whether a
// scan is open, how many rows it holds, the rows' contents, and the heap
// blocks alive.
//
// Per call an operation byte: the kind in bits 0-1 (0 or 3 raw lines, 1
// TIFF, 2 bounded TIFF), the finish choice in bits 2-4, a failing heap
// request in bits 5-6, and in bit 7 a jump of the open scan to 20 rows
// below its cap; then the call's own fields.
#include "fuzz_input.h"
#include "scan_checks.h"

#include "support/tiff_builder.h"
#include "vornelfocus.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace fuzz_support;
using test_support::tiff_builder;

namespace {

// Sizes are kept small where they change nothing: a call's lines or pixels
// stop at these totals, but one line of any width always fits, so widths
// past the working line are still met. Many narrow lines reach the 768-row
// cap as well as a few wide ones do.
constexpr std::size_t most_line_samples = std::size_t{1} << 14;
constexpr std::size_t most_tiff_pixel_bytes = std::size_t{1} << 15;
constexpr int most_calls = 8;
constexpr int jump_rows = scan_max_rows - 20;

// What the model knows of the scan.
struct model {
    bool open = false;
    int rows = 0;
};

std::uint16_t sample_value(std::uint8_t seed, long long line, long long pixel, int channel)
{
    return static_cast<std::uint16_t>(seed * 257 + line * 31 + pixel * 7 + channel * 3);
}

int pick_width(input &in)
{
    static const int unusual[] = {0,   -1,  INT_MIN, INT_MAX, 1,    2,   255,
                                  256, 257, 5503,    5504,    5505, 8000};
    // Modes 4 to 7 are narrow widths too: lines of a few pixels are cheap
    // and meet the same code as wide ones, which keep a mode of their own.
    const std::uint8_t mode = in.u8();
    switch (mode % 8) {
    case 0:
        return unusual[in.u8() % (sizeof unusual / sizeof unusual[0])];
    case 2:
        return 1 + in.u16() % 9000;
    case 3:
        return 256;
    default:
        return 1 + in.u8() % 64;
    }
}

// Source pixel that output pixel i of a stored row shows.
long long chosen_pixel(int width, int i)
{
    return (static_cast<long long>(i) * (width - 1)) / 256;
}

// A line or row count from least to most - 1: with the top five bits set
// any, else one of a few around 0 (below least as least), which is all most
// calls need: the rows a call loads are most of what it costs, so a whole
// scan's worth comes one call in 32, and a scan gets near its 768 rows by
// the operation's jump bit instead.
int pick_count(std::uint16_t v, int least, int most)
{
    if ((v & 0xF800) == 0xF800) {
        return least + static_cast<int>((v & 0x07FF) % static_cast<unsigned>(most - least));
    }
    const int few = static_cast<int>(v % 12) - 2;
    return few < least ? least : few;
}

// Rows one run may store before its calls are held to a few lines each:
// loading rows is what a run costs, and the fuzzer favours the runs that
// load the most, which would make most runs whole scans.
constexpr int most_rows_a_run = 64;

int lines_allowed(int rows_stored)
{
    const int left = most_rows_a_run - rows_stored;
    return left > 10 ? left : 10;
}

// Lines that fit the total, at least one.
int lines_within(std::size_t line_size, int lines, std::size_t total)
{
    const std::size_t most = total / line_size;
    return static_cast<std::size_t>(lines) <= most ? lines
                                                   : (most > 0 ? static_cast<int>(most) : 1);
}

// Rows the open scan holds from first on, against the samples that the
// source rows give: all of them for a few rows, else the first two, the
// middle one and the last two, which a misplaced or miscounted row shows.
template <typename Source>
void check_stored_rows(int first, int count, int width, Source source)
{
    for (int j = 0; j < count; ++j) {
        if (count > 8 && j >= 2 && j < count - 2 && j != count / 2) {
            continue;
        }
        const unsigned char *row = scan_row(first + j);
        for (int i = 0; i < vornelfocus::scan_width; ++i) {
            for (int c = 0; c < 3; ++c) {
                std::uint16_t stored;
                std::memcpy(&stored, row + 6 * i + 2 * c, 2);
                FUZZ_CHECK(stored == source(j, chosen_pixel(width, i), c));
            }
        }
    }
}

// One call's source: what it will store when it is loaded, and the call.
struct raw_call {
    int samples_per_pixel = 3;
    int width = 0;
    int line_count = 0;
    std::uint8_t seed = 0;
    std::unique_ptr<std::uint16_t[]> lines;
    bool null_lines = false;
};

raw_call make_raw_call(input &in, int most_lines)
{
    static const int samples_choices[] = {3, 4, 0, 5, -1, 4};
    raw_call call;
    call.samples_per_pixel = samples_choices[in.u8() % 6];
    call.width = pick_width(in);
    call.line_count = pick_count(in.u16(), -50, 1050);
    call.line_count = call.line_count < most_lines ? call.line_count : most_lines;
    call.seed = in.u8();
    call.null_lines = (call.seed & 0x0F) == 0x0F;
    const std::size_t samples = call.samples_per_pixel == 4 ? 4 : 3;
    std::size_t total = 0;
    if (call.width >= 1 && call.line_count >= 1) {
        if (call.width > 9000) {
            call.width = 9000; // INT_MAX: a width past the working line
        }
        const std::size_t line_samples = static_cast<std::size_t>(call.width) * samples;
        call.line_count = lines_within(line_samples, call.line_count, most_line_samples);
        total = line_samples * static_cast<std::size_t>(call.line_count);
    }
    call.lines.reset(new std::uint16_t[total]);
    std::uint16_t *sample = call.lines.get();
    for (int j = 0; total > 0 && j < call.line_count; ++j) {
        for (int p = 0; p < call.width; ++p) {
            for (std::size_t c = 0; c < samples; ++c) {
                *sample++ = sample_value(call.seed, j, p, static_cast<int>(c));
            }
        }
    }
    return call;
}

// A file of one of these forms; the first few are accepted.
enum tiff_form {
    form_rgb,
    form_black_is_zero,
    form_offset_table,
    form_big_endian,
    form_compressed,
    form_bit_sizes_differ,
    form_two_planes,
    form_no_strip_offsets,
    form_white_is_zero,
    form_five_colors,
    form_count
};

struct tiff_call {
    std::vector<unsigned char> file;
    bool accepted = false;
    int width = 0;
    int length = 0;
    std::uint8_t seed = 0;
};

tiff_call make_tiff_call(input &in, int most_rows)
{
    tiff_call call;
    const auto form = static_cast<tiff_form>(in.u8() % form_count);
    call.width = pick_width(in);
    call.length = pick_count(in.u16(), 0, 1000);
    call.length = call.length < most_rows ? call.length : most_rows;
    call.seed = in.u8();
    if (call.width > 9000) {
        call.width = 9000; // INT_MAX: a width past the working line
    }
    const std::size_t row_bytes = static_cast<std::size_t>(call.width > 0 ? call.width : 0) * 6;
    if (row_bytes > 0 && call.length > 0) {
        call.length = lines_within(row_bytes, call.length, most_tiff_pixel_bytes);
    }
    const int rows = call.width > 0 ? call.length : 0;
    const std::uint8_t seed = call.seed;
    std::vector<unsigned char> pixels(row_bytes * static_cast<std::size_t>(rows));
    unsigned char *sample = pixels.data();
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < call.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const std::uint16_t v = sample_value(seed, y, x, c);
                std::memcpy(sample, &v, 2);
                sample += 2;
            }
        }
    }

    using namespace test_support;
    tiff_builder b;
    b.pixels(std::move(pixels))
        .entry(tag_width, tiff_long, 1, static_cast<std::uint32_t>(call.width))
        .entry(tag_length, tiff_long, 1, static_cast<std::uint32_t>(call.length));
    if (form == form_bit_sizes_differ) {
        b.entry_at_shorts(tag_bits, tiff_short, {16, 16, 8});
    } else if (form == form_five_colors) {
        b.entry_at_shorts(tag_bits, tiff_short, {16, 16, 16, 16, 16});
    } else {
        b.entry_at_shorts(tag_bits, tiff_short, {16, 16, 16});
    }
    b.entry_short(tag_compression, form == form_compressed ? 5 : 1);
    b.entry_short(tag_photometric,
                  form == form_black_is_zero ? 1 : (form == form_white_is_zero ? 0 : 2));
    if (form == form_offset_table) {
        b.strip_offset_table(3, static_cast<std::uint32_t>(row_bytes));
    } else if (form != form_no_strip_offsets) {
        b.entry_pixel_offset(tag_strip_offsets, tiff_long, 1);
    }
    b.entry_short(tag_planar, form == form_two_planes ? 2 : 1);
    if (form == form_big_endian) {
        b.magic(0x4D4D, 0x2A00);
    }
    call.file = b.build();

    const bool form_accepted =
        form == form_rgb || form == form_black_is_zero || form == form_offset_table;
    // Rows need a width and a strip offset; a file without rows needs neither.
    call.accepted = form_accepted && (call.length == 0 || call.width >= 1);
    if (form == form_no_strip_offsets) {
        call.accepted = call.length == 0;
    }
    return call;
}

int pick_finish(std::uint8_t op)
{
    // One call in eight finishes: a new scan costs a 1.5 MB block.
    static const int choices[] = {0, 0, 0, 1, 2, -1, 0, 0};
    return choices[(op >> 2) & 7];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    input in(data, size);
    // Every run starts from an open, empty scan: opening one takes a 1.5 MB
    // block and closing it scores its bands, so the scan a run leaves open
    // is the next run's, emptied; runs open and finish scans of their own
    // as their calls say.
    vornelfocus::heap_fail_request(-1);
    if (!scan_is_open()) {
        FUZZ_CHECK(scan_lines(0, nullptr, 3, 0, 0) == VORNELFOCUS_SCAN_OPEN);
    }
    set_scan_rows(0);
    const long long live_before = vornelfocus::heap_live_blocks() - 1;
    model scan{true, 0};
    int rows_stored = 0; // by this run's calls, for the budget

    for (int n = 0; n < most_calls && !in.empty(); ++n) {
        const std::uint8_t op = in.u8();
        if ((op & 0x80) != 0 && scan.open && scan.rows < jump_rows) {
            // As if earlier calls had stored rows up to near the cap.
            set_scan_rows(jump_rows);
            scan.rows = jump_rows;
        }
        const int kind = (op & 3) % 3;
        const int finish = pick_finish(op);
        const int failing = (op >> 5) & 3; // 2: this call's first request fails, 3: its second
        const int rows_before = scan.open ? scan.rows : 0;
        // The last row stored before the call, which the call must not touch.
        const std::uint64_t earlier = rows_before > 0 ? hash_rows(rows_before - 1, 1) : 0;

        // The call's heap requests in order: the scan image when no scan is
        // open, then the tiff_info record for a file.
        const int requests = (scan.open ? 0 : 1) + (kind == 0 ? 0 : 1);
        const int failed = failing >= 2 ? failing - 2 : -1;
        const bool image_refused = !scan.open && failed == 0;
        const bool record_refused = kind != 0 && failed == requests - 1 && failed >= 0;
        if (failed >= 0) {
            vornelfocus::heap_fail_request(failed);
        }

        int result = 0;
        int stored = 0;
        raw_call raw;
        tiff_call tiff;
        if (kind == 0) {
            raw = make_raw_call(in, lines_allowed(rows_stored));
            const std::uint16_t *lines = raw.null_lines ? nullptr : raw.lines.get();
            result = scan_lines(finish, lines, raw.samples_per_pixel, raw.width, raw.line_count);
            if (raw.width >= 1 && lines != nullptr && raw.line_count >= 1) {
                stored = raw.line_count;
            }
        } else {
            tiff = make_tiff_call(in, lines_allowed(rows_stored));
            bool loads = tiff.accepted;
            if (kind == 1) {
                result = scan_tiff(finish, tiff.file.data(), false, 0);
            } else {
                // Cut the file short now and then: the last 4 bytes (the
                // next directory's offset) are never needed, any more are.
                const std::uint8_t cut = in.u8() % 8;
                const std::size_t full = tiff.file.size();
                const std::size_t kept =
                    cut == 1 ? full - 4 : (cut == 2 ? full - 5 : (cut == 3 ? full / 2 : full));
                if (kept < full - 4) {
                    loads = false;
                }
                const std::unique_ptr<unsigned char[]> block(new unsigned char[kept]);
                std::memcpy(block.get(), tiff.file.data(), kept);
                result = scan_tiff(finish, block.get(), true, static_cast<unsigned int>(kept));
            }
            if (loads) {
                stored = tiff.length;
            }
        }
        vornelfocus::heap_fail_request(-1);

        if (image_refused) {
            FUZZ_CHECK(result == VORNELFOCUS_NO_MEMORY);
            check_closed(live_before);
            continue;
        }
        if (record_refused) {
            stored = 0;
        }
        const int room = scan_max_rows - rows_before;
        const int added = stored < room ? stored : room;
        const int rows_after = rows_before + added;
        if (finish == 1) {
            check_position(result, rows_after);
            check_closed(live_before);
            scan = model{};
            continue;
        }
        FUZZ_CHECK(result == VORNELFOCUS_SCAN_OPEN);
        FUZZ_CHECK(open_scan_rows() == rows_after);
        FUZZ_CHECK(vornelfocus::heap_live_blocks() == live_before + 1);
        FUZZ_CHECK(rows_before == 0 || hash_rows(rows_before - 1, 1) == earlier);
        if (kind == 0) {
            const std::uint8_t seed = raw.seed;
            check_stored_rows(rows_before, added, raw.width, [seed](int j, long long p, int c) {
                return sample_value(seed, j, p, c);
            });
        } else {
            const std::uint8_t seed = tiff.seed;
            check_stored_rows(rows_before, added, tiff.width, [seed](int j, long long p, int c) {
                return sample_value(seed, j, p, c);
            });
        }
        scan.open = true;
        scan.rows = rows_after;
        rows_stored += added;
    }
    if (scan.open) {
        FUZZ_CHECK(open_scan_rows() == scan.rows);
        FUZZ_CHECK(vornelfocus::heap_live_blocks() == live_before + 1);
    } else {
        check_closed(live_before);
    }
    return 0;
}
