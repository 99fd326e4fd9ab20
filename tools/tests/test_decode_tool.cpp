// The tool's --decode end to end, and each command as the build serves it:
// the built program is run on hostile and ordinary captures made here
// (and on the demo's own), with its memory capped, and its output,
// messages and exit status are checked. A file that makes the decoder ask
// for a block its image cannot need fails as one unreadable capture, never
// as an abort, and in far less memory than the block. The Windows tool runs
// these under Wine.
#include "test_decode_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>
#include <tiffio.h>

#if VORNELFOCUS_TOOL_JPEG
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#endif

#if defined(_WIN32)
#include "windows_process.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <utility>

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<unsigned char>;

// The tool's memory is capped far below any of the blocks the hostile
// files claim (1.5 GB and more), well above what it needs: its address
// space on POSIX systems, its committed memory (a job object's limit) on
// Windows, where Wine may not hold it to that.
constexpr std::size_t memory_cap = std::size_t{256} << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool memory_can_be_capped = false; // the sanitizer reserves terabytes
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool memory_can_be_capped = false;
#else
constexpr bool memory_can_be_capped = true;
#endif
#else
constexpr bool memory_can_be_capped = true;
#endif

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

#if defined(_WIN32)
using windows_tests::quoted;
using windows_tests::windows_path;

// The output with the console's line ends as the tests expect them.
std::string without_carriage_returns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// UTF-8 text as the wide text of Windows' own calls.
std::wstring wide(const std::string &text)
{
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// Runs the tool with args (UTF-8: the command line is handed over wide),
// its standard input from stdin_file (NUL when empty).
run_result run_tool(const std::vector<std::string> &args, const fs::path &dir,
                    const fs::path &stdin_file = {})
{
    const fs::path out = dir / "stdout", err = dir / "stderr";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    auto open_for_writing = [&](const fs::path &path) {
        return CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE in = CreateFileW(stdin_file.empty() ? L"NUL" : stdin_file.wstring().c_str(),
                            GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE out_file = open_for_writing(out), err_file = open_for_writing(err);
    std::string line = quoted(windows_path(VORNELFOCUS_TOOL));
    for (const std::string &a : args) {
        line += ' ';
        line += quoted(a);
    }
    std::wstring wide_line = wide(line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out_file;
    startup.hStdError = err_file;
    PROCESS_INFORMATION process{};
    run_result r;
    if (CreateProcessW(nullptr, wide_line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                       nullptr, &startup, &process)) {
        HANDLE job = memory_can_be_capped ? CreateJobObjectA(nullptr, nullptr) : nullptr;
        if (job != nullptr) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
            limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
            limit.ProcessMemoryLimit = memory_cap;
            SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit);
            AssignProcessToJobObject(job, process.hProcess);
        }
        ResumeThread(process.hThread);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        r.status = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        if (job != nullptr) {
            CloseHandle(job);
        }
    }
    CloseHandle(in);
    CloseHandle(out_file);
    CloseHandle(err_file);
    r.out = without_carriage_returns(contents(out));
    r.err = without_carriage_returns(contents(err));
    return r;
}
#else
// Runs the tool in dir with its memory capped (where the build allows it),
// its standard input from stdin_file (/dev/null when empty).
run_result run_tool(const std::vector<std::string> &args, const fs::path &dir,
                    const fs::path &stdin_file = {})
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
        const int in_fd = open(stdin_file.empty() ? "/dev/null" : stdin_file.c_str(), O_RDONLY);
        const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        if (memory_can_be_capped) {
            const rlimit cap{memory_cap, memory_cap};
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
#endif

// A path's name in UTF-8, whatever the system's code page.
std::string utf8(const fs::path &path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// A file's name as the tool is given it, and names it.
std::string name_of(const fs::path &path)
{
#if defined(_WIN32)
    return windows_path(utf8(path));
#else
    return path.string();
#endif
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
// its error. (Which words say why is the decoders' tests' to check.)
TEST(DecodeTool, HostileTilesAreOneUnreadableCapture)
{
    const fs::path dir = scratch();
    for (const auto &f : decode_files::hostile_tiled_files()) {
        const fs::path path = write_file(dir / (std::string(f.name) + ".tif"), f.bytes);
        const run_result r = run_tool({"value", "--decode", "--json", name_of(path)}, dir);
        EXPECT_EQ(r.signal, 0) << f.name << "\n" << r.err;
        EXPECT_EQ(r.status, 1) << f.name << "\n" << r.err;
        expect_one_line_naming(r, "value", name_of(path));
        const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << f.name << ": " << r.out;
        EXPECT_EQ(j["status"], 1);
        ASSERT_EQ(j["files"].size(), 1u);
        EXPECT_EQ(j["files"][0]["error_kind"], "unreadable");
        // The same cause in both, as the decoder gave it.
        const std::string cause = j["files"][0]["error"].get<std::string>();
        EXPECT_FALSE(cause.empty());
        EXPECT_NE(r.err.find(name_of(path) + ": " + cause), std::string::npos) << r.err;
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
        args.insert(args.end(), {"--at", std::to_string(1000 + 100 * k), name_of(p)});
    }
    const fs::path hostile =
        write_file(dir / "hostile.tif", decode_files::hostile_tiled_files()[0].bytes);
    args.insert(args.end(), {"--at", "1500", name_of(hostile)});
    const run_result r = run_tool(args, dir);
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(name_of(hostile) + ": "), std::string::npos) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out;
    EXPECT_EQ(j["best_setting"], 1200) << r.out;
}

// The bars of bars_png as a TIFF file written by libtiff: grey or RGB, 8 or
// 16 bits, compressed or not (8-bit samples are the 16-bit ones / 257).
fs::path write_bars_tiff(const fs::path &path, std::uint16_t amplitude, int samples, int bits,
                         std::uint16_t compression, int pages = 1)
{
    constexpr int w = 300, h = 120, base = 20000 / 257 * 257;
    TIFF *tiff = TIFFOpen(path.string().c_str(), "w");
    EXPECT_NE(tiff, nullptr) << path;
    if (tiff == nullptr) {
        return path;
    }
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            TIFFWriteDirectory(tiff);
        }
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                     samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
        std::vector<unsigned char> row(static_cast<std::size_t>(w) * samples * (bits / 8));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < samples; ++c) {
                    const bool lit = (samples == 1 || c == 1) && x % 2 == 0;
                    const unsigned v = base + (lit ? amplitude : 0);
                    const std::size_t i = static_cast<std::size_t>(x) * samples + c;
                    if (bits == 16) {
                        const std::uint16_t v16 = static_cast<std::uint16_t>(v);
                        std::memcpy(&row[2 * i], &v16, 2);
                    } else {
                        row[i] = static_cast<unsigned char>(v / 257);
                    }
                }
            }
            EXPECT_EQ(TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0), 1);
        }
    }
    TIFFClose(tiff);
    return path;
}

