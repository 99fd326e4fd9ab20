// Files as the tool reads them: whole, bounded, with a reason in one line
// when they cannot be had. "-" is the standard input.
#ifndef VORNELFOCUS_TOOL_INPUTS_FILES_H
#define VORNELFOCUS_TOOL_INPUTS_FILES_H

#include <cstddef>
#include <string>
#include <vector>

namespace vftool {

// The most bytes the tool reads of one file: an uncompressed file of four
// 16-bit samples a pixel at the decoder's pixel cap, and room for its
// directory. A larger file, or a stream that runs on past it (/dev/zero),
// is refused instead of filling the memory.
constexpr std::size_t read_cap = (std::size_t{1} << 29) + (std::size_t{1} << 20);

// Why a file could not be read: a missing one (no such name), or one that
// is there and cannot be read. reason is one line without the file's name.
struct read_failure {
    bool missing = false;
    std::string reason;
};

// The whole file, in a buffer that grows as it fills; false with *failure
// set, also when the system refuses the memory (never an exception).
bool read_file(const std::string &path, std::vector<unsigned char> *bytes, read_failure *failure);

// Whether a file can be had under path, without reading it ("-" always
// can): false, with *failure set, for a name that is missing or a folder,
// or a FIFO or a device that is not the standard input itself (which
// could block or run on).
bool file_is_there(const std::string &path, read_failure *failure);

// The bytes of a file as a host hands them to the library: never a null
// pointer, also for an empty file (which the reader then finds too short,
// whatever file it was: an empty regular file, /dev/null, an empty pipe).
const unsigned char *file_bytes(const std::vector<unsigned char> &file);

} // namespace vftool

#endif
