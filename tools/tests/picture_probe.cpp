// Draws both pictures with warnings about the whole and about single
// inputs, a confidence figure and captures beside the five, as the
// commands will once they give them: picture_probe SCAN_PICTURE PEAK_PICTURE.
#include "reports.h"

#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: picture_probe SCAN_PICTURE PEAK_PICTURE\n", stderr);
        return 2;
    }
    using namespace vftool;
    // Two pieces of one flat grey: 300 rows and then 100 more.
    const std::vector<std::uint16_t> lines(256 * 3 * 300, 20000);
    std::vector<scan_piece> pieces(2);
    for (int i = 0; i < 2; ++i) {
        pieces[i].label = i == 0 ? "first.raw" : "second.raw";
        pieces[i].data = reinterpret_cast<const unsigned char *>(lines.data());
        pieces[i].width = 256;
        pieces[i].line_count = i == 0 ? 300 : 100;
        pieces[i].size = static_cast<std::size_t>(pieces[i].line_count) * 256 * 6;
    }
    scan_outcome scan;
    std::string error;
    if (!run_scan(pieces, &scan, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    scan_picture picture;
    picture.title = "Probe scan";
    picture.inputs = {"first.raw", "second.raw"};
    picture.input_warnings = {{}, {{"dark", "second.raw is too dark to trust"}}};
    picture.warnings = {{"one", "first warning of the scan"},
                        {"two", "second warning of the scan"},
                        {"three", "third warning of the scan"}};
    peak_picture peak;
    peak.title = "Probe sweep";
    const int settings[5] = {10, 20, 30, 40, 50}, values[5] = {5, 30, 90, 40, 20};
    for (int i = 0; i < 5; ++i) {
        peak.samples[i] = {settings[i], values[i], "capture-" + std::to_string(settings[i]), {}};
    }
    peak.samples[2].warnings = {{"clipped", "capture-30 is clipped"}};
    peak.others = {{60, 10, "capture-60", {}}};
    peak.warnings = {{"shape", "the sweep's own warning"}};
    peak.confidence = 0.875;
    if (!write_scan_picture(argv[1], scan, picture, &error) ||
        !write_peak_picture(argv[2], peak, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
