#include "inputs.h"

#include "cli.h"

#include "scan_rows.h"
#include "tiff_read.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vftool {

static_assert(read_cap >= 8 * decode_pixel_cap, "the tool reads every file it may decode");

namespace {

// A file held in memory, as libtiff's client procedures see it.
struct memory_file {
    const std::vector<unsigned char> *bytes;
    toff_t at;
};

tmsize_t memory_read(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *file = static_cast<memory_file *>(handle);
    const toff_t total = file->bytes->size();
    if (size <= 0 || file->at >= total) {
        return 0;
    }
    const toff_t n = std::min<toff_t>(static_cast<toff_t>(size), total - file->at);
    std::memcpy(buffer, file->bytes->data() + file->at, static_cast<std::size_t>(n));
    file->at += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t memory_write(thandle_t, void *, tmsize_t)
{
    return 0;
}

toff_t memory_seek(thandle_t handle, toff_t offset, int whence)
{
    auto *file = static_cast<memory_file *>(handle);
    const toff_t base = whence == SEEK_CUR   ? file->at
                        : whence == SEEK_END ? static_cast<toff_t>(file->bytes->size())
                                             : 0;
    file->at = base + offset;
    return file->at;
}

int memory_close(thandle_t)
{
    return 0;
}

toff_t memory_size(thandle_t handle)
{
    return static_cast<memory_file *>(handle)->bytes->size();
}

// The file is already in memory: libtiff reads it in place, as it reads a
// file mapped into memory (its unmapped path misreads some tiled files).
int memory_map(thandle_t handle, void **base, toff_t *size)
{
    auto *file = static_cast<memory_file *>(handle);
    *base = const_cast<unsigned char *>(file->bytes->data());
    *size = file->bytes->size();
    return 1;
}

void memory_unmap(thandle_t, void *, toff_t) {}

// libtiff's first error of one open file, kept instead of printed.
int keep_first_error(TIFF *, void *user_data, const char *module, const char *format, va_list args)
{
    auto *kept = static_cast<std::string *>(user_data);
    if (kept->empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        *kept = module != nullptr ? std::string(module) + ": " + text : std::string(text);
        // One line, whatever libtiff wrote.
        std::replace_if(
            kept->begin(), kept->end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    }
    return 1; // handled: the process-wide handlers stay silent
}

int ignore_warning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// Errors raised before libtiff knows the file go to the process-wide
// handlers: those are silenced too.
void ignore_global(const char *, const char *, va_list) {}

struct tiff_closer {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

// An open file held in memory, with libtiff's first error. Every request
// libtiff makes for one block is capped by max_alloc.
struct memory_tiff {
    memory_file source;
    std::string error;
    std::unique_ptr<TIFF, tiff_closer> tiff;
};

bool open_memory_tiff(const std::vector<unsigned char> &file, tmsize_t max_alloc, memory_tiff *out)
{
    TIFFSetErrorHandler(ignore_global);
    TIFFSetWarningHandler(ignore_global);
    out->source = memory_file{&file, 0};
    out->error.clear();
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        out->error = "no memory for libtiff's options";
        return false;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, max_alloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, keep_first_error, &out->error);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignore_warning, nullptr);
    out->tiff.reset(TIFFClientOpenExt("input", "r", &out->source, memory_read, memory_write,
                                      memory_seek, memory_close, memory_size, memory_map,
                                      memory_unmap, options));
    TIFFOpenOptionsFree(options);
    return out->tiff != nullptr;
}

std::string with_error(const std::string &what, const std::string &error)
{
    return error.empty() ? what : what + ": " + error;
}

std::uint16_t widen(std::uint32_t sample, std::uint16_t bits)
{
    return bits == 8 ? static_cast<std::uint16_t>(sample * 257)
                     : static_cast<std::uint16_t>(sample);
}

// How a file of 8- or 16-bit samples lays them out.
struct sample_layout {
    std::uint16_t bits = 0;
    std::uint16_t samples = 0;
    int planes = 1;   // samples in planes of their own: one plane each
    int per_unit = 1; // samples a pixel in one plane
};

sample_layout layout_of(TIFF *tiff)
{
    sample_layout l;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    l.planes = planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
    l.per_unit = l.planes == 1 ? l.samples : 1;
    return l;
}

// Stores the samples of count pixels of one plane, read at from, as the
// pixels of row y from column x on. Grey fills all three samples; colour
// files give their first three.
void store_pixels(const sample_layout &l, const unsigned char *from, int plane, std::uint32_t x,
                  std::uint32_t y, std::uint32_t count, image48 *image)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t *px = image->pixel(static_cast<int>(x + i), static_cast<int>(y));
        for (int c = 0; c < l.per_unit; ++c) {
            const std::size_t index = static_cast<std::size_t>(i) * l.per_unit + c;
            const std::uint32_t sample =
                l.bits == 8 ? from[index] : vornelfocus::load_u16(from + index * 2);
            const int channel = l.planes == 1 ? c : plane;
            if (l.samples < 3) {
                if (channel == 0) {
                    px[0] = px[1] = px[2] = widen(sample, l.bits);
                }
            } else if (channel < 3) {
                px[channel] = widen(sample, l.bits);
            }
        }
    }
}

