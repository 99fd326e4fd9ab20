/*
 * Turns a raw file's size into its number of scan lines, refusing a size that leaves a remainder
 * or a count that does not fit an int.
 */
#include "inputs/raw_lines.h"

namespace vftool {

bool count_raw_lines(std::size_t file_size, int width, int samples, int *line_count,
                     std::string *error)
{
    // Widened before multiplying, so the product is not formed in int: 2048 pixels of 4 samples
    // make 16384 bytes. Both must be 1 or more, since the size is divided by this.
    const std::size_t line_bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(samples) * 2;
    if (file_size % line_bytes != 0) {
        *error = "its " + std::to_string(file_size) + " bytes are not whole lines of " +
                 std::to_string(width) + " pixels of " + std::to_string(samples) +
                 " 16-bit samples (" + std::to_string(line_bytes) + " bytes a line)";
        return false;
    }
    const std::size_t lines = file_size / line_bytes;
    if (lines > 0x7fffffff) {
        *error = "it holds too many lines";
        return false;
    }
    *line_count = static_cast<int>(lines);
    return true;
}

} // namespace vftool
