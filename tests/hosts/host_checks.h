// The checks that both host programs run: every export, called many times
// over, against answers known from small synthetic images. A host that
// declared the calling convention wrongly unbalances its stack on every
// call and fails (or crashes) long before the rounds are done.
//
// Api gives the exports as members callable as api.f_set_pos(...):
// function pointers found at run time, or wrappers of the linked imports.
#ifndef VORNELFOCUS_HOST_CHECKS_H
#define VORNELFOCUS_HOST_CHECKS_H

#include "vornelfocus.h"

#include "support/tiff_builder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

// The calling convention every export is declared with.
using f_set_pos_fn = int(VORNELFOCUS_CALL *)(int, const unsigned short *, int, int, int);
using f_set_pos_tiff_fn = int(VORNELFOCUS_CALL *)(int, const void *);
using f_set_pos_tiff_sized_fn = int(VORNELFOCUS_CALL *)(int, const void *, unsigned int);
using f_set_pos_cal_fn = int(VORNELFOCUS_CALL *)(const vornelfocus_image_header *);
using cal_fpal_fn = int(VORNELFOCUS_CALL *)(int, const vornelfocus_image_header *);
using cal_f_peak_fn = int(VORNELFOCUS_CALL *)(int, int, int, int, int, int, int, int, int, int);
using cal_fpal_report_fn = int(VORNELFOCUS_CALL *)(int, const vornelfocus_image_header *,
                                                   vornelfocus_capture_report *);
using cal_f_peak_report_fn = int(VORNELFOCUS_CALL *)(int, const int *, const int *,
                                                     const vornelfocus_capture_report *,
                                                     vornelfocus_sweep_report *);
using f_set_pos_cal_report_fn = int(VORNELFOCUS_CALL *)(const vornelfocus_image_header *,
                                                        vornelfocus_scan_report *);
using f_set_pos_report_fn = int(VORNELFOCUS_CALL *)(vornelfocus_scan_report *);
using f_set_pos_tiff_check_fn = int(VORNELFOCUS_CALL *)(const void *, unsigned int,
                                                        vornelfocus_tiff_report *);
using f_set_pos_copy_fn = int(VORNELFOCUS_CALL *)(vornelfocus_image_header *, unsigned int);
using vornelfocus_version_fn = int(VORNELFOCUS_CALL *)(void);
using vornelfocus_code_name_fn = const char *(VORNELFOCUS_CALL *)(int, int);
using vornelfocus_code_words_fn = const char *(VORNELFOCUS_CALL *)(int, int);
using vornelfocus_measure_report_fn = int(VORNELFOCUS_CALL *)(int, int,
                                                              const vornelfocus_image_header *,
                                                              const vornelfocus_region *,
                                                              vornelfocus_capture_report *);

inline void put_u16(std::vector<unsigned char> &bytes, std::size_t at, unsigned value)
{
    bytes[at] = static_cast<unsigned char>(value & 0xFF);
    bytes[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

inline void put_u32(std::vector<unsigned char> &bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] =
            static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
    }
}

// A 48-bit image, header and pixels in one block, every green sample green.
struct image48 {
    image48(int image_width, int image_height, unsigned green)
        : width(image_width), bytes(40 + 6 * static_cast<std::size_t>(image_width) *
                                             static_cast<std::size_t>(image_height))
    {
        put_u32(bytes, 0, 40);
        put_u32(bytes, 4, static_cast<std::uint32_t>(image_width));
        put_u32(bytes, 8, static_cast<std::uint32_t>(image_height));
        put_u16(bytes, 12, 1);
        put_u16(bytes, 14, 48);
        for (int y = 0; y < image_height; ++y) {
            for (int x = 0; x < image_width; ++x) {
                set_green(x, y, green);
            }
        }
    }
    void set_green(int x, int y, unsigned value)
    {
        put_u16(bytes,
                40 +
                    6 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) +
                    2,
                value);
    }
    // Line y becomes the sharpest and brightest line: 5000 and 15000 in turn.
    void make_sharp(int y)
    {
        for (int x = 0; x < width; ++x) {
            set_green(x, y, x % 2 == 0 ? 5000 : 15000);
        }
    }
    const vornelfocus_image_header *header() const
    {
        return reinterpret_cast<const vornelfocus_image_header *>(bytes.data());
    }

    int width;
    std::vector<unsigned char> bytes;
};

