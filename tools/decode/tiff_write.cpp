/*
 * Describes the image to libtiff through tags, then hands over everything after the image's own
 * header as a single strip.
 */
#include "decode/tiff_write.h"

#include "decode/memory_tiff.h"

#include <memory>
#include <vector>

namespace vftool {

bool write_tiff48(const std::string &path, const image48 &image, std::string *error)
{
    silence_libtiff();
    // "l" forces little-endian output whatever the host's byte order; "w" replaces an existing
    // file.
    std::unique_ptr<TIFF, tiff_closer> tiff(TIFFOpen(path.c_str(), "wl"));
    if (!tiff) {
        *error = "cannot write " + path;
        return false;
    }
    TIFF *t = tiff.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // Rows per strip equal to the height make strip 0 the whole image.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(image.height));
    const tmsize_t bytes = static_cast<tmsize_t>(image.bytes.size() - image48_header_size);
    // libtiff takes a non-const buffer and may swap bytes in it, so it gets a copy.
    std::vector<unsigned char> pixels(image.bytes.begin() + image48_header_size, image.bytes.end());
    // An error (-1) and a short count both fail here.
    if (TIFFWriteEncodedStrip(t, 0, pixels.data(), bytes) != bytes) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace vftool