// Strips of 8- or 16-bit samples, contiguous or planar: read scanline by
// scanline (libtiff swaps the bytes of big-endian files).
bool decode_by_scanline(TIFF *tiff, std::uint32_t width, std::uint32_t length, image48 *image)
{
    const sample_layout l = layout_of(tiff);
    const tmsize_t line_size = TIFFScanlineSize(tiff);
    const std::size_t needed = static_cast<std::size_t>(width) * l.per_unit * (l.bits / 8);
    if (l.samples < 1 || line_size <= 0 || static_cast<std::size_t>(line_size) < needed) {
        return false;
    }
    std::vector<unsigned char> line(static_cast<std::size_t>(line_size));
    for (std::uint32_t y = 0; y < length; ++y) {
        for (int plane = 0; plane < l.planes; ++plane) {
            if (TIFFReadScanline(tiff, line.data(), y, static_cast<std::uint16_t>(plane)) < 0) {
                return false;
            }
            store_pixels(l, line.data(), plane, 0, y, width, image);
        }
    }
    return true;
}

// Tiles of 8- or 16-bit samples, contiguous or planar: read tile by tile.
bool decode_by_tile(TIFF *tiff, std::uint32_t width, std::uint32_t length, image48 *image)
{
    const sample_layout l = layout_of(tiff);
    std::uint32_t tile_width = 0, tile_length = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tile_length);
    const tmsize_t tile_size = TIFFTileSize(tiff);
    const std::size_t needed =
        static_cast<std::size_t>(tile_width) * tile_length * l.per_unit * (l.bits / 8);
    if (l.samples < 1 || tile_width == 0 || tile_length == 0 || tile_size <= 0 ||
        static_cast<std::size_t>(tile_size) < needed) {
        return false;
    }
    std::vector<unsigned char> tile(static_cast<std::size_t>(tile_size));
    const std::size_t row_bytes = static_cast<std::size_t>(tile_width) * l.per_unit * (l.bits / 8);
    for (std::uint32_t ty = 0; ty < length; ty += tile_length) {
        for (std::uint32_t tx = 0; tx < width; tx += tile_width) {
            for (int plane = 0; plane < l.planes; ++plane) {
                if (TIFFReadTile(tiff, tile.data(), tx, ty, 0, static_cast<std::uint16_t>(plane)) <
                    0) {
                    return false;
                }
                const std::uint32_t across = std::min(tile_width, width - tx);
                for (std::uint32_t r = 0; r < tile_length && ty + r < length; ++r) {
                    store_pixels(l, tile.data() + row_bytes * r, plane, tx, ty + r, across, image);
                }
            }
        }
    }
    return true;
}

// Everything else (palette, YCbCr, odd bit depths): libtiff's RGBA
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

