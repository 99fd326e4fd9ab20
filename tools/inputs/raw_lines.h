// Files of raw scan lines: 16-bit little-endian samples, three or four a
// pixel, one line after another, as a host hands them to f_set_pos.
#ifndef VORNELFOCUS_TOOL_INPUTS_RAW_LINES_H
#define VORNELFOCUS_TOOL_INPUTS_RAW_LINES_H

#include <cstddef>
#include <string>

namespace vftool {

// Number of whole lines of width pixels of samples 16-bit samples in a raw
// file; false, with a reason in *error, when the size is not a whole
// number of lines.
bool count_raw_lines(std::size_t file_size, int width, int samples, int *line_count,
                     std::string *error);

} // namespace vftool

#endif
