// The tool's --decode end to end: the built program is run on hostile and
// ordinary captures made here, with its address space capped, and its
// output, messages and exit status are checked. A file that makes the
// decoder ask for a block its image cannot need fails as one unreadable
// capture, never as an abort, and in far less memory than the block.
#include "test_decode_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<unsigned char>;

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

// The tool with everything it maps: far below any of the blocks the
// hostile files claim (1.5 GB and more), well above what it needs.
constexpr rlim_t address_space_cap = rlim_t{256} << 20;

struct run_result {
    int status = -1; // the exit status; -1 when the program was killed
    int signal = 0;
    std::string out;
    std::string err;
};

fs::path scratch()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(VORNELFOCUS_DECODE_SCRATCH) /
                         (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path write_file(const fs::path &path, const bytes &data)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(data.data()),
               static_cast<std::streamsize>(data.size()));
    return path;
}

// Runs the tool in dir with its address space capped (where the build
// allows it).
run_result run_tool(const std::vector<std::string> &args, const fs::path &dir)
{
    const fs::path out = dir / "stdout", err = dir / "stderr";
    std::vector<std::string> words = args;
    words.insert(words.begin(), VORNELFOCUS_TOOL);
    std::vector<char *> argv;
    for (std::string &w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int in_fd = open("/dev/null", O_RDONLY);
        const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        if (address_space_can_be_capped) {
            const rlimit cap{address_space_cap, address_space_cap};
            setrlimit(RLIMIT_AS, &cap);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    run_result r;
    int status = 0;
    waitpid(child, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.out = contents(out);
    r.err = contents(err);
    return r;
}

void append_to(png_structp png, png_bytep data, std::size_t length)
{
    auto *out = static_cast<bytes *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Green alternating base and base + amplitude from column to column (the
// focus value is exactly 10 x amplitude), 300 x 120 pixels, as a 16-bit
// RGB PNG file.
bytes bars_png(std::uint16_t amplitude, std::uint16_t base = 20000)
{
    constexpr int w = 300, h = 120;
    bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append_to, nullptr);
    png_set_IHDR(png, info, w, h, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    bytes row(static_cast<std::size_t>(w) * 6);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int v = base + (c == 1 && x % 2 == 0 ? amplitude : 0);
                row[(x * 3 + c) * 2] = static_cast<unsigned char>(v >> 8);
                row[(x * 3 + c) * 2 + 1] = static_cast<unsigned char>(v);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void expect_one_line_naming(const run_result &r, const std::string &command,
                            const std::string &file)
{
    EXPECT_EQ(r.err.rfind("vornelfocus " + command + ": " + file + ": ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// Each file claims tiles of 1.5 GB to 206 GB for a 16 x 16 image: the tool
// aborted on std::bad_alloc (exit 134, no JSON) or took gigabytes before
// its error.
TEST(DecodeTool, HostileTilesAreOneUnreadableCapture)
{
    const fs::path dir = scratch();
    for (const auto &f : decode_files::hostile_tiled_files()) {
        const fs::path path = write_file(dir / (std::string(f.name) + ".tif"), f.bytes);
        const run_result r = run_tool({"value", "--decode", "--json", path.string()}, dir);
        EXPECT_EQ(r.signal, 0) << f.name << "\n" << r.err;
        EXPECT_EQ(r.status, 1) << f.name << "\n" << r.err;
        expect_one_line_naming(r, "value", path.string());
        EXPECT_NE(r.err.find("the header claims 16 x 16 pixels in tiles of"), std::string::npos)
            << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << f.name << ": " << r.out;
        EXPECT_EQ(j["status"], 1);
        ASSERT_EQ(j["files"].size(), 1u);
        EXPECT_EQ(j["files"][0]["error_kind"], "unreadable");
        EXPECT_NE(j["files"][0]["error"].get<std::string>().find("bytes a tile"),
                  std::string::npos);
    }
}

// One such capture among six: the sweep goes on with the five others.
TEST(DecodeTool, SweepGoesOnPastAHostileCapture)
{
    const fs::path dir = scratch();
    std::vector<std::string> args = {"sweep", "--decode", "--json"};
    const std::uint16_t amplitudes[] = {100, 300, 700, 300, 100};
    for (int k = 0; k < 5; ++k) {
        const fs::path p =
            write_file(dir / ("bars-" + std::to_string(k) + ".png"), bars_png(amplitudes[k]));
        args.insert(args.end(), {"--at", std::to_string(1000 + 100 * k), p.string()});
    }
    const fs::path hostile =
        write_file(dir / "hostile.tif", decode_files::hostile_tiled_files()[0].bytes);
    args.insert(args.end(), {"--at", "1500", hostile.string()});
    const run_result r = run_tool(args, dir);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(hostile.string() + ": the header claims 16 x 16 pixels in tiles"),
              std::string::npos)
        << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out;
    EXPECT_EQ(j["best_setting"], 1200) << r.out;
}

// A 16-bit PNG decodes to the value of the same samples in a TIFF file the
// library reads itself; a file that is neither is named in its message.
TEST(DecodeTool, PngCapturesAndFilesOfNoKnownForm)
{
    const fs::path dir = scratch();
    const fs::path png = write_file(dir / "bars.png", bars_png(700));
    const run_result ok = run_tool({"value", "--decode", png.string()}, dir);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "7000\n");
    EXPECT_EQ(ok.err, "");

    const fs::path text = dir / "notes.txt";
    std::ofstream(text) << "hello\n";
    bytes cut = bars_png(700);
    cut.resize(cut.size() - 40);
    const fs::path truncated = write_file(dir / "cut.png", cut);
    const struct {
        fs::path file;
        const char *cause;
    } cases[] = {
        {text, "neither a TIFF nor a PNG file (it starts with the bytes 68 65 6c 6c)"},
        {truncated, "libpng cannot decode it: "},
    };
    for (const auto &c : cases) {
        const run_result r = run_tool({"value", "--decode", c.file.string()}, dir);
        EXPECT_EQ(r.status, 1) << r.err;
        expect_one_line_naming(r, "value", c.file.string());
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    }
}

} // namespace
