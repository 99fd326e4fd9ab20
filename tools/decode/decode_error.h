// Why a capture could not be decoded: a kind that a program tests, and a
// cause for a person. Every kind is a capture that cannot be read (a sweep
// reports it as unreadable and goes on without it).
#ifndef VORNELFOCUS_TOOL_DECODE_ERROR_H
#define VORNELFOCUS_TOOL_DECODE_ERROR_H

#include <string>

namespace vftool {

enum class decode_fault {
    not_an_image, // neither a TIFF, a PNG nor a JPEG file (an empty file too)
    unreadable,   // libtiff or libpng cannot read it: a broken directory or broken data
    too_large,    // it claims more than the file can hold or the decoder's caps allow
    no_memory,    // the heap refused a buffer within the caps
};

// cause is one line and does not name the file: the caller puts the file's
// name before it.
struct decode_error {
    decode_fault kind = decode_fault::unreadable;
    std::string cause;
};

} // namespace vftool

#endif
