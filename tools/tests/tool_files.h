// Captures for the tool's end-to-end tests, written with the one TIFF
// builder of the tests (tests/support/tiff_builder.h), and the tool run on
// them.
#ifndef VORNELFOCUS_TOOL_TESTS_TOOL_FILES_H
#define VORNELFOCUS_TOOL_TESTS_TOOL_FILES_H

#include "support/tiff_builder.h"
#include "tool_process.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tool_tests {

inline fs::path write_bytes(const fs::path &path, const std::vector<unsigned char> &bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A capture in the reader's form whose green alternates base and base +
// amplitude from column to column: cal_fpal gives 10 x amplitude.
inline fs::path write_bars(const fs::path &path, int width, int height, int amplitude,
                           int base = 20000)
{
    return write_bytes(path, test_support::rgb48_tiff(width, height, [&](int x, int, int c) {
                                 return static_cast<std::uint16_t>(
                                     base + (c == 1 && x % 2 == 0 ? amplitude : 0));
                             }).build());
}

// prefix, number and suffix, appended (g++ 12 warns wrongly of
// "literal" + std::to_string(n) under -O2).
inline std::string numbered(const char *prefix, long long number, const char *suffix = ".tif")
{
    std::string name = prefix;
    name += std::to_string(number);
    name += suffix;
    return name;
}

// "sweep --at P FILE ..." over files at first, first + step, ...
inline std::vector<std::string> sweep_args(const std::vector<fs::path> &files, int first = 1000,
                                           int step = 100)
{
    std::vector<std::string> args = {"sweep"};
    for (std::size_t k = 0; k < files.size(); ++k) {
        args.insert(args.end(), {"--at", std::to_string(first + step * static_cast<int>(k)),
                                 files[k].string()});
    }
    return args;
}

// The built tool, run with its output caught in a folder of the test's own.
inline tool_run run_vornelfocus(const std::vector<std::string> &args)
{
    const fs::path dir = fs::path(VORNELFOCUS_TOOL_SCRATCH) / "runs" / std::to_string(getpid());
    fs::create_directories(dir);
    return run_program(VORNELFOCUS_TOOL, args, dir);
}

// The lines of text.
inline std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        lines.push_back(
            text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        from = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

} // namespace tool_tests

#endif
