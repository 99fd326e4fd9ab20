// The tool's pictures, read back as a person's viewer would read them: each
// of PNG, SVG and PDF for the demo's scan and sweep and for a scan and a
// sweep whose answers mean little, drawn by the tool; and pictures drawn
// straight from records these tests make (failed answers, the sharpest
// band, the measured region, files that cannot be written). PNG files are
// decoded with libpng, SVG files parsed as XML with libxml2, and the text
// of PDF files taken out with pdftotext.
#include "canvas/canvas.h"
#include "presenters/scan.h"
#include "presenters/sweep.h"
#include "pictures/peak_chords.h"
#include "pictures/autofocus_picture.h"
#include "pictures/peak_picture.h"
#include "pictures/scan_picture.h"
#include "tool_process.h"
#include "pictures/verdict_style.h"
#include "vornelfocus.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tool_tests::tool_run;

// A folder of this test's own, emptied first.
fs::path test_folder()
{
    return tool_tests::test_folder(fs::path(VORNELFOCUS_TOOL_SCRATCH) / "pictures");
}

// Runs program with args, standard output and error caught in files of dir.
tool_run run(const std::string &program, const std::vector<std::string> &args, const fs::path &dir)
{
    return tool_tests::run_program(program, args, dir);
}

tool_run run_tool(const std::vector<std::string> &args, const fs::path &dir)
{
    return run(VORNELFOCUS_TOOL, args, dir);
}

// The number after key at the start of a line of text, or -1.
int number_after(const std::string &text, const std::string &key)
{
    return tool_tests::number_on_line(text, key).value_or(-1);
}

// A file of raw RGB lines, every sample the same value.
fs::path flat_raw_lines(const fs::path &path, int width, int lines, std::uint16_t value)
{
    const std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * 3 * lines, value);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(samples.data()),
               static_cast<std::streamsize>(samples.size() * 2));
    return path;
}

// --- reading the pictures back ---------------------------------------------

struct rgb_picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // rows top first, three bytes a pixel

    bool is(int x, int y, const int (&c)[3]) const
    {
        const std::uint8_t *p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        return p[0] == c[0] && p[1] == c[1] && p[2] == c[2];
    }
};

rgb_picture read_png(const fs::path &path)
{
    rgb_picture picture;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        ADD_FAILURE() << path << ": " << png.message;
        return picture;
    }
    png.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(png.width);
    picture.height = static_cast<int>(png.height);
    picture.pixels.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, picture.pixels.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << path << ": " << png.message;
        picture = rgb_picture();
    }
    png_image_free(&png);
    return picture;
}

int distinct_colours(const rgb_picture &p)
{
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i + 2 < p.pixels.size(); i += 3) {
        seen.insert(static_cast<std::uint32_t>(p.pixels[i]) << 16 | p.pixels[i + 1] << 8 |
                    p.pixels[i + 2]);
    }
    return static_cast<int>(seen.size());
}

int count_in_row(const rgb_picture &p, int y, const int (&c)[3])
{
    int n = 0;
    for (int x = 0; x < p.width; ++x) {
        n += p.is(x, y, c) ? 1 : 0;
    }
    return n;
}

// The row with the most pixels of colour c (the first of several).
int fullest_row(const rgb_picture &p, const int (&c)[3])
{
    int best = -1, most = 0;
    for (int y = 0; y < p.height; ++y) {
        const int n = count_in_row(p, y, c);
        if (n > most) {
            most = n;
            best = y;
        }
    }
    return best;
}

// The smallest box holding every pixel of colour c: {left, top, right,
// bottom}, all -1 when there is none.
std::array<int, 4> bounds_of(const rgb_picture &p, const int (&c)[3])
{
    std::array<int, 4> box = {-1, -1, -1, -1};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (p.is(x, y, c)) {
                box = box[0] < 0
                          ? std::array<int, 4>{x, y, x, y}
                          : std::array<int, 4>{std::min(box[0], x), box[1], std::max(box[2], x), y};
            }
        }
    }
    return box;
}

// The most pixels of colour c in any one column.
int most_in_a_column(const rgb_picture &p, const int (&c)[3])
{
    int most = 0;
    for (int x = 0; x < p.width; ++x) {
        int n = 0;
        for (int y = 0; y < p.height; ++y) {
            n += p.is(x, y, c) ? 1 : 0;
        }
        most = std::max(most, n);
    }
    return most;
}

struct svg_facts {
    bool parsed = false;
    std::string root;
    std::string width;
    int images = 0; // embedded raster images (the scan image)
};

void count_images(xmlNode *node, int *images)
{
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST "image") == 0) {
            ++*images;
        }
        count_images(node->children, images);
    }
}

svg_facts read_svg(const fs::path &path)
{
    svg_facts facts;
    xmlDoc *doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    if (doc != nullptr) {
        xmlNode *root = xmlDocGetRootElement(doc);
        facts.parsed = root != nullptr;
        if (root != nullptr) {
            facts.root = reinterpret_cast<const char *>(root->name);
            xmlChar *width = xmlGetProp(root, BAD_CAST "width");
            facts.width = width != nullptr ? reinterpret_cast<const char *>(width) : "";
            xmlFree(width);
            count_images(root->children, &facts.images);
        }
        xmlFreeDoc(doc);
    }
    xmlCleanupParser();
    return facts;
}

struct pdf_facts {
    int pages = -1;
    std::string text; // every run of white space one space, as lines wrap where they will
};

