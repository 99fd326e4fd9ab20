/*
 * Builds a list of named file images in memory: TIFF and PNG forms are declared as tables and
 * passed through the test writers, then ready-made tiled files are appended. The result keeps that
 * order, each name paired with its bytes.
 */
#include "tool_seeds.h"

#include "test_decode_files.h"
#include "test_decode_writers.h"

std::vector<std::pair<std::string, std::vector<unsigned char>>> tool_codec_seeds()
{
    using namespace decode_writers;
    std::vector<std::pair<std::string, bytes>> out;
    // Values are positional, and those left off take the defaults of tiff_form. A later flag needs
    // the earlier places filled, as the 1 before true in the tiled entries.
    std::vector<tiff_form> tiffs = {
        {"tiff_rgb16_lzw", 3, 16, PLANARCONFIG_CONTIG, COMPRESSION_LZW},
        {"tiff_rgb16_deflate_predictor", 3, 16, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE, 2},
        {"tiff_rgb8_packbits", 3, 8, PLANARCONFIG_CONTIG, COMPRESSION_PACKBITS},
        {"tiff_grey_alpha16", 2},
        {"tiff_rgb16_tiles_deflate", 3, 16, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE, 1,
         true},
        {"tiff_rgb16_planes_lzw", 3, 16, PLANARCONFIG_SEPARATE, COMPRESSION_LZW, 2},
        {"tiff_rgba8_planes_tiles", 4, 8, PLANARCONFIG_SEPARATE, COMPRESSION_PACKBITS, 1, true},
        {"tiff_rgb16_big_endian_lzw", 3, 16, PLANARCONFIG_CONTIG, COMPRESSION_LZW, 2, false, true},
    };
    tiff_form palette{"tiff_palette_deflate", 1, 8};
    palette.palette = true;
    palette.compression = COMPRESSION_ADOBE_DEFLATE;
    tiffs.push_back(palette);
    // push_back stored a copy, so the first palette entry keeps its name and form; this second one
    // inherits the deflate compression.
    palette.name = "tiff_palette_tiles";
    palette.tiled = true;
    tiffs.push_back(palette);
    for (const tiff_form &f : tiffs) {
        out.emplace_back(f.name, write_tiff(f));
    }
    const png_form pngs[] = {
        {"png_grey16", PNG_COLOR_TYPE_GRAY, 16},
        {"png_grey1", PNG_COLOR_TYPE_GRAY, 1},
        {"png_grey_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"png_rgb16", PNG_COLOR_TYPE_RGB, 16},
        {"png_rgba16", PNG_COLOR_TYPE_RGBA, 16},
        {"png_palette8", PNG_COLOR_TYPE_PALETTE, 8},
        {"png_palette2", PNG_COLOR_TYPE_PALETTE, 2},
        {"png_rgb16_interlaced", PNG_COLOR_TYPE_RGB, 16, true},
    };
    for (const png_form &f : pngs) {
        out.emplace_back(f.name, write_png(f));
    }
    // These bytes bypass the writers and go in as supplied.
    for (const auto &f : decode_files::hostile_tiled_files()) {
        out.emplace_back(std::string("hostile_") + f.name, f.bytes);
    }
    return out;
}
