// End-to-end tests of vornelfocus value, peak and sweep, the JSON and CSV
// that scripts read, the demo and the help.
#include "cli_fixtures.h"

namespace {

using namespace cli_tests;

// --- value, peak, sweep ---------------------------------------------------

TEST(Value, PlainAndDecodedFiles)
{
    const fs::path dir = scratch();
    // The expected value is ten times the amplitude of the bars, so 700 gives 7000 in every
    // readable form of this image. The width of 300 clears the 256 pixels that the tool demands.
    image img = bars(300, 120, 700);
    const fs::path plain = write_tiff(dir / "plain.tif", img);
    const fs::path lzw = write_tiff(dir / "lzw.tif", img, {.compression = COMPRESSION_LZW});
    // In libtiff's open mode the b asks for big-endian byte order, not for binary as in fopen, so
    // this file differs from plain.tif in its byte order.
    const fs::path be = write_tiff(dir / "be.tif", img, {.mode = "wb"});
    const fs::path tiled = write_tiff(dir / "tiled.tif", img, {.tiled = true});
    // 257 * 50 is 12850, a 16-bit number with 50 in both of its bytes. It can be cut to 8 bits and
    // spread to 16 again without loss, so the expected value stays exactly ten times the
    // amplitude, 128500. An amplitude that is no multiple of 257 would be rounded on the way.
    image eight_bit = bars(300, 120, 257 * 50);
    const fs::path eight = write_tiff(dir / "eight.tif", eight_bit, {.bits = 8});
    image narrow = bars(200, 120, 700);
    const fs::path thin = write_tiff(dir / "thin.tif", narrow);
    const fs::path empty = dir / "empty.tif";
    // Opening the stream for writing creates the file, and closing it at once leaves it at zero
    // bytes. Without this the cases below would meet a missing file and get another message.
    std::ofstream(empty).close();

    // A status of 0 has its text compared with the whole of standard output; any other status has
    // it searched for in standard error, so those texts can stop before a part that varies.
    const struct {
        std::vector<std::string> args;
        int status;
        const char *text; // the value on standard output, or a part of the message
    } cases[] = {
        {{"value", plain}, 0, "7000\nclear: value 7000\n"},
        {{"value", "--span", "71", plain}, 0, "7000\nclear: value 7000\n"},
        {{"value", "--decode", lzw}, 0, "7000\nclear: value 7000\n"},
        {{"value", "--decode", be}, 0, "7000\nclear: value 7000\n"},
        {{"value", "--decode", eight}, 0, "128500\nclear: value 128500\n"},
        {{"value", "--decode", tiled}, 0, "7000\nclear: value 7000\n"},
        {{"value", "-"}, 0, "7000\nclear: value 7000\n"}, // the standard input: plain.tif
        {{"value", "--decode", "-"}, 0, "7000\nclear: value 7000\n"},
        // By default the decoders read what the library's reader refuses.
        {{"value", lzw}, 0, "7000\nclear: value 7000\n"},
        {{"value", eight}, 0, "128500\nclear: value 128500\n"},
        {{"value", be}, 0, "7000\nclear: value 7000\n"},
        {{"value", tiled}, 0, "7000\nclear: value 7000\n"},
        // The reader alone refuses them: its message, the cause in plain
        // words, and the default as the hint.
        {{"value", "--library-reader", lzw},
         1,
         "lzw.tif: refused by the reader: This file compressed. (LZW compression, where the "
         "reader takes uncompressed files; the tool's decoders read it without --library-reader)"},
        // 8-bit samples pass the reader's directory checks, but rows read as
        // 16-bit run past the file's end.
        {{"value", "--library-reader", eight},
         1,
         "eight.tif: refused by the reader: TIFF data lies outside the file. (8 bits a sample, "
         "where the reader takes 16; the tool's decoders read it without --library-reader)"},
        {{"value", "--library-reader", be},
         1,
         "be.tif: refused by the reader: This file isn't TIFF format. (big-endian byte order, "
         "where the reader takes little-endian files; the tool's decoders read it without "
         "--library-reader)"},
        {{"value", "--library-reader", tiled},
         1,
         "tiled.tif: refused by the reader: This file has no StripOffsets for its rows. (tiles, "
         "where the reader takes rows in strips; the tool's decoders read it without "
         "--library-reader)"},
        {{"value", thin}, 1, "the image is 200 pixels wide, narrower than the 256"},
        // An empty file is one, whatever kind of file it is.
        {{"value", empty}, 1, "empty.tif: the file is empty\n"},
        {{"value", "--library-reader", empty},
         1,
         "empty.tif: refused by the reader: TIFF data lies outside the file. (the file is "
         "empty)\n"},
        // A device that is not the standard input is not read.
        {{"value", "/dev/null"}, 1, "/dev/null: is not a regular file"},
        {{"value", (dir / "none.tif").string()}, 1, "none.tif: No such file or directory"},
        {{"value", "--decode", (dir / "none.tif").string()},
         1,
         "none.tif: No such file or directory"},
        {{"value"}, 2, "needs a FILE"},
        {{"value", "-", "-"}, 2, "the standard input (-) can be read once only"},
        {{"value", "--span", "wide", plain}, 2, "--span needs a whole number"},
        {{"value", "--roi", "1,2,3", plain}, 2, "--roi needs X,Y,W,H"},
        {{"value", "--roi", "0,0,0,5", plain}, 2, "--roi needs X,Y,W,H"},
    };
    for (const auto &c : cases) {
        // Each case has plain.tif on its standard input, though only those with - ask for it. The
        // cases with files of other values, such as 128500, would show it if the input were read
        // in place of the file named.
        const run_result r = run_tool(c.args, plain);
        EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.out, c.text);
            EXPECT_EQ(r.err, "");
        } else {
            // Status 1 means the tool ran and got no answer, status 2 that the arguments were
            // wrong. Both explain themselves on standard error, and only the first also leaves a
            // verdict on standard output.
            EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
            // No answer: the verdict on standard output too, but for wrong
            // arguments.
            if (c.status == 2) {
                // A script that reads standard output gets nothing at all from a wrong call, so
                // that it cannot take a usage message for a result.
                EXPECT_EQ(r.out, "");
            } else {
                EXPECT_NE(r.out.find("failed: "), std::string::npos) << r.out;
            }
        }
    }
}

