// End-to-end tests of the sweep as people have their captures: a folder,
// a list, --at, in any mix, in setting order; a setting twice; a region;
// and the library's verdict in the text, the JSON, the CSV and the exit
// status.
#include "inputs/capture_list.h"
#include "tool_files.h"
#include "vornelfocus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <fstream>
#include <optional>

namespace {

using namespace tool_tests;

fs::path scratch()
{
    return test_folder(VORNELFOCUS_TOOL_SCRATCH);
}

// The two tables are read by the same index k: setting 1000 goes with amplitude 100, and setting
// 1200 with 900, the highest. Tests that shuffle k must shuffle both together, or a capture gets
// the wrong sharpness.
const int settings[5] = {1000, 1100, 1200, 1300, 1400};
const int amplitudes[5] = {100, 400, 900, 500, 200}; // values 1000 4000 9000 5000 2000

// The expected answer comes from the library itself, so these tests check that the tool passes the
// right pairs on, not the arithmetic of the peak. The ten arguments repeat the two tables above by
// hand, each value ten times its amplitude, and must change with them.
int expected_best()
{
    return cal_f_peak(1000, 1000, 1100, 4000, 1200, 9000, 1300, 5000, 1400, 2000);
}

// The settings of the table's rows, in the order printed.
std::vector<int> table_settings(const std::string &out)
{
    std::vector<int> order;
    for (const std::string &line : lines_of(out)) {
        int setting = 0;
        // A table row is known by two signs: it starts with a number, and it names a tif. The
        // first rules out a line such as "best setting: ...", where %d fails on the letter; the
        // second rules out lines that merely begin with a figure. Repeated settings are kept, so a
        // row printed twice shows up.
        if (std::sscanf(line.c_str(), "%d", &setting) == 1 &&
            line.find("tif") != std::string::npos) {
            order.push_back(setting);
        }
    }
    return order;
}

TEST(SweepInputs, SettingFromTheLastNumberOfTheName)
{
    const struct {
        const char *name;
        std::optional<int> setting;
    } cases[] = {
        {"capture-1000.tif", 1000},
        {"/a/b7/capture_0350.TIFF", 350},
        {"f2_at_-350.tif", -350},
        {"capture--50.png", -50},
        {"-20.tif", -20},
        {"a1b2.tif", 2},
        {"lens3_1200mm_.tif", 1200},
        {"capture.tif", std::nullopt},
        {"99999999999.tif", std::nullopt},
        // A dash after a letter of any script is no minus sign; after a
        // separator (_, space, ., =, -) it is.
        {"画像-1400.tif", 1400},
        {"中-1500.tif", 1500},
        {"Schärfe-1400.tif", 1400},
        {"снимок-20.png", 20},
        {"صورة-30.tif", 30},
        {"εικόνα-40.tif", 40},
        {"画像_-1400.tif", -1400},
        {"画像 -1400.tif", -1400},
        {"画像.-1400.tif", -1400},
        {"focus=-75.tif", -75},
    };
    for (const auto &c : cases) {
        int setting = 0;
        const bool found = vftool::setting_from_name(c.name, &setting);
        EXPECT_EQ(found, c.setting.has_value()) << c.name;
        if (found && c.setting) {
            EXPECT_EQ(setting, *c.setting) << c.name;
        }
    }
}

// Which names hold a decimal setting (a usage error in a folder, where the
// last number alone would be its fraction), and which only look like one.
TEST(SweepInputs, DecimalSettingsInNames)
{
    const struct {
        const char *name;
        bool decimal;
    } cases[] = {
        {"z_1.5um.tif", true},          {"z_-0.25.tif", true},       {"stack/z_12.50um.TIF", true},
        {"focus_0.5.png", true},        {"img_001.1000.tif", false}, {"capture.1000.tif", false},
        {"v2_capture-1000.tif", false}, {"a1.b2.tif", false},        {"capture-1000.tif", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vftool::name_holds_decimal(c.name), c.decimal) << c.name;
    }
}

// A folder, a list and --at given out of order all give the same sweep, its
// table in setting order.
TEST(SweepInputs, FolderListAndAtGiveOneSweepInSettingOrder)
{
    const fs::path dir = scratch();
    const fs::path folder = dir / "captures";
    fs::create_directories(folder);
    std::vector<fs::path> files;
    for (const int k : {3, 0, 4, 1, 2}) { // made out of order
        write_bars(folder / numbered("capture-", settings[k]), 300, 120, amplitudes[k]);
    }
    for (int k = 0; k < 5; ++k) {
        files.push_back(folder / numbered("capture-", settings[k]));
    }
    std::ofstream(folder / "notes-2.txt") << "not a capture\n";
    write_bars(folder / ".hidden-1250.tif", 300, 120, 5000);
    {
        std::ofstream list(dir / "list.csv");
        list << "setting,file\n# the sweep of this morning\n\n";
        for (const int k : {4, 2, 0, 3, 1}) {
            list << settings[k] << ", captures/capture-" << settings[k] << ".tif\n";
        }
    }
    std::vector<std::string> at = {"sweep"};
    for (const int k : {2, 4, 0, 1, 3}) {
        at.insert(at.end(), {"--at", std::to_string(settings[k]), files[k].string()});
    }
    // The files themselves, as the shell expands captures/*.tif: each was
    // "Not a directory".
    std::vector<std::string> named = {"sweep"};
    for (const int k : {2, 4, 0, 1, 3}) {
        named.push_back(files[k].string());
    }
    const std::vector<std::vector<std::string>> ways = {
        {"sweep", folder.string()},
        named,
        {"sweep", "--list", (dir / "list.csv").string()},
        at,
        // Mixed: two by hand, the rest from a list of theirs.
        {"sweep", "--at", "1000", files[0].string(), "--at", "1400", files[4].string(), "--list",
         [&] {
             std::ofstream(dir / "three.csv") << "1100,captures/capture-1100.tif\n"
                                                 "1200,captures/capture-1200.tif\n"
                                                 "1300,captures/capture-1300.tif\n";
             return (dir / "three.csv").string();
         }()},
        // As spreadsheets save it: quoted fields, a semicolon or a tab.
        {"sweep", "--list",
         [&] {
             std::ofstream(dir / "sheet.csv") << "\"setting\";\"file\"\r\n"
                                                 "1000;\"captures/capture-1000.tif\"\r\n"
                                                 "\"1100\",\"captures/capture-1100.tif\"\r\n"
                                                 "1200\tcaptures/capture-1200.tif\r\n"
                                                 "1300;captures/capture-1300.tif\r\n"
                                                 "1400 ; captures/capture-1400.tif\r\n";
             return (dir / "sheet.csv").string();
         }()},
    };
    for (const auto &args : ways) {
        const tool_run r = run_vornelfocus(args);
        ASSERT_EQ(r.status, 0) << args[1] << "\n" << r.err;
        // The folder's numbered file of another kind is said to be skipped.
        EXPECT_EQ(r.err, args[1] == folder.string()
                             ? "vornelfocus sweep: " + (folder / "notes-2.txt").string() +
                                   ": warning: skipped: not a .tif, .tiff, .png, .jpg or .jpeg "
                                   "file (--pattern takes a folder's files by their names alone)\n"
                             : "")
            << args[1];
        EXPECT_EQ(table_settings(r.out), std::vector<int>(settings, settings + 5)) << r.out;
        EXPECT_NE(r.out.find(numbered("best setting: ", expected_best(), " ")), std::string::npos)
            << r.out;
    }
}

// Names as cameras' programs write them: the last number is not the
// setting (scan2_z0100_c1.tif), or the setting is a decimal (z_12.5um.tif).
// Both were "setting 1 is given twice" with nothing said of whole numbers
// or --list; --pattern takes the setting from its one group and --scale
// makes decimals whole. A folder named like a capture was skipped without
// a word.
TEST(SweepInputs, SettingsFromNamesByAPattern)
{
    const fs::path dir = scratch();
    const fs::path scans = dir / "scans";
    const fs::path microns = dir / "microns";
    fs::create_directories(scans);
    fs::create_directories(microns);
    // Tenths whose last digits differ were taken at 1 to 5 without a word.
    const fs::path tenths = dir / "tenths";
    fs::create_directories(tenths);
    const char *const decimals[5] = {"12.0", "12.5", "13.0", "13.5", "14.0"};
    for (int k = 0; k < 5; ++k) {
        write_bars(tenths / ("z_1." + std::to_string(k + 1) + "um.tif"), 300, 120, amplitudes[k]);
        write_bars(scans / numbered("scan2_z0", settings[k] / 10, "_c1.tif"), 300, 120,
                   amplitudes[k]);
        write_bars(microns / ("z_" + std::string(decimals[k]) + "um.tif"), 300, 120, amplitudes[k]);
    }
    fs::create_directories(scans / "scan2_z0500_c1.tif"); // a folder named like a capture
    const std::string hint = "settings are whole numbers, by default the last number in each "
                             "name: give the names' own with --pattern REGEX";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err; // a part of standard error
        std::vector<int> settings;
    } cases[] = {
        {{"sweep", scans.string()}, 2, "setting 1 is given twice", {}},
        {{"sweep", scans.string()}, 2, hint, {}},
        {{"sweep", scans.string()}, 2, "or list the captures with --list FILE", {}},
        {{"sweep", microns.string()}, 2, ".0um.tif: the setting in its name, 1", {}},
        {{"sweep", tenths.string()}, 2, "um.tif: the setting in its name, 1.", {}},
        {{"sweep", tenths.string()},
         2,
         ", is a decimal number, and settings are whole numbers (its last number alone, ",
         {}},
        {{"sweep", tenths.string()},
         2,
         " would be taken): give --pattern '(-?[\\d.]+)um' --scale 10 to take it times that",
         {}},
        {{"sweep", "--pattern", "(-?[\\d.]+)um", "--scale", "10", tenths.string()},
         0,
         "",
         {11, 12, 13, 14, 15}},
        {{"sweep", "--pattern", "z(\\d+)_c1", scans.string()},
         0,
         (scans / "scan2_z0500_c1.tif").string() +
             ": warning: skipped: a folder, not a capture file",
         {100, 110, 120, 130, 140}},
        {{"sweep", "--pattern", "z_([\\d.]+)um", "--scale", "10", microns.string()},
         0,
         "",
         {120, 125, 130, 135, 140}},
        {{"sweep", "--pattern", "z_([\\d.]+)um", microns.string()},
         2,
         "5' x 1 is no whole number: settings are whole numbers, so give a --scale",
         {}},
        {{"sweep", "--pattern", "z_(\\d+)_(c\\d)", scans.string()}, 2, "needs one group", {}},
        {{"sweep", "--pattern", "z_(", scans.string()}, 2, "is no regular expression", {}},
        {{"sweep", "--pattern", "z_(.*)um", microns.string(), "--scale", "0"},
         2,
         "--scale needs a whole number 1 or more",
         {}},
        {{"sweep", "--scale", "10", microns.string()}, 2, "give --pattern too", {}},
    };
    for (const auto &c : cases) {
        const tool_run r = run_vornelfocus(c.args);
        EXPECT_EQ(r.status, c.status) << c.err << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(table_settings(r.out), c.settings) << r.out;
        }
    }
}

