// The benchmark's cases in one place: the lists of sizes it runs and the
// names it gives them. Registration (bench_main.cpp) and the summary
// (summary.cpp) both read them, so a case renamed or dropped here is renamed
// or dropped in both.
#ifndef VORNELFOCUS_BENCH_CASES_H
#define VORNELFOCUS_BENCH_CASES_H

#include <string>

namespace bench {

// Source widths of the scans and of cal_fpal's images: the scan image's own
// width up to the widest line the scan takes.
inline constexpr int widths[] = {256, 1000, 2000, 5504};
inline constexpr int samples_per_pixel[] = {3, 4};
inline constexpr int widest = 5504;

// The scan in two forms: one long capture in memory handed in at once, and
// the capture loop, 16 lines a call from a 16-line capture buffer.
struct scan_form {
    const char *label;
    int per_call;
    int capture_lines;
};
inline constexpr scan_form scan_forms[] = {{"one call", 768, 768}, {"capture loop", 16, 16}};
inline constexpr int scan_lines = 768;

// How a scan of width 2000, 3 samples a pixel, grows with the lines handed
// in (one call) and with the lines per call (768 lines).
inline constexpr int growth_width = 2000;
inline constexpr int growth_lines[] = {192, 384, 768, 1536};
inline constexpr int growth_per_call[] = {1, 16, 768};

inline constexpr int focus_heights[] = {50, 100, 1000};
inline constexpr int position_heights[] = {192, 768};

inline std::string raw_scan_name(int width, int spp, int lines, int per_call, int capture_lines)
{
    std::string name = "f_set_pos/w:" + std::to_string(width) + "/spp:" + std::to_string(spp) +
                       "/lines:" + std::to_string(lines) + "/per_call:" + std::to_string(per_call);
    if (capture_lines != lines) {
        name += "/capture:" + std::to_string(capture_lines);
    }
    return name;
}

inline std::string raw_scan_name(int width, int spp, const scan_form &form)
{
    return raw_scan_name(width, spp, scan_lines, form.per_call, form.capture_lines);
}

inline std::string tiff_scan_name(int width, int rows, int rows_per_file)
{
    return "f_set_pos_tiff/w:" + std::to_string(width) + "/lines:" + std::to_string(rows) +
           "/per_file:" + std::to_string(rows_per_file);
}

inline std::string position_cal_name(int height)
{
    return "f_set_pos_cal/h:" + std::to_string(height);
}

inline std::string focus_value_name(int width, int height, const std::string &kernel = "")
{
    std::string name = "cal_fpal/w:" + std::to_string(width) + "/h:" + std::to_string(height);
    if (!kernel.empty()) {
        name += "/kernel:" + kernel;
    }
    return name;
}

// cal_fpal_report on the images of cal_fpal, at the widest width.
inline std::string focus_report_name(int width, int height)
{
    return "cal_fpal_report/w:" + std::to_string(width) + "/h:" + std::to_string(height);
}

} // namespace bench

#endif
