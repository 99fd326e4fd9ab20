// End-to-end tests of the vornelfocus tool: the built program is run on
// files written here, and its standard output, standard error and exit
// status are checked.
#include "support/tiff_builder.h"
#include "tool_process.h"
#include "vornelfocus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>
#include <tiffio.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using run_result = tool_tests::tool_run;

std::string slurp(const fs::path &path)
{
    return tool_tests::file_contents(path);
}

// A directory of the running test's own, empty at its start.
fs::path scratch()
{
    return tool_tests::test_folder(VORNELFOCUS_TOOL_SCRATCH);
}

// Runs the built tool and returns its exit status and both outputs. The folder is named after this
// process's id, so test processes running side by side do not share one; runs within a process
// reuse it, which create_directories allows.
run_result run_tool(const std::vector<std::string> &args, const std::string &stdin_path = "")
{
    const fs::path dir = fs::path(VORNELFOCUS_TOOL_SCRATCH) / "runs" / std::to_string(getpid());
    fs::create_directories(dir);
    return tool_tests::run_program(VORNELFOCUS_TOOL, args, dir, stdin_path);
}

// A 48-bit RGB image held as rows of samples, with the library's header.
struct image {
    int width;
    int height;
    std::vector<std::uint16_t> samples; // width * height * 3

    image(int w, int h, std::uint16_t fill = 12000)
        : width(w), height(h), samples(static_cast<std::size_t>(w) * h * 3, fill)
    {}
    // Points at the pixel's first sample; [0], [1] and [2] are red, green and blue. Rows follow
    // each other without padding, so in an image 300 pixels wide pixel(2, 1) is sample (300 + 2) *
    // 3 = 906. x and y are not checked, and resizing samples would leave the pointer dangling.
    std::uint16_t *pixel(int x, int y)
    {
        return &samples[(static_cast<std::size_t>(y) * width + x) * 3];
    }
    // Builds in memory what cal_fpal takes: the header, then the samples in host byte order, rows
    // unpadded as they lie in samples. Header fields not set here stay zero.
    std::vector<unsigned char> as_image48() const
    {
        std::vector<unsigned char> bytes(sizeof(vornelfocus_image_header) + samples.size() * 2);
        vornelfocus_image_header header{};
        header.biSize = sizeof header;
        header.biWidth = width;
        header.biHeight = height;
        header.biBitCount = 48;
        std::memcpy(bytes.data(), &header, sizeof header);
        std::memcpy(bytes.data() + sizeof header, samples.data(), samples.size() * 2);
        return bytes;
    }
};

// A scan capture in focus on the rows within 12 of sharp_row: there the
// green samples are a rough texture, elsewhere gently varying with a little
// noise. Brightness stays in the range the scoring favours throughout.
image focus_capture(int width, int height, int sharp_row)
{
    image img(width, height);
    // A fixed seed makes two captures of the same size and sharp_row identical within a build. The
    // standard fixes mt19937's numbers but not how the distribution maps them, so the pixel values
    // may differ between standard libraries.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> texture(4000, 20000);
    std::uniform_int_distribution<int> noise(-30, 30);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool sharp = std::abs(y - sharp_row) <= 12;
            // Off the sharp rows the value stays between 12000 - 30 and 12000 + 199 + 30, and
            // neighbouring columns differ by 7 plus noise except where the remainder wraps. The
            // one g goes to the three channels, which makes the image grey.
            const int g = sharp ? texture(random) : 12000 + (x * 7 + y * 3) % 200 + noise(random);
            std::uint16_t *px = img.pixel(x, y);
            px[0] = static_cast<std::uint16_t>(g);
            px[1] = static_cast<std::uint16_t>(g);
            px[2] = static_cast<std::uint16_t>(g);
        }
    }
    return img;
}

// Green alternating base and base + amplitude from column to column:
// cal_fpal gives exactly 10 x amplitude. The base keeps the capture out of
// the dark.
image bars(int width, int height, std::uint16_t amplitude, std::uint16_t base = 20000)
{
    image img(width, height, base);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Even columns get the amplitude, odd ones keep the base; red and blue stay at the
            // base. The sum must fit 16 bits, or the cast wraps it: base 56000 with amplitude 9535
            // just reaches 65535.
            img.pixel(x, y)[1] = static_cast<std::uint16_t>(base + (x % 2 == 0 ? amplitude : 0));
        }
    }
    return img;
}

// How write_tiff lays out a file. The defaults give a little-endian, uncompressed file of three
// 16-bit samples in one strip, the form the tests below expect the library's reader to accept.
// Designated initializers must name fields in this declaration order.
struct tiff_form {
    const char *mode = "wl"; // "wb" for big-endian
    std::uint16_t compression = COMPRESSION_NONE;
    int bits = 16; // 8 scales samples down by 257
    int first_row = 0;
    int row_count = -1; // rows to write from first_row; -1 for all
    int samples = 3;    // 4 adds an alpha sample at full scale
    bool tiled = false; // 16 x 16 tiles instead of one strip
};

