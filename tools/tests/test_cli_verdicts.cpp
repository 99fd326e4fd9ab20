// End-to-end tests of the answers that mean nothing: every warning and
// verdict of the library as the tool shows it, in text and JSON.
#include "cli_fixtures.h"
#include "support/tiff_builder.h"

namespace {

using namespace cli_tests;

// --- when an answer means nothing ------------------------------------------

// A header that claims width x length pixels of three 16-bit samples, in a
// file of size bytes (at least 136): what no well-made file would claim.
// Its sample bytes read as 16-bit samples of 16.
fs::path write_claiming(const fs::path &path, std::uint32_t width, std::uint32_t length,
                        std::uint16_t compression, std::size_t size)
{
    using namespace test_support;
    // The rest of the file is 8 bytes of header, 6 for the three bit depths and 2 + 12 * 10 + 4 =
    // 126 for a directory of ten entries, 140 in all. A size of 236 therefore leaves 96 sample
    // bytes, and 262 leaves 122. The subtraction is unsigned, so size must be at least 140.
    const std::size_t sample_bytes = size - 8 - 6 - (2 + 12 * 10 + 4);
    std::vector<unsigned char> samples(sample_bytes, 0);
    // Sets the low byte of each little-endian pair and leaves the high byte 0; the bound keeps to
    // whole pairs.
    for (std::size_t at = 0; at + 1 < sample_bytes; at += 2) {
        samples[at] = 16;
    }
    // Width and length are only claims, while the strip's byte count is what the file really
    // holds. Rows per strip equals the length, so a single strip stands for the whole image. The
    // entries go in by rising tag number, as TIFF requires.
    const std::vector<unsigned char> bytes =
        tiff_builder()
            .entry(tag_width, tiff_long, 1, width)
            .entry(tag_length, tiff_long, 1, length)
            .entry_at_shorts(tag_bits, tiff_short, {16, 16, 16})
            .entry_short(tag_compression, compression)
            .entry_short(tag_photometric, 2)
            .entry_pixel_offset(tag_strip_offsets, tiff_long, 1)
            .entry_short(tag_samples_per_pixel, 3)
            .entry(tag_rows_per_strip, tiff_long, 1, length)
            .entry(tag_strip_byte_counts, tiff_long, 1, static_cast<std::uint32_t>(sample_bytes))
            .entry_short(tag_planar, 1)
            .pixels(samples)
            .build();
    // Guards the sum above: adding or dropping a directory entry changes the overhead, and the
    // count of 10 there has to follow.
    EXPECT_EQ(bytes.size(), size);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Every warning code anywhere in a JSON document (the items of its
// "warnings" lists), in document order.
void collect_codes(const nlohmann::json &j, std::vector<std::string> *codes)
{
    // nlohmann::json keeps an object's keys sorted, so members are visited by name and not as they
    // were printed: codes under "captures" come before those of a "warnings" list beside it. The
    // expected lists in the tests depend on this order.
    if (j.is_object()) {
        for (const auto &item : j.items()) {
            // A matching list is read here and not searched further; a "warnings" member that is
            // not a list is walked like any other value.
            if (item.key() == "warnings" && item.value().is_array()) {
                for (const auto &w : item.value()) {
                    codes->push_back(w["code"]);
                }
            } else {
                collect_codes(item.value(), codes);
            }
        }
    } else if (j.is_array()) {
        for (const auto &item : j) {
            collect_codes(item, codes);
        }
    }
}

// Each sample is drawn on its own from 18000 to 22000, both ends included, so neighbouring pixels
// differ without any picture in them. A seed gives the same image on each run, but the standard
// leaves the distribution's method open, so another standard library may give other samples.
image noise(int width, int height, unsigned seed)
{
    image img(width, height);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(18000, 22000);
    for (std::uint16_t &sample : img.samples) {
        sample = static_cast<std::uint16_t>(level(random));
    }
    return img;
}

// A threshold kept in hundredths, as the messages quote it: 110 -> "1.10".
std::string hundredths(int value)
{
    std::string text = std::to_string(value / 100);
    // The extra zero keeps two decimals when the remainder is a single digit: 105 gives "1", ".0"
    // and "5", so "1.05". Meant for values of 0 or more.
    text += value % 100 < 10 ? ".0" : ".";
    text += std::to_string(value % 100);
    return text;
}

// Each row of the table runs the tool twice, once for people and once with --json, and both runs
// must agree on the exit status. The captures are all made first, each built to set off particular
// warnings or to stay just clear of them.
TEST(Meaningless, EveryRowAndWarning)
{
    const fs::path dir = scratch();
    // Claims 65535 x 65535 pixels of 6 bytes, 25769017350 bytes in all, in a file with room for 16
    // pixels.
    const fs::path hostile = write_claiming(dir / "hostile.tif", 65535, 65535, 1, 236);
    const fs::path hostile_lzw = write_claiming(dir / "hostile_lzw.tif", 65535, 65535, 5, 262);
    image plain = bars(300, 120, 700);
    const fs::path rgba = write_tiff(dir / "rgba.tif", plain, {.samples = 4});
    image scene = focus_capture(300, 400, 200);
    const fs::path rgba_scan = write_tiff(dir / "rgba_scan.tif", scene, {.samples = 4});

    std::vector<fs::path> rising, same, noisy, white;
    for (int k = 0; k < 5; ++k) {
        // Bars of 100, 200, 300, 400 and 500, so the value climbs to the last capture; the same
        // files in reverse order put the best at the first setting.
        image up = bars(300, 120, static_cast<std::uint16_t>(100 * (k + 1)));
        rising.push_back(write_tiff(dir / numbered("rising", k), up));
        // Seeds 10 to 14 make five different noise images, so their values differ although none
        // shows a subject.
        image n = noise(300, 120, 10u + k);
        noisy.push_back(write_tiff(dir / numbered("noise", k), n));
    }
    const fs::path plain_file = write_tiff(dir / "plain.tif", plain);
    // Five settings that all name one file: the values are equal, which gives a ratio of exactly
    // 1.00 and a tie.
    same.assign(5, plain_file);
    image all_white(300, 120, 65535), all_black(300, 120, 0);
    white.assign(5, write_tiff(dir / "white.tif", all_white));
    const fs::path black = write_tiff(dir / "black.tif", all_black);
    // 56000 + 9535 is exactly 65535, so the brighter bars just reach the top of the range.
    image over = bars(300, 120, 9535, 56000); // half the samples clip at 65535
    const fs::path over_file = write_tiff(dir / "over.tif", over);
    image dim = bars(300, 120, 30, 20);
    const fs::path dim_file = write_tiff(dir / "dim.tif", dim);

    image below(300, 300, 20000); // detail only in rows 150 to 249
    // Green alternates between 21000 and 20000 from column to column, but only in these rows. The
    // default measurement sees the flat part above and fails, while --roi 0,150,300,100 covers
    // exactly the rows with detail.
    for (int y = 150; y < 250; ++y) {
        for (int x = 0; x < 300; x += 2) {
            below.pixel(x, y)[1] = 21000;
        }
    }
    const fs::path below_file = write_tiff(dir / "below.tif", below);
    image horizontal(300, 120, 20000); // sharp bars along the rows
    // Every second row is brighter, but within a row all green samples are equal. The focus value
    // is expected to find no detail here, however sharp the edges between rows are.
    for (int y = 0; y < 120; y += 2) {
        for (int x = 0; x < 300; ++x) {
            horizontal.pixel(x, y)[1] = 30000;
        }
    }
    const fs::path horizontal_file = write_tiff(dir / "horizontal.tif", horizontal);
    image two = bars(300, 2, 700);
    const fs::path two_rows = write_tiff(dir / "two.tif", two);
    image blank(300, 400, 12000);
    const fs::path blank_file = write_tiff(dir / "blank.tif", blank);

    // Fills the scan's 768 rows alone, so a file after it finds no room. Behind the 100 rows of
    // the next capture only 668 of its rows fit, and its sharp row 400 lands at row 500.
    image full_scene = focus_capture(300, 768, 400);
    const fs::path full = write_tiff(dir / "full.tif", full_scene);
    image more_scene = focus_capture(300, 100, 50);
    const fs::path more = write_tiff(dir / "more.tif", more_scene);
    // The same picture at 8 bits a sample. It must be refused both before and after the scan is
    // full, so a full scan does not hide a bad file.
    const fs::path more8 = write_tiff(dir / "more8.tif", more_scene, {.bits = 8});

    std::vector<std::string> hostile_sweep =
        sweep_args({rising[0], rising[1], rising[2], hostile, rising[4]});
    // The option goes in right after the command word, ahead of the captures.
    hostile_sweep.insert(hostile_sweep.begin() + 1, "--decode");

    // The statuses are 0 for an answer, with or without warnings, 1 for a failure and 3 for a
    // warning under --strict. The 8000 x 8000 case stays under the pixel limit, 64000000 against
    // 67108864, so that the other check has to catch it: 384000000 bytes of samples against 262 *
    // 1024 = 268288.
    const struct {
        const char *name;
        std::vector<std::string> args;
        int status;
        std::string said; // a part of standard error, or of the verdict on standard output
        std::vector<std::string> codes; // every warning code of the --json run
    } cases[] = {
        {"hostile header, decoded",
         {"value", "--decode", hostile},
         1,
         "hostile.tif: the header claims 65535 x 65535 pixels, more than the 67108864 this tool "
         "decodes",
         {}},
        {"hostile header in a sweep",
         hostile_sweep,
         1,
         "only 4 of the 5 captures are usable; a sweep needs five",
         {}},
        // Refused by the reader and not decoded either: no option is
        // suggested.
        {"hostile header, the reader's form",
         {"value", "--library-reader", hostile},
         1,
         "hostile.tif: refused by the reader: TIFF data lies outside the file. (the header "
         "claims 65535 x 65535 pixels, 25769017350 bytes, more than the 236-byte file holds)\n",
         {}},
        {"hostile compressed header",
         {"value", "--decode", write_claiming(dir / "lzw_small.tif", 8000, 8000, 5, 262)},
         1,
         "the header claims 8000 x 8000 pixels (384000000 bytes of samples), more than a "
         "262-byte file can hold at 1024 times its size",
         {}},
        {"hostile compressed header, over the cap",
         {"value", "--decode", hostile_lzw},
         1,
         "hostile_lzw.tif: the header claims 65535 x 65535 pixels",
         {}},
        {"four samples, the reader's form",
         {"value", "--library-reader", rgba},
         0,
         "rgba.tif: warning: the file holds 4 samples a pixel, but the reader takes 3",
         {"samples"}}, // its alpha samples, read as green: a quarter at 65535, under the limit
        {"four samples, decoded", {"value", "--decode", rgba}, 0, "", {}},
        {"four samples, by default", {"value", rgba}, 0, "", {}},
        {"four samples in a scan",
         {"scan", rgba_scan},
         0,
         "rgba_scan.tif: warning: the file holds 4 samples a pixel, but the reader takes 3, so "
         "the figure mixes samples of neighbouring pixels\n",
         {"samples"}},
        {"best beyond the last setting",
         sweep_args(rising),
         0,
         "vornelfocus sweep: warning: the highest value is at the last setting (1400): the focus "
         "may lie beyond it; extend the sweep above 1400",
         {"at_end"}},
        {"best beyond the first setting",
         sweep_args({rising[4], rising[3], rising[2], rising[1], rising[0]}),
         0,
         "extend the sweep below 1000",
         {"at_end"}},
        {"five identical captures",
         sweep_args(same),
         0,
         "no clear peak: the highest value is only 1.00 times the lowest (below " +
             hundredths(VORNELFOCUS_LIMIT_FLAT_PERMILLE / 10) + ")",
         {"flat", "at_end", "tie"}},
        // Highest / lowest 1.25, above the weak-peak limit: but every
        // value is the captures' own noise.
        {"five captures of flat noise",
         sweep_args(noisy),
         1,
         "failed: the captures hold no detail beyond their own noise",
         {"no_detail", "no_detail", "no_detail", "no_detail", "no_detail", "not_single_peak"}},
        {"all white",
         {"value", white[0]},
         1,
         "100.0 % of the green samples in the measured rows are at 65535",
         {"clipped", "no_detail"}},
        {"all black",
         {"value", black},
         1,
         "the mean green sample in the measured rows is 0 of 65535 (below " +
             std::to_string(VORNELFOCUS_LIMIT_DARK_MEAN) + ")",
         {"dark", "no_detail"}},
        {"over-exposed, half clipped: under the limit", {"value", over_file}, 0, "", {}},
        {"under-exposed", {"value", dim_file}, 0, "too dark", {"dark"}},
        {"a sweep of saturated captures",
         sweep_args(white),
         1,
         "every value is 0",
         {"clipped", "no_detail", "clipped", "no_detail", "clipped", "no_detail", "clipped",
          "no_detail", "clipped", "no_detail", "all_zero"}},
        {"subject below row 100",
         {"value", below_file},
         1,
         "failed: the capture holds no detail beyond its own noise (value 0, noise alone 0): "
         "measure another region (--roi)",
         {"no_detail"}},
        {"subject below row 100, its region",
         {"value", "--roi", "0,150,300,100", below_file},
         0,
         "",
         {}},
        {"a sweep of the region",
         [&] {
             // The same file at all five settings: every value is 10000, so the region is measured
             // well and yet the sweep has no peak.
             std::vector<std::string> a = sweep_args(std::vector<fs::path>(5, below_file));
             a.insert(a.begin() + 1, {"--roi", "0,150,300,100"});
             return a;
         }(),
         0,
         "two or more captures share the highest value (10000)",
         {"flat", "at_end", "tie"}},
        {"horizontal bars", {"value", horizontal_file}, 1, "no detail between", {"no_detail"}},
        {"two rows",
         {"value", two_rows},
         0,
         "two.tif: warning: the image has 2 rows, fewer than the 100 the focus value measures",
         {"few_rows"}},
        {"blank scan",
         {"scan", blank_file},
         0,
         "vornelfocus scan: warning: the chosen band is not sharper than the mean of the bands",
         {"no_sharp_band"}},
        {"demo far from the middle",
         {"demo", "--line", "100"},
         0,
         "the window's choice",
         {"no_sharp_band"}},
        {"a file after the scan is full",
         {"scan", full, more},
         0,
         "more.tif: warning: not read: the scan already holds 768 rows",
         {"not_read"}},
        // Rows 100 on of full.tif fill the scan, and its sharp rows fall
        // far from the middle.
        {"the same files the other way round",
         {"scan", more, full},
         0,
         "full.tif: warning: only 668 of its 768 rows read",
         {"partly_read", "no_sharp_band"}},
        {"a refused file after the scan is full",
         {"scan", full, more8},
         1,
         "more8.tif: refused by the reader: TIFF data lies outside the file. (8 bits a sample, "
         "where the reader takes 16)",
         {}},
        {"a refused file before", {"scan", more8, full}, 1, "more8.tif: refused by the reader", {}},
        {"strict: a warning", {"value", "--strict", two_rows}, 3, "warning", {"few_rows"}},
        {"strict: none", {"value", "--strict", plain_file}, 0, "", {}},
        {"strict: a refusal stays 1",
         {"value", "--strict", "--library-reader", hostile},
         1,
         "refused",
         {}},
        {"strict: a file not read stays 1",
         {"value", "--strict", hostile},
         1,
         "hostile.tif: the header claims 65535 x 65535 pixels, more than the 67108864 this tool "
         "decodes\n",
         {}},
    };
    for (const auto &c : cases) {
        const run_result r = run_tool(c.args);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        // An empty text asks for the opposite check: no error may be reported at all.
        if (c.said.empty()) {
            EXPECT_EQ(errors_only(r.err), "") << c.name;
        } else {
            // Verdicts go to standard output and warnings to standard error, so the text is looked
            // for in both, joined.
            EXPECT_NE((r.err + r.out).find(c.said), std::string::npos) << c.name << "\n"
                                                                       << r.err << r.out;
        }
        // One line each, every one naming the tool and the command.
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line.rfind("vornelfocus " + c.args[0] + ": ", 0), 0u) << c.name << "\n"
                                                                            << r.err;
        }

        std::vector<std::string> json_args = c.args;
        // Placed directly after the command word, so that it comes before the positional arguments
        // whatever the case holds.
        json_args.insert(json_args.begin() + 1, "--json");
        const run_result j = run_tool(json_args);
        EXPECT_EQ(j.status, c.status) << c.name;
        const nlohmann::json doc = nlohmann::json::parse(j.out, nullptr, false);
        // Leaves the whole test at the first unreadable document, so the cases after it do not
        // run.
        ASSERT_FALSE(doc.is_discarded()) << c.name << "\n" << j.out;
        std::vector<std::string> codes;
        collect_codes(doc, &codes);
        // Compares the full list, so order and repeats count: five noisy captures must give
        // "no_detail" five times, followed by the sweep's own code.
        EXPECT_EQ(codes, c.codes) << c.name << "\n" << j.out;
        EXPECT_EQ(doc["status"], c.status) << c.name;
        // An error is set for status 1 alone. Under --strict a warning ends with status 3 and the
        // error stays null.
        EXPECT_EQ(doc["error"].is_null(), c.status != 1) << c.name << "\n" << j.out;
    }
}

TEST(Meaningless, ScanJsonSaysWhyAFileWasNotRead)
{
    const fs::path dir = scratch();
    image full_scene = focus_capture(300, 768, 400);
    image more_scene = focus_capture(300, 100, 50);
    const run_result r = run_tool({"scan", "--json", write_tiff(dir / "full.tif", full_scene),
                                   write_tiff(dir / "more.tif", more_scene)});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    // Accepted and read are separate answers: the second file is well formed, but the first one's
    // 768 rows left no room for it, and the run still ends with status 0.
    EXPECT_EQ(j["files"][1]["accepted"], true);
    EXPECT_EQ(j["files"][1]["read"], false);
    EXPECT_EQ(j["files"][1]["reason"], "not read: the scan already holds 768 rows");
}

TEST(Meaningless, ConfidenceInTextAndJson)
{
    const fs::path dir = scratch();
    // The peak sits in the middle at 900 and the ends are unequal, so the test can tell that
    // confidence uses the higher end, 200, and the ratio the lowest value, 100.
    const std::uint16_t amplitude[5] = {100, 400, 900, 500, 200};
    std::vector<fs::path> files;
    for (int k = 0; k < 5; ++k) {
        image img = bars(300, 120, amplitude[k]);
        files.push_back(write_tiff(dir / numbered("c", k), img));
    }
    const run_result text = run_tool(sweep_args(files));
    ASSERT_EQ(text.status, 0) << text.err;
    // 1 - (the higher end, 2000) / (the peak, 9000).
    EXPECT_NE(text.out.find("\nconfidence: 0.78 "), std::string::npos) << text.out;
    std::vector<std::string> args = sweep_args(files);
    // Added at the very end this time, so the option also has to work after the captures.
    args.push_back("--json");
    const nlohmann::json j = nlohmann::json::parse(run_tool(args).out);
    // In thousandths: 1 - 2000 / 9000 is 0.777...
    EXPECT_EQ(j["confidence_permille"], 777);
    // Follows the cut thousandths and not the full fraction 0.7777..., which the tolerance would
    // reject. The text above shows two rounded decimals, hence 0.78.
    EXPECT_NEAR(j["confidence"].get<double>(), 0.777, 1e-12);
    // Highest over lowest: 900 / 100.
    EXPECT_NEAR(j["ratio"].get<double>(), 9.0, 1e-12);

    const run_result peak =
        run_tool({"peak", "--json", "0", "10", "1", "50", "2", "90", "3", "60", "4", "20"});
    const nlohmann::json p = nlohmann::json::parse(peak.out);
    EXPECT_EQ(p["best_setting"], cal_f_peak(0, 10, 1, 50, 2, 90, 3, 60, 4, 20));
    EXPECT_EQ(p["confidence_permille"], 777); // 1 - 20 / 90
}

} // namespace
