// The tool's pictures, read back as a person's viewer would read them: each
// of PNG, SVG and PDF for the demo's scan and sweep and for a scan and a
// sweep whose answers mean little. PNG files are decoded with libpng, SVG
// files parsed as XML with libxml2, and the text of PDF files taken out
// with pdftotext.
#include "peak_picture.h"
#include "scan_picture.h"
#include "tool_process.h"
#include "verdict_style.h"
#include "vornelfocus.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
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
        EXPECT_GT(p.height, e.scan ? vftool::scan_picture_top + 768 : 500);
        EXPECT_GT(distinct_colours(p), 100) << "a blank picture";
        if (e.scan) {
            // The chosen line is one row of the verdict's colour across
            // every column; the rows beside it are not.
            const int y = vftool::scan_picture_top + e.line;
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
        EXPECT_EQ(svg.images, e.scan ? 1 : 0) << "the scan image, and nothing else, is raster";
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
                       "true sharpest"},
                      dir);
        check_picture({sweep, false, -1, true,
                       "best setting " + std::to_string(best) +
                           ": half the sum of the midpoints of two chords",
                       "sweep-1200.tif (the peak)"},
                      dir);
    }
}

// A scan of one blank file of 768 lines, and the same file again, which
// the full scan cannot take: no band stands out, and the second file is
// marked as not read.
TEST(Pictures, ScanWithoutAnAnswerThatMeansMuch)
{
    const fs::path dir = test_folder();
    const fs::path blank = flat_raw_lines(dir / "blank.raw", 256, 768, 12000);
    for (const std::string &format : formats) {
        const fs::path picture = dir / ("blank." + format);
        const tool_run r = run_tool(
            {"scan", "--raw", "256", "--report", picture.string(), blank.string(), blank.string()},
            dir);
        ASSERT_EQ(number_after(r.out, ""), 377) << r.out << r.err;
        EXPECT_NE(r.out.find("\npicture: " + picture.string() + "\n"), std::string::npos) << r.out;
        check_picture({picture, true, 377, false,
                       "no band stands out: line 377 is the window's choice",
                       "not read: the scan already holds 768 rows"},
                      dir);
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
         "best setting 500: the highest value is at the last setting, so the focus may lie "
         "beyond it",
         "peak at an end of the sweep"},
        {"two-peaks",
         {"100", "10", "200", "60", "300", "30", "400", "80", "500", "20"},
         "best setting " + std::to_string(cal_f_peak(100, 10, 200, 60, 300, 30, 400, 80, 500, 20)) +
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

// Warnings, a confidence figure and a capture beside the five, as the
// commands give them, are all drawn: warnings about a whole under its
// caption (past two, listed after the inputs), those about one input or
// capture beside it.
TEST(Pictures, WarningsAndConfidenceAreDrawnWhereTheyApply)
{
    const fs::path dir = test_folder();
    const fs::path scan = dir / "scan.pdf", peak = dir / "peak.pdf";
    const tool_run r = run(VORNELFOCUS_PICTURE_PROBE, {scan.string(), peak.string()}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const pdf_facts scan_pdf = read_pdf(scan, dir);
    EXPECT_EQ(scan_pdf.pages, 1);
    const std::string &text = scan_pdf.text;
    const std::size_t caption = text.find("no band stands out: line 196 is the window's choice");
    const std::size_t first = text.find("first warning of the scan");
    const std::size_t more = text.find("2 more warnings about the scan, listed below");
    const std::size_t inputs = text.find("Input files, fed in this order");
    const std::size_t dark = text.find("second.raw is too dark to trust");
    const std::size_t second = text.find("second warning of the scan");
    const std::size_t third = text.find("third warning of the scan");
    for (const std::size_t at : {caption, first, more, inputs, dark, second, third}) {
        ASSERT_NE(at, std::string::npos) << text;
    }
    EXPECT_LT(caption, first);
    EXPECT_LT(more, inputs);
    EXPECT_LT(inputs, dark);
    EXPECT_LT(dark, second);
    EXPECT_LT(second, third);

    const pdf_facts peak_pdf = read_pdf(peak, dir);
    const std::string best = "best setting " +
                             std::to_string(cal_f_peak(10, 5, 20, 30, 30, 90, 40, 40, 50, 20)) +
                             ": half the sum of the midpoints of two chords";
    for (const std::string &expected :
         {best, std::string("confidence 0.88"), std::string("the sweep's own warning"),
          std::string("capture-30 (the peak)"), std::string("capture-30 is clipped"),
          std::string("capture-60 (not handed to cal_f_peak)")}) {
        EXPECT_NE(peak_pdf.text.find(expected), std::string::npos) << expected << "\n"
                                                                   << peak_pdf.text;
    }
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