#if VORNELFOCUS_TOOL_JPEG
// Broad bars (8 columns each) as a grey, colour or CMYK JPEG file: the
// value is whatever libjpeg's rounding leaves, above 0.
fs::path write_bars_jpeg(const fs::path &path, int components)
{
    constexpr int w = 320, h = 120;
    std::FILE *out = std::fopen(path.string().c_str(), "wb");
    EXPECT_NE(out, nullptr) << path;
    if (out == nullptr) {
        return path;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = w;
    info.image_height = h;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * components);
    for (int x = 0; x < w; ++x) {
        for (int c = 0; c < components; ++c) {
            row[static_cast<std::size_t>(x) * components + c] = (x / 8) % 2 ? 200 : 40;
        }
    }
    for (int y = 0; y < h; ++y) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
    return path;
}
#endif

// A 16-bit PNG decodes to the value of the same samples in a TIFF file the
// library reads itself; a file that is neither is named in its message.
TEST(DecodeTool, PngCapturesAndFilesOfNoKnownForm)
{
    const fs::path dir = scratch();
    const fs::path png = write_file(dir / "bars.png", bars_png(700));
    const run_result ok = run_tool({"value", "--decode", name_of(png)}, dir);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "7000\nclear: value 7000\n");
    EXPECT_EQ(ok.err, "");
    // A name that begins with "/" is a file on every build, not an option
    // of the /x kind (under Wine, the Unix path is one of the current drive).
    const run_result slashed = run_tool({"value", "--decode", png.string()}, dir);
    EXPECT_EQ(slashed.status, 0) << slashed.err;
    EXPECT_EQ(slashed.out, "7000\nclear: value 7000\n");

    const fs::path text = dir / "notes.txt";
    std::ofstream(text) << "hello\n";
    bytes cut = bars_png(700);
    cut.resize(cut.size() - 40);
    const fs::path truncated = write_file(dir / "cut.png", cut);