// Raw lines for f_set_pos: green as given, red and blue 7, and with 4
// samples a pixel a fourth sample that the library skips.
struct raw_lines {
    raw_lines(int line_width, int line_count, int pixel_samples, unsigned green)
        : width(line_width), samples(pixel_samples),
          data(static_cast<std::size_t>(line_width) * static_cast<std::size_t>(line_count) *
               static_cast<std::size_t>(pixel_samples))
    {
        for (int j = 0; j < line_count; ++j) {
            for (int p = 0; p < width; ++p) {
                unsigned short *px = pixel(p, j);
                px[0] = 7;
                px[1] = static_cast<unsigned short>(green);
                px[2] = 7;
                if (samples == 4) {
                    px[3] = 0xFFFF;
                }
            }
        }
    }
    unsigned short *pixel(int p, int j)
    {
        return &data[(static_cast<std::size_t>(j) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(p)) *
                     static_cast<std::size_t>(samples)];
    }
    void make_sharp(int j)
    {
        for (int p = 0; p < width; ++p) {
            pixel(p, j)[1] = static_cast<unsigned short>(p % 2 == 0 ? 5000 : 15000);
        }
    }

    int width;
    int samples;
    std::vector<unsigned short> data;
};

// A little-endian, uncompressed RGB TIFF file of 16-bit samples, in memory:
// green as given, red and blue 7.
inline std::vector<unsigned char> rgb48_tiff(int width, int height, unsigned green)
{
    return test_support::rgb48_tiff(width, height,
                                    [green](int, int, int channel) {
                                        return static_cast<std::uint16_t>(channel == 1 ? green : 7);
                                    })
        .build();
}

// Counts and reports answers that differ from the known ones.
struct tally {
    const char *host_name;
    long long calls = 0;
    int failures = 0;

    void expect(const char *what, int got, int expected)
    {
        ++calls;
        if (got != expected) {
            if (failures < 20) {
                std::fprintf(stderr, "%s: %s gave %d, expected %d\n", host_name, what, got,
                             expected);
            }
            ++failures;
        }
    }
};

// The inputs, built once and only read by the library.
struct inputs {
    image48 dark_192{256, 192, 0};
    image48 dark_768{256, 768, 0};
    image48 bright_300{256, 300, 65535};
    image48 sharp_at_78{256, 192, 1000};
    image48 narrow{255, 100, 0};
    image48 columns{256, 100, 0};
    raw_lines dark_lines{300, 192, 3, 0};
    raw_lines lines_with_sharp_78{256, 100, 4, 1000};
    std::vector<unsigned char> tiff_dark_192 = rgb48_tiff(256, 192, 0);
    std::vector<unsigned char> tiff_rest_92 = rgb48_tiff(256, 92, 1000);
    std::vector<unsigned char> tiff_no_rows = rgb48_tiff(256, 0, 0);
    image48 thirds{256, 3, 0};

    inputs()
    {
        sharp_at_78.make_sharp(78);
        lines_with_sharp_78.make_sharp(78);
        // Columns of green 0 and 1000 in turn: neighbouring column means
        // differ by 10,000 tenths everywhere.
        for (int y = 0; y < 100; ++y) {
            for (int x = 1; x < 256; x += 2) {
                columns.set_green(x, y, 1000);
            }
        }
        // Three rows whose column sums are not multiples of three: the means
        // in tenths truncate after the multiplication by 1/3.
        for (int x = 0; x < 256; ++x) {
            thirds.set_green(x, 0, static_cast<unsigned>((x * 37) % 101));
            thirds.set_green(x, 1, static_cast<unsigned>((x * 11) % 7));
            thirds.set_green(x, 2, static_cast<unsigned>(x % 5));
        }
    }
};

