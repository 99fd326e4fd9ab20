// End-to-end tests of vornelfocus scan: the built program is run on files
// written here, and its standard output, standard error and exit status are
// checked against what a host gets from the library.
#include "cli_fixtures.h"

namespace {

using namespace cli_tests;

// --- scan ---------------------------------------------------------------

struct scan_case {
    const char *name;
    // The line the tool chooses may differ from this by at most 7 rows. For a split capture the
    // row counts from the top of the first file.
    int sharp_row;
    int files;       // the capture split into this many files, fed in order
    // A nonzero value is also passed on as --samples, so it has to be one of the two counts the
    // tool accepts.
    int raw_samples; // 0: TIFF files; 3 or 4: raw lines
};

// GoogleTest finds this overload through the parameter's type and prints the case by name; without
// it a failure would show the struct's raw bytes.
void PrintTo(const scan_case &c, std::ostream *out)
{
    *out << c.name;
}

class ScanFindsSharpBand : public ::testing::TestWithParam<scan_case> {};

// The tool may get the capture in pieces while the library gets it whole, so equal answers show
// that the joins between files do not move the chosen line.
TEST_P(ScanFindsSharpBand, AsTheHostWould)
{
    const scan_case c = GetParam();
    const fs::path dir = scratch();
    image img = focus_capture(600, 700, c.sharp_row);
    std::vector<std::string> args = {"scan"};
    if (c.raw_samples != 0) {
        args.insert(args.end(), {"--raw", "600", "--samples", std::to_string(c.raw_samples)});
    }
    // The division drops the remainder, which the last file takes up: 700 rows in 3 files become
    // 233, 233 and 234.
    const int per_file = img.height / c.files;
    for (int f = 0; f < c.files; ++f) {
        image part(img.width, f + 1 == c.files ? img.height - per_file * f : per_file);
        // One block copy moves all the rows of this part, which relies on the samples lying row
        // after row without padding. The factor 2 turns a count of 16-bit samples into bytes.
        std::memcpy(part.samples.data(), img.pixel(0, per_file * f), part.samples.size() * 2);
        const fs::path path =
            dir / ("part" + std::to_string(f) + (c.raw_samples ? ".raw" : ".tif"));
        args.push_back(c.raw_samples ? write_raw(path, part, c.raw_samples)
                                     : write_tiff(path, part));
    }
    const run_result r = run_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // stoi takes the leading number and ignores what follows it; output that does not start with a
    // number makes it throw, which fails the test.
    const int line = std::stoi(r.out);
    EXPECT_EQ(line, host_focus_line(img));
    EXPECT_LE(std::abs(line - c.sharp_row), 700 / 112 + 1) << "chosen line " << line;
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ScanFindsSharpBand,
                         ::testing::Values(scan_case{"one_tiff", 330, 1, 0},
                                           scan_case{"three_tiffs", 260, 3, 0},
                                           scan_case{"raw_rgb", 420, 1, 3},
                                           scan_case{"raw_rgb_ir", 300, 4, 4}),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

TEST(ScanJson, BandTableIsTheOneThatDecided)
{
    const fs::path dir = scratch();
    image img = focus_capture(300, 768, 400);
    // These ten rows must leave no trace in the figures: the document has to report 768 rows, not
    // 778, and the line the library finds in the first image alone.
    image broken(300, 10);
    const run_result r =
        run_tool({"scan", "--json", write_tiff(dir / "a.tif", img),
                  write_tiff(dir / "b.tif", broken, {.compression = COMPRESSION_LZW})});
    // The compressed file is refused, the scan goes on without it.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("b.tif: refused by the reader: This file compressed."), std::string::npos)
        << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["rows"], 768);
    EXPECT_EQ(j["result"], host_focus_line(img));
    EXPECT_EQ(j["focus_line"], j["result"]);
    ASSERT_EQ(j["files"].size(), 2u);
    EXPECT_EQ(j["files"][0]["accepted"], true);
    EXPECT_EQ(j["files"][0]["rows_stored"], 768);
    EXPECT_EQ(j["files"][1]["accepted"], false);
    EXPECT_EQ(j["files"][1]["message"], "This file compressed.");

    const auto &bands = j["bands"];
    ASSERT_EQ(bands.size(), 80u);
    // Serves as an index into the band list, so the list has to run in band order from 0.
    const int chosen = j["chosen_band"];
    EXPECT_EQ(bands[chosen]["start_line"], j["focus_line"]);
    double mean = 0.0;
    for (int k = 0; k < 80; ++k) {
        mean += bands[k]["sharpness"].get<double>();
        // Bands 0 and 79 count towards the mean but are left out of this comparison, and a tie
        // with the chosen band passes.
        if (k >= 1 && k <= 78 && k != chosen) {
            EXPECT_LE(bands[k]["final_weight"].get<double>(),
                      bands[chosen]["final_weight"].get<double>())
                << k;
        }
    }
    EXPECT_NEAR(j["sharpness_threshold"].get<double>(), mean / 80.0, 1e-9);
    // From 109 to 651 is 542 lines in 79 steps, a little under 7 lines a band. Both figures hold
    // for a scan of 768 rows.
    EXPECT_EQ(bands[0]["start_line"], 109);
    EXPECT_EQ(bands[79]["start_line"], 651);
    EXPECT_EQ(bands[chosen]["measured_weight"], 8.0) << "the chosen band is bright and sharp";
}

TEST(ScanReport, PictureHasTheScanImageHeight)
{
    const fs::path dir = scratch();
    image img = focus_capture(256, 500, 250);
    const fs::path png = dir / "scan.png";
    const run_result r = run_tool({"scan", "--report", png, write_tiff(dir / "a.tif", img)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(png_size(png).first, 1100);
    // Only a lower bound: 500 is the capture's own row count, and the picture must exceed it.
    EXPECT_GT(png_size(png).second, 500);
}

TEST(ScanRefusals, MessagesAndExitStatus)
{
    const fs::path dir = scratch();
    image img = focus_capture(300, 400, 200);
    const fs::path good = write_tiff(dir / "good.tif", img);
    const fs::path big_endian = write_tiff(dir / "be.tif", img, {.mode = "wb"});
    const fs::path truncated = dir / "short.tif";
    {
        const std::string bytes = slurp(good);
        // Half the file keeps the TIFF header but loses data it points to. The temporary stream
        // closes at the end of the statement, so the bytes are on disk before the tool runs.
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // 3606 bytes, where a line of 600 pixels with three 16-bit samples takes 3600: one pixel too
    // many for whole lines.
    std::ofstream(dir / "odd.raw", std::ios::binary) << std::string(601 * 6, '\0');
    // A PNG file's signature is all the reader looks at.
    std::ofstream(dir / "a.png", std::ios::binary) << "\x89PNG\r\n\x1a\n" << std::string(64, '\0');

    // Status 1 stands for an input that could not be used, 2 for a wrong command line. The message
    // need only occur somewhere in standard error.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"scan", (dir / "missing.tif").string()}, 1, "missing.tif: No such file or directory"},
        {{"scan", dir.string()},
         1,
         "is a directory: name the captures in it (" + dir.string() +
             "/*.tif); sweep and autofocus take a folder"},
        {{"scan", "/dev/null"},
         1,
         "/dev/null: refused by the reader: TIFF data lies outside the file. (the file is "
         "empty)\n"},
        {{"scan", big_endian}, 1, "be.tif: refused by the reader: This file isn't TIFF format."},
        {{"scan", (dir / "a.png").string()},
         1,
         "a.png: refused by the reader: This file isn't TIFF format. (a PNG file: a scan is fed "
         "TIFF files as a host feeds them, 16-bit RGB and uncompressed, or raw lines with --raw)"},
        {{"scan", truncated},
         1,
         "short.tif: refused by the reader: TIFF data lies outside the file."},
        {{"scan", "--raw", "600", (dir / "odd.raw").string()},
         1,
         "are not whole lines of 600 pixels"},
        {{"scan"}, 2, "needs at least one FILE"},
        {{"scan", "--raw", "0", good}, 2, "--raw needs a width of 1 or more"},
        {{"scan", "--raw", "300", "--samples", "5", good}, 2, "--samples must be 3 or 4"},
        {{"scan", "--fast", good}, 2, "unknown option '--fast'"},
    };
    for (const auto &c : cases) {
        const run_result r = run_tool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Every message on a line of its own, also the reader's that end
        // without a line feed.
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(line.rfind("vornelfocus scan: ", 0), 0u) << r.err;
        }
        EXPECT_EQ(r.err.back(), '\n');
    }
    // A refused file is left out and the scan still answers.
    const run_result mixed = run_tool({"scan", good, big_endian});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(std::stoi(mixed.out), host_focus_line(img));
}

// A file larger than the tool reads, or a device that never ends, is
// refused in one line before it fills the memory.
TEST(Inputs, EndlessOrHugeFilesAreRefused)
{
    const fs::path dir = scratch();
    const fs::path huge = dir / "huge.tif";
    {
        // Only three bytes are written; growing the file fills the rest with zeros, and the first
        // of them completes the little-endian TIFF mark.
        std::ofstream(huge, std::ios::binary) << "II*";
    }
    fs::resize_file(huge, std::uintmax_t{1} << 30); // sparse: no disk used
    const struct {
        std::vector<std::string> args;
        std::string stdin_path;
        const char *message;
    } cases[] = {
        {{"value", huge}, "", "huge.tif: larger than the"},
        {{"value", "--decode", "--json", huge}, "", "huge.tif: larger than the"},
        {{"scan", "--json", huge}, "", "huge.tif: larger than the"},
        {{"value", "/dev/zero"}, "", "/dev/zero: is not a regular file"},
        {{"value", "--json", "-"}, "/dev/zero", "-: the standard input runs on past the"},
    };
    for (const auto &c : cases) {
        const run_result r = run_tool(c.args, c.stdin_path);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err.rfind("vornelfocus " + c.args[0] + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // The size is tested before the third argument is read, as some cases have only two.
        if (c.args[1] == "--json" || (c.args.size() > 2 && c.args[2] == "--json")) {
            // With exceptions off, bad JSON comes back as a discarded value, so the assertion
            // below can show the output.
            const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << r.out;
            EXPECT_EQ(j["status"], 1);
        }
    }
}

} // namespace
