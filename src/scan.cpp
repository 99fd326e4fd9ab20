// The position scan's entry points and the protocol they share: open the
// scan if none is open, append through the entry point's loader, and finish
// when asked.
#include "vornelfocus.h"

#include "band_scoring.h"
#include "platform.h"
#include "scan_rows.h"
#include "scan_state.h"
#include "tiff_read.h"

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

int g_scan_open = 0;
unsigned char *g_scan_image = nullptr;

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
    *new_scan = 1;
    return true;
}

int finish_scan(int finish)
{
    if (finish != 1) {
        return VORNELFOCUS_SCAN_OPEN;
    }
    const int position = f_set_pos_cal(reinterpret_cast<vornelfocus_image_header *>(g_scan_image));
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
    read_raw_lines(g_scan_image, new_scan, lines, samples_per_pixel, width, line_count);
    return finish_scan(finish);
}

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_tiff(int finish, const void *tiff)
{
    int new_scan = 0;
    if (!open_scan(&new_scan)) {
        return VORNELFOCUS_NO_MEMORY;
    }
    read_tiff(g_scan_image, new_scan, static_cast<const unsigned char *>(tiff));
    return finish_scan(finish);
}

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_tiff_sized(int finish, const void *tiff,
                                                          unsigned int size)
{
    int new_scan = 0;
    if (!open_scan(&new_scan)) {
        return VORNELFOCUS_NO_MEMORY;
    }
    read_tiff_sized(g_scan_image, new_scan, static_cast<const unsigned char *>(tiff), size);
    return finish_scan(finish);
}

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_cal(const vornelfocus_image_header *image)
{
    band_scores scores;
    return score_bands(reinterpret_cast<const unsigned char *>(image), &scores);
}

} // extern "C"
