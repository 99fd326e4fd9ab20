#include "inputs.h"

#include "cli.h"

#include "scan_rows.h"
#include "tiff_read.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vftool {

namespace {

std::uint16_t read_u16(const std::vector<unsigned char> &file, std::uint64_t at)
{
    std::uint16_t v = 0;
    std::memcpy(&v, file.data() + at, 2);
    return v;
}

std::uint32_t read_u32(const std::vector<unsigned char> &file, std::uint64_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, file.data() + at, 4);
    return v;
}

bool fits(const std::vector<unsigned char> &file, std::uint64_t at, std::uint64_t length)
{
    return at <= file.size() && length <= file.size() - at;
}

// Where the pixels of an accepted file are. The library has checked every
// byte read here, so only the extent of all the rows is left to check.
struct tiff_layout {
    std::int32_t width = 0;
    std::int32_t length = 0;
    std::uint32_t strip_offset = 0;
    bool has_strip = false;
};

tiff_layout read_layout(const std::vector<unsigned char> &file)
{
    tiff_layout layout;
    const std::uint32_t directory = read_u32(file, 4);
    const std::uint16_t entries = read_u16(file, directory);
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = directory + 2 + 12 * i;
        const std::uint16_t tag = read_u16(file, entry);
        const std::uint16_t type = read_u16(file, entry + 2);
        const auto count = static_cast<std::int32_t>(read_u32(file, entry + 4));
        const std::uint32_t value = read_u32(file, entry + 8);
        if (tag == 256) {
            layout.width = static_cast<std::int32_t>(value);
        } else if (tag == 257) {
            layout.length = static_cast<std::int32_t>(value);
        } else if (tag == 273 && count >= 1) {
            // The first strip's offset, read as the library reads it.
            if (type == 3 && count <= 2) {
                layout.strip_offset = count == 1 ? value : read_u16(file, entry + 8);
            } else if (type == 3 && fits(file, value, 2)) {
                layout.strip_offset = read_u16(file, value);
            } else if (type == 4 && count == 1) {
                layout.strip_offset = value;
            } else if (type == 4 && fits(file, value, 4)) {
                layout.strip_offset = read_u32(file, value);
            } else {
                continue;
            }
            layout.has_strip = true;
        }
    }
    return layout;
}

// libtiff's last error, kept instead of printed.
std::string g_libtiff_error;

void keep_libtiff_error(const char *module, const char *format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    g_libtiff_error = module != nullptr ? std::string(module) + ": " + text : std::string(text);
}

void ignore_libtiff_warning(const char *, const char *, va_list) {}

struct tiff_closer {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

std::uint16_t widen(std::uint32_t sample, std::uint16_t bits)
{
    return bits == 8 ? static_cast<std::uint16_t>(sample * 257)
                     : static_cast<std::uint16_t>(sample);
}

// Strips or tiles of 8- or 16-bit samples, contiguous or planar: read
// scanline by scanline (libtiff swaps the bytes of big-endian files).
bool decode_by_scanline(TIFF *tiff, std::uint32_t width, std::uint32_t length, image48 *image)
{
    std::uint16_t bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    std::vector<unsigned char> line(static_cast<std::size_t>(TIFFScanlineSize64(tiff)));
    const int planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    for (std::uint32_t y = 0; y < length; ++y) {
        for (int plane = 0; plane < planes; ++plane) {
            if (TIFFReadScanline(tiff, line.data(), y, static_cast<std::uint16_t>(plane)) < 0) {
                return false;
            }
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint16_t *px = image->pixel(static_cast<int>(x), static_cast<int>(y));
                // Grey fills all three; colour files take their first three.
                const int per_line = planes == 1 ? samples : 1;
                for (int c = 0; c < per_line; ++c) {
                    const std::size_t index = static_cast<std::size_t>(x) * per_line + c;
                    std::uint32_t sample = 0;
                    if (bits == 8) {
                        sample = line[index];
                    } else {
                        std::uint16_t v;
                        std::memcpy(&v, &line[index * 2], 2);
                        sample = v;
                    }
                    const int channel = planes == 1 ? c : plane;
                    if (samples < 3) {
                        if (channel == 0) {
                            px[0] = px[1] = px[2] = widen(sample, bits);
                        }
                    } else if (channel < 3) {
                        px[channel] = widen(sample, bits);
                    }
                }
            }
        }
    }
    return true;
}

// Everything else (palette, YCbCr, tiles, odd bit depths): libtiff's RGBA
// rendering, 8 bits a sample.
bool decode_as_rgba(TIFF *tiff, std::uint32_t width, std::uint32_t length, image48 *image)
{
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * length);
    if (TIFFReadRGBAImageOriented(tiff, width, length, raster.data(), ORIENTATION_TOPLEFT, 0) ==
        0) {
        return false;
    }
    for (std::uint32_t y = 0; y < length; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t v = raster[static_cast<std::size_t>(y) * width + x];
            std::uint16_t *px = image->pixel(static_cast<int>(x), static_cast<int>(y));
            px[0] = widen(TIFFGetR(v), 8);
            px[1] = widen(TIFFGetG(v), 8);
            px[2] = widen(TIFFGetB(v), 8);
        }
    }
    return true;
}

} // namespace