#if VORNELFOCUS_TOOL_JPEG
    std::string jpeg = contents(write_bars_jpeg(dir / "whole.jpg", 3));
    jpeg.resize(jpeg.size() / 2);
    const fs::path cut_jpeg = write_file(dir / "cut.jpg", bytes(jpeg.begin(), jpeg.end()));
#endif
    const struct {
        bool decode;
        fs::path file;
        const char *cause;
    } cases[] = {
        {true, text,
         "neither a TIFF, a PNG nor a JPEG file (it starts with the bytes 68 65 6c 6c)"},
        {true, truncated, "libpng cannot decode it: "},
#if VORNELFOCUS_TOOL_JPEG
        // Cut short, libjpeg makes up the rest with a warning: not measured.
        {true, cut_jpeg, "libjpeg cannot decode it: Premature end of JPEG file"},
#endif
        // The library's reader alone takes TIFF files only: the hint is the
        // default, which reads it.
        {false, png,
         "refused by the reader: This file isn't TIFF format. (the tool's decoders read it "
         "without --library-reader)"},
    };
    for (const auto &c : cases) {
        const run_result r = run_tool(
            c.decode ? std::vector<std::string>{"value", "--decode", name_of(c.file)}
                     : std::vector<std::string>{"value", "--library-reader", name_of(c.file)},
            dir);
        EXPECT_EQ(r.status, 1) << r.err;
        expect_one_line_naming(r, "value", name_of(c.file));
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    }
}

// Files as people have them are read without any option: PNG, compressed,
// grey and 8-bit TIFF, JPEG. They were refused ("refused by the reader ...
// (--decode reads it ...)"), and a grey TIFF also had "mixes samples of
// neighbouring pixels" said of it; --library-reader still refuses them.
TEST(DecodeTool, EveryCommonFormIsReadByDefault)
{
    const fs::path dir = scratch();
    const struct {
        fs::path file;
        const char *out; // nullptr: a value above 0 (JPEG's rounding)
        bool reader_takes;
    } cases[] = {
        {write_file(dir / "bars.png", bars_png(700)), "7000\nclear: value 7000\n", false},
        {write_bars_tiff(dir / "rgb16.tif", 700, 3, 16, COMPRESSION_NONE),
         "7000\nclear: value 7000\n", true},
        {write_bars_tiff(dir / "deflate.tif", 700, 3, 16, COMPRESSION_ADOBE_DEFLATE),
         "7000\nclear: value 7000\n", false},
        {write_bars_tiff(dir / "grey16.tif", 700, 1, 16, COMPRESSION_NONE),
         "7000\nclear: value 7000\n", false},
        {write_bars_tiff(dir / "grey8.tif", 257 * 3, 1, 8, COMPRESSION_NONE),
         "7710\nclear: value 7710\n", false},
        {write_bars_tiff(dir / "rgb8-lzw.tif", 257 * 3, 3, 8, COMPRESSION_LZW),
         "7710\nclear: value 7710\n", false},
#if VORNELFOCUS_TOOL_JPEG
        {write_bars_jpeg(dir / "grey.jpg", 1), nullptr, false},
        {write_bars_jpeg(dir / "colour.jpeg", 3), nullptr, false},
        // CMYK, as print programs save it: "Unsupported color conversion
        // request" before.
        {write_bars_jpeg(dir / "cmyk.jpg", 4), nullptr, false},
#endif
    };
    std::vector<fs::path> more;
    if (TIFFIsCODECConfigured(COMPRESSION_JPEG) != 0) { // JPEG inside TIFF, where libtiff has it
        more.push_back(write_bars_tiff(dir / "jpeg.tif", 257 * 3, 3, 8, COMPRESSION_JPEG));
    }
    for (const fs::path &file : more) {
        // Read (the 1-pixel bars are lost to JPEG: its verdict is no matter).
        const run_result r = run_tool({"value", "--json", name_of(file)}, dir);
        const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << r.out;
        EXPECT_TRUE(j["files"][0]["error"].is_null()) << file << "\n" << r.out;
        EXPECT_TRUE(j["files"][0]["value"].is_number()) << file << "\n" << r.out;
    }
    for (const auto &c : cases) {
        const run_result r = run_tool({"value", name_of(c.file)}, dir);
        EXPECT_EQ(r.status, 0) << c.file << "\n" << r.err;
        EXPECT_EQ(r.err, "") << c.file;
        if (c.out != nullptr) {
            EXPECT_EQ(r.out, c.out) << c.file;
        } else {
            EXPECT_GT(std::atoi(r.out.c_str()), 0) << c.file << ": " << r.out;
        }
        const run_result alone = run_tool({"value", "--library-reader", name_of(c.file)}, dir);
        if (c.reader_takes) {
            EXPECT_EQ(alone.out, r.out) << c.file << "\n" << alone.err;
        } else {
            EXPECT_NE(alone.err.find("refused by the reader"), std::string::npos) << c.file << "\n"
                                                                                  << alone.err;
        }
    }
    const run_result both = run_tool({"value", "--decode", "--library-reader", "x.tif"}, dir);
    EXPECT_EQ(both.status, 2) << both.err;
}

