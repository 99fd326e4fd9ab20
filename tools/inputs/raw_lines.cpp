#include "inputs/raw_lines.h"

#include <cstdint>

namespace vftool {

bool count_raw_lines(std::size_t file_size, int width, int samples, int *line_count,
                     std::string *error)
{
    // In 64 bits on every target: a width near 2^31 of 4 samples is 2^34
    // bytes a line, which 32 bits would wrap to nothing.
    const std::uint64_t line_bytes =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(samples) * 2;
    if (line_bytes == 0 || static_cast<std::uint64_t>(file_size) % line_bytes != 0) {
        *error = "its " + std::to_string(file_size) + " bytes are not whole lines of " +
                 std::to_string(width) + (width == 1 ? " pixel of " : " pixels of ") +
                 std::to_string(samples) + " 16-bit samples (" + std::to_string(line_bytes) +
                 " bytes a line)";
        return false;
    }
    const std::uint64_t lines = static_cast<std::uint64_t>(file_size) / line_bytes;
    if (lines > 0x7fffffff) {
        *error = "it holds too many lines";
        return false;
    }
    *line_count = static_cast<int>(lines);
    return true;
}

} // namespace vftool
