// The tool's decoders on their own: files written here with libtiff and
// libpng in every layout people have decode to the pixels written, and
// hostile files fail with the fault a caller tests, before any large
// buffer is had.
#include "decode/decode_capture.h"
#include "decode/png_decode.h"
#include "test_decode_files.h"
#include "test_decode_writers.h"
#include "decode/tiff_decode.h"
#include "decode/tiff_form.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace decode_writers;

// What the decoders give for pixel (x, y) of a file of that form.
std::uint16_t expected(const tiff_form &f, int x, int y, int c)
{
    // Files with one or two samples a pixel are grey, so sample 0 is expected in all three
    // outputs. With four samples, c still stops at 2 and the fourth is not compared. Multiplying
    // by 257 repeats the byte in both halves: 255 becomes 65535 and 128 becomes 32896.
    const std::uint16_t v = stored(f, x, y, f.samples < 3 ? 0 : c);
    return f.bits == 8 ? static_cast<std::uint16_t>(v * 257) : v;
}

// Compares a decoded image with whatever want returns for each sample. A plain function pointer
// with a context lets the TIFF and PNG tests pass lambdas without captures; the context must point
// to the form type that the lambda casts to. The ASSERT lines leave only this helper, so the
// caller goes on with its next form.
void expect_pixels(const vftool::image48 &image, const std::string &name,
                   std::uint16_t (*want)(int, int, int, const void *), const void *context)
{
    // The size has to be right before the loops start, because they compute offsets for every
    // pixel of the expected size.
    ASSERT_EQ(image.width, width) << name;
    ASSERT_EQ(image.height, height) << name;
    ASSERT_EQ(image.header()->biBitCount, 48) << name;
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = image.pixel_offset(x, y);
            for (int c = 0; c < 3; ++c) {
                std::uint16_t got;
                // Copying the two bytes avoids reading a 16-bit value through a pointer that may
                // not be aligned for it.
                std::memcpy(&got, image.bytes.data() + at + 2 * c, 2);
                // The counter moves only on a mismatch, because && evaluates its right side only
                // then. The first three wrong samples are reported, which is enough to fail the
                // test without flooding the log when a whole image is off.
                if (got != want(x, y, c, context) && wrong++ < 3) {
                    ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") sample " << c
                                  << " is " << got << ", not " << want(x, y, c, context);
                }
            }
        }
    }
}

TEST(DecodeTiff, EveryLayoutGivesThePixelsWritten)
{
    const tiff_form forms[] = {
        {"rgb16_strips"},
        {"rgb16_one_strip", 3, 16, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 1, false, false, false,
         height},
        {"rgb16_big_endian", 3, 16, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 1, false, true},
        {"rgb8_strips", 3, 8},
        {"grey16", 1},
        {"grey8", 1, 8},
        {"grey_alpha16", 2},
        {"rgba16", 4},
        {"rgb16_lzw", 3, 16, PLANARCONFIG_CONTIG, COMPRESSION_LZW},
        {"rgb16_deflate_predictor", 3, 16, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE, 2},
        {"rgb8_packbits", 3, 8, PLANARCONFIG_CONTIG, COMPRESSION_PACKBITS},
        {"rgb16_tiles", 3, 16, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 1, true},
        {"rgb16_tiles_deflate", 3, 16, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE, 1, true},
        // Planes stored apart: uncompressed, and compressed (each plane's
        // strips can only be read from their start).
        {"rgb16_planes", 3, 16, PLANARCONFIG_SEPARATE},
        {"rgb16_planes_lzw", 3, 16, PLANARCONFIG_SEPARATE, COMPRESSION_LZW},
        {"rgb16_planes_deflate_predictor", 3, 16, PLANARCONFIG_SEPARATE, COMPRESSION_ADOBE_DEFLATE,
         2},
        {"rgba8_planes_packbits", 4, 8, PLANARCONFIG_SEPARATE, COMPRESSION_PACKBITS},
        {"rgb16_planes_tiles_lzw", 3, 16, PLANARCONFIG_SEPARATE, COMPRESSION_LZW, 1, true},
        {"rgb16_planes_big_endian_lzw", 3, 16, PLANARCONFIG_SEPARATE, COMPRESSION_LZW, 2, false,
         true},
    };
    for (const tiff_form &f : forms) {
        vftool::image48 image;
        vftool::decode_error error;
        std::string named;
        const std::vector<unsigned char> file = write_tiff(f);
        ASSERT_TRUE(vftool::decode_capture(file, &image, &error, 0, &named))
            << f.name << ": " << error.cause;
        // The decoder's own open names the form as a second one would,
        // which a refusal of the library's reader is explained from.
        EXPECT_EQ(named, vftool::tiff_form_cause(file)) << f.name;
        EXPECT_EQ(named.empty(),
                  std::string(f.name) == "rgb16_strips" || std::string(f.name) == "rgb16_one_strip")
            << f.name << ": " << named;
        expect_pixels(
            image, f.name,
            [](int x, int y, int c, const void *form) {
                return expected(*static_cast<const tiff_form *>(form), x, y, c);
            },
            &f);
    }
}

