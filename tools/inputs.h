// Inputs of the tool: 48-bit images built from TIFF files, either through
// the library's own notion of an accepted file or through libtiff, and raw
// line files.
#ifndef VORNELFOCUS_TOOL_INPUTS_H
#define VORNELFOCUS_TOOL_INPUTS_H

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
    std::uint16_t *pixel(int x, int y)
    {
        return reinterpret_cast<std::uint16_t *>(
            bytes.data() + 40 +
            6 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)));
    }
};

// An image of zero pixels with its header filled in.
image48 make_image48(int width, int height);

// Why an input could not be used: message is one line; refused is true when
// the message is the library's own refusal of the file.
struct input_error {
    std::string message;
    bool refused = false;
};

// The file in the form that the library's TIFF reader accepts: the library
// itself decides whether it is accepted (its refusal message is returned),
// and the rows are then taken as three 16-bit little-endian samples a pixel
// from the first strip on.
bool load_accepted_tiff(const std::vector<unsigned char> &file, image48 *image, input_error *error);

// Any TIFF file that libtiff can read: compressed, big-endian, tiled,
// planar, grey or palette; 8-bit samples are scaled to 16 bits (x 257).
bool decode_tiff(const std::string &path, image48 *image, input_error *error);

// The library's verdict on a TIFF file: its refusal message, or empty when
// the file is accepted.
std::string library_tiff_verdict(const std::vector<unsigned char> &file);

// Writes the image as a little-endian, uncompressed 48-bit RGB TIFF file
// in one strip: the form the library's reader accepts.
bool write_tiff48(const std::string &path, const image48 &image, std::string *error);

// Number of whole lines of width pixels of samples 16-bit samples in a raw
// file; false when the size is not a whole number of lines.
bool count_raw_lines(std::size_t file_size, int width, int samples, int *line_count,
                     std::string *error);

} // namespace vftool

#endif
