// End-to-end tests of the vornelfocus tool: the built program is run on
// files written here, and its standard output, standard error and exit
// status are checked.
#include "vornelfocus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>
#include <tiffio.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct run_result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A directory of the running test's own, empty at its start.
fs::path scratch()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char &c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    const fs::path dir = fs::path(VORNELFOCUS_TOOL_SCRATCH) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

run_result run_tool(const std::vector<std::string> &args, const std::string &stdin_path = "")
{
    const fs::path dir = fs::path(VORNELFOCUS_TOOL_SCRATCH) / "runs";
    fs::create_directories(dir);
    const std::string stem = (dir / std::to_string(getpid())).string();
    const std::string out_path = stem + ".out", err_path = stem + ".err";
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char *> argv;
        std::string tool = VORNELFOCUS_TOOL;
        argv.push_back(tool.data());
        std::vector<std::string> copies = args;
        for (std::string &a : copies) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (!std::freopen(out_path.c_str(), "w", stdout) ||
            !std::freopen(err_path.c_str(), "w", stderr) ||
            !std::freopen(stdin_path.empty() ? "/dev/null" : stdin_path.c_str(), "r", stdin)) {
            _exit(127);
        }
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    run_result result;
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    return result;
}

// A 48-bit RGB image held as rows of samples, with the library's header.
struct image {
    int width;
    int height;
    std::vector<std::uint16_t> samples; // width * height * 3

    image(int w, int h, std::uint16_t fill = 12000)
        : width(w), height(h), samples(static_cast<std::size_t>(w) * h * 3, fill)
    {}
    std::uint16_t *pixel(int x, int y)
    {
        return &samples[(static_cast<std::size_t>(y) * width + x) * 3];
    }
    std::vector<unsigned char> as_image48() const
    {
        std::vector<unsigned char> bytes(40 + samples.size() * 2);
        vornelfocus_image_header header{};
        header.biSize = 40;
        header.biWidth = width;
        header.biHeight = height;
        header.biBitCount = 48;
        std::memcpy(bytes.data(), &header, sizeof header);
        std::memcpy(bytes.data() + 40, samples.data(), samples.size() * 2);
        return bytes;
    }
};

// A scan capture in focus on the rows within 12 of sharp_row: there the
// green samples are a rough texture, elsewhere gently varying with a little
// noise. Brightness stays in the range the scoring favours throughout.
image focus_capture(int width, int height, int sharp_row)
{
    image img(width, height);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> texture(4000, 20000);
    std::uniform_int_distribution<int> noise(-30, 30);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool sharp = std::abs(y - sharp_row) <= 12;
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
            img.pixel(x, y)[1] = static_cast<std::uint16_t>(base + (x % 2 == 0 ? amplitude : 0));
        }
    }
    return img;
}

struct tiff_form {
    const char *mode = "wl"; // "wb" for big-endian
    std::uint16_t compression = COMPRESSION_NONE;
    int bits = 16; // 8 scales samples down by 257
    int first_row = 0;
    int row_count = -1; // rows to write from first_row; -1 for all
    int samples = 3;    // 4 adds an alpha sample at full scale
    bool tiled = false; // 16 x 16 tiles instead of one strip
};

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
    const auto sample = [&](int x, int y, int c, unsigned char *to) {
        const std::uint16_t v = c < 3 ? img.pixel(x, form.first_row + y)[c] : 65535;
        if (bytes == 1) {
            *to = static_cast<unsigned char>(v / 257);
        } else {
            std::memcpy(to, &v, 2);
        }
    };
    if (form.tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
        std::vector<unsigned char> tile(static_cast<std::size_t>(TIFFTileSize(t)));
        for (int ty = 0; ty < rows; ty += 16) {
            for (int tx = 0; tx < img.width; tx += 16) {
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
            EXPECT_EQ(TIFFWriteScanline(t, line.data(), static_cast<std::uint32_t>(r), 0), 1);
        }
    }
    TIFFClose(t);
    return path;
}

fs::path write_raw(const fs::path &path, image &img, int samples_per_pixel)
{
    std::vector<std::uint16_t> out;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const std::uint16_t *px = img.pixel(x, y);
            out.insert(out.end(), px, px + 3);
            if (samples_per_pixel == 4) {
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
    return f_set_pos(1, img.samples.data(), 3, img.width, img.height);
}

std::pair<int, int> png_size(const fs::path &path)
{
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
        if (line.find(": warning: ") == std::string::npos) {
            out += line + "\n";
        }
    }
    return out;
}

// The integer on the line of out that starts with key.
int field(const std::string &out, const std::string &key)
{
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stoi(line.substr(key.size()));
        }
    }
    ADD_FAILURE() << "no line '" << key << "' in:\n" << out;
    return -1;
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