TEST(SweepInputs, MistakesInTheCaptureList)
{
    const fs::path dir = scratch();
    const fs::path a = write_bars(dir / "a.tif", 300, 120, 100);
    const fs::path empty_folder = dir / "empty";
    fs::create_directories(empty_folder);
    std::ofstream(dir / "bad.csv") << "1000,a.tif\n1100 a.tif\n";
    std::ofstream(dir / "twice.csv") << "1000,a.tif\n1000,a.tif\n";
    std::vector<std::string> five = {"sweep"};
    for (int k = 0; k < 5; ++k) {
        five.insert(five.end(), {"--at", std::to_string(settings[k]), a.string()});
    }
    std::vector<std::string> repeated = five;
    repeated.insert(repeated.end(), {"--at", "1200", a.string()});
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {repeated, 2, "setting 1200 is given twice (" + a.string() + " and " + a.string() + ")"},
        {{"sweep", "--list", (dir / "twice.csv").string()}, 2, "setting 1000 is given twice"},
        {{"sweep", "--list", (dir / "bad.csv").string()},
         2,
         "bad.csv: line 2: needs a whole-number setting, a comma and a file, not '1100 a.tif'"},
        {{"sweep", empty_folder.string()},
         2,
         "empty: holds no captures (files ending in .tif, .tiff, .png, .jpg or .jpeg, named "},
        {{"sweep", "--at", "x", a.string()}, 2, "--at needs a whole-number setting, not 'x'"},
        {{"sweep", "--at", "99999999999", a.string()}, 2, "setting 99999999999 does not fit"},
        {{"sweep", "--list", (dir / "none.csv").string()}, 1, "none.csv: cannot be read"},
        {{"sweep", (dir / "nowhere").string()}, 1, "nowhere: "},
        {{"sweep", a.string()},
         2,
         "a.tif: its name holds no setting: name the file with its setting (capture-1000.tif), "
         "or give it with --at SETTING FILE"},
    };
    for (const auto &c : cases) {
        const tool_run r = run_vornelfocus(c.args);
        EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// The JSON keeps the image's size and the region apart, and only the
// region's first 100 rows are measured.
TEST(SweepInputs, RegionIsRecordedApartFromTheImage)
{
    const fs::path dir = scratch();
    // The region is x, y, width, height, so it covers rows 150 to 269 of the 300.
    std::vector<std::string> args = {"sweep", "--json", "--roi", "0,150,300,120"};
    for (int k = 0; k < 5; ++k) {
        // Detail only from row 150 on.
        const fs::path file =
            write_bytes(dir / numbered("c", k),
                        test_support::rgb48_tiff(300, 300, [&](int x, int y, int c) {
                            // Only green carries the bars: even columns are raised by the
                            // amplitude, from row 150 down. Measured from the top of the image,
                            // all five captures would look equally flat, so the best setting
                            // checked below also proves that the region was applied.
                            return static_cast<std::uint16_t>(
                                20000 + (c == 1 && y >= 150 && x % 2 == 0 ? amplitudes[k] : 0));
                        }).build());
        args.insert(args.end(), {"--at", std::to_string(settings[k]), file.string()});
    }
    const tool_run r = run_vornelfocus(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["region"],
              nlohmann::json::parse(R"({"x": 0, "y": 150, "width": 300, "height": 120})"));
    EXPECT_EQ(j["best_setting"], expected_best());
    for (const auto &c : j["captures"]) {
        EXPECT_EQ(c["image"], nlohmann::json::parse(R"({"width": 300, "height": 300})"));
        // The figures describe the region, 120 rows high, while rows_measured is smaller because
        // measuring stops at the library's limit.
        EXPECT_EQ(c["figures"]["width"], 300);
        EXPECT_EQ(c["figures"]["height"], 120);
        EXPECT_EQ(c["figures"]["rows_measured"], VORNELFOCUS_MEASURED_ROWS);
    }
}

TEST(SweepVerdicts, EveryCsvRowCarriesTheSweepsVerdict)
{
    const fs::path dir = scratch();
    std::vector<fs::path> rising;
    for (int k = 0; k < 5; ++k) {
        // Amplitudes 100 to 500 climb to the last setting, so the highest value has nothing beyond
        // it to show a fall. That makes the verdict doubtful, with the cause at_end, but not
        // failed: the status is still 0.
        rising.push_back(write_bars(dir / numbered("r", k), 300, 120, 100 * (k + 1)));
    }
    std::vector<std::string> args = sweep_args(rising);
    args.push_back("--csv");
    const tool_run r = run_vornelfocus(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> rows = lines_of(r.out);
    // One header and five captures; the loop starts at 1 to pass over the header.
    ASSERT_EQ(rows.size(), 6u) << r.out;
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const std::string end = ",doubtful,at_end";
        EXPECT_EQ(rows[k].substr(rows[k].size() - end.size()), end) << rows[k];
    }
}

// More than five captures: the five used are the highest and its
// neighbours, and peak over those five values gives the same confidence.
TEST(SweepVerdicts, SweepAndPeakOfTheSameFiveAgree)
{
    const fs::path dir = scratch();
    const int values[7] = {10, 300, 500, 900, 600, 450, 20}; // x 10
    std::vector<fs::path> files;
    for (int k = 0; k < 7; ++k) {
        files.push_back(write_bars(dir / numbered("c", k), 300, 120, values[k]));
    }
    // The settings run from 0 in steps of 100. The highest value, 9000, is at 300, so two
    // neighbours on each side give 100 to 500, and the outermost captures at 0 and 600 drop out.
    std::vector<std::string> args = sweep_args(files, 0, 100);
    args.push_back("--json");
    const tool_run sweep = run_vornelfocus(args);
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const nlohmann::json s = nlohmann::json::parse(sweep.out);
    EXPECT_EQ(s["five_settings"], nlohmann::json::parse("[100, 200, 300, 400, 500]"));
    const tool_run peak = run_vornelfocus({"peak", "--json", "100", "3000", "200", "5000", "300",
                                           "9000", "400", "6000", "500", "4500"});
    ASSERT_EQ(peak.status, 0) << peak.err;
    const nlohmann::json p = nlohmann::json::parse(peak.out);
    EXPECT_EQ(s["best_setting"], p["best_setting"]);
    EXPECT_EQ(s["confidence_permille"], p["confidence_permille"]);
    // Here 4500 is the value at 500, the higher of the two ends; the lower end, 3000, would have
    // given about 667.
    EXPECT_EQ(p["confidence_permille"], 500); // 1 - 4500 / 9000
}

// Dark captures whose values rise to the last setting: the output leads
// with the failure, its cause and the next step, which raises the exposure
// and never extends the sweep, and the status says the setting means
// nothing.
TEST(SweepVerdicts, DarkSweepLeadsWithFailedAndRaiseTheExposure)
{
    const fs::path dir = scratch();
    std::vector<fs::path> files;
    for (int k = 0; k < 5; ++k) {
        files.push_back(write_bars(dir / numbered("d", k), 300, 120, 4 * (k + 1), 10));
    }
    const tool_run text = run_vornelfocus(sweep_args(files));
    EXPECT_EQ(text.status, 1) << text.err;
    const std::vector<std::string> lines = lines_of(text.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("failed: the captures are too dark (mean green ", 0), 0u) << text.out;
    EXPECT_NE(lines[0].find(": raise the exposure; setting "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" means nothing"), std::string::npos) << lines[0];
    EXPECT_EQ(text.err.find("extend"), std::string::npos) << text.err;

    std::vector<std::string> args = sweep_args(files);
    args.push_back("--json");
    const tool_run json = run_vornelfocus(args);
    EXPECT_EQ(json.status, 1);
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["verdict"], "failed");
    EXPECT_EQ(j["cause"]["code"], "dark");
    EXPECT_EQ(j["next_step"]["code"], "raise_exposure");
    EXPECT_TRUE(j["next_step"]["from"].is_null());
    EXPECT_EQ(j["error"], j["headline"]);
}

