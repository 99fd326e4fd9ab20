// f_set_pos_tiff_check: whether f_set_pos_tiff_sized would take a file, and
// if not, which of its refusals it would make, without a word on the
// standard error stream.
#include "vornelfocus.h"

#include "reports/report_fill.h"
#include "tiff/tiff_read.h"

#include <cstddef>

namespace vornelfocus {

namespace {

static_assert(offsetof(vornelfocus_tiff_report, message) == 32);
static_assert(offsetof(vornelfocus_tiff_report, first_row_offset) == 128);
static_assert(sizeof(vornelfocus_tiff_report) == 132);

// The int fields are 4 bytes, the message one field of its own: a record
// of the size before first_row_offset was added (128) gets the message.
std::size_t tiff_fields_cut(int size)
{
    constexpr std::size_t message_at = offsetof(vornelfocus_tiff_report, message);
    constexpr std::size_t offset_at = offsetof(vornelfocus_tiff_report, first_row_offset);
    if (size >= static_cast<int>(sizeof(vornelfocus_tiff_report))) {
        return sizeof(vornelfocus_tiff_report);
    }
    if (size >= static_cast<int>(offset_at)) {
        return offset_at;
    }
    return int_fields_cut(size, message_at);
}

} // namespace

} // namespace vornelfocus

using namespace vornelfocus;

extern "C" {

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_tiff_check(const void *tiff, unsigned int size,
                                                          vornelfocus_tiff_report *report)
{
    const tiff_check_result check = check_tiff(static_cast<const unsigned char *>(tiff), size);
    vornelfocus_tiff_report full{};
    full.refusal = check.refusal;
    full.width = check.info.image_width;
    full.height = check.info.image_length;
    full.samples_per_pixel = check.info.samples_per_pixel;
    full.bits_per_sample = check.info.bits_per_sample;
    full.rows = check.refusal == VORNELFOCUS_TIFF_ACCEPTED ? check.rows : 0;
    full.first_row_offset = check.first_row_offset;
    // The form the reader assumes whatever the file declares: three samples
    // of 16 bits. A directory without BitsPerSample declares nothing.
    if (check.info.samples_per_pixel != 0 && check.info.samples_per_pixel != 3) {
        full.warnings |= VORNELFOCUS_WARN_SAMPLES;
    }
    if (check.info.samples_per_pixel != 0 && check.info.bits_per_sample != 16) {
        full.warnings |= VORNELFOCUS_WARN_BITS;
    }
    tiff_refusal_message(check.refusal, check.refusal_value, full.message, sizeof full.message);
    fill_report(report, &full, tiff_fields_cut(report_size(report)));
    return check.refusal;
}

} // extern "C"
