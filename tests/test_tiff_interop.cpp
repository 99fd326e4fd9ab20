// Files written by libtiff at test time, read by the library's own reader:
// each is accepted or refused as the reader's rules say, and accepted 48-bit
// files load the pixels libtiff wrote.
#include "support/images.h"
#include "support/messages.h"

#include "scan/scan_rows.h"
#include "tiff/tiff_read.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using test_support::scan_sample;

// Writes small TIFF files with libtiff in several layouts and hands their bytes to read_tiff,
// comparing the messages and, for accepted files, the scan. Each case pairs a description of the
// file with the expected message, and write_with_libtiff turns that description into a temporary
// file, reads it back and deletes it. The test pads the bytes, runs the unbounded reader and, for
// three 16-bit samples, checks pixels and repeats the load with the bounded reader. Writer and
// checks share sample_value, so no expected pixels are stored.
struct written {
    // The defaults describe a file the reader accepts, so a case states only what it changes.
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    std::uint16_t samples = 3;
    std::uint16_t bits = 16;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint32_t rows_per_strip = 0; // 0: one strip
    bool big_endian = false;
};

// Gives the writer and the checks the same value for a position: x 100, y 7, sample 2 is 300 +
// 7000 + 2 = 7302. In a 300 x 40 image with three samples no two positions share a value, so a
// shifted row, column or channel shows up.
std::uint16_t sample_value(std::uint32_t x, std::uint32_t y, std::uint16_t c)
{
    return static_cast<std::uint16_t>(x * 3 + y * 1000 + c);
}