// Writes the chosen rows of img with libtiff and returns the path, so that a call can stand inside
// an argument list. img is not changed; the reference is non-const because pixel() is. One lambda
// converts samples to the file's size and puts them into tiles or scanlines.
fs::path write_tiff(const fs::path &path, image &img, const tiff_form &form = {})
{
    const int rows = form.row_count < 0 ? img.height - form.first_row : form.row_count;
    TIFF *t = TIFFOpen(path.c_str(), form.mode);
    EXPECT_NE(t, nullptr) << path;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(img.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(rows));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, form.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, form.samples);
    if (form.samples == 4) {
        const std::uint16_t alpha[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, alpha);
    }
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, form.compression);
    const std::size_t bytes = static_cast<std::size_t>(form.bits / 8);
    // Writes sample c of a pixel at to. c 3 is the alpha, at full scale. For 8 bits the division
    // by 257 maps 65535 to 255 and drops the fraction: 20000 becomes 77 and 32850 becomes 127.
    const auto sample = [&](int x, int y, int c, unsigned char *to) {
        const std::uint16_t v = c < 3 ? img.pixel(x, form.first_row + y)[c] : 65535;
        if (bytes == 1) {
            *to = static_cast<unsigned char>(v / 257);
        } else {
            // Copied in host byte order; libtiff swaps the bytes itself when the file's order
            // differs, so "wb" needs nothing more here.
            std::memcpy(to, &v, 2);
        }
    };
    if (form.tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
        std::vector<unsigned char> tile(static_cast<std::size_t>(TIFFTileSize(t)));
        for (int ty = 0; ty < rows; ty += 16) {
            for (int tx = 0; tx < img.width; tx += 16) {
                // Tiles at the right and bottom edges may be partly covered but are written whole:
                // in a 300 x 120 image the last column of tiles holds 12 pixels across and the
                // last row of tiles 8 lines. Clearing keeps the previous tile's samples out of the
                // rest.
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = 0; y < 16 && ty + y < rows; ++y) {
                    for (int x = 0; x < 16 && tx + x < img.width; ++x) {
                        for (int c = 0; c < form.samples; ++c) {
                            sample(tx + x, ty + y, c,
                                   &tile[((y * 16 + x) * form.samples + c) * bytes]);
                        }
                    }
                }
                const std::uint32_t number = TIFFComputeTile(t, static_cast<std::uint32_t>(tx),
                                                             static_cast<std::uint32_t>(ty), 0, 0);
                EXPECT_EQ(TIFFWriteEncodedTile(t, number, tile.data(),
                                               static_cast<tmsize_t>(tile.size())),
                          static_cast<tmsize_t>(tile.size()));
            }
        }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(rows));
        std::vector<unsigned char> line(static_cast<std::size_t>(img.width) * form.samples * bytes);
        for (int r = 0; r < rows; ++r) {
            for (int x = 0; x < img.width; ++x) {
                for (int c = 0; c < form.samples; ++c) {
                    sample(x, r, c,
                           &line[(static_cast<std::size_t>(x) * form.samples + c) * bytes]);
                }
            }
            // TIFFWriteScanline may swap bytes in the buffer it is given, as for a big-endian file
            // on a little-endian host. line is filled afresh for each row, so the next row does
            // not depend on what is left in it.
            EXPECT_EQ(TIFFWriteScanline(t, line.data(), static_cast<std::uint32_t>(r), 0), 1);
        }
    }
    // Closing writes the directory; before that the file cannot be read as a TIFF, so the path is
    // handed back only afterwards.
    TIFFClose(t);
    return path;
}

// Writes bare samples in host byte order, with no header: the width and the samples a pixel must
// reach the tool by --raw and --samples. For 600 x 175 pixels of four samples the file is 600 *
// 175 * 4 * 2 = 840000 bytes.
fs::path write_raw(const fs::path &path, image &img, int samples_per_pixel)
{
    std::vector<std::uint16_t> out;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const std::uint16_t *px = img.pixel(x, y);
            out.insert(out.end(), px, px + 3);
            if (samples_per_pixel == 4) {
                // The fourth sample is a constant unlike the picture's own. The tests compare with
                // a three-sample scan of the same rows, so it must not influence the answer.
                out.push_back(0xBEEF);
            }
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(out.data()),
               static_cast<std::streamsize>(out.size() * 2));
    return path;
}

// What a host gets for the same rows: one f_set_pos call of all of them.
int host_focus_line(image &img)
{
    // finish is 1, so this one call both feeds the rows and ends the scan. It runs in the test's
    // process while the tool runs in its own, so the two share no scan state.
    return f_set_pos(1, img.samples.data(), 3, img.width, img.height);
}

std::pair<int, int> png_size(const fs::path &path)
{
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call. Beginning the read is enough for the width and height; png_image_free then drops the
    // read that is not carried on to the pixels.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return {-1, -1};
    }
    const std::pair<int, int> size{static_cast<int>(png.width), static_cast<int>(png.height)};
    png_image_free(&png);
    return size;
}

// The lines of err that are not warnings.
std::string errors_only(const std::string &err)
{
    std::istringstream lines(err);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        // Each line kept gets its line feed back, so an empty result means that standard error
        // held nothing but warnings, or nothing at all.
        if (line.find(": warning: ") == std::string::npos) {
            out += line + "\n";
        }
    }
    return out;
}

// The integer on the line of out that starts with key.
int field(const std::string &out, const std::string &key)
{
    const std::optional<int> number = tool_tests::number_on_line(out, key);
    if (!number) {
        // Records the failure and goes on with -1, since a function that returns a value cannot
        // use gtest's fatal assertions.
        ADD_FAILURE() << "no line '" << key << "' in:\n" << out;
    }
    return number.value_or(-1);
}

// --- scan ---------------------------------------------------------------

struct scan_case {
    const char *name;
    int sharp_row;
    int files;       // the capture split into this many files, fed in order
    int raw_samples; // 0: TIFF files; 3 or 4: raw lines
};

void PrintTo(const scan_case &c, std::ostream *out)
{
    *out << c.name;
}

class ScanFindsSharpBand : public ::testing::TestWithParam<scan_case> {};