TEST_P(ScanFindsSharpBand, AsTheHostWould)
{
    const scan_case c = GetParam();
    const fs::path dir = scratch();
    image img = focus_capture(600, 700, c.sharp_row);
    std::vector<std::string> args = {"scan"};
    if (c.raw_samples != 0) {
        args.insert(args.end(), {"--raw", "600", "--samples", std::to_string(c.raw_samples)});
    }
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
    EXPECT_LE(std::abs(line - c.sharp_row), 700 / 112 + 1) << "chosen line " << line;
}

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
        if (k >= 1 && k <= 78 && k != chosen) {
            EXPECT_LE(bands[k]["final_weight"].get<double>(),
                      bands[chosen]["final_weight"].get<double>())
                << k;
        }
    }
    EXPECT_NEAR(j["sharpness_threshold"].get<double>(), mean / 80.0, 1e-9);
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
    EXPECT_EQ(png_size(png), std::make_pair(820, 44 + 500 + 24));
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
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    image few(300, 100);
    const fs::path short_scan = write_tiff(dir / "few.tif", few);
    std::ofstream(dir / "odd.raw", std::ios::binary) << std::string(601 * 6, '\0');

    const struct {
        std::vector<std::string> args;
        int status;
        const char *message;
    } cases[] = {
        {{"scan", (dir / "missing.tif").string()}, 1, "missing.tif: No such file or directory"},
        {{"scan", dir.string()}, 1, "is a directory"},
        {{"scan", big_endian}, 1, "be.tif: refused by the reader: This file isn't TIFF format."},
        {{"scan", truncated},
         1,
         "short.tif: refused by the reader: TIFF data lies outside the file."},
        {{"scan", short_scan},
         1,
         "the scan holds 100 rows, fewer than the 192 it needs (result -10)"},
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
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(std::stoi(mixed.out), host_focus_line(img));
}

// --- value, peak, sweep ---------------------------------------------------

TEST(Value, PlainAndDecodedFiles)
{
    const fs::path dir = scratch();
    image img = bars(300, 120, 700);
    const fs::path plain = write_tiff(dir / "plain.tif", img);
    const fs::path lzw = write_tiff(dir / "lzw.tif", img, {.compression = COMPRESSION_LZW});
    const fs::path be = write_tiff(dir / "be.tif", img, {.mode = "wb"});
    const fs::path tiled = write_tiff(dir / "tiled.tif", img, {.tiled = true});
    image eight_bit = bars(300, 120, 257 * 50);
    const fs::path eight = write_tiff(dir / "eight.tif", eight_bit, {.bits = 8});
    image narrow = bars(200, 120, 700);
    const fs::path thin = write_tiff(dir / "thin.tif", narrow);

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
    const auto *header = reinterpret_cast<const vornelfocus_image_header *>(bytes.data());
    const fs::path file = write_tiff(dir / "img.tif", img);
    for (const int span : {0, 71}) {
        const run_result r = run_tool({"value", "--span", std::to_string(span), file});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(std::stoi(r.out), cal_fpal(span, header)) << "span " << span;
    }
}

TEST(Peak, ResultReportAndErrors)
{
    const fs::path dir = scratch();
    const fs::path png = dir / "peak.png";
    // Given out of order; the peak is interpolated between chords.
    const run_result r = run_tool(
        {"peak", "--report", png, "30", "60", "0", "10", "40", "20", "10", "50", "20", "90"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "21\nconfidence: 0.78 (1 - higher end value / peak value; 0: the peak is "
                     "at an end, 1: both ends far below it)\n");
    EXPECT_EQ(png_size(png), std::make_pair(640, 420));

    // The chords drawn are worked out again by the tool, which says so when
    // they do not give the library's answer.
    const std::vector<std::vector<std::string>> drawn = {
        {"0", "5", "10", "9", "20", "9", "30", "9", "40", "5"}, // equal ends, none below them
        {"0", "-9999", "10", "-9999", "20", "5", "30", "-9999", "40",
         "-9999"},                                              // unusable neighbours
        {"10", "3", "10", "8", "20", "5", "0", "1", "30", "2"}, // equal positions
        {"-2000000000", "1", "-1000000000", "7", "0", "9", "1000000000", "4", "2000000000", "2"},
    };
    for (std::vector<std::string> args : drawn) {
        args.insert(args.begin(), {"peak", "--report", png.string()});
        const run_result got = run_tool(args);
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(errors_only(got.err), "") << args[4];
    }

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
        if (c.status == 0) {
            EXPECT_EQ(got.out.substr(0, got.out.find('\n') + 1), c.text);
        } else {
            EXPECT_NE(got.err.find(c.text), std::string::npos) << got.err;
        }
    }
}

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
    EXPECT_NE(r.out.find("       300       9000  "), std::string::npos) << r.out;
    EXPECT_EQ(png_size(dir / "sweep.png"), std::make_pair(640, 420));

    const run_result four = run_tool(std::vector<std::string>(args.begin(), args.end() - 3));
    EXPECT_EQ(four.status, 2);
    EXPECT_NE(four.err.find("needs five captures or more (--at P FILE), got 4"), std::string::npos)
        << four.err;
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
        EXPECT_EQ(png_size(dir / "pictures" / "scan.png"), std::make_pair(820, 44 + 768 + 24));
        EXPECT_EQ(png_size(dir / "pictures" / "sweep.png"), std::make_pair(640, 420));

        std::vector<std::string> scan = {"scan", "--raw", "2048", "--samples", "4"};
        for (int c = 1; c <= 6; ++c) {
            scan.push_back(dir / "captures" / ("scan-" + std::to_string(c) + ".raw"));
        }
        const run_result again = run_tool(scan);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(std::stoi(again.out), chosen);
    }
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

    const run_result none = run_tool({});
    EXPECT_EQ(none.status, 2);
    const run_result unknown = run_tool({"focus"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown command 'focus'"), std::string::npos);
}

} // namespace
