// What the tool says of a TIFF file as the library's reader sees it
// (f_set_pos_tiff_check's record): the file's own warnings, and a refusal
// in one line.
#ifndef VORNELFOCUS_TOOL_PRESENTERS_TIFF_H
#define VORNELFOCUS_TOOL_PRESENTERS_TIFF_H

#include "output/wording.h"
#include "vornelfocus.h"

#include <string>
#include <vector>

namespace vftool {

// A file's own warnings (VORNELFOCUS_WARN_SAMPLES, _BITS): it is read as
// three 16-bit samples whatever it declares; can_decode: the command has
// --decode, and the message suggests it.
std::string tiff_warning_message(unsigned int bit, const vornelfocus_tiff_report &tiff,
                                 bool can_decode);
std::vector<worded_warning> tiff_warnings(const vornelfocus_tiff_report &tiff, bool can_decode);

// "refused by the reader: This file compressed. (LZW compression, where
// ...)": the reader's message and its cause in plain words, if any.
std::string refusal_line(const std::string &message, const std::string &cause);

} // namespace vftool

#endif