// Writes a width x height image with libtiff and returns the file's bytes.
std::vector<unsigned char> write_with_libtiff(const written &w, std::uint32_t width,
                                              std::uint32_t height)
{
    // CTest runs the cases in parallel processes: one file name per case.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterized test's name holds a slash before the case name, which would point the path
    // at a directory that does not exist.
    for (char &ch : name) {
        if (ch == '/') {
            ch = '_';
        }
    }
    const std::string path = ::testing::TempDir() + "vornelfocus_interop_" + name + ".tif";
    // In libtiff's mode string, b and l choose big-endian or little-endian output; b does not mean
    // binary here.
    TIFF *tif = TIFFOpen(path.c_str(), w.big_endian ? "wb" : "wl");
    // ASSERT_NE cannot be used in a function that returns a value, so a failed open is recorded
    // here and the empty result stops the caller at its own ASSERT.
    EXPECT_NE(tif, nullptr);
    if (tif == nullptr) {
        return {};
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, w.samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, w.bits);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, w.compression);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, w.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, w.planar);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, w.rows_per_strip == 0 ? height : w.rows_per_strip);
    // A palette image needs a colour map of 2^bits entries per channel, 256 for 8 bits. libtiff
    // copies the arrays, so the local vector may go before the file is closed.
    if (w.photometric == PHOTOMETRIC_PALETTE) {
        std::vector<std::uint16_t> map(std::size_t{1} << w.bits, 0);
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    // Separate planes are written as one scanline per sample and row, with one value per pixel;
    // contiguous files have a single pass with the samples interleaved. Either way plane + c is
    // the sample's index.
    const std::uint16_t planes = w.planar == PLANARCONFIG_SEPARATE ? w.samples : 1;
    const std::uint16_t per_row = w.planar == PLANARCONFIG_SEPARATE ? 1 : w.samples;
    for (std::uint16_t plane = 0; plane < planes; ++plane) {
        for (std::uint32_t y = 0; y < height; ++y) {
            std::vector<unsigned char> row(static_cast<std::size_t>(width) * per_row *
                                           (w.bits / 8));
            for (std::uint32_t x = 0; x < width; ++x) {
                for (std::uint16_t c = 0; c < per_row; ++c) {
                    const std::uint16_t v =
                        sample_value(x, y, static_cast<std::uint16_t>(plane + c));
                    const std::size_t at =
                        (static_cast<std::size_t>(x) * per_row + c) * (w.bits / 8);
                    if (w.bits == 16) {
                        // Samples go in with the host's byte order; libtiff swaps them when the
                        // file's order differs.
                        std::memcpy(&row[at], &v, 2);
                    } else {
                        row[at] = static_cast<unsigned char>(v);
                    }
                }
            }
            EXPECT_EQ(TIFFWriteScanline(tif, row.data(), y, plane), 1);
        }
    }
    // Closing writes out the directory, so the file must not be read before this.
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

struct interop_case {
    std::string name;
    written how;
    std::string message; // empty: accepted
};

void PrintTo(const interop_case &c, std::ostream *os)
{
    *os << c.name;
}

class LibtiffFiles : public ::testing::TestWithParam<interop_case> {};

TEST_P(LibtiffFiles, AcceptedOrRefusedByTheRules)
{
    const interop_case &c = GetParam();
    const std::uint32_t width = 300;
    const std::uint32_t height = 40;
    std::vector<unsigned char> file = write_with_libtiff(c.how, width, height);
    ASSERT_FALSE(file.empty());
    // Taken before the padding, since the bounded reader must be told the length libtiff wrote.
    const std::size_t size = file.size();
    // Files whose pixels are not three 16-bit samples still pass the
    // directory checks; the room after them keeps the unbounded reader's
    // 6-byte pixels inside memory we own.
    file.resize(size + static_cast<std::size_t>(width) * height * 6, 0);

    std::vector<unsigned char> scan(vornelfocus::scan_image_bytes, 0x5A);
    const auto before = scan;
    EXPECT_EQ(
        test_support::messages_of([&] { vornelfocus::read_tiff(scan.data(), 1, file.data()); }),
        c.message);
    if (!c.message.empty()) {
        EXPECT_TRUE(scan == before);
        return;
    }
    EXPECT_EQ(test_support::header_height(scan.data()), static_cast<int>(height));
    // Other accepted forms are checked for their row count only: the reader takes 6 bytes per
    // pixel whatever the file holds, so their samples do not land where sample_value puts them.
    if (c.how.bits == 16 && c.how.samples == 3) {
        for (int y : {0, 7, 39}) {
            for (int i : {0, 100, 255}) {
                // The scan has 256 columns, so column i shows source pixel i * 299 / 256, rounded
                // down: column 100 shows pixel 116 and column 255 shows 297, not the last pixel.
                const auto x = static_cast<std::uint32_t>(i * (static_cast<int>(width) - 1) / 256);
                for (int ch = 0; ch < 3; ++ch) {
                    ASSERT_EQ(scan_sample(scan.data(), i, y, ch),
                              sample_value(x, static_cast<std::uint32_t>(y),
                                           static_cast<std::uint16_t>(ch)));
                }
            }
        }
        // The bounded reader loads the file, as written, the same way.
        std::vector<unsigned char> bounded(vornelfocus::scan_image_bytes, 0x5A);
        vornelfocus::read_tiff_sized(bounded.data(), 1, file.data(), size);
        EXPECT_TRUE(bounded == scan);
    }
}

written with(void (*change)(written &))
{
    written w;
    change(w);
    return w;
}

// FiveSamples is refused for its sample count and not for its photometric value, because TIFF
// directories are sorted by tag, BitsPerSample comes first, and the reader reports the first fault
// it meets.
INSTANTIATE_TEST_SUITE_P(
    Writers, LibtiffFiles,
    ::testing::Values(
        interop_case{"Rgb48OneStrip", written{}, ""},
        interop_case{"Rgb48ContiguousStrips", with([](written &w) { w.rows_per_strip = 7; }), ""},
        interop_case{"BlackIsZeroThree16BitSamples",
                     with([](written &w) { w.photometric = PHOTOMETRIC_MINISBLACK; }), ""},
        interop_case{"Rgb24", with([](written &w) { w.bits = 8; }), ""},
        interop_case{"Gray16", with([](written &w) {
                         w.samples = 1;
                         w.photometric = PHOTOMETRIC_MINISBLACK;
                     }),
                     ""},
        interop_case{"BigEndian", with([](written &w) { w.big_endian = true; }),
                     "This file isn't TIFF format.\n"},
        interop_case{"Lzw", with([](written &w) { w.compression = COMPRESSION_LZW; }),
                     "This file compressed."},
        interop_case{"Deflate", with([](written &w) { w.compression = COMPRESSION_ADOBE_DEFLATE; }),
                     "This file compressed."},
        interop_case{"PlanarSeparate", with([](written &w) { w.planar = PLANARCONFIG_SEPARATE; }),
                     "Image planes are not single.\n"},
        interop_case{"Palette8", with([](written &w) {
                         w.samples = 1;
                         w.bits = 8;
                         w.photometric = PHOTOMETRIC_PALETTE;
                     }),
                     "This Image is not RGB or normal BW."},
        interop_case{"Rgba64", with([](written &w) { w.samples = 4; }), ""},
        interop_case{"FiveSamples", with([](written &w) {
                         w.samples = 5;
                         w.photometric = PHOTOMETRIC_SEPARATED;
                     }),
                     "Too many colors. This file 5 colors"}),
    [](const auto &tc) { return tc.param.name; });

} // namespace
