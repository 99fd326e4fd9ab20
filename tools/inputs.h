// Inputs of the tool: 48-bit images built from TIFF files through the
// library's own notion of an accepted file (decoding any file is
// decode/'s), and raw line files.
#ifndef VORNELFOCUS_TOOL_INPUTS_H
#define VORNELFOCUS_TOOL_INPUTS_H

#include "bytes.h"
#include "decode_capture.h"
#include "image48.h"
#include "tiff_decode.h"
#include "tiff_form.h"
#include "tiff_write.h"
#include "vornelfocus.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vftool {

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

// The bytes of a file as a host hands them to the library: never a null
// pointer, also for an empty file (which the reader then finds too short,
// whatever file it was: an empty regular file, /dev/null, an empty pipe).
const unsigned char *file_bytes(const std::vector<unsigned char> &file);

// The library's verdict on a TIFF file: its refusal message, or empty when
// the file is accepted.
std::string library_tiff_verdict(const std::vector<unsigned char> &file);

// Number of whole lines of width pixels of samples 16-bit samples in a raw
// file; false when the size is not a whole number of lines.
bool count_raw_lines(std::size_t file_size, int width, int samples, int *line_count,
                     std::string *error);

} // namespace vftool

#endif
