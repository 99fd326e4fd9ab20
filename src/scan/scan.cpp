// The position scan's entry points, each a short adapter of the one
// process-wide scan record: open the scan if none is open, append through
// the entry point's loader, and finish when asked.
#include "vornelfocus.h"

#include "scan/band_scoring.h"
#include "scan/process_scan.h"
#include "scan/scan_record.h"

namespace vornelfocus {

namespace {

// The one scan of the f_set_pos family: zero until the first call.
scan_record g_scan = {};

// The end of every appending call: finish is exactly 1, or the scan stays
// open.
int finish_if_asked(int finish)
{
    return finish == 1 ? scan_finish(&g_scan) : VORNELFOCUS_SCAN_OPEN;
}

} // namespace

scan_record &process_scan()
{
    return g_scan;
}

void release_process_scan()
{
    scan_release(&g_scan);
}

} // namespace vornelfocus

using namespace vornelfocus;

extern "C" {

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos(int finish, const unsigned short *lines,
                                               int samples_per_pixel, int width, int line_count)
{
    int opened = 0;
    if (!scan_open(&g_scan, &opened)) {
        return VORNELFOCUS_NO_MEMORY;
    }
    scan_append_lines(&g_scan, opened, lines, samples_per_pixel, width, line_count);
    return finish_if_asked(finish);
}

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_tiff(int finish, const void *tiff)
{
    int opened = 0;
    if (!scan_open(&g_scan, &opened)) {
        return VORNELFOCUS_NO_MEMORY;
    }
    scan_append_tiff(&g_scan, opened, static_cast<const unsigned char *>(tiff), false, 0);
    return finish_if_asked(finish);
}

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_tiff_sized(int finish, const void *tiff,
                                                          unsigned int size)
{
    int opened = 0;
    if (!scan_open(&g_scan, &opened)) {
        return VORNELFOCUS_NO_MEMORY;
    }
    scan_append_tiff(&g_scan, opened, static_cast<const unsigned char *>(tiff), true, size);
    return finish_if_asked(finish);
}

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_copy(vornelfocus_image_header *image,
                                                    unsigned int size)
{
    return scan_copy(g_scan, image, size);
}

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_cal(const vornelfocus_image_header *image)
{
    band_scores scores;
    return score_bands(reinterpret_cast<const unsigned char *>(image), &scores);
}

} // extern "C"
