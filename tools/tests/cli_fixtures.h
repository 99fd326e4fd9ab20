// What the tool's end-to-end tests on files share: 48-bit images held as
// rows of samples, captures of known sharpness, TIFF files in every form
// libtiff writes (compressed, big-endian, tiled, 8-bit, four samples: the
// forms the tests' own builder does not make), raw line files, and the
// tool run on them.
#ifndef VORNELFOCUS_TOOL_TESTS_CLI_FIXTURES_H
#define VORNELFOCUS_TOOL_TESTS_CLI_FIXTURES_H

#include "tool_files.h"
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

namespace cli_tests {

namespace fs = std::filesystem;

using run_result = tool_tests::tool_run;
using tool_tests::numbered;
using tool_tests::sweep_args;

inline std::string slurp(const fs::path &path)
{
    return tool_tests::file_contents(path);
}

// A directory of the running test's own, empty at its start.
inline fs::path scratch()
{
    return tool_tests::test_folder(VORNELFOCUS_TOOL_SCRATCH);
}

inline run_result run_tool(const std::vector<std::string> &args, const std::string &stdin_path = "")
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
    std::uint16_t *pixel(int x, int y)
    {
        return &samples[(static_cast<std::size_t>(y) * width + x) * 3];
    }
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
inline image focus_capture(int width, int height, int sharp_row)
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
inline image bars(int width, int height, std::uint16_t amplitude, std::uint16_t base = 20000)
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

inline fs::path write_tiff(const fs::path &path, image &img, const tiff_form &form = {})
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

inline fs::path write_raw(const fs::path &path, image &img, int samples_per_pixel)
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
inline int host_focus_line(image &img)
{
    return f_set_pos(1, img.samples.data(), 3, img.width, img.height);
}

inline std::pair<int, int> png_size(const fs::path &path)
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
inline std::string errors_only(const std::string &err)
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
inline int field(const std::string &out, const std::string &key)
{
    const std::optional<int> number = tool_tests::number_on_line(out, key);
    if (!number) {
        ADD_FAILURE() << "no line '" << key << "' in:\n" << out;
    }
    return number.value_or(-1);
}

} // namespace cli_tests

#endif