// The refusal of a header that claims more pixels than the file can hold
// or the tool takes; empty when the image may be decoded.
std::string claimed_size_refusal(TIFF *tiff, std::uint32_t width, std::uint32_t length,
                                 std::size_t file_size)
{
    const std::string claimed =
        "the header claims " + std::to_string(width) + " x " + std::to_string(length) + " pixels";
    if (width == 0 || length == 0) {
        return claimed + ", an empty image";
    }
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * length;
    if (pixels > decode_pixel_cap) {
        return claimed + ", more than the " + std::to_string(decode_pixel_cap) +
               " this tool decodes";
    }
    std::uint16_t bits = 1, samples = 1, compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    const std::uint64_t row_bits = static_cast<std::uint64_t>(width) * samples * bits;
    const std::uint64_t bytes = (row_bits + 7) / 8 * length;
    const std::uint64_t room = compression == COMPRESSION_NONE
                                   ? static_cast<std::uint64_t>(file_size)
                                   : static_cast<std::uint64_t>(file_size) * decode_most_per_byte;
    if (bytes > room) {
        return claimed + " (" + std::to_string(bytes) + " bytes of samples), more than a " +
               std::to_string(file_size) + "-byte file can hold" +
               (compression == COMPRESSION_NONE
                    ? ""
                    : " at " + std::to_string(decode_most_per_byte) + " times its size");
    }
    return std::string();
}

} // namespace

image48 make_image48(int width, int height)
{
    image48 image;
    image.width = width;
    image.height = height;
    image.bytes.assign(vornelfocus::header_size +
                           6 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                       0);
    vornelfocus_image_header header{};
    header.biSize = vornelfocus::header_size;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 48;
    std::memcpy(image.bytes.data(), &header, sizeof header);
    return image;
}

image48 crop_image48(const image48 &image, int x, int y, int w, int h)
{
    image48 part = make_image48(w, h);
    for (int r = 0; r < h; ++r) {
        std::memcpy(part.bytes.data() + part.pixel_offset(0, r),
                    image.bytes.data() + image.pixel_offset(x, y + r),
                    6 * static_cast<std::size_t>(w));
    }
    return part;
}

const unsigned char *file_bytes(const std::vector<unsigned char> &file)
{
    static const unsigned char nothing = 0;
    return file.empty() ? &nothing : file.data();
}

std::string library_tiff_verdict(const std::vector<unsigned char> &file)
{
    std::vector<unsigned char> scratch(vornelfocus::scan_image_bytes);
    vornelfocus::start_scan_image(scratch.data());
    return one_line(library_messages(
        [&] { vornelfocus::read_tiff_sized(scratch.data(), 0, file_bytes(file), file.size()); }));
}

bool load_accepted_tiff(const std::vector<unsigned char> &file, image48 *image, input_error *error,
                        file_form *form)
{
    // The library's directory reader says where the pixels are.
    vornelfocus::tiff_layout layout{};
    const bool directory_accepted =
        library_messages([&] {
            vornelfocus::describe_tiff(file_bytes(file), file.size(), &layout);
        }).empty();
    const std::string verdict = library_tiff_verdict(file);
    if (!verdict.empty()) {
        error->message = verdict;
        error->refused = true;
        error->cause = tiff_form_cause(file);
        const std::uint64_t claimed = 6ull * static_cast<std::uint64_t>(layout.info.image_width) *
                                      static_cast<std::uint64_t>(layout.info.image_length);
        if (error->cause.empty() && directory_accepted && layout.info.image_width > 0 &&
            layout.info.image_length > 0 && claimed > file.size()) {
            error->cause = "the header claims " + std::to_string(layout.info.image_width) + " x " +
                           std::to_string(layout.info.image_length) + " pixels, " +
                           std::to_string(claimed) + " bytes, more than the " +
                           std::to_string(file.size()) + "-byte file holds";
        }
        return false;
    }
    if (form != nullptr) {
        form->samples = layout.info.samples_per_pixel;
        form->bits = layout.info.bits_per_sample;
    }
    const std::int32_t width = layout.info.image_width, length = layout.info.image_length;
    if (length < 1 || width < 1) {
        error->message = "the file holds no pixel rows";
        return false;
    }
    const std::uint64_t bytes =
        6ull * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(length);
    const std::uint64_t offset = layout.strip_offset;
    if (!layout.has_strip || offset > file.size() || bytes > file.size() - offset) {
        error->message = "the file ends inside its pixel rows (" + std::to_string(length) +
                         " rows of " + std::to_string(width) +
                         " pixels of 6 bytes; an 8-bit file is one)";
        error->cause = tiff_form_cause(file);
        return false;
    }
    *image = make_image48(width, length);
    std::memcpy(image->bytes.data() + vornelfocus::header_size, file.data() + offset,
                static_cast<std::size_t>(bytes));
    return true;
}

