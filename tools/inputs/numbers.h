// Whole numbers as people write them: on the command line, in a sweep's
// list and in the names of its files.
#ifndef VORNELFOCUS_TOOL_INPUTS_NUMBERS_H
#define VORNELFOCUS_TOOL_INPUTS_NUMBERS_H

#include <string>

namespace vftool {

// A whole decimal number in the 32-bit signed range, a leading + allowed,
// nothing else.
bool parse_int(const std::string &text, int *value);

} // namespace vftool

#endif