// A stack of images in one TIFF file (a microscope's) is measured by its
// first, and says so: its other images were left out without a word.
TEST(DecodeTool, AFileOfSeveralImagesSaysOnlyTheFirstIsMeasured)
{
    const fs::path dir = scratch();
    const std::string stack =
        name_of(write_bars_tiff(dir / "stack.tif", 700, 3, 16, COMPRESSION_NONE, 3));
    const std::string single =
        name_of(write_bars_tiff(dir / "single.tif", 700, 3, 16, COMPRESSION_NONE));
    const std::string warning = "vornelfocus value: " + stack +
                                ": warning: the file holds 3 images (pages); only the first is "
                                "measured: save each image as a file of its own to measure or "
                                "sweep them\n";
    for (const char *reader : {"--library-reader", "--decode"}) {
        SCOPED_TRACE(reader);
        const run_result r = run_tool({"value", reader, stack}, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "7000\nclear: value 7000\n");
        EXPECT_EQ(r.err, warning);
        EXPECT_EQ(run_tool({"value", reader, "--strict", stack}, dir).status, 3);
        const run_result one = run_tool({"value", reader, "--strict", single}, dir);
        EXPECT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(one.err, "");
    }
}

// A sweep over a folder of 16-bit PNG files, with no option: it was nine
// refusals and "only 0 of the 9 captures are usable".
TEST(DecodeTool, SweepOfAPngFolderWithoutOptions)
{
    const fs::path dir = scratch();
    const fs::path folder = dir / "png16";
    fs::create_directories(folder);
    const std::uint16_t amplitudes[] = {100, 200, 400, 700, 400, 200, 100};
    for (int k = 0; k < 7; ++k) {
        write_file(folder / ("z_" + std::to_string(1000 + 100 * k) + ".png"),
                   bars_png(amplitudes[k]));
    }
    const run_result r = run_tool({"sweep", "--json", name_of(folder)}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("refused"), std::string::npos) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out;
    EXPECT_EQ(j["best_setting"], 1300) << r.out;
}

