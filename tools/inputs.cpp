/*
 * Lets the library judge a TIFF file and then copies its rows straight from the file's bytes into
 * a 48-bit image, using the strip offset found by the library's directory reader. The library
 * reports refusals as messages, so library_messages captures them and an empty result means
 * acceptance. Raw files need only their size checked against the length of a line.
 */
#include "inputs.h"

#include "cli.h"

#include "scan_rows.h"
#include "tiff_read.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vftool {

// 8 x 67,108,864 is 536,870,912 bytes; raising decode_pixel_cap without read_cap stops the build
// here.
static_assert(read_cap >= 8 * decode_pixel_cap, "the tool reads every file it may decode");

const unsigned char *file_bytes(const std::vector<unsigned char> &file)
{
    // Static, so the pointer is still valid after the return. The size passed beside it stays 0.
    static const unsigned char nothing = 0;
    return file.empty() ? &nothing : file.data();
}

std::string library_tiff_verdict(const std::vector<unsigned char> &file)
{
    // The scan image is only a place for the reader to work in: it is prepared first, then
    // dropped, and just the messages are kept.
    std::vector<unsigned char> scratch(vornelfocus::scan_image_bytes);
    vornelfocus::start_scan_image(scratch.data());
    return one_line(library_messages(
        [&] { vornelfocus::read_tiff_sized(scratch.data(), 0, file_bytes(file), file.size()); }));
}

bool load_accepted_tiff(const std::vector<unsigned char> &file, image48 *image, input_error *error,
                        file_form *form)
{
    // The library's directory reader says where the pixels are.
    vornelfocus::tiff_layout layout{};
    const bool directory_accepted =
        library_messages([&] {
            vornelfocus::describe_tiff(file_bytes(file), file.size(), &layout);
        }).empty();
    const std::string verdict = library_tiff_verdict(file);
    if (!verdict.empty()) {
        error->message = verdict;
        error->refused = true;
        error->cause = tiff_form_cause(file);
        // Computed in 64 bits, since 100,000 x 100,000 pixels already claim 60,000,000,000 bytes.
        // The value is used only after both sides are known to be positive.
        const std::uint64_t claimed = 6ull * static_cast<std::uint64_t>(layout.info.image_width) *
                                      static_cast<std::uint64_t>(layout.info.image_length);
        if (error->cause.empty() && directory_accepted && layout.info.image_width > 0 &&
            layout.info.image_length > 0 && claimed > file.size()) {
            error->cause = "the header claims " + std::to_string(layout.info.image_width) + " x " +
                           std::to_string(layout.info.image_length) + " pixels, " +
                           std::to_string(claimed) + " bytes, more than the " +
                           std::to_string(file.size()) + "-byte file holds";
        }
        return false;
    }
    if (form != nullptr) {
        form->samples = layout.info.samples_per_pixel;
        form->bits = layout.info.bits_per_sample;
    }
    const std::int32_t width = layout.info.image_width, length = layout.info.image_length;
    if (length < 1 || width < 1) {
        error->message = "the file holds no pixel rows";
        return false;
    }
    const std::uint64_t bytes =
        6ull * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(length);
    const std::uint64_t offset = layout.strip_offset;
    // The offset is compared first so that the subtraction cannot wrap below zero. For 10 x 10
    // pixels at offset 8, the file needs at least 608 bytes.
    if (!layout.has_strip || offset > file.size() || bytes > file.size() - offset) {
        error->message = "the file ends inside its pixel rows (" + std::to_string(length) +
                         " rows of " + std::to_string(width) +
                         " pixels of 6 bytes; an 8-bit file is one)";
        error->cause = tiff_form_cause(file);
        return false;
    }
    *image = make_image48(width, length);
    std::memcpy(image->bytes.data() + vornelfocus::header_size, file.data() + offset,
                static_cast<std::size_t>(bytes));
    return true;
}

bool count_raw_lines(std::size_t file_size, int width, int samples, int *line_count,
                     std::string *error)
{
    const std::size_t line_bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(samples) * 2;
    // Width and samples must be positive, or this divides by zero. 2048 pixels of 4 samples make
    // 16,384 bytes a line; an empty file passes with 0 lines.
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
