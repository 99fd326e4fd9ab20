// A TIFF file in the form the library's own reader takes: the library
// decides (f_set_pos_tiff_check) whether the file is accepted and where its
// rows begin (the record's first_row_offset), and the rows are then taken,
// as the reader takes them, as three 16-bit little-endian samples a pixel.
// An accepted file is read once, by the library's reader.
#ifndef VORNELFOCUS_TOOL_MEASURE_READER_FORM_H
#define VORNELFOCUS_TOOL_MEASURE_READER_FORM_H

#include "decode/image48.h"
#include "decode/input_error.h"
#include "vornelfocus.h"

#include <string>
#include <vector>

namespace vftool {

// The reader's verdict on a file, as f_set_pos_tiff_check gives it; the
// message without its line feed.
vornelfocus_tiff_report check_tiff(const std::vector<unsigned char> &file);
std::string refusal_message(const vornelfocus_tiff_report &tiff);

// Why the reader refuses the file, in plain words: what in its form it
// does not take, as libtiff names it (the refused file is read once more,
// for that alone), or for rows outside the file, a header that claims more
// than the file holds (from the record's figures); empty when neither can
// tell.
std::string refusal_cause(const std::vector<unsigned char> &file,
                          const vornelfocus_tiff_report &tiff);

// The file's image as the reader would take it. On a refusal error->refused
// is set, with the reader's message and its cause.
bool load_reader_form(const std::vector<unsigned char> &file, image48 *image,
                      vornelfocus_tiff_report *tiff, input_error *error);

} // namespace vftool

#endif
