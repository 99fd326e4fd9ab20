// Inputs of the tool: 48-bit images built from TIFF files, either through
// the library's own notion of an accepted file or through libtiff, and raw
// line files.
#ifndef VORNELFOCUS_TOOL_INPUTS_H
#define VORNELFOCUS_TOOL_INPUTS_H

#include "bytes.h"
#include "vornelfocus.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vftool {

// A 48-bit image as the library takes it: a 40-byte header (biSize 40)
// followed by width x height pixels of three 16-bit samples.
struct image48 {
    std::vector<unsigned char> bytes;
    int width = 0;
    int height = 0;

    const vornelfocus_image_header *header() const
    {
        return reinterpret_cast<const vornelfocus_image_header *>(bytes.data());
    }
    std::size_t pixel_offset(int x, int y) const
    {
        return vornelfocus::header_size +
               6 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x));
    }
    std::uint16_t *pixel(int x, int y)
    {
        return reinterpret_cast<std::uint16_t *>(bytes.data() + pixel_offset(x, y));
    }
    std::uint16_t green(int x, int y) const
    {
        return vornelfocus::load_u16(bytes.data() + pixel_offset(x, y) + 2);
    }
};

// An image of zero pixels with its header filled in.
image48 make_image48(int width, int height);

// The part of image of w x h pixels from (x, y), which must lie inside it.
image48 crop_image48(const image48 &image, int x, int y, int w, int h);

// Why an input could not be used: message is one line; refused is true when
// the message is the library's own refusal of the file, and cause then
// names, in plain words, what in the file's form the reader does not take
// (empty when libtiff cannot tell either).
struct input_error {
    std::string message;
    bool refused = false;
    std::string cause;
};

// What the file's directory declares beside its pixels, for the warnings
// about a file read as three 16-bit samples whatever it holds. 0: absent.
struct file_form {
    int samples = 0; // samples a pixel (the count of BitsPerSample)
    int bits = 0;    // bits a sample
};

// The file in the form that the library's TIFF reader accepts: the library
// itself decides whether it is accepted (its refusal message is returned),
// and the rows are then taken as three 16-bit little-endian samples a pixel
// from the first strip on. Every row must lie inside the file before the
// image is made.
bool load_accepted_tiff(const std::vector<unsigned char> &file, image48 *image, input_error *error,
                        file_form *form = nullptr);

// The most pixels a decoded image may have, and how many times its size a
// compressed file may unpack to: a header that claims more is refused
// before anything is allocated.
constexpr std::uint64_t decode_pixel_cap = 1ull << 26; // 67,108,864 pixels
constexpr std::uint64_t decode_most_per_byte = 1024;

// Any TIFF file that libtiff can read: compressed, big-endian, tiled,
// planar, grey or palette; 8-bit samples are scaled to 16 bits (x 257).
// The file is read from memory, and libtiff's errors become one line.
bool decode_tiff(const std::vector<unsigned char> &file, image48 *image, input_error *error);

// The bytes of a file as a host hands them to the library: never a null
// pointer, also for an empty file (which the reader then finds too short,
// whatever file it was: an empty regular file, /dev/null, an empty pipe).
const unsigned char *file_bytes(const std::vector<unsigned char> &file);

// The library's verdict on a TIFF file: its refusal message, or empty when
// the file is accepted.
std::string library_tiff_verdict(const std::vector<unsigned char> &file);

// What in the file's form the library's reader does not take, in plain
// words (byte order, compression by name, tiles, planes, bits a sample,
// samples a pixel), as libtiff reads its first directory; empty when
// libtiff finds nothing of the kind or cannot read the file.
std::string tiff_form_cause(const std::vector<unsigned char> &file);

// Writes the image as a little-endian, uncompressed 48-bit RGB TIFF file
// in one strip: the form the library's reader accepts.
bool write_tiff48(const std::string &path, const image48 &image, std::string *error);

// Number of whole lines of width pixels of samples 16-bit samples in a raw
// file; false when the size is not a whole number of lines.
bool count_raw_lines(std::size_t file_size, int width, int samples, int *line_count,
                     std::string *error);

} // namespace vftool

#endif