// When any value is above -9999 the answer is cal_f_peak's, -9999 itself
// included, and text and JSON list the same warnings.
TEST(SweepVerdicts, MinusNineThousandNineHundredNinetyNineIsAnAnswer)
{
    // Pairs of setting and value. The values 100, 200, 300, 200, 100 are symmetric about -9999,
    // which puts the peak exactly there. The negative settings must also be read as numbers, not
    // as options.
    const std::vector<std::string> samples = {"-10199", "100",   "-10099", "200",   "-9999",
                                              "300",    "-9899", "200",    "-9799", "100"};
    std::vector<std::string> args = {"peak"};
    args.insert(args.end(), samples.begin(), samples.end());
    const tool_run text = run_vornelfocus(args);
    EXPECT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> lines = lines_of(text.out);
    // The answer must be a whole line of its own, not part of some longer text.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "-9999"), lines.end()) << text.out;
    args.push_back("--json");
    const tool_run json = run_vornelfocus(args);
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["best_setting"], -9999);
    EXPECT_EQ(j["has_peak"], true);
    EXPECT_TRUE(j["error"].is_null());
    // Equal counts, together with finding each JSON message in the text, show that neither form
    // has a warning the other lacks.
    std::size_t warned = 0;
    for (const std::string &line : lines_of(text.err)) {
        warned += line.find(": warning: ") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warned, j["warnings"].size()) << text.err;
    for (const auto &w : j["warnings"]) {
        EXPECT_NE(text.err.find(w["message"].get<std::string>()), std::string::npos) << text.err;
    }
}

} // namespace
