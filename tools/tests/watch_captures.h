// Captures saved into a watched folder as a camera's program saves them:
// the bytes of the autofocus tests' capture at a setting, written whole
// or in parts.
#ifndef VORNELFOCUS_TOOL_TESTS_WATCH_CAPTURES_H
#define VORNELFOCUS_TOOL_TESTS_WATCH_CAPTURES_H

#include "autofocus_captures.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace watch_tests {

namespace fs = std::filesystem;

// The bytes of the capture at setting as write_tiff48 writes it (made in
// dir, which keeps nothing of it).
inline std::vector<unsigned char> capture_bytes(const fs::path &dir, int setting)
{
    const fs::path made = dir / "made.tif";
    std::string error;
    EXPECT_TRUE(
        vftool::write_tiff48(made.string(), autofocus_tests::target_capture(setting, 1.0), &error))
        << error;
    std::vector<unsigned char> bytes;
    {
        std::ifstream in(made, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove(made);
    return bytes;
}

// bytes from to to, added at the end of path.
inline void append_bytes(const fs::path &path, const std::vector<unsigned char> &bytes,
                         std::size_t from, std::size_t to)
{
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char *>(bytes.data() + from),
               static_cast<std::streamsize>(to - from));
}

// The capture at setting saved whole as path.
inline void save_capture(const fs::path &path, const fs::path &dir, int setting)
{
    const std::vector<unsigned char> bytes = capture_bytes(dir, setting);
    append_bytes(path, bytes, 0, bytes.size());
}

} // namespace watch_tests

#endif