// The report functions, each with known answers in its record: a record
// laid out otherwise by the host than by the library shows in its fields
// (the doubles of a band above all).
template <class Api>
void run_report_round(const Api &api, const inputs &in, tally &t)
{
    // Each report answers its export's integer, on every input of the round.
    const image48 *images[] = {&in.dark_192, &in.dark_768, &in.bright_300, &in.sharp_at_78,
                               &in.narrow,   &in.columns,  &in.thirds};
    for (const image48 *image : images) {
        for (int span_level : {70, 71}) {
            vornelfocus_capture_report c{};
            c.size = sizeof c;
            t.expect("cal_fpal_report is cal_fpal",
                     api.cal_fpal_report(span_level, image->header(), &c),
                     api.cal_fpal(span_level, image->header()));
        }
        vornelfocus_scan_report s{};
        s.size = sizeof s;
        t.expect("f_set_pos_cal_report is f_set_pos_cal",
                 api.f_set_pos_cal_report(image->header(), &s), api.f_set_pos_cal(image->header()));
    }
    const int peak_sets[4][10] = {{0, 10, 10, 50, 20, 90, 30, 60, 40, 20},
                                  {30, 60, 0, 10, 40, 20, 20, 90, 10, 50},
                                  {0, 100, 10, 50, 20, 40, 30, 30, 40, 20},
                                  {0, -9999, 10, -9999, 20, -10000, 30, -9999, 40, -20000}};
    for (const auto &p : peak_sets) {
        const int settings[5] = {p[0], p[2], p[4], p[6], p[8]};
        const int values[5] = {p[1], p[3], p[5], p[7], p[9]};
        t.expect("cal_f_peak_report is cal_f_peak",
                 api.cal_f_peak_report(5, settings, values, nullptr, nullptr),
                 api.cal_f_peak(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]));
    }

    vornelfocus_capture_report capture{};
    capture.size = sizeof capture;
    t.expect("cal_fpal_report(70, columns)", api.cal_fpal_report(70, in.columns.header(), &capture),
             10000);
    t.expect("cal_fpal_report: value", capture.value, 10000);
    t.expect("cal_fpal_report: mean_green", capture.mean_green, 497); // 103 of 207 at 1000
    t.expect("cal_fpal_report: last_column", capture.last_column, 230);
    t.expect("cal_fpal_report: verdict", capture.verdict, VORNELFOCUS_VERDICT_CLEAR);
    t.expect("cal_fpal_report: next_step", capture.next_step, VORNELFOCUS_NEXT_NONE);
    t.expect("cal_fpal_report(narrow)", api.cal_fpal_report(70, in.narrow.header(), &capture),
             VORNELFOCUS_TOO_SMALL);
    t.expect("cal_fpal_report(narrow): cause", static_cast<int>(capture.cause),
             static_cast<int>(VORNELFOCUS_WARN_TOO_NARROW));

    const vornelfocus_region whole{0, 0, 256, 100};
    t.expect("vornelfocus_measure_report(fixed, columns)",
             api.vornelfocus_measure_report(VORNELFOCUS_MEASURE_FIXED, 70, in.columns.header(),
                                            &whole, &capture),
             10000);
    t.expect("vornelfocus_measure_report: last_column", capture.last_column, 230);
    // Columns 0 and 1000 in turn: a Sobel response spans two columns of the
    // same green, so the gradient sees nothing.
    t.expect("vornelfocus_measure_report(gradient, columns)",
             api.vornelfocus_measure_report(VORNELFOCUS_MEASURE_GRADIENT, 70, in.columns.header(),
                                            nullptr, &capture),
             0);
    t.expect("vornelfocus_measure_report(bad measure)",
             api.vornelfocus_measure_report(2, 70, in.columns.header(), nullptr, &capture),
             VORNELFOCUS_BAD_MEASURE);

    const int settings[6] = {0, 10, 20, 30, 40, 50};
    const int peaked[6] = {10, 50, 90, 60, 20, 5};
    const int rising[5] = {10, 20, 30, 40, 50};
    vornelfocus_sweep_report sweep{};
    sweep.size = sizeof sweep;
    t.expect("cal_f_peak_report(six)", api.cal_f_peak_report(6, settings, peaked, nullptr, &sweep),
             21);
    t.expect("cal_f_peak_report: used[4]", sweep.used[4], 4);
    t.expect("cal_f_peak_report: confidence", sweep.confidence_permille, 777);
    t.expect("cal_f_peak_report: verdict", sweep.verdict, VORNELFOCUS_VERDICT_CLEAR);
    t.expect("cal_f_peak_report(rising)",
             api.cal_f_peak_report(5, settings, rising, nullptr, &sweep), 40);
    t.expect("cal_f_peak_report(rising): next_step", sweep.next_step,
             VORNELFOCUS_NEXT_EXTEND_HIGHER);
    t.expect("cal_f_peak_report(rising): next_to", sweep.next_to, 80);
    t.expect("cal_f_peak_report(rising): ratio", sweep.ratio_permille, 5000);

    vornelfocus_scan_report scan{};
    scan.size = sizeof scan;
    t.expect("f_set_pos_cal_report(sharp line 78)",
             api.f_set_pos_cal_report(in.sharp_at_78.header(), &scan), 78);
    t.expect("f_set_pos_cal_report: chosen_band", scan.chosen_band, 30);
    t.expect("f_set_pos_cal_report: start line", scan.bands[30].start_line, 78);
    t.expect("f_set_pos_cal_report: measured weight", scan.bands[30].measured_weight == 8.0, 1);
    t.expect("f_set_pos_cal_report: brightness", scan.bands[79].brightness == 1000.0, 1);
    // The last scan of the round finished at 94 with 192 rows.
    t.expect("f_set_pos_report", api.f_set_pos_report(&scan), 94);
    t.expect("f_set_pos_report: has_scan", scan.has_scan, 1);
    t.expect("f_set_pos_report: rows_stored", scan.rows_stored, 192);
    t.expect("f_set_pos_report: final weight", scan.bands[39].final_weight == 79.5, 1);

    vornelfocus_tiff_report file{};
    file.size = sizeof file;
    const auto size_92 = static_cast<unsigned int>(in.tiff_rest_92.size());
    t.expect("f_set_pos_tiff_check(92 rows)",
             api.f_set_pos_tiff_check(in.tiff_rest_92.data(), size_92, &file),
             VORNELFOCUS_TIFF_ACCEPTED);
    t.expect("f_set_pos_tiff_check: rows", file.rows, 92);
    t.expect("f_set_pos_tiff_check(cut)",
             api.f_set_pos_tiff_check(in.tiff_rest_92.data(), size_92 - 5, &file),
             VORNELFOCUS_TIFF_OUTSIDE);
    t.expect("f_set_pos_tiff_check: message",
             std::strcmp(file.message, "TIFF data lies outside the file.\n"), 0);

    t.expect("f_set_pos_copy(no scan)", api.f_set_pos_copy(nullptr, 0), 0);
    t.expect("f_set_pos(open for a copy)", api.f_set_pos(0, in.dark_lines.data.data(), 3, 300, 10),
             VORNELFOCUS_SCAN_OPEN);
    t.expect("f_set_pos_copy(10 rows)", api.f_set_pos_copy(nullptr, 0), 40 + 10 * 256 * 6);
    t.expect("f_set_pos(finish the copied)",
             api.f_set_pos(1, in.dark_lines.data.data(), 3, 300, 182), 94);

    t.expect("vornelfocus_version", api.vornelfocus_version(),
             VORNELFOCUS_VERSION_MAJOR * 10000 + VORNELFOCUS_VERSION_MINOR * 100 +
                 VORNELFOCUS_VERSION_PATCH);
    t.expect(
        "vornelfocus_code_name(next, extend_lower)",
        std::strcmp(api.vornelfocus_code_name(VORNELFOCUS_KIND_NEXT, VORNELFOCUS_NEXT_EXTEND_LOWER),
                    "extend_lower"),
        0);
    t.expect("vornelfocus_code_words(warning, dark)",
             std::strcmp(api.vornelfocus_code_words(VORNELFOCUS_KIND_WARNING,
                                                    static_cast<int>(VORNELFOCUS_WARN_DARK)),
                         "mean green sample too low"),
             0);
    t.expect("vornelfocus_code_name(unknown)",
             std::strcmp(api.vornelfocus_code_name(VORNELFOCUS_KIND_TIFF, 99), ""), 0);
}

