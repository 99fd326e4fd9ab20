// End-to-end tests of scan over many files and of scans that fail: every
// name is checked before any file is fed, each file is read and fed in
// turn, and a failed scan still draws its picture.
#include "tool_files.h"
#include "vornelfocus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstring>

namespace {

using namespace tool_tests;

fs::path scratch()
{
    return test_folder(VORNELFOCUS_TOOL_SCRATCH);
}

// Rows of a scene sharp around one row, in the reader's form.
std::vector<unsigned char> scene_rows(int width, int first_row, int rows, int sharp_row)
{
    return test_support::rgb48_tiff(width, rows,
                                    [&](int x, int y, int) {
                                        const int row = first_row + y;
                                        const bool sharp = std::abs(row - sharp_row) <= 12;
                                        return static_cast<std::uint16_t>(
                                            sharp ? 4000 + (x * 7919 + row * 104729) % 16000
                                                  : 12000 + (x + row) % 50);
                                    })
        .build();
}

// Many small files: each is read and fed in turn; the scan takes the first
// 768 rows and says which files it could not read.
TEST(ScanFiles, ManyFilesFedOneAfterAnother)
{
    const fs::path dir = scratch();
    constexpr int files = 200, rows_each = 4; // 800 rows offered
    std::vector<std::string> args = {"scan", "--json"};
    std::vector<unsigned short> all;
    for (int f = 0; f < files; ++f) {
        const std::vector<unsigned char> bytes = scene_rows(256, f * rows_each, rows_each, 400);
        args.push_back(write_bytes(dir / numbered("part", f), bytes).string());
        const auto *samples = reinterpret_cast<const unsigned short *>(bytes.data() + 8);
        all.insert(all.end(), samples, samples + 256 * 3 * rows_each);
    }
    const tool_run r = run_vornelfocus(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["rows"], VORNELFOCUS_SCAN_MAX_ROWS);
    EXPECT_EQ(j["result"], f_set_pos(1, all.data(), 3, 256, VORNELFOCUS_SCAN_MAX_ROWS));
    ASSERT_EQ(j["files"].size(), static_cast<std::size_t>(files));
    EXPECT_EQ(j["files"][files - 9]["rows_stored"], rows_each);
    EXPECT_EQ(j["files"][files - 8]["read"], false);
    EXPECT_EQ(j["files"][files - 1]["reason"], "not read: the scan already holds 768 rows");
}

// A missing name stops the scan before anything is fed: the refused file
// before it is not even looked at.
TEST(ScanFiles, AMissingNameStopsTheScanBeforeAnyFileIsFed)
{
    const fs::path dir = scratch();
    std::vector<unsigned char> compressed = scene_rows(256, 0, 300, 150);
    std::uint32_t directory = 0;
    std::memcpy(&directory, &compressed[4], 4);
    compressed[directory + 2 + 12 * 3 + 8] = 5; // the fourth entry, Compression: LZW
    const fs::path refused = write_bytes(dir / "refused.tif", compressed);
    const fs::path good = write_bytes(dir / "good.tif", scene_rows(256, 0, 300, 150));
    const std::string missing = (dir / "missing.tif").string();
    const tool_run r =
        run_vornelfocus({"scan", "--json", refused.string(), good.string(), missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vornelfocus scan: " + missing + ": No such file or directory\n");
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["error"], missing + ": No such file or directory");
}

// A scan too short to score is failed, leads with that, and is drawn.
TEST(ScanFiles, AFailedScanIsStillDrawn)
{
    const fs::path dir = scratch();
    const fs::path file = write_bytes(dir / "short.tif", scene_rows(256, 0, 128, 60));
    const fs::path picture = dir / "short.png";
    const tool_run r = run_vornelfocus({"scan", "--report", picture.string(), file.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("failed: the scan holds 128 rows, fewer than the 192 it needs", 0), 0u)
        << r.out;
    EXPECT_TRUE(fs::is_regular_file(picture));
    EXPECT_GT(fs::file_size(picture), 1000u);
    const tool_run j =
        run_vornelfocus({"scan", "--json", "--report", picture.string(), file.string()});
    const nlohmann::json doc = nlohmann::json::parse(j.out);
    EXPECT_EQ(doc["verdict"], "failed");
    EXPECT_EQ(doc["picture"], picture.string());
    EXPECT_TRUE(doc["focus_line"].is_null());
}

// A sweep with a capture missing has no answer, and is drawn with what it
// has.
TEST(ScanFiles, ASweepWithACaptureMissingIsStillDrawn)
{
    const fs::path dir = scratch();
    std::vector<std::string> args = {"sweep", "--json", "--report", (dir / "sweep.png").string()};
    for (int k = 0; k < 5; ++k) {
        const fs::path file = dir / numbered("c", k);
        if (k != 2) {
            write_bars(file, 300, 120, 100 * (k + 1));
        }
        args.insert(args.end(), {"--at", std::to_string(1000 + 100 * k), file.string()});
    }
    const tool_run r = run_vornelfocus(args);
    EXPECT_EQ(r.status, 1);
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["error"], "only 4 of the 5 captures are usable; a sweep needs five");
    EXPECT_EQ(j["verdict"], "failed");
    EXPECT_TRUE(j["best_setting"].is_null());
    EXPECT_EQ(j["picture"], (dir / "sweep.png").string());
    EXPECT_GT(fs::file_size(dir / "sweep.png"), 1000u);
}

} // namespace