// A truncated TIFF file is one that neither the reader nor the decoders
// read: its message says why and suggests no option (it was told to try
// --decode, which fails too).
TEST(DecodeTool, ATruncatedTiffSuggestsNoOption)
{
    const fs::path dir = scratch();
    const fs::path whole = write_bars_tiff(dir / "whole.tif", 700, 3, 16, COMPRESSION_NONE);
    std::string head = contents(whole);
    head.resize(head.size() / 3);
    const fs::path cut = write_file(dir / "cut.tif", bytes(head.begin(), head.end()));
    for (const char *flag : {"", "--library-reader"}) {
        std::vector<std::string> args = {"value"};
        if (*flag != '\0') {
            args.push_back(flag);
        }
        args.push_back(name_of(cut));
        const run_result r = run_tool(args, dir);
        EXPECT_EQ(r.status, 1) << r.err;
        expect_one_line_naming(r, "value", name_of(cut));
        EXPECT_EQ(r.err.find("--decode"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("without --library-reader"), std::string::npos) << r.err;
    }
}

// The commands as the build serves them, on the demo's own captures: the
// same answers wherever the tool runs (under Wine for the Windows tool),
// and --report draws where the build has pictures and is a usage error
// that says so where it has none.
TEST(ToolBuild, EveryCommandOnTheDemosCaptures)
{
    const fs::path dir = scratch();
    const fs::path captures = dir / "captures";
    const run_result demo = run_tool({"demo", "--captures", name_of(captures)}, dir);
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_NE(demo.out.find("focus line: 301\n"), std::string::npos) << demo.out;

    auto capture = [&](const std::string &name) { return name_of(captures / name); };
    std::vector<std::string> sweep = {"sweep"};
    for (int setting = 1000; setting <= 1400; setting += 100) {
        const std::string name = "sweep-" + std::to_string(setting) + ".tif";
        sweep.insert(sweep.end(), {"--at", std::to_string(setting), capture(name)});
    }
    std::vector<std::string> raw = {"scan", "--raw", "2048", "--samples", "4"};
    for (int k = 1; k <= 6; ++k) {
        raw.push_back(capture("scan-" + std::to_string(k) + ".raw"));
    }
    const std::vector<std::string> peak = {"peak", "1000", "192",  "1100", "897", "1200",
                                           "4011", "1300", "2295", "1400", "409"};
    const struct {
        std::vector<std::string> args;
        const char *out; // the start of standard output, or a line of it
    } cases[] = {
        {{"scan", capture("scan.tif")}, "301\n"},
        {raw, "301\n"},
        {{"value", capture("sweep-1200.tif")}, "4011\n"},
        {{"value", "--decode", capture("sweep-1200.tif")}, "4011\n"},
        {sweep, "best setting: 1218 "},
        {peak, "1218\n"},
    };
    for (const auto &c : cases) {
        const run_result r = run_tool(c.args, dir);
        EXPECT_EQ(r.status, 0) << c.args[0] << "\n" << r.err;
        EXPECT_TRUE(r.out.rfind(c.out, 0) == 0 ||
                    r.out.find(std::string("\n") + c.out) != std::string::npos)
            << c.args[0] << ": " << r.out;
    }

    std::vector<std::string> with_report = peak;
    with_report.insert(with_report.end(), {"--report", name_of(dir / "peak.png")});
    const run_result r = run_tool(with_report, dir);
#if VORNELFOCUS_TOOL_DRAWS_PICTURES
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "peak.png"));
#else
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--report: pictures are not in this build"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(dir / "peak.png"));
#endif
}

// Raw line sizes computed so that they cannot wrap: a width of 2^30 pixels
// of four samples is 2^33 bytes a line, and 715827883 of three is 2^32 + 2,
// which 32 bits wrap to 0 and 2. A 6 KB file holds no such line: one
// error line, exit 1, on every build.
TEST(ToolBuild, RawWidthsPast32BitsAreOneErrorLine)
{
    const fs::path dir = scratch();
    const fs::path lines = write_file(dir / "lines.raw", bytes(6144, 0x40));
    const std::vector<std::vector<std::string>> cases = {
        {"scan", "--raw", "1073741824", "--samples", "4", name_of(lines)},
        {"scan", "--raw", "715827883", "--samples", "3", name_of(lines)},
        {"scan", "--raw", "2147483647", "--samples", "4", name_of(lines)},
    };
    for (const auto &args : cases) {
        const run_result r = run_tool(args, dir);
        EXPECT_EQ(r.signal, 0) << args[2];
        EXPECT_EQ(r.status, 1) << args[2] << "\n" << r.err;
        expect_one_line_naming(r, "scan", name_of(lines));
        EXPECT_NE(r.err.find("bytes are not whole lines of " + args[2] + " pixels"),
                  std::string::npos)
            << r.err;
    }
}

