#include "scan/scan_record.h"

#include "platform/bytes.h"
#include "platform/platform.h"
#include "scan/scan_rows.h"
#include "tiff/tiff_read.h"

#include <cstdint>
#include <cstring>

namespace vornelfocus {

namespace {

// Adds count (0 or more) to a tally's dropped lines, which stop at the
// largest int: a host may offer lines without end.
void add_dropped(scan_tally *tally, std::int64_t count)
{
    const std::int64_t sum = tally->lines_dropped + count;
    tally->lines_dropped = sum > INT32_MAX ? INT32_MAX : static_cast<int>(sum);
}

} // namespace

// The header is started here, so a scan whose first file is refused still
// has a valid, empty image.
bool scan_open(scan_record *scan, int *opened)
{
    if (scan_is_open(*scan)) {
        *opened = 0;
        return true;
    }
    auto *image = static_cast<unsigned char *>(heap_allocate(scan_image_bytes));
    if (image == nullptr) {
        return false;
    }
    start_scan_image(image);
    scan->image = image;
    scan->rows = 0;
    scan->tally = scan_tally{0, 0, VORNELFOCUS_TIFF_ACCEPTED};
    *opened = 1;
    return true;
}

void scan_append_lines(scan_record *scan, int opened, const std::uint16_t *lines,
                       int samples_per_pixel, int width, int line_count)
{
    const int room = scan_max_rows - scan->rows;
    scan->rows += read_raw_lines(scan->image, opened, lines, samples_per_pixel, width, line_count);
    if (lines != nullptr && width >= 1 && line_count > room) {
        add_dropped(&scan->tally, static_cast<std::int64_t>(line_count) - room);
    }
}

void scan_append_tiff(scan_record *scan, int opened, const unsigned char *tiff, bool sized,
                      std::size_t size)
{
    const tiff_read_result read = sized ? read_tiff_sized(scan->image, opened, tiff, size)
                                        : read_tiff(scan->image, opened, tiff);
    if (read.refusal != VORNELFOCUS_TIFF_ACCEPTED) {
        if (scan->tally.tiff_refused < INT32_MAX) {
            ++scan->tally.tiff_refused;
        }
        scan->tally.last_refusal = read.refusal;
    } else if (!read.skipped) {
        scan->rows += read.rows_stored;
        add_dropped(&scan->tally, read.rows_offered - read.rows_stored);
    }
}

// The scan is scored straight into the kept record: the same scoring as
// f_set_pos_cal, and the result the finishing call answers.
int scan_finish(scan_record *scan)
{
    finished_scan &last = scan->last;
    last.has_scan = 1;
    last.rows = scan->rows;
    last.width = scan_width;
    last.tally = scan->tally;
    last.line = score_bands(scan->image, &last.scores);
    scan_release(scan);
    return last.line;
}

void scan_release(scan_record *scan)
{
    if (scan_is_open(*scan)) {
        heap_release(scan->image);
        scan->image = nullptr;
        scan->rows = 0;
    }
}

int scan_copy(const scan_record &scan, vornelfocus_image_header *image, unsigned int size)
{
    if (!scan_is_open(scan)) {
        return 0;
    }
    const std::size_t needed = header_size + scan_row_bytes * static_cast<std::size_t>(scan.rows);
    if (image != nullptr && size >= needed) {
        // The scan image's header holds only the fields the scoring reads:
        // the copy gets a whole one, with the pixels right behind it.
        vornelfocus_image_header header{};
        header.biSize = static_cast<unsigned int>(header_size);
        header.biWidth = scan_width;
        header.biHeight = scan.rows;
        header.biPlanes = 1;
        header.biBitCount = 48;
        header.biSizeImage = static_cast<unsigned int>(needed - header_size);
        auto *out = reinterpret_cast<unsigned char *>(image);
        std::memcpy(out, &header, sizeof header);
        std::memcpy(out + header_size, scan.image + header_size, needed - header_size);
    }
    return static_cast<int>(needed);
}

} // namespace vornelfocus