// A palette image goes through libtiff's RGBA rendering, 8 bits a sample.
TEST(DecodeTiff, PaletteImagesGiveTheirColours)
{
    // Strips and tiles are both covered, as the two block layouts are read in different ways. The
    // samples written are 8-bit indices, one to a pixel.
    for (const bool tiled : {false, true}) {
        tiff_form f{tiled ? "palette_tiles" : "palette_strips", 1, 8};
        f.palette = true;
        f.tiled = tiled;
        f.compression = COMPRESSION_ADOBE_DEFLATE;
        vftool::image48 image;
        vftool::decode_error error;
        ASSERT_TRUE(vftool::decode_capture(write_tiff(f), &image, &error)) << error.cause;
        // The grey map gives index i as i x 257 in every sample.
        expect_pixels(
            image, f.name,
            [](int x, int y, int, const void *form) {
                // The sample number is ignored and 0 passed instead, because a grey map gives
                // equal red, green and blue. Index 100, for example, must come out as 25700 in all
                // three.
                return expected(*static_cast<const tiff_form *>(form), x, y, 0);
            },
            &f);
    }
}

// Every file here claims blocks that the image cannot need: refused as
// too large before the block is had, on every path (the palette file's on
// libtiff's RGBA rendering). A 32-bit libtiff cannot count a tile past
// 2 GiB at all and refuses the directory itself.
TEST(DecodeTiff, BlocksLargerThanTheFileOrTheImageAreRefused)
{
    // The rows stand in the same order as the files of hostile_tiled_files. The sizes follow from
    // the tile: 65520 x 65520 pixels of 6 bytes are 25757222400, while the palette file has one
    // byte a pixel and so 4292870400. The padded case is 2048 x 2048 x 6 = 25165824 bytes, over
    // the fixed limit of 16777216 for one block.
    const struct {
        const char *name;
        // Kept in 64 bits, as three of the sizes do not fit a signed 32-bit count and two do not
        // fit an unsigned one. It is used only to pick the expected fault below.
        std::uint64_t tile_bytes;
        const char *cause;
    } expectations[] = {
        {"tiles_65520_rgb16", 25757222400u,
         "the header claims 16 x 16 pixels in tiles of 65520 x 65520 pixels, 25757222400 bytes a "
         "tile, more than a "},
        {"tiles_16_by_2g", 206158428672u,
         "in tiles of 16 x 2147483632 pixels, 206158428672 bytes a tile"},
        {"tiles_16384_rgb16", 1610612736u,
         "in tiles of 16384 x 16384 pixels, 1610612736 bytes a tile, more than a "},
        {"tiles_65520_palette", 4292870400u,
         "in tiles of 65520 x 65520 pixels, 4292870400 bytes a tile, more than a "},
        {"tiles_2048_padded", 25165824u,
         "in tiles of 2048 x 2048 pixels, 25165824 bytes a tile, more than the 16777216 bytes "
         "this tool takes for one block of such an image"},
    };
    const auto files = decode_files::hostile_tiled_files();
    // The two lists are matched by index, so their lengths are checked before the loop and the
    // names inside it. A builder added or moved without its row stops the test instead of
    // comparing the wrong pair.
    ASSERT_EQ(files.size(), std::size(expectations));
    for (std::size_t i = 0; i < files.size(); ++i) {
        ASSERT_STREQ(files[i].name, expectations[i].name);
        vftool::image48 image;
        vftool::decode_error error;
        EXPECT_FALSE(vftool::decode_capture(files[i].bytes, &image, &error)) << files[i].name;
        EXPECT_TRUE(image.bytes.empty());
        // With a 64-bit PTRDIFF_MAX no size here exceeds it and each file must be refused as too
        // large. With a 32-bit one, 2147483647, three files take this branch, while those of
        // 1610612736 and 25165824 bytes still go on to the checks below.
        if (expectations[i].tile_bytes > static_cast<std::uint64_t>(PTRDIFF_MAX)) {
            EXPECT_EQ(error.kind, vftool::decode_fault::unreadable) << files[i].name;
            EXPECT_NE(error.cause.find("Integer overflow"), std::string::npos) << error.cause;
            continue;
        }
        EXPECT_EQ(error.kind, vftool::decode_fault::too_large) << files[i].name;
        EXPECT_NE(error.cause.find(expectations[i].cause), std::string::npos)
            << files[i].name << ": " << error.cause;
    }
}