// A capture on the standard input gives what the same file named gives:
// the stream is read as bytes (a TIFF file whose samples hold CR LF and ^Z,
// a PNG file, whose signature does), in the library's form and decoded.
TEST(ToolBuild, StandardInputGivesWhatTheFileGives)
{
    const fs::path dir = scratch();
    const fs::path tiff =
        write_file(dir / "bars.tif",
                   test_support::rgb48_tiff(300, 120, [](int x, int, int c) {
                       return static_cast<std::uint16_t>(c == 0   ? 0x0A0D
                                                         : c == 2 ? 0x1A1A
                                                                  : 20000 + (x % 2 ? 0 : 500));
                   }).build());
    const fs::path png = write_file(dir / "bars.png", bars_png(700));
    const struct {
        std::vector<std::string> args;
        fs::path file;
        const char *out;
    } cases[] = {
        {{"value"}, tiff, "5000\nclear: value 5000\n"},
        {{"value", "--decode"}, tiff, "5000\nclear: value 5000\n"},
        {{"value", "--decode"}, png, "7000\nclear: value 7000\n"},
        {{"scan", "--raw", "300"}, tiff, nullptr},
    };
    for (const auto &c : cases) {
        std::vector<std::string> named = c.args, piped = c.args;
        named.push_back(name_of(c.file));
        piped.push_back("-");
        const run_result by_name = run_tool(named, dir);
        const run_result by_stdin = run_tool(piped, dir, c.file);
        EXPECT_EQ(by_stdin.status, by_name.status) << by_stdin.err;
        EXPECT_EQ(by_stdin.out, by_name.out) << c.file;
        if (c.out != nullptr) {
            EXPECT_EQ(by_stdin.status, 0) << by_stdin.err;
            EXPECT_EQ(by_stdin.out, c.out) << by_stdin.err;
        }
    }
    // Standard output is bytes too: the JSON's lines end in LF alone.
    const run_result json = run_tool({"value", "--json", name_of(tiff)}, dir);
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(contents(dir / "stdout").find('\r'), std::string::npos);
}

// Names in any script, UTF-8 end to end: in a folder, in a list and on the
// command line, listed and read.
TEST(ToolBuild, NamesInAnyScriptAreReadWhereverTheyAreGiven)
{
    const fs::path dir = scratch();
    const fs::path folder = dir / fs::path(u8"Aufnahmen-äöü");
    fs::create_directories(folder);
    const char8_t *const stems[5] = {u8"Schärfe-", u8"画像-", u8"снимок-", u8"صورة-", u8"εικόνα-"};
    const std::uint16_t amplitudes[] = {100, 300, 700, 300, 100};
    std::vector<fs::path> files;
    std::ofstream list(dir / "list.csv", std::ios::binary);
    for (int k = 0; k < 5; ++k) {
        const int setting = 1000 + 100 * k;
        const std::string digits = std::to_string(setting) + ".png";
        const std::u8string name = stems[k] + std::u8string(digits.begin(), digits.end());
        files.push_back(write_file(folder / fs::path(name), bars_png(amplitudes[k])));
        list << setting << "," << utf8(fs::path(u8"Aufnahmen-äöü") / fs::path(name)) << "\n";
    }
    // A name of bytes that are no UTF-8: a capture missing, not an abort.
    list << "1500,\xff\xfe-1500.png\n";
    list.close();
    const std::vector<std::vector<std::string>> ways = {
        {"sweep", "--decode", "--json", name_of(folder)},
        {"sweep", "--decode", "--json", "--list", name_of(dir / "list.csv")},
    };
    for (const auto &args : ways) {
        const run_result r = run_tool(args, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << r.out;
        EXPECT_EQ(j["best_setting"], 1200) << r.out;
        const std::size_t listed = args[3] == "--list" ? 6u : 5u;
        ASSERT_EQ(j["captures"].size(), listed);
        if (listed == 6u) {
            EXPECT_EQ(j["captures"][5]["error_kind"], "missing") << r.out;
        }
        EXPECT_NE(j["captures"][0]["file"].get<std::string>().find("Sch\xC3\xA4rfe-1000.png"),
                  std::string::npos)
            << r.out;
    }
    const run_result one = run_tool({"value", "--decode", name_of(files[2])}, dir);
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "7000\nclear: value 7000\n");
}

