// The position scan's entry points and the protocol they share: open the
// scan if none is open, append through the entry point's loader, and finish
// when asked.
#include "vornelfocus.h"

#include "scan/band_scoring.h"
#include "platform/bytes.h"
#include "platform/platform.h"
#include "scan/scan_rows.h"
#include "scan/scan_state.h"
#include "tiff/tiff_read.h"

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

int g_scan_open = 0;
unsigned char *g_scan_image = nullptr;
scan_tally g_scan_tally = {0, 0, VORNELFOCUS_TIFF_ACCEPTED};
finished_scan g_last_scan = {};

namespace {

// Opens a scan if none is open. Returns false when the heap refuses the
// scan image; the state then stays closed. The header is started here, so
// a scan whose first file is refused still has a valid, empty image.
bool open_scan(int *new_scan)
{
    if (g_scan_open == 1) {
        *new_scan = 0;
        return true;
    }
    auto *image = static_cast<unsigned char *>(heap_allocate(scan_image_bytes));
    if (image == nullptr) {
        return false;
    }
    start_scan_image(image);
    g_scan_image = image;
    g_scan_open = 1;
    g_scan_tally = scan_tally{0, 0, VORNELFOCUS_TIFF_ACCEPTED};
    *new_scan = 1;
    return true;
}

int stored_rows()
{
    return load_i32(g_scan_image + offset_bi_height);
}

// Adds count (0 or more) to a tally, which stops at the largest int: a host
// may offer lines without end.
void add_dropped(std::int64_t count)
{
    const std::int64_t sum = g_scan_tally.lines_dropped + count;
    g_scan_tally.lines_dropped = sum > INT32_MAX ? INT32_MAX : static_cast<int>(sum);
}

// Counts what a TIFF file of the scan did: refused, or rows beyond room.
void tally_tiff(const tiff_read_result &read)
{
    if (read.refusal != VORNELFOCUS_TIFF_ACCEPTED) {
        if (g_scan_tally.tiff_refused < INT32_MAX) {
            ++g_scan_tally.tiff_refused;
        }
        g_scan_tally.last_refusal = read.refusal;
    } else if (!read.skipped) {
        add_dropped(read.rows_offered - read.rows_stored);
    }
}

// The scan is scored straight into the kept record: the same scoring as
// f_set_pos_cal, and the result the finishing call answers.
int finish_scan(int finish)
{
    if (finish != 1) {
        return VORNELFOCUS_SCAN_OPEN;
    }
    g_last_scan.has_scan = 1;
    g_last_scan.rows = stored_rows();
    g_last_scan.width = load_i32(g_scan_image + offset_bi_width);
    g_last_scan.tally = g_scan_tally;
    const int position = score_bands(g_scan_image, &g_last_scan.scores);
    g_last_scan.line = position;
    g_scan_open = 0;
    heap_release(g_scan_image);
    g_scan_image = nullptr;
    return position;
}

} // namespace

void release_abandoned_scan()
{
    if (g_scan_open == 1) {
        g_scan_open = 0;
        heap_release(g_scan_image);
        g_scan_image = nullptr;
    }
}

} // namespace vornelfocus

using namespace vornelfocus;

extern "C" {

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos(int finish, const unsigned short *lines,
                                               int samples_per_pixel, int width, int line_count)
{
    int new_scan = 0;
    if (!open_scan(&new_scan)) {
        return VORNELFOCUS_NO_MEMORY;
    }
    const int room = new_scan == 1 ? scan_max_rows : scan_rows_free(g_scan_image);
    read_raw_lines(g_scan_image, new_scan, lines, samples_per_pixel, width, line_count);
    if (lines != nullptr && width >= 1 && line_count > room) {
        add_dropped(static_cast<std::int64_t>(line_count) - room);
    }
    return finish_scan(finish);
}

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_tiff(int finish, const void *tiff)
{
    int new_scan = 0;
    if (!open_scan(&new_scan)) {
        return VORNELFOCUS_NO_MEMORY;
    }
    tally_tiff(read_tiff(g_scan_image, new_scan, static_cast<const unsigned char *>(tiff)));
    return finish_scan(finish);
}

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_tiff_sized(int finish, const void *tiff,
                                                          unsigned int size)
{
    int new_scan = 0;
    if (!open_scan(&new_scan)) {
        return VORNELFOCUS_NO_MEMORY;
    }
    tally_tiff(
        read_tiff_sized(g_scan_image, new_scan, static_cast<const unsigned char *>(tiff), size));
    return finish_scan(finish);
}

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_cal(const vornelfocus_image_header *image)
{
    band_scores scores;
    return score_bands(reinterpret_cast<const unsigned char *>(image), &scores);
}

} // extern "C"