// Rows that differ from one another catch a capture built with its rows
// or columns mixed up, which the bars above do not.
TEST(Value, SameAsTheLibraryOnAnImageWhoseRowsDiffer)
{
    const fs::path dir = scratch();
    image img = focus_capture(640, 150, 20);
    // The same pixels go two ways: through this buffer straight into the library, and through a
    // TIFF file and the tool. The two values must agree exactly.
    const std::vector<unsigned char> bytes = img.as_image48();
    // The header points into bytes and owns nothing, so the vector must stay alive and unchanged
    // until the last call of cal_fpal below.
    const auto *header = reinterpret_cast<const vornelfocus_image_header *>(bytes.data());
    const fs::path file = write_tiff(dir / "img.tif", img);
    for (const int span : {0, 71}) {
        const run_result r = run_tool({"value", "--span", std::to_string(span), file});
        ASSERT_EQ(r.status, 0) << r.err;
        // The value comes first on standard output and std::stoi stops at the line break after it,
        // so the verdict does not disturb it. Output that began with a word would make it throw.
        EXPECT_EQ(std::stoi(r.out), cal_fpal(span, header)) << "span " << span;
    }
}

// Three groups of runs: one clear answer checked line by line, odd sweeps that must still be
// drawn, and answers and refusals checked by status. In these checks rfind(text, 0) == 0 means
// that the output starts with the text.
TEST(Peak, ResultReportAndErrors)
{
    const fs::path dir = scratch();
    const fs::path png = dir / "peak.png";
    // Given out of order; the peak is interpolated between chords.
    const run_result r = run_tool(
        {"peak", "--report", png, "30", "60", "0", "10", "40", "20", "10", "50", "20", "90"});
    // In order the samples are 10, 50, 90, 60, 20 at 0 to 40. The left side climbs 4 a step as 10
    // + 4x and the right side falls as 180 - 4x; they meet at x = 21.25, and the answer expected
    // is the whole number 21.
    ASSERT_EQ(r.status, 0) << r.err;
    // The confidence with its words.
    EXPECT_EQ(r.out.rfind("21\nclear: best setting 21\nconfidence: 0.78 (", 0), 0u) << r.out;
    // The bracket closes the words of the confidence, so this also holds the picture line to the
    // place right after the confidence line.
    EXPECT_NE(r.out.find(")\npicture: " + png.string() + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(png_size(png).first, 880);

    // Odd sweeps are drawn without a complaint of the picture's own; one
    // usable value is a failed sweep, and drawn too.
    const struct {
        // The last set reaches from -2000000000 to 2000000000. Each position fits in 32 bits, but
        // their distance of 4000000000 does not, so the scale of the picture must be worked out in
        // a wider type.
        std::vector<std::string> samples;
        int status;
    } drawn[] = {
        {{"0", "5", "10", "9", "20", "9", "30", "9", "40", "5"}, 0}, // equal ends, none below
        {{"0", "-9999", "10", "-9999", "20", "5", "30", "-9999", "40", "-9999"},
         1},                                                         // unusable neighbours
        {{"10", "3", "10", "8", "20", "5", "0", "1", "30", "2"}, 0}, // equal positions
        {{"-2000000000", "1", "-1000000000", "7", "0", "9", "1000000000", "4", "2000000000", "2"},
         0},
    };
    for (const auto &d : drawn) {
        std::vector<std::string> args = {"peak", "--report", png.string()};
        args.insert(args.end(), d.samples.begin(), d.samples.end());
        // All sets draw to the same path. Without the removal, a run that wrote no picture would
        // pass the size check on the picture left by the run before.
        fs::remove(png);
        const run_result got = run_tool(args);
        EXPECT_EQ(got.status, d.status) << got.err;
        EXPECT_EQ(got.err.find("picture"), std::string::npos) << got.err;
        // args[4] is the first sample's value, after peak, --report, the path and the first
        // position. It differs in each set (5, -9999, 3, 1) and so names the one that failed.
        EXPECT_EQ(png_size(png).first, 880) << args[4];
    }

    // The first case is the clear sweep above moved down by 40: its sides meet at -18.75 and the
    // answer is -18, rounded towards zero and not down to -19. In the second the values only fall,
    // so the answer is the first setting, 0.
    const struct {
        std::vector<std::string> args;
        int status;
        const char *text;
    } cases[] = {
        {{"peak", "-40", "10", "-30", "50", "-20", "90", "-10", "60", "0", "20"}, 0, "-18\n"},
        {{"peak", "0", "9", "10", "5", "20", "4", "30", "3", "40", "2"}, 0, "0\n"},
        {{"peak", "0", "-9999", "1", "-10000", "2", "-9999", "3", "-9999", "4", "-9999"},
         1,
         "no sample has a usable value"},
        {{"peak", "1", "2", "3"},
         2,
         "needs five samples, ten numbers P1 V1 ... P5 V5, got 3 numbers"},
        {{"peak", "1", "2", "3", "4", "5", "6", "7", "8", "9", "x"},
         2,
         "'x' is not a whole 32-bit number"},
        {{"peak", "1", "2", "3", "4", "5", "6", "7", "8", "9", "99999999999"},
         2,
         "is not a whole 32-bit number"},
    };
    for (const auto &c : cases) {
        const run_result got = run_tool(c.args);
        EXPECT_EQ(got.status, c.status) << got.err;
        // The line break put before both strings lets an answer on the very first line match too,
        // and keeps a short answer honest: without it, "0\n" would also be found at the end of a
        // line such as 10.
        if (c.status == 0) {
            // The answer on a line of its own (after the verdict when not clear).
            EXPECT_NE(("\n" + got.out).find(std::string("\n") + c.text), std::string::npos)
                << got.out;
        } else if (c.status == 1) {
            // A failed verdict is the answer, on standard output alone.
            EXPECT_EQ(got.out.rfind(std::string("failed: ") + c.text, 0), 0u) << got.out;
            EXPECT_EQ(got.err.find("failed"), std::string::npos) << got.err;
        } else {
            EXPECT_NE(got.err.find(c.text), std::string::npos) << got.err;
        }
    }
}

TEST(Sweep, TableOfValuesThenTheBestSetting)
{
    const fs::path dir = scratch();
    // With amplitudes of 100 to 900 the five values are 1000, 4000, 9000, 5000 and 2000, the
    // numbers handed to cal_f_peak below. Changing an amplitude means changing that call too.
    const int settings[5] = {100, 200, 300, 400, 500};
    const std::uint16_t amplitude[5] = {100, 400, 900, 500, 200};
    std::vector<std::string> args = {"sweep", "--report", (dir / "sweep.png").string()};
    for (int s = 0; s < 5; ++s) {
        // 256 pixels is the narrowest image the tool takes, so these captures also test that limit
        // from the inside.
        image img = bars(256, 120, amplitude[s]);
        const fs::path file =
            write_tiff(dir / ("capture" + std::to_string(settings[s]) + ".tif"), img);
        // Each capture adds exactly three arguments. The run with four captures below relies on it
        // when it drops the last three.
        args.insert(args.end(), {"--at", std::to_string(settings[s]), file.string()});
    }
    const run_result r = run_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The expected setting comes from the library itself and is not written as a number, so the
    // test checks that the tool passes on the right pairs in the right order.
    const int best = cal_f_peak(100, 1000, 200, 4000, 300, 9000, 400, 5000, 500, 2000);
    EXPECT_EQ(field(r.out, "best setting: "), best);
    EXPECT_NE(r.out.find("       300       9000  "), std::string::npos) << r.out;
    EXPECT_EQ(png_size(dir / "sweep.png").first, 880);

    // The earlier arguments without the last --at, its setting and its file: four captures, one
    // short of the least that a sweep needs.
    const run_result four = run_tool(std::vector<std::string>(args.begin(), args.end() - 3));
    EXPECT_EQ(four.status, 2);
    EXPECT_NE(four.err.find("needs five captures or more (DIR, --list FILE or --at P FILE), got 4"),
              std::string::npos)
        << four.err;
}

// --- interfaces for people and scripts ---------------------------------------

TEST(Interfaces, JsonIsOneDocumentAlsoOnFailure)
{
    const fs::path dir = scratch();
    image img = bars(300, 120, 700);
    const fs::path file = write_tiff(dir / "a.tif", img);
    const std::string missing = (dir / "missing.tif").string();
    // The runs mix answers, files that fail, wrong arguments, an unknown command and no command at
    // all. No status is listed, since the loop compares the document with the status the tool
    // really returned.
    const std::vector<std::vector<std::string>> runs = {
        {"value", "--json", file},
        {"value", "--json", missing},
        {"value", "--json", "--span", "x", file},
        {"value", "--json"},
        {"sweep", "--json", "--at", "1", file},
        {"sweep", "--json", "--at", "1", file, "--at", "2", file, "--at", "3", file, "--at", "4",
         missing, "--at", "5", file},
        {"peak", "--json", "0", "-9999", "1", "-9999", "2", "-9999", "3", "-9999", "4", "-9999"},
        {"peak", "--json", "1", "2"},
        {"scan", "--json", missing},
        {"scan", "--json", file},
        {"scan", "--json", "--bogus"},
        {"demo", "--json", "--line", "999"},
        // An answer whose picture cannot be written (its folder is a
        // file) fails, and the document says why.
        {"peak", "--json", "--report", file.string() + "/p.png", "0", "1", "1", "5", "2", "9", "3",
         "5", "4", "1"},
        {"sweep", "--json", "--report", file.string() + "/p.png", "--at", "1", file, "--at", "2",
         file, "--at", "3", file, "--at", "4", file, "--at", "5", file},
        {"focus", "--json"},
        {"--json"},
    };
    for (const auto &args : runs) {
        const run_result r = run_tool(args);
        // With false as its last argument parse returns a discarded value instead of throwing. It
        // also refuses text after the document, so a verdict line or a second document on standard
        // output fails the check below.
        const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << args[0] << " " << args.back() << "\n" << r.out;
        ASSERT_TRUE(j.contains("error")) << r.out;
        // The error must be null exactly when the status is 0, which holds both ways: no success
        // with an error, and no failure without one.
        EXPECT_EQ(j["error"].is_null(), r.status == 0) << r.out;
        EXPECT_EQ(j["status"], r.status) << r.out;
    }
}

TEST(Interfaces, ValueOverSeveralFilesTextAndCsv)
{
    const fs::path dir = scratch();
    image a = bars(300, 120, 700), b = bars(300, 120, 300);
    // The comma in the second name is there for the CSV run below, where that path must come out
    // in quotes.
    const fs::path fa = write_tiff(dir / "a.tif", a), fb = write_tiff(dir / "b,2.tif", b);
    const std::string missing = (dir / "missing.tif").string();

    // The missing file stands between two good ones, to show that the tool goes on after a failure
    // and keeps the order given. One failed file is enough for status 1.
    const run_result text = run_tool({"value", fa, missing, fb});
    EXPECT_EQ(text.status, 1);
    // The value, the verdict, the file.
    EXPECT_EQ(text.out, "      7000  clear     " + fa.string() + "\n         -  failed    " +
                            missing + "\n      3000  clear     " + fb.string() + "\n");
    EXPECT_NE(text.err.find("missing.tif: No such file or directory"), std::string::npos);

    // After --, every argument is a file, also one named like an option.
    const run_result ended = run_tool({"value", "--", fa, "--json"});
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.out,
              "      7000  clear     " + fa.string() + "\n         -  failed    --json\n");
    EXPECT_NE(ended.err.find("value: --json: No such file or directory"), std::string::npos)
        << ended.err;
    // Before the -- this would be the option --raw, which wants a number after it. After it, the
    // word is looked up as a file.
    const run_result scan_ended = run_tool({"scan", "--", "--raw"});
    EXPECT_EQ(scan_ended.status, 1);
    EXPECT_EQ(scan_ended.err, "vornelfocus scan: --raw: No such file or directory\n");

    const run_result csv = run_tool({"value", "--csv", fa, fb});
    EXPECT_EQ(csv.status, 0) << csv.err;
    // Three commas in a row after the value are the empty error and warnings columns before the
    // verdict. The first path is expected without quotes, so the scratch folder's own path must
    // hold no comma.
    EXPECT_EQ(csv.out, "file,value,error,warnings,verdict\n" + fa.string() + ",7000,,,clear\n\"" +
                           fb.string() + "\",3000,,,clear\n");
}

TEST(Interfaces, SweepOfMoreThanFiveGoesOnPastMissingCaptures)
{
    const fs::path dir = scratch();
    // Values 1000 ... 9000 ... 1000 at settings 0 to 800; setting 100 is
    // missing, setting 700 refused and setting 900 a folder.
    const std::uint16_t amplitude[9] = {100, 300, 500, 700, 900, 600, 400, 200, 100};
    std::vector<fs::path> files;
    for (int k = 0; k < 9; ++k) {
        image img = bars(300, 120, amplitude[k]);
        const fs::path path = dir / numbered("c", k);
        // Number 1 is listed but not written, which makes it missing. Number 7 is written with
        // LZW, which the library's reader refuses although the tool's decoders could read it.
        files.push_back(
            k == 1 ? path
                   : write_tiff(path, img,
                                k == 7 ? tiff_form{.compression = COMPRESSION_LZW} : tiff_form{}));
    }
    files.push_back(dir / "a folder");
    fs::create_directory(files.back());
    // The library's reader alone, which refuses the compressed capture.
    std::vector<std::string> args = sweep_args(files, 0, 100);
    // The option goes right after the command's name, ahead of the captures. The JSON and CSV runs
    // copy these arguments and so keep the same reader.
    args.insert(args.begin() + 1, "--library-reader");
    const run_result r = run_tool(args);
    // Three of the ten captures cannot be used, yet the run succeeds, because seven are left and
    // five are enough.
    EXPECT_EQ(r.status, 0) << r.err;
    // The highest (setting 400) and its neighbours among the usable ones.
    EXPECT_EQ(field(r.out, "best setting: "),
              cal_f_peak(200, 5000, 300, 7000, 400, 9000, 500, 6000, 600, 4000));
    EXPECT_NE(r.out.find("       100    missing        "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("       700    refused        "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("       900 unreadable        "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("       400       9000  *     "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("         0       1000        "), std::string::npos) << r.out;

    std::vector<std::string> json = args;
    json.push_back("--json");
    const nlohmann::json j = nlohmann::json::parse(run_tool(json).out);
    // The usable settings are 0, 200, 300, 400, 500, 600 and 800. The highest value is at 400, and
    // two usable settings on each side of it make up the five.
    EXPECT_EQ(j["five_settings"], nlohmann::json::parse("[200, 300, 400, 500, 600]"));
    EXPECT_EQ(j["captures"][1]["error_kind"], "missing");
    EXPECT_EQ(j["captures"][7]["error_kind"], "refused");
    EXPECT_EQ(j["captures"][9]["error_kind"], "unreadable");
    EXPECT_EQ(j["captures"][7]["used"], false);

    std::vector<std::string> csv = args;
    csv.push_back("--csv");
    const run_result c = run_tool(csv);
    EXPECT_EQ(c.out.substr(0, c.out.find('\n')),
              "setting,value,used,file,error,warnings,best_setting,confidence,verdict,"
              "sweep_warnings");
    // The leading line break ties the match to the start of a row. After the file, the empty error
    // and warnings are followed by the column best_setting, hence three commas.
    EXPECT_NE(c.out.find("\n400,9000,yes," + files[4].string() + ",,,"), std::string::npos)
        << c.out;

    // Fewer than five usable: no answer.
    std::vector<std::string> few_args =
        sweep_args({files[0], files[1], files[2], files[3], files[7], files[8]}, 0, 100);
    // Settings follow the place in this shorter list, 0 to 500. The second file is missing and the
    // fifth refused, which leaves four usable of six, one too few.
    few_args.insert(few_args.begin() + 1, "--library-reader");
    const run_result few = run_tool(few_args);
    EXPECT_EQ(few.status, 1);
    EXPECT_EQ(few.out.rfind("failed: only 4 of the 6 captures are usable", 0), 0u) << few.out;
}

// --- demo, help, dispatch ---------------------------------------------------

TEST(Demo, FindsTheSharpLineAndItsCapturesScanTheSame)
{
    const fs::path dir = scratch();
    // Two lines, so that an answer that is fixed or leans to one place cannot pass twice. Both
    // rounds write to the same folders, and the second replaces the files it reads back.
    for (const int line : {300, 420}) {
        const run_result r = run_tool({"demo", "--line", std::to_string(line), "--report",
                                       dir / "pictures", "--captures", dir / "captures"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(field(r.out, "true sharpest line: "), line);
        const int chosen = field(r.out, "focus line: ");
        EXPECT_LE(std::abs(chosen - line), 7) << r.out; // 768 rows: bands 6.9 lines apart
        EXPECT_LE(std::abs(field(r.out, "best setting: ") - field(r.out, "true best setting: ")),
                  25)
            << r.out;
        EXPECT_EQ(png_size(dir / "pictures" / "scan.png").first, 1100);
        // The picture must be taller than the 768 rows of the capture.
        EXPECT_GT(png_size(dir / "pictures" / "scan.png").second, 768);
        EXPECT_EQ(png_size(dir / "pictures" / "sweep.png").first, 880);

        std::vector<std::string> scan = {"scan", "--raw", "2048", "--samples", "4"};
        for (int c = 1; c <= 6; ++c) {
            scan.push_back(dir / "captures" / ("scan-" + std::to_string(c) + ".raw"));
        }
        const run_result again = run_tool(scan);
        ASSERT_EQ(again.status, 0) << again.err;
        // This is compared with the line the demo chose, not with the true one: the demo may be up
        // to 7 lines off, but the same captures read back from disk must give the very same line.
        EXPECT_EQ(std::stoi(again.out), chosen);
    }

    // A file where a folder must go: one line, exit status 1.
    std::ofstream(dir / "a file") << "x";
    // No directory can be made below a regular file, whatever rights the user has, so this fails
    // also when the tests run as root. The reason after the last colon comes from the system and
    // is left out of the check.
    const run_result blocked = run_tool({"demo", "--captures", dir / "a file" / "captures"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(blocked.err.rfind("vornelfocus demo: cannot make directory " +
                                    (dir / "a file" / "captures").string() + ": ",
                                0),
              0u)
        << blocked.err;
}

TEST(Help, EveryCommandHasIt)
{
    for (const char *command : {"scan", "value", "peak", "sweep", "demo"}) {
        const run_result r = run_tool({command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(std::string("usage: vornelfocus ") + command, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    const run_result top = run_tool({"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.out.find("commands:"), std::string::npos);
    // The spaces around --version tie it to an entry of its own in the list of options, where a
    // mention inside a sentence would not match.
    for (const char *option :
         {"--report OUT", "--roi X,Y,W,H", "--decode", "--list FILE", "  --version  "}) {
        EXPECT_NE(top.out.find(option), std::string::npos) << option;
    }

    // No command at all counts as wrong arguments, status 2, unlike --help, which is a request
    // that succeeds.
    const run_result none = run_tool({});
    EXPECT_EQ(none.status, 2);
    const run_result unknown = run_tool({"focus"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown command 'focus'"), std::string::npos);
}

} // namespace
