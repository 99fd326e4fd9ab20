// A TIFF file in the form the library's own reader takes: the library
// decides (f_set_pos_tiff_check) whether the file is accepted and where its
// rows begin (the record's first_row_offset), and the rows are then taken,
// as the reader takes them, as three 16-bit little-endian samples a pixel.
// An accepted file is read once, by the library's reader; a refused one
// is explained from the record and from what the decoders' own open of it
// found (they read a refused file anyway), with no open of its own.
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
// does not take, as libtiff names it (form: tiff_form_cause, from an open
// the caller has made anyway), or for rows outside the file, a header that
// claims more than the file holds (from the record's figures); empty when
// neither can tell.
std::string refusal_cause(const std::string &form, const std::vector<unsigned char> &file,
                          const vornelfocus_tiff_report &tiff);

// The same for a caller that opens the file with nothing else (the scan,
// which feeds files to the library's reader alone): libtiff reads it once,
// to name its form.
std::string refusal_cause(const std::vector<unsigned char> &file,
                          const vornelfocus_tiff_report &tiff);

// The file's image as the reader would take it. On a refusal error->refused
// is set, with the reader's message; its cause is left to
// reader_failure_cause.
bool load_reader_form(const std::vector<unsigned char> &file, image48 *image,
                      vornelfocus_tiff_report *tiff, input_error *error);

// Why load_reader_form gave no image, in plain words, once the decoders
// have opened the file (form, as decode_capture gives it): a refusal's
// cause, or for a file whose rows run past its end, its form.
std::string reader_failure_cause(const std::string &form, const std::vector<unsigned char> &file,
                                 const vornelfocus_tiff_report &tiff);

} // namespace vftool

#endif
