// The tool's file readers: the input is a file, read both ways the tool
// reads a capture. In the library's own form (load_reader_form: the library
// decides, the tool copies the rows), and as --decode decodes it
// (decode_capture: TIFF through libtiff, PNG through libpng), with the
// plain-words cause of a refusal. Whatever the header claims, nothing is
// read outside the file, a decoded image never holds more pixels than the
// file can hold or the tool's cap allows, and every failure has a one-line
// cause. Every image that loads is then measured as the value command
// measures it.
#include "fuzz_input.h"

#include "decode_capture.h"
#include "measure/reader_form.h"
#include "tiff_decode.h"
#include "tiff_form.h"

#include "vornelfocus.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void measure(const vftool::image48 &image)
{
    FUZZ_CHECK(image.width >= 1 && image.height >= 1);
    FUZZ_CHECK(image.bytes.size() == image.pixel_offset(0, image.height));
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
        measure(decoded);
    } else {
        FUZZ_CHECK(one_line(decode_error.cause));
        FUZZ_CHECK(decoded.bytes.empty());
    }
    return 0;
}