// Feeds one capture to the tool, whole or cut into files, and asks for the line that a single
// library call on the uncut capture gives. How the rows are divided, and whether they come as TIFF
// or raw lines, must not change the answer.
TEST_P(ScanFindsSharpBand, AsTheHostWould)
{
    const scan_case c = GetParam();
    const fs::path dir = scratch();
    image img = focus_capture(600, 700, c.sharp_row);
    std::vector<std::string> args = {"scan"};
    if (c.raw_samples != 0) {
        args.insert(args.end(), {"--raw", "600", "--samples", std::to_string(c.raw_samples)});
    }
    // The last file takes the remainder: 700 rows in three files are 233, 233 and 234.
    const int per_file = img.height / c.files;
    for (int f = 0; f < c.files; ++f) {
        image part(img.width, f + 1 == c.files ? img.height - per_file * f : per_file);
        std::memcpy(part.samples.data(), img.pixel(0, per_file * f), part.samples.size() * 2);
        const fs::path path =
            dir / ("part" + std::to_string(f) + (c.raw_samples ? ".raw" : ".tif"));
        args.push_back(c.raw_samples ? write_raw(path, part, c.raw_samples)
                                     : write_tiff(path, part));
    }
    const run_result r = run_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const int line = std::stoi(r.out);
    EXPECT_EQ(line, host_focus_line(img));
    // The answer is a band's first line, so it can miss the sharp row by about a band's spacing:
    // 700 / 112 is 6 in integers, and one more gives 7 lines.
    EXPECT_LE(std::abs(line - c.sharp_row), 700 / 112 + 1) << "chosen line " << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanFindsSharpBand,
                         ::testing::Values(scan_case{"one_tiff", 330, 1, 0},
                                           scan_case{"three_tiffs", 260, 3, 0},
                                           scan_case{"raw_rgb", 420, 1, 3},
                                           scan_case{"raw_rgb_ir", 300, 4, 4}),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

// The JSON's band table is checked against the result it reports: the chosen band starts at the
// focus line and no band from 1 to 78 outweighs it. The refused second file must leave the figures
// as they are for the first file alone.
TEST(ScanJson, BandTableIsTheOneThatDecided)
{
    const fs::path dir = scratch();
    image img = focus_capture(300, 768, 400);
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
    const int chosen = j["chosen_band"];
    EXPECT_EQ(bands[chosen]["start_line"], j["focus_line"]);
    double mean = 0.0;
    for (int k = 0; k < 80; ++k) {
        mean += bands[k]["sharpness"].get<double>();
        // Bands 0 and 79 are left out of the comparison, though their sharpness counts in the
        // mean. A band as heavy as the chosen one passes.
        if (k >= 1 && k <= 78 && k != chosen) {
            EXPECT_LE(bands[k]["final_weight"].get<double>(),
                      bands[chosen]["final_weight"].get<double>())
                << k;
        }
    }
    // The threshold is the plain mean over the 80 bands, the end ones included; the tolerance
    // allows for the rounding of the sum.
    EXPECT_NEAR(j["sharpness_threshold"].get<double>(), mean / 80.0, 1e-9);
    // With 768 rows the starts run from 109 to 651 in 79 steps, 542 / 79 or about 6.86 lines
    // apart, which is 768 / 112. A capture of another height moves both figures.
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
    EXPECT_GT(png_size(png).second, 500);
}

// Each case is one run with its exit status and a part of its message. Status 1 stands for input
// that could not be used, 2 for a wrong command line.
TEST(ScanRefusals, MessagesAndExitStatus)
{
    const fs::path dir = scratch();
    image img = focus_capture(300, 400, 200);
    const fs::path good = write_tiff(dir / "good.tif", img);
    const fs::path big_endian = write_tiff(dir / "be.tif", img, {.mode = "wb"});
    const fs::path truncated = dir / "short.tif";
    {
        // libtiff puts the directory behind the pixel data here, so half the file still starts
        // with a good header, whose directory offset points past the end.
        const std::string bytes = slurp(good);
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // 100 flat rows make a well-formed file that the reader takes, but too short a scan for the
    // 192 rows it needs.
    image few(300, 100);
    const fs::path short_scan = write_tiff(dir / "few.tif", few);
    // 601 pixels of 6 bytes are 3606 bytes, 6 more than one line of 600 pixels: no whole number of
    // lines.
    std::ofstream(dir / "odd.raw", std::ios::binary) << std::string(601 * 6, '\0');

    const struct {
        std::vector<std::string> args;
        int status;
        const char *message;
    } cases[] = {
        {{"scan", (dir / "missing.tif").string()}, 1, "missing.tif: No such file or directory"},
        {{"scan", dir.string()}, 1, "is a directory"},
        {{"scan", "/dev/null"},
         1,
         "/dev/null: refused by the reader: TIFF data lies outside the file. (the file is "
         "empty)\n"},
        {{"scan", big_endian}, 1, "be.tif: refused by the reader: This file isn't TIFF format."},
        {{"scan", truncated},
         1,
         "short.tif: refused by the reader: TIFF data lies outside the file."},
        {{"scan", short_scan}, 1, "failed: the scan holds 100 rows, fewer than the 192 it needs"},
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
            EXPECT_EQ(line.rfind("vornelfocus scan: ", 0), 0u) << r.err;
        }
        EXPECT_EQ(r.err.back(), '\n');
    }
    // A refused file is left out and the scan still answers.
    const run_result mixed = run_tool({"scan", good, big_endian});
    // Status 1 tells of the refused file even though an answer is printed, and the answer is that
    // of the accepted file alone.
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
        // The start of a little-endian TIFF; growing the file adds zero bytes, so its first bytes
        // stay plausible and the size is what must get it refused.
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
        {{"value", "/dev/zero"}, "", "/dev/zero: larger than the"},
        {{"value", "--json", "-"}, "/dev/zero", "-: the standard input runs on past the"},
    };
    for (const auto &c : cases) {
        const run_result r = run_tool(c.args, c.stdin_path);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err.rfind("vornelfocus " + c.args[0] + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // --json stands second or third in these argument lists; in those runs the refusal must
        // also be a JSON document with status 1. Parsing with false gives a discarded value on bad
        // text instead of throwing, so the assertion can show the output.
        if (c.args[1] == "--json" || (c.args.size() > 2 && c.args[2] == "--json")) {
            const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << r.out;
            EXPECT_EQ(j["status"], 1);
        }
    }
}

// --- value, peak, sweep ---------------------------------------------------

TEST(Value, PlainAndDecodedFiles)
{
    const fs::path dir = scratch();
    // Bars of amplitude 700 measure 10 * 700 = 7000, and the same pixels in LZW, big-endian or
    // tiled form must give that figure once decoded.
    image img = bars(300, 120, 700);
    const fs::path plain = write_tiff(dir / "plain.tif", img);
    const fs::path lzw = write_tiff(dir / "lzw.tif", img, {.compression = COMPRESSION_LZW});
    const fs::path be = write_tiff(dir / "be.tif", img, {.mode = "wb"});
    const fs::path tiled = write_tiff(dir / "tiled.tif", img, {.tiled = true});
    // One step of an 8-bit sample is 257 in 16 bits. 20000 / 257 is 77 and 32850 / 257 is 127, a
    // difference of 50, so decoding brings back 50 * 257 = 12850 and a focus value of 128500.
    image eight_bit = bars(300, 120, 257 * 50);
    const fs::path eight = write_tiff(dir / "eight.tif", eight_bit, {.bits = 8});
    image narrow = bars(200, 120, 700);
    const fs::path thin = write_tiff(dir / "thin.tif", narrow);
    const fs::path empty = dir / "empty.tif";
    std::ofstream(empty).close();

    const struct {
        std::vector<std::string> args;
        int status;
        const char *text; // the value on standard output, or a part of the message
    } cases[] = {
        {{"value", plain}, 0, "7000\n"},
        {{"value", "--span", "71", plain}, 0, "7000\n"},
        {{"value", "--decode", lzw}, 0, "7000\n"},
        {{"value", "--decode", be}, 0, "7000\n"},
        {{"value", "--decode", eight}, 0, "128500\n"},
        {{"value", "--decode", tiled}, 0, "7000\n"},
        {{"value", "-"}, 0, "7000\n"}, // the standard input: plain.tif
        {{"value", "--decode", "-"}, 0, "7000\n"},
        // Refused: the reader's message, the cause in plain words, the hint.
        {{"value", lzw},
         1,
         "lzw.tif: refused by the reader: This file compressed. (LZW compression, where the "
         "reader takes uncompressed files; --decode reads it with libtiff instead)"},
        // 8-bit samples pass the reader's directory checks, but rows read as
        // 16-bit run past the file's end.
        {{"value", eight},
         1,
         "eight.tif: refused by the reader: TIFF data lies outside the file. (8 bits a sample, "
         "where the reader takes 16; --decode reads it with libtiff instead)"},
        {{"value", be},
         1,
         "be.tif: refused by the reader: This file isn't TIFF format. (big-endian byte order, "
         "where the reader takes little-endian files; --decode reads it with libtiff instead)"},
        {{"value", tiled},
         1,
         "tiled.tif: refused by the reader: This file has no StripOffsets for its rows. (tiles, "
         "where the reader takes rows in strips; --decode reads it with libtiff instead)"},
        {{"value", thin}, 1, "the image is 200 pixels wide, narrower than the 256"},
        // An empty file is one, whatever kind of file it is.
        {{"value", empty},
         1,
         "empty.tif: refused by the reader: TIFF data lies outside the file. (the file is "
         "empty)\n"},
        {{"value", "/dev/null"},
         1,
         "/dev/null: refused by the reader: TIFF data lies outside the file. (the file is "
         "empty)\n"},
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
        // plain.tif is the standard input of every run here, which matters to the cases with -. A
        // success must print the value and nothing else; a failure must leave standard output
        // empty.
        const run_result r = run_tool(c.args, plain);
        EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.out, c.text);
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
}

// Rows that differ from one another catch a capture built with its rows
// or columns mixed up, which the bars above do not.
TEST(Value, SameAsTheLibraryOnAnImageWhoseRowsDiffer)
{
    const fs::path dir = scratch();
    image img = focus_capture(640, 150, 20);
    const std::vector<unsigned char> bytes = img.as_image48();
    // The library takes the header and finds the samples behind it, so header points into bytes,
    // which has to outlive the calls.
    const auto *header = reinterpret_cast<const vornelfocus_image_header *>(bytes.data());
    const fs::path file = write_tiff(dir / "img.tif", img);
    for (const int span : {0, 71}) {
        const run_result r = run_tool({"value", "--span", std::to_string(span), file});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(std::stoi(r.out), cal_fpal(span, header)) << "span " << span;
    }
}

// Sorted, the samples are 0:10, 10:50, 20:90, 30:60 and 40:20. The line through the first two and
// the line through the last two cross at 21.25, in keeping with the expected 21. Confidence is 1 -
// 20 / 90, about 0.78, from the higher end and the highest sample.
TEST(Peak, ResultReportAndErrors)
{
    const fs::path dir = scratch();
    const fs::path png = dir / "peak.png";
    // Given out of order; the peak is interpolated between chords.
    const run_result r = run_tool(
        {"peak", "--report", png, "30", "60", "0", "10", "40", "20", "10", "50", "20", "90"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The confidence with its words.
    EXPECT_EQ(r.out.rfind("21\nconfidence: 0.78 (", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(")\npicture: " + png.string() + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(png_size(png).first, 880);

    // Odd sweeps are drawn without a complaint of the picture's own; one
    // usable value is a failed sweep, and drawn too.
    const struct {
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
        // Removes the picture of the run before; otherwise a run that draws nothing would pass on
        // the old file.
        fs::remove(png);
        const run_result got = run_tool(args);
        EXPECT_EQ(got.status, d.status) << got.err;
        EXPECT_EQ(got.err.find("picture"), std::string::npos) << got.err;
        // args[4] is the sweep's first value, after peak, --report, the file and the first
        // position; it tells the four sweeps apart in a failure message.
        EXPECT_EQ(png_size(png).first, 880) << args[4];
    }

    // The first case is the sweep above moved 40 to the left: its lines cross at -18.75, and the
    // expected answer is -18, not -19. In the second the highest value is at the first position,
    // which is then the answer itself.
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
        // The line feed put before both strings makes the text match a whole line: a search for 0
        // and its line feed alone would also be met by an answer of 10.
        if (c.status == 0) {
            // The answer on a line of its own (after the verdict when not clear).
            EXPECT_NE(("\n" + got.out).find(std::string("\n") + c.text), std::string::npos)
                << got.out;
        } else {
            EXPECT_NE(got.err.find(c.text), std::string::npos) << got.err;
        }
    }
}

// The five amplitudes give values of 1000, 4000, 9000, 5000 and 2000, ten times each. cal_f_peak
// is called here with the same numbers, so the test checks the tool's path from files to answer
// rather than the peak formula.
TEST(Sweep, TableOfValuesThenTheBestSetting)
{
    const fs::path dir = scratch();
    const int settings[5] = {100, 200, 300, 400, 500};
    const std::uint16_t amplitude[5] = {100, 400, 900, 500, 200};
    std::vector<std::string> args = {"sweep", "--report", (dir / "sweep.png").string()};
    for (int s = 0; s < 5; ++s) {
        image img = bars(256, 120, amplitude[s]);
        const fs::path file =
            write_tiff(dir / ("capture" + std::to_string(settings[s]) + ".tif"), img);
        args.insert(args.end(), {"--at", std::to_string(settings[s]), file.string()});
    }
    const run_result r = run_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const int best = cal_f_peak(100, 1000, 200, 4000, 300, 9000, 400, 5000, 500, 2000);
    EXPECT_EQ(field(r.out, "best setting: "), best);
    // The blanks are part of what is searched for, so the table's column widths are held too.
    EXPECT_NE(r.out.find("       300       9000  "), std::string::npos) << r.out;
    EXPECT_EQ(png_size(dir / "sweep.png").first, 880);

    // The last capture is three arguments, --at, its position and its file; dropping them leaves
    // four captures, a wrong command line with status 2.
    const run_result four = run_tool(std::vector<std::string>(args.begin(), args.end() - 3));
    EXPECT_EQ(four.status, 2);
    EXPECT_NE(four.err.find("needs five captures or more (DIR, --list FILE or --at P FILE), got 4"),
              std::string::npos)
        << four.err;
}

// --- when an answer means nothing ------------------------------------------

// A header that claims width x length pixels of three 16-bit samples, in a
// file of size bytes (at least 136): what no well-made file would claim.
// Its sample bytes read as 16-bit samples of 16.
fs::path write_claiming(const fs::path &path, std::uint32_t width, std::uint32_t length,
                        std::uint16_t compression, std::size_t size)
{
    using namespace test_support;
    // What is left for samples after the fixed parts: 8 bytes of file header, 6 for the three bit
    // depths, and a directory of 2 + 12 * 10 + 4 = 126 bytes, 140 together. A size of 236 leaves
    // 96 bytes and 262 leaves 122. The 10 is the number of entries built below and has to change
    // with them.
    const std::size_t sample_bytes = size - 8 - 6 - (2 + 12 * 10 + 4);
    std::vector<unsigned char> samples(sample_bytes, 0);
    for (std::size_t at = 0; at + 1 < sample_bytes; at += 2) {
        samples[at] = 16;
    }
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
    // Walks objects and arrays and adds what it finds to codes, duplicates included.
    // nlohmann::json keeps an object's keys sorted, so the order within an object is alphabetical:
    // a sweep's "captures" are visited before its own "warnings", and the expected lists name the
    // codes of the captures first.
    if (j.is_object()) {
        for (const auto &item : j.items()) {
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

// prefix, k and ".tif" (appended, since GCC 12 warns wrongly of
// "literal" + std::to_string(k) under -O2).
std::string numbered(const char *prefix, int k)
{
    std::string name = prefix;
    name += std::to_string(k);
    name += ".tif";
    return name;
}

// File k gets the setting first + step * k, so five files with the defaults stand at 1000, 1100,
// 1200, 1300 and 1400; the first and last of these appear in expected messages.
std::vector<std::string> sweep_args(const std::vector<fs::path> &files, int first = 1000,
                                    int step = 100)
{
    std::vector<std::string> args = {"sweep"};
    for (std::size_t k = 0; k < files.size(); ++k) {
        args.insert(args.end(), {"--at", std::to_string(first + step * static_cast<int>(k)),
                                 files[k].string()});
    }
    return args;
}

// Random samples from 18000 to 22000, drawn anew for each channel of each pixel, so there is no
// structure to focus on. The seed tells captures apart; the same seed gives the same image.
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

// Runs the tool on captures that are damaged, badly exposed, without detail or in an awkward
// order. Each case is run as text, for status and message, and again with --json, for status,
// warning codes and error.
TEST(Meaningless, EveryRowAndWarning)
{
    const fs::path dir = scratch();
    const fs::path hostile = write_claiming(dir / "hostile.tif", 65535, 65535, 1, 236);
    // Both hostile files claim 65535 x 65535 pixels and exceed the limit of 67108864 when decoded.
    // The 8000 x 8000 file made in the table stays under it with 64000000 pixels, but its
    // 384000000 bytes exceed 262 * 1024 = 268288, so it meets the limit on growth instead.
    const fs::path hostile_lzw = write_claiming(dir / "hostile_lzw.tif", 65535, 65535, 5, 262);
    image plain = bars(300, 120, 700);
    // Read at three samples a pixel, a four-sample file yields samples 1, 4, 7 and 10 as the first
    // four greens: really a green, a red, an alpha and a blue. One in four is alpha, at 65535.
    const fs::path rgba = write_tiff(dir / "rgba.tif", plain, {.samples = 4});
    image scene = focus_capture(300, 400, 200);
    const fs::path rgba_scan = write_tiff(dir / "rgba_scan.tif", scene, {.samples = 4});

    std::vector<fs::path> rising, same, noisy, white;
    for (int k = 0; k < 5; ++k) {
        // Values 1000 to 5000, so the best capture is the last one in this order and the first one
        // when the table reverses the list.
        image up = bars(300, 120, static_cast<std::uint16_t>(100 * (k + 1)));
        rising.push_back(write_tiff(dir / numbered("rising", k), up));
        image n = noise(300, 120, 10u + k);
        noisy.push_back(write_tiff(dir / numbered("noise", k), n));
    }
    const fs::path plain_file = write_tiff(dir / "plain.tif", plain);
    same.assign(5, plain_file);
    image all_white(300, 120, 65535), all_black(300, 120, 0);
    white.assign(5, write_tiff(dir / "white.tif", all_white));
    const fs::path black = write_tiff(dir / "black.tif", all_black);
    image over = bars(300, 120, 9535, 56000); // half the samples clip at 65535
    const fs::path over_file = write_tiff(dir / "over.tif", over);
    // Green alternates between 50 and 20, a mean of 35, under the limit of 50: the capture has
    // detail and a value but is reported as dark.
    image dim = bars(300, 120, 30, 20);
    const fs::path dim_file = write_tiff(dir / "dim.tif", dim);

    // The focus value takes 100 rows from the top, so here it sees a flat field and gives 0. The
    // region 0,150,300,100 covers just the textured rows, where 21000 against 20000 gives 10 *
    // 1000 = 10000.
    image below(300, 300, 20000); // detail only in rows 150 to 249
    for (int y = 150; y < 250; ++y) {
        for (int x = 0; x < 300; x += 2) {
            below.pixel(x, y)[1] = 21000;
        }
    }
    const fs::path below_file = write_tiff(dir / "below.tif", below);
    // Rows alternate, columns do not: neighbouring samples along a row are equal, so the
    // differences between columns are 0.
    image horizontal(300, 120, 20000); // sharp bars along the rows
    for (int y = 0; y < 120; y += 2) {
        for (int x = 0; x < 300; ++x) {
            horizontal.pixel(x, y)[1] = 30000;
        }
    }
    const fs::path horizontal_file = write_tiff(dir / "horizontal.tif", horizontal);
    image two = bars(300, 2, 700);
    const fs::path two_rows = write_tiff(dir / "two.tif", two);
    // 400 rows are enough for a scan, and a flat field makes the bands equally sharp, so the
    // chosen one cannot stand above their mean.
    image blank(300, 400, 12000);
    const fs::path blank_file = write_tiff(dir / "blank.tif", blank);

    // 768 rows fill a scan. Fed first, full.tif leaves no room for more.tif; fed after the 100
    // rows of more.tif, 768 - 100 = 668 of its rows still fit.
    image full_scene = focus_capture(300, 768, 400);
    const fs::path full = write_tiff(dir / "full.tif", full_scene);
    image more_scene = focus_capture(300, 100, 50);
    const fs::path more = write_tiff(dir / "more.tif", more_scene);
    // A file in a form the reader does not take is expected to be refused, not passed over as
    // unread, even when the scan is already full.
    const fs::path more8 = write_tiff(dir / "more8.tif", more_scene, {.bits = 8});

    std::vector<std::string> hostile_sweep =
        sweep_args({rising[0], rising[1], rising[2], hostile, rising[4]});
    hostile_sweep.insert(hostile_sweep.begin() + 1, "--decode");

    const struct {
        const char *name;
        std::vector<std::string> args;
        int status;
        std::string err;                // a part of standard error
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
         "only 4 of the 5 captures are usable; cal_f_peak needs five",
         {}},
        {"hostile header, the reader's form",
         {"value", hostile},
         1,
         "hostile.tif: refused by the reader: TIFF data lies outside the file. (the header "
         "claims 65535 x 65535 pixels, 25769017350 bytes, more than the 236-byte file holds; "
         "--decode reads it with libtiff instead)",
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
         {"value", rgba},
         0,
         "rgba.tif: warning: the file holds 4 samples a pixel, but the reader takes 3",
         {"samples"}}, // its alpha samples, read as green: a quarter at 65535, under the limit
        {"four samples, decoded", {"value", "--decode", rgba}, 0, "", {}},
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
         "no clear peak: the highest value is only 1.00 times the lowest (below 1.10)",
         {"flat", "at_end", "tie"}},
        // Highest / lowest 1.25, above the weak-peak limit: but every
        // value is the captures' own noise.
        {"five captures of flat noise",
         sweep_args(noisy),
         1,
         "vornelfocus sweep: failed: the captures hold no detail beyond their own noise",
         {"no_detail", "no_detail", "no_detail", "no_detail", "no_detail", "not_single_peak"}},
        {"all white",
         {"value", white[0]},
         1,
         "100.0 % of the green samples in the measured rows are at 65535",
         {"clipped", "no_detail"}},
        {"all black",
         {"value", black},
         1,
         "the mean green sample in the measured rows is 0 of 65535 (below 50)",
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
         "below.tif: failed: the capture holds no detail beyond its own noise (value 0, noise "
         "alone 0): measure another region (--roi)",
         {"no_detail"}},
        {"subject below row 100, its region",
         {"value", "--roi", "0,150,300,100", below_file},
         0,
         "",
         {}},
        {"a sweep of the region",
         [&] {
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
        {"strict: a refusal stays 1", {"value", "--strict", hostile}, 1, "refused", {}},
    };
    for (const auto &c : cases) {
        const run_result r = run_tool(c.args);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        if (c.err.empty()) {
            EXPECT_EQ(errors_only(r.err), "") << c.name;
        } else {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << "\n" << r.err;
        }
        // One line each, every one naming the tool and the command.
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line.rfind("vornelfocus " + c.args[0] + ": ", 0), 0u) << c.name << "\n"
                                                                            << r.err;
        }

        std::vector<std::string> json_args = c.args;
        // --json goes in straight after the command. It must change the form of the answer and not
        // the exit status.
        json_args.insert(json_args.begin() + 1, "--json");
        const run_result j = run_tool(json_args);
        EXPECT_EQ(j.status, c.status) << c.name;
        const nlohmann::json doc = nlohmann::json::parse(j.out, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << c.name << "\n" << j.out;
        std::vector<std::string> codes;
        collect_codes(doc, &codes);
        // Compares order and repeats too: five clipped captures give the pair clipped, no_detail
        // five times and then the sweep's own all_zero.
        EXPECT_EQ(codes, c.codes) << c.name << "\n" << j.out;
        EXPECT_EQ(doc["status"], c.status) << c.name;
        // error is set for status 1 alone in this table. Status 3, which --strict gives for a
        // warning, leaves it null and speaks through the codes.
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
    // The file is in a form the reader takes, so it is accepted, yet none of its 100 rows found
    // room; accepted and read answer different questions, and the exit status stays 0.
    EXPECT_EQ(j["files"][1]["accepted"], true);
    EXPECT_EQ(j["files"][1]["read"], false);
    EXPECT_EQ(j["files"][1]["reason"], "not read: the scan already holds 768 rows");
}

TEST(Meaningless, ConfidenceInTextAndJson)
{
    const fs::path dir = scratch();
    // Values 1000, 4000, 9000, 5000 and 2000. The text rounds 0.777... to 0.78, while the JSON
    // figure is cut to whole thousandths, 777, and confidence is that number over 1000. ratio is
    // highest over lowest, 9000 / 1000.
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
    args.push_back("--json");
    const nlohmann::json j = nlohmann::json::parse(run_tool(args).out);
    // In thousandths: 1 - 2000 / 9000 is 0.777...
    EXPECT_EQ(j["confidence_permille"], 777);
    EXPECT_NEAR(j["confidence"].get<double>(), 0.777, 1e-12);
    EXPECT_NEAR(j["ratio"].get<double>(), 9.0, 1e-12);

    const run_result peak =
        run_tool({"peak", "--json", "0", "10", "1", "50", "2", "90", "3", "60", "4", "20"});
    const nlohmann::json p = nlohmann::json::parse(peak.out);
    EXPECT_EQ(p["best_setting"], cal_f_peak(0, 10, 1, 50, 2, 90, 3, 60, 4, 20));
    EXPECT_EQ(p["confidence_permille"], 777); // 1 - 20 / 90
}

// --- interfaces for people and scripts ---------------------------------------

TEST(Interfaces, JsonIsOneDocumentAlsoOnFailure)
{
    const fs::path dir = scratch();
    image img = bars(300, 120, 700);
    const fs::path file = write_tiff(dir / "a.tif", img);
    const std::string missing = (dir / "missing.tif").string();
    // Successes, unusable files, wrong options and an unknown or absent command: standard output
    // must hold one JSON document in each run.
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
        const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << args[0] << " " << args.back() << "\n" << r.out;
        ASSERT_TRUE(j.contains("error")) << r.out;
        // None of these runs uses --strict, so a status other than 0 goes with an error that is
        // set, for wrong usage (2) as for a failure (1).
        EXPECT_EQ(j["error"].is_null(), r.status == 0) << r.out;
        EXPECT_EQ(j["status"], r.status) << r.out;
    }
}

TEST(Interfaces, ValueOverSeveralFilesTextAndCsv)
{
    const fs::path dir = scratch();
    image a = bars(300, 120, 700), b = bars(300, 120, 300);
    // The comma in b,2.tif makes the CSV output quote that path; the path of a.tif is expected
    // bare, which assumes a scratch folder without commas or quotes in its name.
    const fs::path fa = write_tiff(dir / "a.tif", a), fb = write_tiff(dir / "b,2.tif", b);
    const std::string missing = (dir / "missing.tif").string();

    const run_result text = run_tool({"value", fa, missing, fb});
    EXPECT_EQ(text.status, 1);
    // The missing file keeps its place with a dash in the value column, and the file after it is
    // still measured; status 1 reports it.
    EXPECT_EQ(text.out, "      7000  " + fa.string() + "\n         -  " + missing +
                            "\n      3000  " + fb.string() + "\n");
    EXPECT_NE(text.err.find("missing.tif: No such file or directory"), std::string::npos);

    // After --, every argument is a file, also one named like an option.
    const run_result ended = run_tool({"value", "--", fa, "--json"});
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.out, "      7000  " + fa.string() + "\n         -  --json\n");
    EXPECT_NE(ended.err.find("value: --json: No such file or directory"), std::string::npos)
        << ended.err;
    const run_result scan_ended = run_tool({"scan", "--", "--raw"});
    EXPECT_EQ(scan_ended.status, 1);
    EXPECT_EQ(scan_ended.err, "vornelfocus scan: --raw: No such file or directory\n");

    const run_result csv = run_tool({"value", "--csv", fa, fb});
    EXPECT_EQ(csv.status, 0) << csv.err;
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
        // Setting 100 gets a path at which nothing is written, setting 700 an LZW file the reader
        // refuses. files[k] stands at setting 100 * k, and the same index is used for the JSON
        // captures below.
        files.push_back(
            k == 1 ? path
                   : write_tiff(path, img,
                                k == 7 ? tiff_form{.compression = COMPRESSION_LZW} : tiff_form{}));
    }
    // Index 9, hence setting 900: it exists but is a folder, which the tool is to report as
    // unreadable, not missing.
    files.push_back(dir / "a folder");
    fs::create_directory(files.back());
    const std::vector<std::string> args = sweep_args(files, 0, 100);
    const run_result r = run_tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The highest (setting 400) and its neighbours among the usable ones.
    EXPECT_EQ(field(r.out, "best setting: "),
              cal_f_peak(200, 5000, 300, 7000, 400, 9000, 500, 6000, 600, 4000));
    EXPECT_NE(r.out.find("       100    missing        "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("       700    refused        "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("       900 unreadable        "), std::string::npos) << r.out;
    // The star marks a capture used for the answer. Setting 0 has a value but lies outside 200 to
    // 600, so the next line expects no star.
    EXPECT_NE(r.out.find("       400       9000  *     "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("         0       1000        "), std::string::npos) << r.out;

    std::vector<std::string> json = args;
    json.push_back("--json");
    const nlohmann::json j = nlohmann::json::parse(run_tool(json).out);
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
    // The line feed in front ties the match to the start of a row; otherwise 400 could match the
    // end of a longer field.
    EXPECT_NE(c.out.find("\n400,9000,yes," + files[4].string() + ",,,"), std::string::npos)
        << c.out;

    // Fewer than five usable: no answer.
    const run_result few =
        run_tool(sweep_args({files[0], files[1], files[2], files[3], files[7], files[8]}, 0, 100));
    // Of these six, files[1] is missing and files[7] refused, so four remain, one short of five.
    EXPECT_EQ(few.status, 1);
    EXPECT_NE(few.err.find("only 4 of the 6 captures are usable"), std::string::npos) << few.err;
}

// --- demo, help, dispatch ---------------------------------------------------

TEST(Demo, FindsTheSharpLineAndItsCapturesScanTheSame)
{
    const fs::path dir = scratch();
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
        EXPECT_GT(png_size(dir / "pictures" / "scan.png").second, 768);
        EXPECT_EQ(png_size(dir / "pictures" / "sweep.png").first, 880);

        // The width and sample count must match the raw files the demo writes, since raw lines
        // carry no header to say so.
        std::vector<std::string> scan = {"scan", "--raw", "2048", "--samples", "4"};
        for (int c = 1; c <= 6; ++c) {
            scan.push_back(dir / "captures" / ("scan-" + std::to_string(c) + ".raw"));
        }
        const run_result again = run_tool(scan);
        ASSERT_EQ(again.status, 0) << again.err;
        // The saved captures, fed back in their order, must give the line the demo itself
        // reported.
        EXPECT_EQ(std::stoi(again.out), chosen);
    }

    // A file where a folder must go: one line, exit status 1.
    std::ofstream(dir / "a file") << "x";
    const run_result blocked = run_tool({"demo", "--captures", dir / "a file" / "captures"});
    EXPECT_EQ(blocked.status, 1);
    // The match ends with the colon; the system's wording of the reason is left open.
    EXPECT_EQ(blocked.err.rfind("vornelfocus demo: cannot make directory " +
                                    (dir / "a file" / "captures").string() + ": ",
                                0),
              0u)
        << blocked.err;
}

TEST(Help, EveryCommandHasIt)
{
    // Help that was asked for is an answer: status 0, text on standard output, standard error
    // empty. Calling the tool with no command, or one it does not know, is a usage error with
    // status 2.
    for (const char *command : {"scan", "value", "peak", "sweep", "demo"}) {
        const run_result r = run_tool({command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(std::string("usage: vornelfocus ") + command, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    const run_result top = run_tool({"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.out.find("commands:"), std::string::npos);

    const run_result none = run_tool({});
    EXPECT_EQ(none.status, 2);
    const run_result unknown = run_tool({"focus"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown command 'focus'"), std::string::npos);
}

} // namespace
