// Seeds of the tool's capture decoders that need real encoders: TIFF files
// written by libtiff (tiles, planes, palettes, predictors, every codec it
// has) and PNG files written by libpng, and the hostile tiled files of the
// decoders' tests. Built into make_seeds where libtiff and libpng are.
#ifndef VORNELFOCUS_FUZZ_TOOL_SEEDS_H
#define VORNELFOCUS_FUZZ_TOOL_SEEDS_H

#include <string>
#include <utility>
#include <vector>

std::vector<std::pair<std::string, std::vector<unsigned char>>> tool_codec_seeds();

#endif