// text with each run of spaces and line ends one space: a long path in a
// picture wraps at a place that depends on how long the path is.
std::string white_space_as_spaces(const std::string &text)
{
    std::string line;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\f' || c == '\r' || c == '\t';
        if (!space) {
            line += c;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    return line;
}

pdf_facts read_pdf(const fs::path &path, const fs::path &dir)
{
    pdf_facts facts;
    const tool_run info = run(VORNELFOCUS_PDFINFO, {path.string()}, dir);
    EXPECT_EQ(info.status, 0) << info.err;
    facts.pages = number_after(info.out, "Pages:");
    const tool_run text = run(VORNELFOCUS_PDFTOTEXT, {path.string(), "-"}, dir);
    EXPECT_EQ(text.status, 0) << text.err;
    facts.text = white_space_as_spaces(text.out);
    return facts;
}

// --- the cases --------------------------------------------------------------

const std::array<std::string, 3> formats = {"png", "svg", "pdf"};

// What a picture must show, however it is read back.
struct expected_picture {
    fs::path path;
    bool scan = false;
    int line = -1;       // scan: the chosen line
    bool clear = true;   // the verdict's colour: clear or doubtful
    std::string caption; // the verdict in a sentence
    std::string also;    // another text the picture holds, or empty
    int images = 0;      // raster images in it: the scan image, the captures' thumbnails
};

void check_picture(const expected_picture &e, const fs::path &dir)
{
    SCOPED_TRACE(e.path.string());
    ASSERT_TRUE(fs::exists(e.path));
    const auto &verdict = e.clear ? vftool::clear_verdict_rgb : vftool::doubtful_verdict_rgb;
    const std::string extension = e.path.extension().string();
    if (extension == ".png") {
        const rgb_picture p = read_png(e.path);
        EXPECT_EQ(p.width, e.scan ? vftool::scan_picture_width : vftool::peak_picture_width);
        EXPECT_GT(p.height, e.scan ? vftool::scan_picture_least_top + 768 : 500);
        EXPECT_GT(distinct_colours(p), 100) << "a blank picture";
        if (e.scan) {
            // The chosen line is one row of the verdict's colour across
            // every column; the rows beside it are not.
            const int y = fullest_row(p, verdict);
            ASSERT_GT(y, 0);
            ASSERT_LT(y + 1, p.height);
            EXPECT_GT(count_in_row(p, y, verdict), 900);
            EXPECT_LT(count_in_row(p, y - 1, verdict), 100);
            EXPECT_LT(count_in_row(p, y + 1, verdict), 100);
        } else {
            EXPECT_GT(most_in_a_column(p, verdict), 250) << "the best setting's line";
        }
    } else if (extension == ".svg") {
        const svg_facts svg = read_svg(e.path);
        ASSERT_TRUE(svg.parsed);
        EXPECT_EQ(svg.root, "svg");
        EXPECT_EQ(svg.width.rfind(std::to_string(e.scan ? vftool::scan_picture_width
                                                        : vftool::peak_picture_width),
                                  0),
                  0u)
            << svg.width;
        EXPECT_EQ(svg.images, e.images) << "the scan image or the thumbnails, nothing else, raster";
    } else {
        const pdf_facts pdf = read_pdf(e.path, dir);
        EXPECT_EQ(pdf.pages, 1);
        EXPECT_NE(pdf.text.find(e.caption), std::string::npos) << pdf.text;
        if (!e.also.empty()) {
            EXPECT_NE(pdf.text.find(e.also), std::string::npos) << pdf.text;
        }
    }
}

TEST(Pictures, DemoScanAndSweepInEveryFormat)
{
    const fs::path dir = test_folder();
    // Captures under a long path, whose names wrap in the pictures wherever
    // the build folder is, in folders the demo makes.
    const fs::path captures = dir / std::string(120, 'c') / "captures";
    for (const std::string &format : formats) {
        const fs::path pictures = dir / format;
        const tool_run r = run_tool({"demo", "--report", pictures.string(), "--format", format,
                                     "--captures", captures.string()},
                                    dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const int line = number_after(r.out, "focus line: ");
        const int best = number_after(r.out, "best setting: ");
        const fs::path scan = pictures / ("scan." + format);
        const fs::path sweep = pictures / ("sweep." + format);
        EXPECT_NE(r.out.find("scan picture: " + scan.string() + "\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("sweep picture: " + sweep.string() + "\n"), std::string::npos)
            << r.out;
        check_picture({scan, true, line, true,
                       "line " + std::to_string(line) + ": band " +
                           std::to_string(number_after(r.out, "band: ")) + " is ",
                       "true sharpest", 1},
                      dir);
        check_picture(
            {sweep, false, -1, true,
             "answer " + std::to_string(best) + ": half the sum of the midpoints of two chords",
             "sweep-1200.tif (the peak)", 5},
            dir);
    }
}

// A scan of one blank file of 768 lines, and the same file again, which
// the full scan cannot take: no band stands out, none is marked as the
// sharpest (all are alike), and the second file is marked as not read.
TEST(Pictures, ScanWithoutAnAnswerThatMeansMuch)
{
    const fs::path dir = test_folder();
    const fs::path blank = flat_raw_lines(dir / "blank.raw", 256, 768, 12000);
    for (const std::string &format : formats) {
        const fs::path picture = dir / ("blank." + format);
        const tool_run r = run_tool(
            {"scan", "--raw", "256", "--report", picture.string(), blank.string(), blank.string()},
            dir);
        ASSERT_NE(("\n" + r.out).find("\n377\n"), std::string::npos) << r.out << r.err;
        EXPECT_NE(r.out.find("\npicture: " + picture.string() + "\n"), std::string::npos) << r.out;
        check_picture({picture, true, 377, false,
                       "no band stands out: line 377 is the window's choice",
                       "not read: the scan already holds 768 rows", 1},
                      dir);
        if (format == "pdf") {
            EXPECT_EQ(read_pdf(picture, dir).text.find("sharpest band"), std::string::npos);
        }
    }
}

// Answers that mean little are drawn in the doubtful colour: five values
// that rise to the last setting (the answer is that setting, a peak at an
// end of the sweep), and an interpolated answer between two peaks.
TEST(Pictures, PeakWhoseAnswerMeansLittle)
{
    const fs::path dir = test_folder();
    const struct {
        const char *name;
        std::vector<std::string> samples;
        std::string caption, also;
    } cases[] = {
        {"rising",
         {"100", "10", "200", "20", "300", "40", "400", "80", "500", "160"},
         "answer 500: the highest value is at the last setting, so the focus may lie "
         "beyond it",
         "peak at an end of the sweep"},
        {"two-peaks",
         {"100", "10", "200", "60", "300", "30", "400", "80", "500", "20"},
         "answer " + std::to_string(cal_f_peak(100, 10, 200, 60, 300, 30, 400, 80, 500, 20)) +
             ": half the sum of the midpoints of two chords",
         "the values do not rise and fall once"},
    };
    for (const auto &c : cases) {
        for (const std::string &format : formats) {
            const fs::path picture = dir / (std::string(c.name) + "." + format);
            std::vector<std::string> args = {"peak", "--report", picture.string()};
            args.insert(args.end(), c.samples.begin(), c.samples.end());
            const tool_run r = run_tool(args, dir);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.out.find("\npicture: " + picture.string() + "\n"), std::string::npos)
                << r.out;
            check_picture({picture, false, -1, false, c.caption, c.also}, dir);
        }
    }
}

// --- records made by hand ---------------------------------------------------

constexpr int header_bytes = sizeof(vornelfocus_image_header);

// A 48-bit image of width x rows: a grey ramp with vertical stripes, whose
// header says so (biSize 40).
std::vector<unsigned char> image48(int width, int rows)
{
    std::vector<unsigned char> bytes(header_bytes + static_cast<std::size_t>(width) * rows * 6);
    vornelfocus_image_header header{};
    header.biSize = header_bytes;
    header.biWidth = width;
    header.biHeight = rows;
    header.biPlanes = 1;
    header.biBitCount = 48;
    std::memcpy(bytes.data(), &header, sizeof header);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto v = static_cast<std::uint16_t>(8000 + 40 * y + (x % 8 < 4 ? 9000 : 0));
            for (int c = 0; c < 3; ++c) {
                std::memcpy(
                    &bytes[header_bytes + (static_cast<std::size_t>(y) * width + x) * 6 + 2 * c],
                    &v, 2);
            }
        }
    }
    return bytes;
}

// The report of a scan of rows rows as the library lays it out: scored
// when there are enough rows (bands at (k + 16) x rows / 112, the chosen
// and the sharpest as given), else -10 with no bands.
vornelfocus_scan_report scan_report(int rows, int chosen, int sharpest, int verdict)
{
    vornelfocus_scan_report r{};
    r.size = sizeof r;
    r.rows = rows;
    r.width = VORNELFOCUS_SCAN_WIDTH;
    r.rows_stored = rows;
    r.verdict = verdict;
    r.chosen_band = -1;
    r.sharpest_band = -1;
    if (rows < VORNELFOCUS_SCAN_FEWEST_ROWS) {
        r.line = VORNELFOCUS_TOO_SMALL;
        r.warnings = VORNELFOCUS_WARN_TOO_FEW_ROWS;
        r.cause = VORNELFOCUS_WARN_TOO_FEW_ROWS;
        return r;
    }
    r.band_count = VORNELFOCUS_BAND_COUNT;
    r.chosen_band = chosen;
    r.sharpest_band = sharpest;
    r.sharpness_threshold = 20.0;
    r.mean_sharpness = 20.0;
    for (int k = 0; k < VORNELFOCUS_BAND_COUNT; ++k) {
        r.bands[k].start_line = (k + 16) * rows / 112;
        r.bands[k].brightness = 12000.0;
        r.bands[k].sharpness = k == sharpest ? 200.0 : k == chosen ? 60.0 : 10.0;
        r.bands[k].measured_weight = k == sharpest || k == chosen ? 8.0 : 6.0;
        r.bands[k].final_weight = 300.0 + (k == chosen ? 200.0 : 0.0);
    }
    r.line = r.bands[chosen].start_line;
    return r;
}

// The picture's record of a scan of image (a copy of image48's form, which
// the record borrows), fed as two files of half its rows each, as the scan
// command fills it.
vftool::scan_picture_input scan_input(const std::vector<unsigned char> &image, int chosen,
                                      int sharpest, int verdict)
{
    vornelfocus_image_header header;
    std::memcpy(&header, image.data(), sizeof header);
    const int rows = header.biHeight;
    vftool::scan_picture_input input;
    input.title = "Scan of hand-made records";
    input.report = scan_report(rows, chosen, sharpest, verdict);
    input.headline = vftool::scan_headline(input.report);
    input.image = image.data();
    input.image_size = image.size();
    input.files = {{"first.raw", 0, rows / 2, "", {}}, {"second.raw", rows / 2, rows, "", {}}};
    return input;
}

// One capture of a hand-made sweep.
struct sample {
    int setting;
    int value;
    std::string error;  // why it has no value
    bool handed = true; // handed to cal_f_peak_report (one that could not be read is not)
};

// A sweep of samples in the order given, the five used named by their
// indexes among those handed, in setting order (-1: a fill at the last
// setting handed), its answer cal_f_peak's on them, as the sweep command
// fills the record.
vftool::peak_picture_input sweep_input(const std::vector<sample> &samples,
                                       const std::array<int, 5> &used, int verdict,
                                       unsigned int cause)
{
    vftool::peak_picture_input input;
    input.title = "Sweep of hand-made records";
    vornelfocus_sweep_report &r = input.report;
    r.size = sizeof r;
    r.verdict = verdict;
    r.cause = cause;
    r.warnings = cause;
    r.peak_index = -1;
    std::vector<sample> handed;
    for (const sample &s : samples) {
        vftool::peak_picture_capture c;
        c.handed = s.handed;
        c.setting = s.setting;
        c.value = s.value;
        c.name = "capture-" + std::to_string(s.setting) + ".tif";
        if (!s.error.empty()) {
            c.warnings.push_back(s.error);
        }
        input.captures.push_back(c);
        if (s.handed) {
            handed.push_back(s);
        }
    }
    r.count = static_cast<int>(handed.size());
    int last = handed.front().setting;
    std::vector<int> settings;
    for (const sample &s : handed) {
        last = std::max(last, s.setting);
        settings.push_back(s.setting);
    }
    int setting[5], value[5];
    for (int i = 0; i < 5; ++i) {
        r.used[i] = used[static_cast<std::size_t>(i)];
        const bool fill = r.used[i] < 0;
        setting[i] = fill ? last : handed[static_cast<std::size_t>(r.used[i])].setting;
        value[i] = fill ? VORNELFOCUS_NO_PEAK : handed[static_cast<std::size_t>(r.used[i])].value;
        r.used_count += fill ? 0 : 1;
        if (value[i] > VORNELFOCUS_NO_PEAK &&
            (r.peak_index < 0 || value[i] > handed[static_cast<std::size_t>(r.peak_index)].value)) {
            r.peak_index = r.used[i];
        }
    }
    r.has_peak = r.peak_index >= 0 ? 1 : 0;
    r.best_setting = cal_f_peak(setting[0], value[0], setting[1], value[1], setting[2], value[2],
                                setting[3], value[3], setting[4], value[4]);
    r.confidence_permille = 250;
    input.confidence_words = vftool::confidence_words(r.confidence_permille);
    input.headline = vftool::sweep_headline(r, nullptr, settings);
    return input;
}

const int (&colour_of(int verdict))[3]
{
    return verdict == VORNELFOCUS_VERDICT_CLEAR      ? vftool::clear_verdict_rgb
           : verdict == VORNELFOCUS_VERDICT_DOUBTFUL ? vftool::doubtful_verdict_rgb
                                                     : vftool::failed_verdict_rgb;
}

// Writes the picture as PNG and PDF under dir with the given name.
template <typename Input, typename Write>
void write_both(const Input &input, Write write, const fs::path &dir, const std::string &name)
{
    for (const char *format : {".png", ".pdf"}) {
        std::string error;
        ASSERT_TRUE(write((dir / (name + format)).string(), input, &error)) << error;
    }
}

bool write_sweep(const std::string &path, const vftool::peak_picture_input &input,
                 std::string *error)
{
    return vftool::write_peak_picture(path, input, error);
}

bool write_scan(const std::string &path, const vftool::scan_picture_input &input,
                std::string *error)
{
    return vftool::write_scan_picture(path, input, error);
}

// A sweep that failed still draws what it has: a capture that could not be
// read is listed without a value with its error, and the answer, which
// means nothing, has no line to move to (-9999 itself among them). The table is in setting order
// whatever the order given, the captures not handed over included.
TEST(Pictures, FailedSweepDrawsWhatItHas)
{
    const fs::path dir = test_folder();
    const struct {
        const char *name;
        std::vector<sample> samples;
        std::array<int, 5> used;
        std::string caption;
        std::vector<std::string> not_handed; // captures listed as left out of the five
    } cases[] = {
        // Not handed over: the record's indexes count the five others.
        {"missing-capture",
         {{1400, 300, ""},
          {1000, 200, ""},
          {1300, VORNELFOCUS_NO_PEAK, "missing: capture-1300.tif: No such file or directory",
           false},
          {1100, 900, ""},
          {1200, 700, ""},
          {900, 350, ""}},
         {4, 1, 3, 2, 0},
         "answer " +
             std::to_string(cal_f_peak(900, 350, 1000, 200, 1100, 900, 1200, 700, 1400, 300)) +
             ": half the sum of the midpoints of two chords",
         {"capture-1300.tif (not one of the five)"}},
        // Handed over without a value; the sixth capture lies outside the five.
        {"unusable-capture",
         {{1400, 300, ""},
          {1000, 200, ""},
          {1300, VORNELFOCUS_NO_PEAK, "unreadable: capture-1300.tif: not a TIFF file"},
          {1100, 900, ""},
          {1200, 700, ""},
          {900, 350, ""}},
         {1, 3, 4, 2, 0},
         "answer " +
             std::to_string(cal_f_peak(1000, 200, 1100, 900, 1200, 700, 1300, VORNELFOCUS_NO_PEAK,
                                       1400, 300)) +
             ": half the sum of the midpoints of two chords",
         {"capture-900.tif (not one of the five)"}},
        {"no-usable-value",
         {{1000, VORNELFOCUS_NO_PEAK, "unreadable: capture-1000.tif: not a TIFF file"},
          {1100, VORNELFOCUS_NO_PEAK, "unreadable: capture-1100.tif: not a TIFF file"}},
         {0, 1, -1, -1, -1},
         "no answer: no capture has a usable value",
         {}},
        {"answer-minus-9999",
         {{-10199, 100, ""},
          {-10099, 200, ""},
          {-9999, 300, ""},
          {-9899, 200, ""},
          {-9799, 100, ""}},
         {0, 1, 2, 3, 4},
         "answer -9999: half the sum of the midpoints of two chords",
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const vftool::peak_picture_input input = sweep_input(
            c.samples, c.used, VORNELFOCUS_VERDICT_FAILED, VORNELFOCUS_WARN_FEW_SAMPLES);
        write_both(input, write_sweep, dir, c.name);
        const pdf_facts pdf = read_pdf(dir / (std::string(c.name) + ".pdf"), dir);
        std::vector<std::string> texts = c.not_handed;
        texts.push_back(input.headline);
        texts.push_back(c.caption);
        for (const std::string &expected : texts) {
            EXPECT_NE(pdf.text.find(expected), std::string::npos) << expected << "\n" << pdf.text;
        }
        std::size_t left_out = 0;
        for (std::size_t at = pdf.text.find("(not one of the five"); at != std::string::npos;
             at = pdf.text.find("(not one of the five", at + 1)) {
            ++left_out;
        }
        EXPECT_EQ(left_out, c.not_handed.size()) << pdf.text;
        // The table in setting order, each capture's error beside it.
        std::vector<sample> by_setting = c.samples;
        std::stable_sort(by_setting.begin(), by_setting.end(),
                         [](const sample &a, const sample &b) { return a.setting < b.setting; });
        std::size_t at = pdf.text.find("The captures");
        for (const sample &s : by_setting) {
            const std::size_t next =
                pdf.text.find("capture-" + std::to_string(s.setting) + ".tif", at);
            EXPECT_NE(next, std::string::npos) << s.setting << "\n" << pdf.text;
            at = next;
            if (!s.error.empty()) {
                EXPECT_NE(pdf.text.find(s.error), std::string::npos) << pdf.text;
            }
        }
        const rgb_picture png = read_png(dir / (std::string(c.name) + ".png"));
        // A failed answer means nothing: no line of the best setting.
        const int marked = most_in_a_column(png, vftool::failed_verdict_rgb);
        EXPECT_LT(marked, 250) << marked;
    }
}

// The boxes of the words of a PDF, as pdftotext -bbox gives them.
struct word_box {
    double left, top, right, bottom;
    std::string word;
};

std::vector<word_box> word_boxes(const fs::path &pdf, const fs::path &dir)
{
    const tool_run r = run(VORNELFOCUS_PDFTOTEXT, {"-bbox", pdf.string(), "-"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<word_box> boxes;
    const std::regex word(
        R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<)re");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), word);
         it != std::sregex_iterator(); ++it) {
        const std::smatch &m = *it;
        boxes.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    return boxes;
}

// No two words of a picture overlap: boxes apart by more than a point or
// two, which is the fonts' own spacing.
void expect_words_apart(const fs::path &pdf, const fs::path &dir)
{
    const std::vector<word_box> boxes = word_boxes(pdf, dir);
    ASSERT_GT(boxes.size(), 20u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const word_box &p = boxes[i], &q = boxes[j];
            const bool overlap = p.left < q.right - 1 && q.left < p.right - 1 &&
                                 p.top < q.bottom - 2 && q.top < p.bottom - 2;
            EXPECT_FALSE(overlap) << pdf.filename() << ": \"" << p.word << "\" and \"" << q.word
                                  << "\"";
        }
    }
}

// A run that asked settings close together, as its finer steps do, and
// again at the travel's ends: numbers a few settings apart, beside the
// travel's labels and the line moved to.
vftool::autofocus_picture_input crowded_run(bool moved)
{
    vftool::autofocus_picture_input input;
    input.title = "Autofocus replayed over 61 captures";
    input.headline = moved ? "move to 1002" : "failed: the captures ran out: leave the focus";
    input.plan = "plan: first sweep 900 to 1100, travel 700 to 1300";
    input.measure = "gradient";
    input.verdict = moved ? VORNELFOCUS_VERDICT_CLEAR : VORNELFOCUS_VERDICT_FAILED;
    if (moved) {
        input.final_setting = 1002;
    }
    input.lowest = 700;
    input.highest = 1300;
    const int settings[] = {900, 950,  1000, 1050, 1100, 980,  990,  1000, 1010, 1020,
                            995, 1005, 1002, 700,  705,  1300, 1295, 1001, 999};
    for (const int setting : settings) {
        vftool::autofocus_picture_point p;
        p.setting = setting;
        p.file_setting = setting;
        p.value = 9000 - std::abs(setting - 1000) * 12;
        p.phase = setting == 700 || setting == 705 || setting == 1300 || setting == 1295
                      ? VORNELFOCUS_PHASE_WIDEN
                      : VORNELFOCUS_PHASE_FINE;
        input.points.push_back(p);
    }
    input.warnings = {"the peak is flat", "the peak is flat"};
    return input;
}

// The labels of the plots ("best", "inner midpoint", "outer midpoint", the
// scan's lines, the autofocus run's numbers and travel ends) and every
// other word stand apart, also where the chords lie at one level next to
// the peak and where a run asked settings close together.
TEST(Pictures, NoTwoLabelsOverlap)
{
    const fs::path dir = test_folder();
    const std::vector<std::vector<std::string>> samples = {
        {"1", "85", "2", "89", "3", "90", "4", "88", "5", "86"},
        {"0", "100", "10", "880", "20", "900", "30", "870", "40", "860"},
        {"1", "10", "2", "50", "3", "90", "4", "60", "5", "20"},
        {"1", "10", "2", "80", "3", "90", "4", "80", "5", "10"},
    };
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const fs::path pdf = dir / ("peak" + std::to_string(k) + ".pdf");
        std::vector<std::string> args = {"peak", "--report", pdf.string()};
        args.insert(args.end(), samples[k].begin(), samples[k].end());
        ASSERT_LE(run_tool(args, dir).status, 1);
        expect_words_apart(pdf, dir);
    }
    // The demo's scan: the chosen line, the true one and the sharpest band.
    for (const char *line : {"300", "40", "700"}) {
        const fs::path folder = dir / (std::string("demo") + line);
        ASSERT_EQ(
            run_tool({"demo", "--line", line, "--report", folder.string(), "--format", "pdf"}, dir)
                .status,
            0);
        expect_words_apart(folder / "scan.pdf", dir);
    }
    for (const bool moved : {true, false}) {
        const fs::path pdf = dir / (moved ? "moved.pdf" : "failed.pdf");
        std::string error;
        ASSERT_TRUE(vftool::write_autofocus_picture(pdf.string(), crowded_run(moved), &error))
            << error;
        expect_words_apart(pdf, dir);
    }
}

// A failed run moved nowhere: no line in the verdict's colour, which a
// run that moved draws from the top of its plot to the floor; its end's
// warnings are said once.
TEST(Pictures, AFailedRunDrawsNoLineToMoveTo)
{
    const fs::path dir = test_folder();
    for (const bool moved : {true, false}) {
        const fs::path png = dir / (moved ? "moved.png" : "failed.png");
        const vftool::autofocus_picture_input input = crowded_run(moved);
        std::string error;
        ASSERT_TRUE(vftool::write_autofocus_picture(png.string(), input, &error)) << error;
        const int marked = most_in_a_column(read_png(png), moved ? vftool::clear_verdict_rgb
                                                                 : vftool::failed_verdict_rgb);
        if (moved) {
            EXPECT_GT(marked, 250) << marked;
        } else {
            EXPECT_LT(marked, 100) << marked;
        }
    }
    const fs::path pdf = dir / "warned.pdf";
    std::string error;
    ASSERT_TRUE(vftool::write_autofocus_picture(pdf.string(), crowded_run(true), &error));
    const std::string text = read_pdf(pdf, dir).text;
    std::size_t said = 0;
    for (std::size_t at = text.find("the peak is flat"); at != std::string::npos;
         at = text.find("the peak is flat", at + 1)) {
        ++said;
    }
    EXPECT_EQ(said, 1u) << text;
}

// A warning the files of a scan share is written out once, under the
// first of them; a warning given twice for the scan, once.
TEST(Pictures, AWarningFilesShareIsSaidOnce)
{
    const fs::path dir = test_folder();
    vftool::scan_picture_input input;
    input.title = "Scan of 3 files";
    input.headline = "failed: too few rows";
    input.report.verdict = VORNELFOCUS_VERDICT_FAILED;
    const std::string shared = "not read: the scan already holds 768 rows";
    for (const char *name : {"a.tif", "b.tif", "c.tif"}) {
        vftool::scan_picture_file f;
        f.name = name;
        f.warnings = {shared};
        input.files.push_back(f);
    }
    input.warnings = {"no band stands out", "no band stands out"};
    const fs::path pdf = dir / "scan.pdf";
    std::string error;
    ASSERT_TRUE(vftool::write_scan_picture(pdf.string(), input, &error)) << error;
    const std::string text = read_pdf(pdf, dir).text;
    for (const std::string &once : {shared, std::string("no band stands out")}) {
        std::size_t said = 0;
        for (std::size_t at = text.find(once); at != std::string::npos;
             at = text.find(once, at + 1)) {
            ++said;
        }
        EXPECT_EQ(said, 1u) << once << "\n" << text;
    }
    EXPECT_NE(text.find("the same warning as a.tif"), std::string::npos) << text;
}

// The verdict's colours are told in words under the headline, in every
// picture.
TEST(Pictures, TheVerdictColoursHaveALegend)
{
    const fs::path dir = test_folder();
    const fs::path pdf = dir / "legend.pdf";
    ASSERT_EQ(run_tool({"peak", "--report", pdf.string(), "1", "10", "2", "50", "3", "90", "4",
                        "60", "5", "20"},
                       dir)
                  .status,
              0);
    ASSERT_EQ(run_tool({"demo", "--report", dir.string(), "--format", "pdf"}, dir).status, 0);
    const fs::path run = dir / "run.pdf";
    std::string error;
    ASSERT_TRUE(vftool::write_autofocus_picture(run.string(), crowded_run(true), &error)) << error;
    for (const fs::path &picture : {pdf, dir / "scan.pdf", dir / "sweep.pdf", run}) {
        const std::string text = read_pdf(picture, dir).text;
        for (const char *part : {"The answer's colour:", "clear: act on the answer",
                                 "doubtful: with care", "failed: the answer means nothing"}) {
            EXPECT_NE(text.find(part), std::string::npos)
                << picture.filename() << ": " << part << "\n"
                << text;
        }
    }
}

// A scan too short to score draws its rows and its files with the failed
// verdict and no chosen line; a scored one marks the sharpest band apart
// from the chosen one, at its own line, or says that the chosen band is
// the sharpest.
TEST(Pictures, ScanShowsItsRowsAndTheSharpestBand)
{
    const fs::path dir = test_folder();
    const struct {
        const char *name;
        int rows, chosen, sharpest, verdict;
        std::vector<std::string> texts;
    } cases[] = {
        {"short",
         128,
         -1,
         -1,
         VORNELFOCUS_VERDICT_FAILED,
         {"no line: the scan holds fewer than 192 rows (result -10)",
          "first.raw \u2014 rows 0 to 63 (64 rows)", "second.raw \u2014 rows 64 to 127 (64 rows)"}},
        {"sharpest-apart",
         400,
         40,
         12,
         VORNELFOCUS_VERDICT_DOUBTFUL,
         {"sharpest band 12, line " + std::to_string((12 + 16) * 400 / 112),
          "line " + std::to_string((40 + 16) * 400 / 112) + ": band 40 is 3.0 times as sharp"}},
        {"sharpest-chosen", 400, 40, 40, VORNELFOCUS_VERDICT_CLEAR, {"band 40, the sharpest"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> image = image48(VORNELFOCUS_SCAN_WIDTH, c.rows);
        const vftool::scan_picture_input input = scan_input(image, c.chosen, c.sharpest, c.verdict);
        write_both(input, write_scan, dir, c.name);
        const pdf_facts pdf = read_pdf(dir / (std::string(c.name) + ".pdf"), dir);
        std::vector<std::string> texts = c.texts;
        texts.push_back(input.headline);
        for (const std::string &expected : texts) {
            EXPECT_NE(pdf.text.find(expected), std::string::npos) << expected << "\n" << pdf.text;
        }
        EXPECT_EQ(pdf.text.find("sharpest band " + std::to_string(c.sharpest) + ",") !=
                      std::string::npos,
                  c.sharpest >= 0 && c.sharpest != c.chosen)
            << pdf.text;

        const rgb_picture png = read_png(dir / (std::string(c.name) + ".png"));
        EXPECT_GT(png.height, vftool::scan_picture_least_top + c.rows);
        const int chosen_row = fullest_row(png, colour_of(c.verdict));
        const int across = chosen_row < 0 ? 0 : count_in_row(png, chosen_row, colour_of(c.verdict));
        EXPECT_EQ(across > 900, c.chosen >= 0) << across;
        if (c.sharpest >= 0 && c.sharpest != c.chosen) {
            // A dashed line across the plots, as many rows from the chosen
            // line as the two start lines are apart.
            const int sharpest_row = fullest_row(png, vftool::sharpest_band_rgb);
            EXPECT_GT(count_in_row(png, sharpest_row, vftool::sharpest_band_rgb), 200);
            EXPECT_EQ(sharpest_row - chosen_row, input.report.bands[c.sharpest].start_line -
                                                     input.report.bands[c.chosen].start_line);
        }
    }
}

// The region measured (--roi) is outlined on each capture's thumbnail at
// its place and size, and within it the rows and columns that entered the
// value; without a region only the latter.
TEST(Pictures, RegionIsDrawnOnTheThumbnails)
{
    const fs::path dir = test_folder();
    const std::vector<unsigned char> image = image48(640, 480);
    vftool::peak_picture_input input = sweep_input(
        {{1000, 200, ""}, {1100, 900, ""}, {1200, 4000, ""}, {1300, 700, ""}, {1400, 300, ""}},
        {0, 1, 2, 3, 4}, VORNELFOCUS_VERDICT_CLEAR, 0);
    for (vftool::peak_picture_capture &c : input.captures) {
        c.thumbnail = vftool::capture_thumbnail(
            reinterpret_cast<const vornelfocus_image_header *>(image.data()), image.size());
        c.report.size = sizeof c.report;
        c.report.value = c.value;
        c.report.width = 320;
        c.report.height = 200;
        c.report.rows_measured = VORNELFOCUS_MEASURED_ROWS;
        c.report.first_column = 32;
        c.report.last_column = 287;
    }
    // Within the first thumbnail, 160 wide from the left margin of 12.
    const auto first_thumbnail = [](const rgb_picture &p, const int(&c)[3]) {
        rgb_picture left = p;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 176; x < p.width; ++x) {
                std::memset(&left.pixels[(static_cast<std::size_t>(y) * p.width + x) * 3], 0, 3);
            }
        }
        return bounds_of(left, c);
    };
    const struct {
        const char *name;
        std::optional<vftool::picture_region> region;
    } cases[] = {{"region", vftool::picture_region{100, 60, 320, 200}}, {"whole", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        input.region = c.region;
        const fs::path path = dir / (std::string(c.name) + ".png");
        std::string error;
        ASSERT_TRUE(vftool::write_peak_picture(path.string(), input, &error)) << error;
        const rgb_picture png = read_png(path);
        const std::array<int, 4> region = first_thumbnail(png, vftool::region_rgb);
        const std::array<int, 4> measured = first_thumbnail(png, vftool::measured_rgb);
        ASSERT_GE(measured[0], 0) << "the measured part is drawn";
        // 640 pixels drawn 160 wide: a quarter.
        const int measured_left = c.region ? 100 + 32 : 32, measured_top = c.region ? 60 : 0;
        EXPECT_NEAR(measured[2] - measured[0], 256 / 4, 3);
        EXPECT_NEAR(measured[3] - measured[1], 100 / 4, 3);
        if (!c.region) {
            EXPECT_EQ(region[0], -1) << "no region outlined";
            continue;
        }
        EXPECT_NEAR(region[2] - region[0], 320 / 4, 3);
        EXPECT_NEAR(region[3] - region[1], 200 / 4, 3);
        EXPECT_NEAR(measured[0] - region[0], (measured_left - 100) / 4, 3);
        EXPECT_NEAR(measured[1] - region[1], (measured_top - 60) / 4, 3);
    }
}

// A picture that cannot be written names the path and the system's cause,
// and leaves no file behind; a device named as the picture is left alone.
TEST(Pictures, WriteFailureNamesThePathAndTheCause)
{
    const fs::path dir = test_folder();
    fs::create_directory(dir / "folder.png");
    fs::create_symlink("/dev/full", dir / "full.pdf");
    const struct {
        fs::path path;
        int cause;
    } cases[] = {
        {"/nonexistent/x.png", ENOENT},
        {dir / "folder.png", EISDIR},
        {dir / "no" / "such.svg", ENOENT},
        {dir / "full.pdf", ENOSPC},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        EXPECT_FALSE(vftool::write_picture(
            c.path.string(), 200,
            [](cairo_t *cr) {
                vftool::draw_text(cr, 10, 20, "text", vftool::rgb8(0, 0, 0));
                return 40.0;
            },
            &error));
        EXPECT_EQ(error, "cannot write " + c.path.string() + ": " + std::strerror(c.cause));
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder.png"));
    EXPECT_TRUE(fs::is_symlink(dir / "full.pdf"));
    EXPECT_TRUE(fs::exists("/dev/full"));
}

// Warnings are drawn where they apply: those about a whole under its
// headline (past two, one and a count, the rest after the inputs), those
// about one input or capture beside it; the confidence figure with its
// words.
TEST(Pictures, WarningsAreDrawnWhereTheyApply)
{
    const fs::path dir = test_folder();
    const std::vector<unsigned char> image = image48(VORNELFOCUS_SCAN_WIDTH, 400);
    vftool::scan_picture_input scan = scan_input(image, 39, 39, VORNELFOCUS_VERDICT_DOUBTFUL);
    scan.files[1].warnings = {"second.raw is too dark to trust"};
    scan.warnings = {"first warning of the scan", "second warning of the scan",
                     "third warning of the scan"};
    std::string error;
    ASSERT_TRUE(vftool::write_scan_picture((dir / "scan.pdf").string(), scan, &error)) << error;
    const std::string text = read_pdf(dir / "scan.pdf", dir).text;
    const std::size_t first = text.find("first warning of the scan");
    const std::size_t more = text.find("2 more warnings about the scan, listed below");
    const std::size_t inputs = text.find("Input files, fed in this order");
    const std::size_t dark = text.find("second.raw is too dark to trust");
    const std::size_t second = text.find("second warning of the scan");
    const std::size_t third = text.find("third warning of the scan");
    for (const std::size_t at : {first, more, inputs, dark, second, third}) {
        ASSERT_NE(at, std::string::npos) << text;
    }
    EXPECT_LT(first, more);
    EXPECT_LT(more, inputs);
    EXPECT_LT(inputs, dark);
    EXPECT_LT(dark, second);
    EXPECT_LT(second, third);

    vftool::peak_picture_input sweep = sweep_input(
        {{10, 5, ""}, {20, 30, ""}, {30, 90, ""}, {40, 40, ""}, {50, 20, ""}, {60, 10, ""}},
        {0, 1, 2, 3, 4}, VORNELFOCUS_VERDICT_DOUBTFUL, VORNELFOCUS_WARN_CLIPPED);
    sweep.captures[2].warnings = {"capture-30.tif is clipped"};
    sweep.warnings = {"the sweep's own warning"};
    ASSERT_TRUE(vftool::write_peak_picture((dir / "peak.pdf").string(), sweep, &error)) << error;
    const std::string peak = read_pdf(dir / "peak.pdf", dir).text;
    const std::size_t own = peak.find("the sweep's own warning");
    const std::size_t table = peak.find("The captures");
    const std::size_t the_peak = peak.find("capture-30.tif (the peak)");
    const std::size_t clipped = peak.find("capture-30.tif is clipped");
    const std::size_t next = peak.find("capture-40.tif");
    for (const std::size_t at : {own, table, the_peak, clipped, next}) {
        ASSERT_NE(at, std::string::npos) << peak;
    }
    EXPECT_LT(own, table);
    EXPECT_LT(the_peak, clipped);
    EXPECT_LT(clipped, next);
    for (const std::string &expected :
         {"confidence " + vftool::confidence_figure(250) + " " + vftool::confidence_words(250),
          std::string("capture-60.tif (not one of the five)")}) {
        EXPECT_NE(peak.find(expected), std::string::npos) << expected << "\n" << peak;
    }
}

// The chords drawn are cal_f_peak's: worked out again from the five, they
// give its answer on the cases of its rule.
TEST(Pictures, ChordsGiveTheLibrarysAnswer)
{
    const struct {
        int setting[5], value[5];
    } cases[] = {
        {{0, 10, 20, 30, 40}, {10, 50, 90, 60, 20}},
        {{-40, -30, -20, -10, 0}, {10, 50, 90, 60, 20}},
        {{0, 10, 20, 30, 40}, {5, 9, 9, 9, 5}},
        {{0, 10, 20, 30, 40}, {-9999, -9999, 5, -9999, -9999}},
        {{10, 10, 20, 0, 30}, {3, 8, 5, 1, 2}},
        {{10, 10, 20, 0, 30}, {8, 3, 5, 1, 2}},
        {{10, 20, 30, 40, 0}, {5, 4, 3, 2, 9}},
        {{0, 10, 20, 30, 40}, {1, 2, 3, 4, 5}},
        {{0, 10, 20, 30, 40}, {-9999, -9999, -9999, -9999, -9999}},
    };
    for (const auto &c : cases) {
        const int *p = c.setting, *v = c.value;
        const vftool::peak_chords g = vftool::find_peak_chords(p, v);
        EXPECT_EQ(g.answer, cal_f_peak(p[0], v[0], p[1], v[1], p[2], v[2], p[3], v[3], p[4], v[4]))
            << p[0] << "," << v[0] << " ...";
    }
    // The worked case: outer chord at 20 from 40 to 2, inner at 60 from 30 to 12.
    const int p[5] = {0, 10, 20, 30, 40}, v[5] = {10, 50, 90, 60, 20};
    const vftool::peak_chords g = vftool::find_peak_chords(p, v);
    EXPECT_EQ((std::array<int, 4>{g.outer.level, g.outer.from, g.outer.to, g.outer.centre}),
              (std::array<int, 4>{20, 40, 2, 21}));
    EXPECT_EQ((std::array<int, 4>{g.inner.level, g.inner.from, g.inner.to, g.inner.centre}),
              (std::array<int, 4>{60, 30, 12, 21}));
}

TEST(Pictures, NameDecidesTheFormatBeforeAnyWork)
{
    const fs::path dir = test_folder();
    // The input does not exist: a usage error comes first, and nothing is written.
    const std::vector<std::vector<std::string>> cases = {
        {"scan", "--report", (dir / "why.jpg").string(), (dir / "missing.tif").string()},
        {"scan", "--report=" + (dir / "why").string(), (dir / "missing.tif").string()},
        {"peak", "--report", (dir / "peak.png.txt").string(), "1", "2", "3", "4", "5", "6", "7",
         "8", "9", "10"},
        {"sweep", "--report", (dir / "sweep.gif").string(), "--at", "1",
         (dir / "missing.tif").string()},
        {"demo", "--report", (dir / "demo").string(), "--format", "jpg"},
    };
    for (const auto &args : cases) {
        const tool_run r = run_tool(args, dir);
        EXPECT_EQ(r.status, 2) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find(args[0] == "demo" ? "png, svg or pdf" : ".png, .svg or .pdf"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(dir / "demo"));

    // The case of the extension does not matter.
    const fs::path upper = dir / "PEAK.SVG";
    EXPECT_EQ(run_tool({"peak", "--report", upper.string(), "0", "1", "10", "5", "20", "2", "30",
                        "1", "40", "0"},
                       dir)
                  .status,
              0);
    EXPECT_TRUE(read_svg(upper).parsed);

    // A folder that does not exist: the picture cannot be written.
    const tool_run unwritable = run_tool({"peak", "--report", (dir / "no" / "such.pdf").string(),
                                          "0", "1", "10", "5", "20", "2", "30", "1", "40", "0"},
                                         dir);
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("cannot write " + (dir / "no" / "such.pdf").string()),
              std::string::npos)
        << unwritable.err;
    EXPECT_EQ(unwritable.out.find("picture:"), std::string::npos) << unwritable.out;
}

TEST(Pictures, ScanJsonNamesThePicture)
{
    const fs::path dir = test_folder();
    const fs::path blank = flat_raw_lines(dir / "blank.raw", 300, 400, 9000);
    const fs::path picture = dir / "scan.pdf";
    const tool_run with = run_tool(
        {"scan", "--json", "--raw", "300", "--report", picture.string(), blank.string()}, dir);
    ASSERT_EQ(with.status, 0) << with.err;
    EXPECT_NE(with.out.find("\"picture\": \"" + picture.string() + "\""), std::string::npos)
        << with.out;
    const tool_run without = run_tool({"scan", "--json", "--raw", "300", blank.string()}, dir);
    EXPECT_NE(without.out.find("\"picture\": null"), std::string::npos) << without.out;
}

} // namespace
