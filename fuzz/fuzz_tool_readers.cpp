// The tool's file readers: the input is a file, read both ways the tool
// reads a capture. In the library's own form (load_reader_form: the library
// decides, the tool copies the rows), and as --decode decodes it
// (decode_capture: TIFF through libtiff, PNG through libpng), with the
// plain-words cause of a refusal. Whatever the header claims, nothing is
// read outside the file, a decoded image never holds more pixels than the
// file can hold or the tool's cap allows, and every failure has a one-line
// cause. Every image that loads is then measured as the value command
// measures it. The same bytes are also read back through the tool's file
// reader (as a stream would be), taken as a capture's name (a setting's
// digits and minus sign, in whatever script the bytes spell), and taken as
// a raw line width near 2^32 (a line's size must not wrap on 32-bit
// builds).
#include "fuzz_input.h"

#include "decode_capture.h"
#include "inputs/capture_list.h"
#include "inputs/files.h"
#include "inputs/raw_lines.h"
#include "measure/reader_form.h"
#include "tiff_decode.h"
#include "tiff_form.h"

#include "vornelfocus.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

// The file read back whole, as the tool reads any input.
void read_back(const std::vector<unsigned char> &file)
{
#if defined(_WIN32)
    const std::string name = "fuzz_tool_readers.input";
#else
    const std::string name = "fuzz_tool_readers." + std::to_string(getpid()) + ".input";
#endif
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return;
    }
    const bool written = std::fwrite(vftool::file_bytes(file), 1, file.size(), out) == file.size();
    std::fclose(out);
    std::vector<unsigned char> bytes;
    vftool::read_failure failure;
    if (written) {
        FUZZ_CHECK(vftool::read_file(path, &bytes, &failure));
        FUZZ_CHECK(bytes == file);
    }
    std::remove(path.c_str());
}

// The first bytes as a capture's name: a setting found is digits of the
// name, its minus sign at the start or after a separator.
void name_setting(const std::uint8_t *data, std::size_t size)
{
    std::string stem(reinterpret_cast<const char *>(data), size < 48 ? size : 48);
    for (char &c : stem) {
        c = c == '/' || c == '\\' || c == '.' || c == '\0' ? '_' : c;
    }
    int setting = 0;
    if (vftool::setting_from_name(stem + ".tif", &setting)) {
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        const auto separator = [](char c) {
            return std::string("_ =-").find(c) != std::string::npos;
        };
        std::size_t end = stem.size();
        while (end > 0 && !digit(stem[end - 1])) {
            --end;
        }
        std::size_t begin = end;
        while (begin > 0 && digit(stem[begin - 1])) {
            --begin;
        }
        FUZZ_CHECK(end > begin);
        const bool signed_here =
            begin > 0 && stem[begin - 1] == '-' && (begin == 1 || separator(stem[begin - 2]));
        FUZZ_CHECK((setting < 0) == (signed_here && setting != 0));
    }
}

// The first four bytes as a raw width: a count of lines is exact, in 64
// bits, whatever the width.
void raw_width(fuzz_support::input &in, std::size_t size)
{
    const std::uint32_t bits = in.u32();
    const int width = static_cast<int>((bits & 0x7fffffffu) | 1u);
    const int samples = (bits & 0x80000000u) != 0 ? 4 : 3;
    int lines = -1;
    std::string error;
    if (vftool::count_raw_lines(size, width, samples, &lines, &error)) {
        FUZZ_CHECK(static_cast<std::uint64_t>(lines) * static_cast<std::uint64_t>(width) *
                       static_cast<std::uint64_t>(samples) * 2 ==
                   size);
    } else {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
    }
}

void measure(const vftool::image48 &image)
{
    FUZZ_CHECK(image.width >= 1 && image.height >= 1);
    FUZZ_CHECK(image.rows >= 0 && image.rows <= image.height);
    FUZZ_CHECK(image.bytes.size() == image.pixel_offset(0, image.rows));
    const int value = cal_fpal(0, image.header());
    FUZZ_CHECK(value == VORNELFOCUS_TOO_SMALL || (value >= 0 && value <= 655350));
    vornelfocus_capture_report report{};
    report.size = sizeof report;
    FUZZ_CHECK(cal_fpal_report(0, image.header(), &report) == value);
    FUZZ_CHECK(report.clipped_permille >= 0 && report.clipped_permille <= 1000);
}

bool one_line(const std::string &text)
{
    return !text.empty() && text.find('\n') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > (1u << 20)) {
        return 0;
    }
    // A vector of exactly the input's size: a read past the file is a read
    // past the block.
    const std::vector<unsigned char> file(data, data + size);
    read_back(file);
    name_setting(data, size);
    fuzz_support::input in(data, size);
    raw_width(in, size);

    vftool::image48 image;
    vftool::input_error error;
    vornelfocus_tiff_report tiff{};
    if (vftool::load_reader_form(file, &image, &tiff, &error)) {
        // The rows were copied out of the file: all of them lay inside it.
        FUZZ_CHECK(image.bytes.size() - vftool::image48_header_size <= size);
        FUZZ_CHECK(tiff.refusal == VORNELFOCUS_TIFF_ACCEPTED);
        measure(image);
    } else {
        FUZZ_CHECK(!error.message.empty());
    }
    FUZZ_CHECK(vftool::tiff_form_cause(file).find('\n') == std::string::npos);

    vftool::image48 decoded;
    vftool::decode_error decode_error;
    if (vftool::decode_capture(file, &decoded, &decode_error)) {
        const std::uint64_t pixels =
            static_cast<std::uint64_t>(decoded.width) * static_cast<std::uint64_t>(decoded.height);
        FUZZ_CHECK(pixels <= vftool::decode_pixel_cap);
        // At most 1024 times the file, at one bit a pixel.
        FUZZ_CHECK(pixels <= static_cast<std::uint64_t>(size) * vftool::decode_most_per_byte * 8);
        FUZZ_CHECK(decoded.rows == decoded.height);
        measure(decoded);
        // Only the rows the measure reads: the same rows, the same value.
        vftool::image48 top;
        FUZZ_CHECK(vftool::decode_capture(file, &top, &decode_error, VORNELFOCUS_MEASURED_ROWS));
        FUZZ_CHECK(top.width == decoded.width && top.height == decoded.height);
        FUZZ_CHECK(top.rows == std::min(decoded.height, VORNELFOCUS_MEASURED_ROWS));
        FUZZ_CHECK(std::equal(top.bytes.begin(), top.bytes.end(), decoded.bytes.begin()));
        FUZZ_CHECK(cal_fpal(0, top.header()) == cal_fpal(0, decoded.header()));
    } else {
        FUZZ_CHECK(one_line(decode_error.cause));
        FUZZ_CHECK(decoded.bytes.empty());
    }
    return 0;
}
