// The tool's capture decoders: the input is a file, TIFF or PNG or
// anything else, decoded as --decode decodes it (decode_capture), with the
// plain-words cause of a refusal and the library's own check of the file
// beside it. Whatever the header claims, nothing is read outside the file,
// a decoded image never holds more pixels than the file can hold or the
// tool's cap allows, and every failure has a one-line cause. Every image
// that decodes is then measured as the value command measures it.
//
// The tool reads files in full, in memory; libFuzzer's inputs are capped
// at 1 MiB here, enough for every block the decoders take from a small file.
#include "decode_capture.h"
#include "tiff_decode.h"
#include "tiff_form.h"

#include "fuzz_input.h"

#include "vornelfocus.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void measure(const vftool::image48 &image)
{
    FUZZ_CHECK(image.width >= 1 && image.height >= 1);
    FUZZ_CHECK(image.bytes.size() == image.pixel_offset(0, image.height));
    vornelfocus_capture_report report{};
    report.size = sizeof report;
    const int value = cal_fpal_report(0, image.header(), &report);
    FUZZ_CHECK(value == cal_fpal(0, image.header()));
    FUZZ_CHECK(value == VORNELFOCUS_TOO_SMALL || (value >= 0 && value <= 655350));
    FUZZ_CHECK(report.width == image.width && report.height == image.height);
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

    // The library's check and the plain-words cause read the same file
    // without a scan and without a message.
    vornelfocus_tiff_report check{};
    check.size = sizeof check;
    static const unsigned char nothing = 0;
    const int refusal = f_set_pos_tiff_check(file.empty() ? &nothing : file.data(),
                                             static_cast<unsigned int>(size), &check);
    FUZZ_CHECK(refusal == check.refusal);
    FUZZ_CHECK(refusal >= VORNELFOCUS_TIFF_ACCEPTED && refusal <= VORNELFOCUS_TIFF_OUTSIDE);
    FUZZ_CHECK(std::memchr(check.message, '\0', sizeof check.message) != nullptr);
    const std::string cause = vftool::tiff_form_cause(file);
    FUZZ_CHECK(cause.find('\n') == std::string::npos);

    vftool::image48 decoded;
    vftool::decode_error error;
    if (vftool::decode_capture(file, &decoded, &error)) {
        const std::uint64_t pixels =
            static_cast<std::uint64_t>(decoded.width) * static_cast<std::uint64_t>(decoded.height);
        FUZZ_CHECK(pixels <= vftool::decode_pixel_cap);
        // At most 1024 times the file, at one bit a pixel.
        FUZZ_CHECK(pixels <= static_cast<std::uint64_t>(size) * vftool::decode_most_per_byte * 8);
        measure(decoded);
    } else {
        FUZZ_CHECK(one_line(error.cause));
        FUZZ_CHECK(decoded.bytes.empty());
    }
    return 0;
}