// The saved fuzz findings are the files the builders write, so the
// replays and these tests see the same bytes.
TEST(DecodeTiff, SavedFindingsAreTheBuildersFiles)
{
    for (const auto &f : decode_files::hostile_tiled_files()) {
        const std::string path = std::string(VORNELFOCUS_FINDINGS) + "/" + f.name;
        std::FILE *in = std::fopen(path.c_str(), "rb");
        // This one is deliberately not among the saved findings, so the open has to fail. Saving
        // it there would fail the test.
        if (std::string(f.name) == "tiles_2048_padded") {
            EXPECT_EQ(in, nullptr); // 64 KiB: a test file only
            continue;
        }
        ASSERT_NE(in, nullptr) << path;
        // The buffer has one byte more than expected, so a saved file that is too long reads as
        // longer and compares unequal. After the read it shrinks to the count really had, which
        // shows up a short file in the same comparison.
        bytes saved(f.bytes.size() + 1);
        saved.resize(std::fread(saved.data(), 1, saved.size(), in));
        std::fclose(in);
        EXPECT_EQ(saved, f.bytes) << path;
    }
}

// --- PNG ------------------------------------------------------------------

// What the decoder gives: 16-bit samples as they are, fewer bits spread
// over 16 (a palette through its 8-bit colours).
std::uint16_t png_expected(const png_form &f, int x, int y, int c)
{
    // The colour bit is clear for grey and for grey with alpha, so those two repeat sample 0. It
    // is set for palettes, whose three colours are therefore looked up one by one.
    const bool grey = (f.color_type & PNG_COLOR_MASK_COLOR) == 0;
    const unsigned v = png_sample(f, x, y, grey ? 0 : c);
    if (f.bits == 16) {
        return static_cast<std::uint16_t>(v);
    }
    // top is the largest value the depth can hold. A set 1-bit sample gives 1 x 255 / 1 x 257 =
    // 65535, and an 8-bit one keeps its value before being doubled into both bytes. For depths of
    // 1, 2, 4 and 8 bits 255 is a multiple of top, so the division loses nothing.
    const unsigned top = (1u << f.bits) - 1;
    return static_cast<std::uint16_t>(v * 255 / top * 257);
}

TEST(DecodePng, EveryColourTypeGivesThePixelsWritten)
{
    // The last field asks for interlacing. Such a file stores its pixels in several passes over
    // the image, so the decoder must finish them all before a row is complete.
    const png_form forms[] = {
        {"grey16", PNG_COLOR_TYPE_GRAY, 16},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8},
        {"grey1", PNG_COLOR_TYPE_GRAY, 1},
        {"grey_alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8},
        {"rgba16", PNG_COLOR_TYPE_RGBA, 16},
        {"rgba8", PNG_COLOR_TYPE_RGBA, 8},
        {"palette8", PNG_COLOR_TYPE_PALETTE, 8},
        {"palette4", PNG_COLOR_TYPE_PALETTE, 4},
        {"rgb16_interlaced", PNG_COLOR_TYPE_RGB, 16, true},
        {"grey_alpha8_interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 8, true},
    };
    for (const png_form &f : forms) {
        vftool::image48 image;
        vftool::decode_error error;
        ASSERT_TRUE(vftool::decode_capture(write_png(f), &image, &error))
            << f.name << ": " << error.cause;
        expect_pixels(
            image, f.name,
            [](int x, int y, int c, const void *form) {
                return png_expected(*static_cast<const png_form *>(form), x, y, c);
            },
            &f);
    }
}

// A chunk with its length, type, data and CRC.
void put_chunk(bytes *out, const char *type, const bytes &data)
{
    // The length counts the data alone, without type or CRC, and is stored high byte first. Empty
    // data is allowed: IEND becomes a chunk of 12 bytes with length 0.
    const auto length = static_cast<std::uint32_t>(data.size());
    bytes chunk = {static_cast<unsigned char>(length >> 24),
                   static_cast<unsigned char>(length >> 16),
                   static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
    // Exactly four characters are taken, leaving out the terminator, so type must be at least that
    // long.
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, hence the start at byte 4.
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<unsigned char>(crc >> shift));
    }
    out->insert(out->end(), chunk.begin(), chunk.end());
}