// One round: every export, each call with a known answer. Only the first
// round makes the call whose file is refused, to write its one message once.
template <class Api>
void run_round(const Api &api, const inputs &in, bool first_round, tally &t)
{
    t.expect("cal_f_peak(interior peak)", api.cal_f_peak(0, 10, 10, 50, 20, 90, 30, 60, 40, 20),
             21);
    t.expect("cal_f_peak(shuffled)", api.cal_f_peak(30, 60, 0, 10, 40, 20, 20, 90, 10, 50), 21);
    t.expect("cal_f_peak(peak at the end)", api.cal_f_peak(0, 100, 10, 50, 20, 40, 30, 30, 40, 20),
             0);
    t.expect("cal_f_peak(no usable value)",
             api.cal_f_peak(0, -9999, 10, -9999, 20, -10000, 30, -9999, 40, -20000),
             VORNELFOCUS_NO_PEAK);

    t.expect("f_set_pos_cal(dark 192 rows)", api.f_set_pos_cal(in.dark_192.header()), 94);
    t.expect("f_set_pos_cal(dark 768 rows)", api.f_set_pos_cal(in.dark_768.header()), 377);
    t.expect("f_set_pos_cal(bright 300 rows)", api.f_set_pos_cal(in.bright_300.header()), 147);
    t.expect("f_set_pos_cal(sharp line 78)", api.f_set_pos_cal(in.sharp_at_78.header()), 78);
    t.expect("f_set_pos_cal(null)", api.f_set_pos_cal(nullptr), VORNELFOCUS_TOO_SMALL);

    t.expect("cal_fpal(70, columns)", api.cal_fpal(70, in.columns.header()), 10000);
    t.expect("cal_fpal(71, columns)", api.cal_fpal(71, in.columns.header()), 10000);
    t.expect("cal_fpal(70, thirds)", api.cal_fpal(70, in.thirds.header()), 155);
    t.expect("cal_fpal(71, thirds)", api.cal_fpal(71, in.thirds.header()), 156);
    t.expect("cal_fpal(narrow)", api.cal_fpal(70, in.narrow.header()), VORNELFOCUS_TOO_SMALL);

    // A scan of one call, and one that comes up short.
    t.expect("f_set_pos(dark 192 lines)", api.f_set_pos(1, in.dark_lines.data.data(), 3, 300, 192),
             94);
    t.expect("f_set_pos(dark 191 lines)", api.f_set_pos(1, in.dark_lines.data.data(), 3, 300, 191),
             -10);

    // A scan through all three entry points: 100 raw lines of 4 samples a
    // pixel with line 78 sharp, then 92 rows from a TIFF file.
    t.expect("f_set_pos(open)", api.f_set_pos(0, in.lines_with_sharp_78.data.data(), 4, 256, 100),
             VORNELFOCUS_SCAN_OPEN);
    t.expect("f_set_pos_tiff(append)", api.f_set_pos_tiff(0, in.tiff_rest_92.data()),
             VORNELFOCUS_SCAN_OPEN);
    if (first_round) {
        // The directory's last entry one byte short: refused, the scan is
        // left as it was.
        const auto short_size = static_cast<unsigned int>(in.tiff_rest_92.size() - 5);
        t.expect("f_set_pos_tiff_sized(refused)",
                 api.f_set_pos_tiff_sized(0, in.tiff_rest_92.data(), short_size),
                 VORNELFOCUS_SCAN_OPEN);
    }
    const auto no_rows_size = static_cast<unsigned int>(in.tiff_no_rows.size());
    t.expect("f_set_pos_tiff_sized(finish)",
             api.f_set_pos_tiff_sized(1, in.tiff_no_rows.data(), no_rows_size), 78);

    const auto size_192 = static_cast<unsigned int>(in.tiff_dark_192.size());
    t.expect("f_set_pos_tiff_sized(dark 192 rows)",
             api.f_set_pos_tiff_sized(1, in.tiff_dark_192.data(), size_192), 94);
    t.expect("f_set_pos_tiff(dark 192 rows)", api.f_set_pos_tiff(1, in.tiff_dark_192.data()), 94);

    run_report_round(api, in, t);
}

template <class Api>
void run_rounds(const Api &api, const inputs &in, int rounds, tally &t)
{
    for (int r = 0; r < rounds; ++r) {
        run_round(api, in, r == 0, t);
    }
}

} // namespace host

#endif
