// Draws both pictures with warnings about the whole and about single
// inputs, a confidence figure and a capture beside the five, as the
// commands give them: picture_probe SCAN_PICTURE PEAK_PICTURE.
#include "measure/scan.h"
#include "output/wording.h"
#include "peak_picture.h"
#include "scan_picture.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// Exit status 2 means wrong arguments, 1 that the scan or a picture failed, with the reason on
// standard error, and 0 that both pictures were written.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: picture_probe SCAN_PICTURE PEAK_PICTURE\n", stderr);
        return 2;
    }
    using namespace vftool;
    // Two pieces of one flat grey: 300 rows and then 100 more.
    const std::vector<std::uint16_t> lines(256 * 3 * 300, 20000);
    // Both pieces point at the start of lines. The second needs 256 * 3 * 100 = 76800 samples of
    // the 230400 held, so the one buffer serves both.
    const std::vector<line_piece> pieces = {{"first.raw", lines.data(), 3, 256, 300},
                                            {"second.raw", lines.data(), 3, 256, 100}};
    scan_run scan;
    std::string error;
    if (!run_line_scan(pieces, &scan, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    scan_picture_input picture;
    picture.title = "Probe scan";
    picture.headline = scan_headline(scan.report);
    picture.report = scan.report;
    // Borrowed from scan, which must stay alive and unchanged until write_scan_picture returns.
    picture.image = scan.image.data();
    picture.image_size = scan.image.size();
    for (const scan_file &f : scan.files) {
        picture.files.push_back({f.name, f.rows_before, f.rows_after, "", {}});
    }
    picture.files[1].warnings = {"second.raw is too dark to trust"};
    picture.warnings = {"first warning of the scan", "second warning of the scan",
                        "third warning of the scan"};

    const std::vector<int> settings = {10, 20, 30, 40, 50, 60};
    // The highest value, 90, belongs to setting 30 at index 2, so the warning put on captures[2]
    // below lands on the peak capture.
    const std::vector<int> values = {5, 30, 90, 40, 20, 10};
    peak_picture_input peak;
    peak.title = "Probe sweep";
    // The report carries its own size, set before cal_f_peak_report is handed the structure.
    peak.report.size = sizeof peak.report;
    cal_f_peak_report(static_cast<int>(settings.size()), settings.data(), values.data(), nullptr,
                      &peak.report);
    peak.headline = sweep_headline(peak.report, nullptr, settings);
    for (std::size_t i = 0; i < settings.size(); ++i) {
        peak_picture_capture c;
        c.setting = settings[i];
        c.value = values[i];
        c.name = "capture-" + std::to_string(settings[i]);
        peak.captures.push_back(c);
    }
    peak.captures[2].warnings = {"capture-30 is clipped"};
    peak.warnings = {"the sweep's own warning"};
    peak.confidence_words = confidence_words(peak.report.confidence_permille);
    // The scan picture is written first; when it fails, || skips the sweep picture and error keeps
    // the first reason.
    if (!write_scan_picture(argv[1], picture, &error) ||
        !write_peak_picture(argv[2], peak, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