// A PNG of w x h pixels of 16-bit RGB whose image data is a few bytes.
bytes png_claiming(std::uint32_t w, std::uint32_t h)
{
    bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    bytes header;
    // Width and height come first in IHDR, each high byte first. Five single bytes follow: depth
    // 16, colour type RGB, then 0 for compression, filter and interlace. Together they make the 13
    // bytes the chunk must have.
    for (std::uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header.push_back(static_cast<unsigned char>(v >> shift));
        }
    }
    header.insert(header.end(), {16, PNG_COLOR_TYPE_RGB, 0, 0, 0});
    // The checksums are computed properly, so libpng accepts the header and a refusal comes from
    // the size it claims, not from a damaged chunk.
    put_chunk(&out, "IHDR", header);
    put_chunk(&out, "IDAT", decode_files::deflated_zeros());
    put_chunk(&out, "IEND", {});
    return out;
}

TEST(DecodeCapture, BrokenAndHostileFilesFailWithTheirFault)
{
    bytes truncated = write_png({"cut", PNG_COLOR_TYPE_RGB, 16});
    truncated.resize(truncated.size() / 2);
    bytes bad_crc = write_png({"crc", PNG_COLOR_TYPE_RGB, 8});
    bad_crc[40] ^= 0xff; // inside the image data
    bytes tiff = write_tiff({"cut_tiff"});
    tiff.resize(200);
    const struct {
        const char *name;
        bytes file;
        vftool::decode_fault kind;
        const char *cause;
    } cases[] = {
        {"empty", {}, vftool::decode_fault::not_an_image, "the file is empty"},
        {"text",
         {'h', 'e', 'l', 'l', 'o'},
         vftool::decode_fault::not_an_image,
         "neither a TIFF, a PNG nor a JPEG file (it starts with the bytes 68 65 6c 6c)"},
        {"png signature only",
         {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'},
         vftool::decode_fault::unreadable,
         "libpng cannot read it: "},
        {"png cut in half", truncated, vftool::decode_fault::unreadable,
         "libpng cannot decode it: the file ends inside its data"},
        {"png with a broken checksum", bad_crc, vftool::decode_fault::unreadable, "libpng cannot "},
        {"png over the pixel cap", png_claiming(65535, 65535), vftool::decode_fault::too_large,
         "the header claims 65535 x 65535 pixels, more than the 67108864 this tool decodes"},
        {"png larger than its data", png_claiming(4000, 4000), vftool::decode_fault::too_large,
         "the header claims 4000 x 4000 pixels (96004000 bytes of samples), more than a "},
        {"tiff cut short", tiff, vftool::decode_fault::unreadable, "libtiff cannot read it: "},
        // As scientific cameras write them: libtiff's words without the
        // name it was opened by, then what to do.
        {"tiff of 32-bit grey samples", write_tiff({"grey32", 1, 32}),
         vftool::decode_fault::unreadable,
         "libtiff cannot decode it: Sorry, can not handle images with 32-bit samples; the tool's "
         "decoders take 1, 2, 4, 8 or 16 bits a sample, not 32: save the captures with 16 bits a "
         "sample"},
        {"tiff whose rows lie past its end", test_support::rgb48_directory(37, 21).build(),
         vftool::decode_fault::too_large,
         "the header claims 37 x 21 pixels (4662 bytes of samples), more than a "},
    };
    for (const auto &c : cases) {
        vftool::image48 image;
        vftool::decode_error error;
        EXPECT_FALSE(vftool::decode_capture(c.file, &image, &error)) << c.name;
        EXPECT_EQ(error.kind, c.kind) << c.name << ": " << error.cause;
        EXPECT_NE(error.cause.find(c.cause), std::string::npos) << c.name << ": " << error.cause;
        EXPECT_EQ(error.cause.find('\n'), std::string::npos) << c.name;
        EXPECT_TRUE(image.bytes.empty()) << c.name;
    }
}

} // namespace
