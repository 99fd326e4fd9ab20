// Why an input could not be used, as the decoders and readers return it.
#ifndef VORNELFOCUS_TOOL_INPUT_ERROR_H
#define VORNELFOCUS_TOOL_INPUT_ERROR_H

#include <string>

namespace vftool {

// message is one line and does not name the file (the caller does);
// refused is true when the message is the library's own refusal of the
// file, and cause then names, in plain words, what in the file's form the
// reader does not take (empty when libtiff cannot tell either).
struct input_error {
    std::string message;
    bool refused = false;
    std::string cause;
};

} // namespace vftool

#endif