// A PNG file of a few kilobytes that declares 8192 x 8192 1-bit grey
// pixels (columns alternating), not interlaced: its 48-bit image would be
// 402 MB, past the memory the tool is given here; only the rows the
// measure reads are decoded, so it is measured like any capture.
TEST(DecodeTool, OnlyTheRowsMeasuredOfALargePngAreDecoded)
{
    const fs::path dir = scratch();
    constexpr png_uint_32 side = 8192;
    bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append_to, nullptr);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, side, side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(side / 8, 0x55);
    for (png_uint_32 y = 0; y < side; ++y) {
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    ASSERT_LT(out.size(), std::size_t{64} << 10);
    const fs::path bomb = write_file(dir / "wide.png", out);

    const run_result r = run_tool({"value", "--decode", "--json", name_of(bomb)}, dir);
    EXPECT_EQ(r.signal, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out << r.err;
    const nlohmann::json &capture = j["files"][0];
    EXPECT_TRUE(capture["value"].is_number()) << r.out;
    EXPECT_EQ(capture["image"]["height"], side) << r.out;
    EXPECT_EQ(capture["figures"]["height"], side) << r.out;
}

#if VORNELFOCUS_TOOL_DRAWS_PICTURES
// The text of a PDF file, as poppler's pdftotext takes it out (from the
// Windows tool's test under Wine too: Wine's start runs the Unix program).
std::string pdf_text(const fs::path &pdf)
{
    const fs::path text = fs::path(pdf).replace_extension(".txt");
#if defined(_WIN32)
    // Unix paths for the Unix program: the build's own, with / between names.
    const std::string command = "start /wait /unix " VORNELFOCUS_PDFTOTEXT " " +
                                pdf.generic_string() + " " + text.generic_string();
#else
    const std::string command =
        "'" VORNELFOCUS_PDFTOTEXT "' '" + pdf.string() + "' '" + text.string() + "'";
#endif
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
#if defined(_WIN32)
    // Wine's start does not wait for a Unix program: the text is whole when
    // its page ends (pdftotext ends each with a form feed).
    for (int tries = 0; tries < 600 && contents(text).find('\f') == std::string::npos; ++tries) {
        Sleep(100);
    }
#endif
    return contents(text);
}

// The pictures as every build draws them, for the same captures: the same
// size and the same headline from the POSIX tool and, under Wine, from the
// Windows one (which drew none: "--report: pictures are not in this
// build"), its text through Windows' own fonts, whose wider advances had
// the scan picture's text wrap onto more lines. The sizes are the
// pictures' layout: a change to it changes them here, for every target at
// once.
TEST(ToolBuild, ThePicturesAreTheSameOnEveryTarget)
{
    const fs::path dir = scratch();
    const fs::path folder = dir / "captures";
    fs::create_directories(folder);
    const std::uint16_t amplitudes[] = {100, 200, 400, 700, 400, 200, 100};
    for (int k = 0; k < 7; ++k) {
        write_file(folder / ("z_" + std::to_string(1000 + 100 * k) + ".png"),
                   bars_png(amplitudes[k]));
    }
    const std::vector<std::vector<std::string>> runs = {
        {"sweep", "--report", name_of(dir / "sweep.png"), name_of(folder)},
        {"sweep", "--report", name_of(dir / "sweep.pdf"), name_of(folder)},
        {"demo", "--report", name_of(dir / "demo")},
    };
    fs::create_directories(dir / "demo");
    for (const auto &args : runs) {
        const run_result r = run_tool(args, dir);
        EXPECT_EQ(r.status, 0) << args[0] << "\n" << r.err;
    }

    const struct {
        fs::path file;
        png_uint_32 width, height;
    } pictures[] = {
        {dir / "sweep.png", 880, 971},
        {dir / "demo" / "sweep.png", 880, 864},
        {dir / "demo" / "scan.png", 1100, 1239},
    };
    for (const auto &p : pictures) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_file(&png, p.file.string().c_str()), 0)
            << p.file << ": " << png.message;
        EXPECT_EQ(png.width, p.width) << p.file;
        EXPECT_EQ(png.height, p.height) << p.file;
        png_image_free(&png);
    }

    const std::string text = pdf_text(dir / "sweep.pdf");
    EXPECT_NE(text.find("Sweep of 7 captures\nclear: best setting 1300\n"), std::string::npos)
        << text;
}
#endif

} // namespace