image48 make_image48(int width, int height)
{
    image48 image;
    image.width = width;
    image.height = height;
    image.bytes.assign(40 + 6 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                       0);
    vornelfocus_image_header header{};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 48;
    std::memcpy(image.bytes.data(), &header, sizeof header);
    return image;
}

std::string library_tiff_verdict(const std::vector<unsigned char> &file)
{
    std::vector<unsigned char> scratch(vornelfocus::scan_image_bytes);
    vornelfocus::start_scan_image(scratch.data());
    return one_line(capture_stderr(
        [&] { vornelfocus::read_tiff_sized(scratch.data(), 0, file.data(), file.size()); }));
}

bool load_accepted_tiff(const std::vector<unsigned char> &file, image48 *image, input_error *error)
{
    const std::string verdict = library_tiff_verdict(file);
    if (!verdict.empty()) {
        error->message = verdict;
        error->refused = true;
        return false;
    }
    const tiff_layout layout = read_layout(file);
    if (layout.length < 1 || layout.width < 1) {
        error->message = "the file holds no pixel rows";
        return false;
    }
    const std::uint64_t bytes =
        6ull * static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.length);
    if (!layout.has_strip || !fits(file, layout.strip_offset, bytes)) {
        error->message = "the file ends inside its pixel rows (" + std::to_string(layout.length) +
                         " rows of " + std::to_string(layout.width) +
                         " pixels of 6 bytes; an 8-bit file is one)";
        return false;
    }
    *image = make_image48(layout.width, layout.length);
    std::memcpy(image->bytes.data() + 40, file.data() + layout.strip_offset,
                static_cast<std::size_t>(bytes));
    return true;
}

bool decode_tiff(const std::string &path, image48 *image, input_error *error)
{
    TIFFSetErrorHandler(keep_libtiff_error);
    TIFFSetWarningHandler(ignore_libtiff_warning);
    g_libtiff_error.clear();
    std::unique_ptr<TIFF, tiff_closer> tiff(TIFFOpen(path.c_str(), "r"));
    if (!tiff) {
        error->message =
            "libtiff cannot read it" + (g_libtiff_error.empty() ? "" : ": " + g_libtiff_error);
        return false;
    }
    std::uint32_t width = 0, length = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &length);
    if (width == 0 || length == 0 || width > 1u << 16 || length > 1u << 16) {
        error->message = "the image is " + std::to_string(width) + " x " + std::to_string(length) +
                         " pixels, which this tool does not take";
        return false;
    }
    *image = make_image48(static_cast<int>(width), static_cast<int>(length));

    std::uint16_t bits = 0, photometric = 0;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    const bool plain = (bits == 8 || bits == 16) && !TIFFIsTiled(tiff.get()) &&
                       (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_MINISBLACK);
    const bool ok = plain ? decode_by_scanline(tiff.get(), width, length, image)
                          : decode_as_rgba(tiff.get(), width, length, image);
    if (!ok) {
        error->message =
            "libtiff cannot decode it" + (g_libtiff_error.empty() ? "" : ": " + g_libtiff_error);
        return false;
    }
    return true;
}

bool write_tiff48(const std::string &path, const image48 &image, std::string *error)
{
    TIFFSetErrorHandler(keep_libtiff_error);
    TIFFSetWarningHandler(ignore_libtiff_warning);
    g_libtiff_error.clear();
    std::unique_ptr<TIFF, tiff_closer> tiff(TIFFOpen(path.c_str(), "wl"));
    if (!tiff) {
        *error = "cannot write " + path + (g_libtiff_error.empty() ? "" : ": " + g_libtiff_error);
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
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(image.height));
    const tmsize_t bytes = static_cast<tmsize_t>(image.bytes.size() - 40);
    std::vector<unsigned char> pixels(image.bytes.begin() + 40, image.bytes.end());
    if (TIFFWriteEncodedStrip(t, 0, pixels.data(), bytes) != bytes) {
        *error = "cannot write " + path + (g_libtiff_error.empty() ? "" : ": " + g_libtiff_error);
        return false;
    }
    return true;
}

bool count_raw_lines(std::size_t file_size, int width, int samples, int *line_count,
                     std::string *error)
{
    const std::size_t line_bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(samples) * 2;
    if (file_size % line_bytes != 0) {
        *error = "its " + std::to_string(file_size) + " bytes are not whole lines of " +
                 std::to_string(width) + " pixels of " + std::to_string(samples) +
                 " 16-bit samples (" + std::to_string(line_bytes) + " bytes a line)";
        return false;
    }
    const std::size_t lines = file_size / line_bytes;
    if (lines > 0x7fffffff) {
        *error = "it holds too many lines";
        return false;
    }
    *line_count = static_cast<int>(lines);
    return true;
}

} // namespace vftool
