// The tool under hostile input, end to end: names in any script, special
// files in folders and on the command line, lists saved with a byte-order
// mark, settings too large, an empty picture name, a stream read under a
// limit on the address space.
#include "tool_files.h"
#include "vornelfocus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

using namespace tool_tests;

const int settings[5] = {1000, 1100, 1200, 1300, 1400};
const int amplitudes[5] = {100, 400, 900, 500, 200};

fs::path scratch()
{
    return test_folder(VORNELFOCUS_TOOL_SCRATCH);
}

// The settings of a sweep's JSON captures, in order.
std::vector<int> json_settings(const std::string &out)
{
    std::vector<int> found;
    const nlohmann::json document = nlohmann::json::parse(out);
    for (const auto &c : document["captures"]) {
        found.push_back(c["setting"].get<int>());
    }
    return found;
}

// Five captures named in five scripts, each with a dash before its
// number: all read at their positive settings.
TEST(HostileNames, DashAfterALetterOfAnyScriptIsNoMinusSign)
{
    const fs::path dir = scratch();
    const char *const stems[5] = {"画像-", "中-", "Schärfe-", "снимок-", "صورة-"};
    for (int k = 0; k < 5; ++k) {
        write_bars(dir / numbered(stems[k], settings[k]), 300, 120, amplitudes[k]);
    }
    const tool_run r = run_vornelfocus({"sweep", "--json", dir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json_settings(r.out), std::vector<int>(settings, settings + 5));
}

// A FIFO named like a capture is skipped in a folder, and said; named on
// the command line it is refused at once instead of blocking, as is a
// device. The standard input's own file is read under /dev/stdin.
TEST(HostileFiles, SpecialFilesAreSkippedOrRefused)
{
    const fs::path dir = scratch();
    const fs::path folder = dir / "captures";
    fs::create_directories(folder);
    for (int k = 0; k < 5; ++k) {
        write_bars(folder / numbered("capture-", settings[k]), 300, 120, amplitudes[k]);
    }
    const fs::path fifo = folder / "capture-1500.tif";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    const tool_run swept = run_vornelfocus({"sweep", folder.string()});
    EXPECT_EQ(swept.status, 0) << swept.err;
    EXPECT_NE(swept.err.find(fifo.string() + ": warning: skipped: not a regular file"),
              std::string::npos)
        << swept.err;
    // The autofocus replay lists its captures the same way, and says so too.
    const tool_run replayed = run_vornelfocus({"autofocus", folder.string()});
    EXPECT_NE(replayed.err.find(fifo.string() + ": warning: skipped: not a regular file"),
              std::string::npos)
        << replayed.err;

    for (const std::string &special : {fifo.string(), std::string("/dev/zero")}) {
        for (const char *command : {"value", "scan"}) {
            const tool_run r = run_vornelfocus({command, special});
            EXPECT_EQ(r.status, 1) << command << " " << special;
            EXPECT_NE(r.err.find(special + ": is not a regular file"), std::string::npos) << r.err;
        }
    }
    const fs::path capture = folder / "capture-1200.tif";
    const fs::path runs = dir / "runs";
    fs::create_directories(runs);
    const tool_run from_stdin =
        run_program(VORNELFOCUS_TOOL, {"value", "/dev/stdin"}, runs, capture.string());
    EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
    EXPECT_NE(from_stdin.out.find("9000"), std::string::npos) << from_stdin.out;
}

// A list saved with a UTF-8 byte-order mark reads as one without; a
// setting past 32 bits is named as such, in a folder, a list and --at; a
// count of one is singular.
TEST(HostileLists, ByteOrderMarkLargeSettingsAndOnePixel)
{
    const fs::path dir = scratch();
    {
        std::ofstream list(dir / "marked.csv", std::ios::binary);
        list << "\xEF\xBB\xBFsetting,file\r\n";
        for (int k = 0; k < 5; ++k) {
            write_bars(dir / numbered("c", k), 300, 120, amplitudes[k]);
            list << settings[k] << "," << numbered("c", k) << "\r\n";
        }
    }
    const tool_run marked = run_vornelfocus({"sweep", "--list", (dir / "marked.csv").string()});
    EXPECT_EQ(marked.status, 0) << marked.err;

    const fs::path big = dir / "big";
    fs::create_directories(big);
    write_bars(big / "capture-99999999999.tif", 300, 120, 100);
    std::ofstream(dir / "big.csv") << "99999999999,c0.tif\n";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } too_large[] = {
        {{"sweep", big.string()}, "capture-99999999999.tif: setting 99999999999 does not fit"},
        {{"sweep", "--list", (dir / "big.csv").string()},
         "big.csv: line 1: setting 99999999999 does not fit"},
    };
    for (const auto &c : too_large) {
        const tool_run r = run_vornelfocus(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }

    const tool_run narrow = run_vornelfocus({"value", write_bars(dir / "one.tif", 1, 120, 0)});
    EXPECT_EQ(narrow.status, 1);
    EXPECT_NE(narrow.err.find("the image is 1 pixel wide,"), std::string::npos) << narrow.err;
}

// --report "" names no picture: a usage error of every command that draws.
TEST(HostileOptions, EmptyReportNameIsAUsageError)
{
    const fs::path dir = scratch();
    const fs::path a = write_bars(dir / "a.tif", 300, 120, 100);
    const std::vector<std::vector<std::string>> commands = {
        {"peak", "1000", "1", "1100", "4", "1200", "9", "1300", "5", "1400", "2", "--report", ""},
        {"scan", "--report", "", a.string()},
        {"sweep", "--report", "", "--at", "1", a.string(), "--at", "2", a.string(), "--at", "3",
         a.string(), "--at", "4", a.string(), "--at", "5", a.string()},
    };
    for (const auto &args : commands) {
        const tool_run r = run_vornelfocus(args);
        EXPECT_EQ(r.status, 2) << args[0] << "\n" << r.err;
        EXPECT_NE(r.err.find("--report"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << args[0];
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_space_can_be_capped = false; // the sanitizer reserves terabytes
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_space_can_be_capped = false;
#else
constexpr bool address_space_can_be_capped = true;
#endif
#else
constexpr bool address_space_can_be_capped = true;
#endif

// Under a 400 MB limit on the address space a capture on the standard
// input still reads (the buffer grows as the stream fills it), and an
// endless stream ends in one error line, never in an abort.
TEST(HostileStreams, StandardInputUnderAnAddressSpaceLimit)
{
    if (!address_space_can_be_capped) {
        GTEST_SKIP() << "the sanitizer's shadow memory needs more address space";
    }
    const fs::path dir = scratch();
    const fs::path capture = write_bars(dir / "c.tif", 300, 120, 900);
    const auto limited = [&](const std::vector<std::string> &args, const std::string &in) {
        std::vector<std::string> words = {"--as=419430400", "--", VORNELFOCUS_TOOL};
        words.insert(words.end(), args.begin(), args.end());
        return run_program("prlimit", words, dir, in);
    };
    for (const char *decode : {"--span=0", "--decode"}) {
        const tool_run read = limited({"value", decode, "-"}, capture.string());
        EXPECT_EQ(read.status, 0) << decode << "\n" << read.err;
        EXPECT_NE(read.out.find("9000"), std::string::npos) << read.out;
        const tool_run endless = limited({"value", decode, "-"}, "/dev/zero");
        EXPECT_EQ(endless.status, 1) << decode << "\n" << endless.err;
        EXPECT_EQ(lines_of(endless.err).size(), 1u) << endless.err;
    }
}

} // namespace

namespace {

// The height of a PNG picture, -1 when it cannot be read.
int png_height(const fs::path &path)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return -1;
    }
    const int height = static_cast<int>(png.height);
    png_image_free(&png);
    return height;
}

// A sweep of hundreds of captures draws as few of them one by one as a
// sweep of thirteen: its picture is no taller (the table past its used
// five and their neighbours is one line), whatever the count.
TEST(HostilePictures, LongSweepsPictureTheUsedFiveAndTheirNeighbours)
{
    const fs::path dir = scratch();
    const auto sweep_of = [&](int count) {
        const fs::path folder = dir / std::to_string(count);
        fs::create_directories(folder);
        for (int k = 0; k < count; ++k) {
            // A peak at the middle capture.
            const int amplitude = 100 + 800 / (1 + std::abs(k - count / 2));
            write_bars(folder / numbered("capture-", 1000 + 10 * k), 256, 100, amplitude);
        }
        const fs::path picture = dir / (std::to_string(count) + ".png");
        const tool_run r =
            run_vornelfocus({"sweep", "--report", picture.string(), folder.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        return png_height(picture);
    };
    const int thirteen = sweep_of(13);
    const int hundreds = sweep_of(400);
    ASSERT_GT(thirteen, 0);
    EXPECT_GT(hundreds, 0);
    EXPECT_LE(hundreds, thirteen);
}

} // namespace