bool decode_tiff(const std::vector<unsigned char> &file, image48 *image, input_error *error)
{
    // libtiff's own blocks stay within the largest image the file may hold.
    const std::uint64_t most = std::min<std::uint64_t>(
        6 * decode_pixel_cap, static_cast<std::uint64_t>(file.size()) * decode_most_per_byte);
    memory_tiff t;
    if (!open_memory_tiff(file, static_cast<tmsize_t>(most + (1u << 20)), &t)) {
        error->message = with_error("libtiff cannot read it", t.error);
        return false;
    }
    TIFF *tiff = t.tiff.get();
    std::uint32_t width = 0, length = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &length);
    const std::string too_big = claimed_size_refusal(tiff, width, length, file.size());
    if (!too_big.empty()) {
        error->message = too_big;
        return false;
    }
    *image = make_image48(static_cast<int>(width), static_cast<int>(length));

    std::uint16_t bits = 0, photometric = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool plain = (bits == 8 || bits == 16) &&
                       (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_MINISBLACK);
    const bool ok = !plain              ? decode_as_rgba(tiff, width, length, image)
                    : TIFFIsTiled(tiff) ? decode_by_tile(tiff, width, length, image)
                                        : decode_by_scanline(tiff, width, length, image);
    if (!ok) {
        *image = image48();
        error->message = with_error("libtiff cannot decode it", t.error);
        return false;
    }
    return true;
}

std::string tiff_form_cause(const std::vector<unsigned char> &file)
{
    if (file.empty()) {
        return "the file is empty";
    }
    memory_tiff t;
    if (!open_memory_tiff(file, 1 << 20, &t)) {
        return std::string();
    }
    TIFF *tiff = t.tiff.get();
    std::vector<std::string> causes;
    if (TIFFIsBigEndian(tiff)) {
        causes.push_back("big-endian byte order, where the reader takes little-endian files");
    }
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_NONE) {
        const TIFFCodec *codec = TIFFFindCODEC(compression);
        const std::string name = codec != nullptr && codec->name != nullptr
                                     ? std::string(codec->name)
                                     : "number " + std::to_string(compression);
        causes.push_back(name + " compression, where the reader takes uncompressed files");
    }
    if (TIFFIsTiled(tiff)) {
        causes.push_back("tiles, where the reader takes rows in strips");
    }
    std::uint16_t planar = PLANARCONFIG_CONTIG, bits = 1, samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (planar == PLANARCONFIG_SEPARATE && samples > 1) {
        causes.push_back("samples in separate planes, where the reader takes one plane");
    }
    if (bits != 16) {
        causes.push_back(std::to_string(bits) + (bits == 1 ? " bit" : " bits") +
                         " a sample, where the reader takes 16");
    }
    if (samples != 3) {
        causes.push_back(std::to_string(samples) + (samples == 1 ? " sample" : " samples") +
                         " a pixel, where the reader takes 3");
    }
    std::string out;
    for (const std::string &c : causes) {
        out += (out.empty() ? "" : "; ") + c;
    }
    return out;
}

bool write_tiff48(const std::string &path, const image48 &image, std::string *error)
{
    TIFFSetErrorHandler(ignore_global);
    TIFFSetWarningHandler(ignore_global);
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
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(image.height));
    const tmsize_t bytes = static_cast<tmsize_t>(image.bytes.size() - vornelfocus::header_size);
    std::vector<unsigned char> pixels(image.bytes.begin() + vornelfocus::header_size,
                                      image.bytes.end());
    if (TIFFWriteEncodedStrip(t, 0, pixels.data(), bytes) != bytes) {
        *error = "cannot write " + path;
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
