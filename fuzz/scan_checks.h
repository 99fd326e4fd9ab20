// The position scan of the fuzz targets, a scan record of their own driven
// exactly as the exports drive the process-wide one (f_set_pos and the
// others are these same calls on it), and the checks of its state that
// every fuzz target of the scan makes after each call, in the library's own
// layout names.
#ifndef VORNELFOCUS_FUZZ_SCAN_CHECKS_H
#define VORNELFOCUS_FUZZ_SCAN_CHECKS_H

#include "fuzz_input.h"

#include "scan/band_scoring.h"
#include "platform/bytes.h"
#include "platform/platform.h"
#include "scan/scan_record.h"
#include "scan/scan_rows.h"
#include "vornelfocus.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz_support {

using vornelfocus::scan_max_rows;
using vornelfocus::scan_row_bytes;

// The targets' one scan, kept open from run to run as the process-wide one
// would be.
inline vornelfocus::scan_record &fuzz_scan()
{
    static vornelfocus::scan_record scan{};
    return scan;
}

inline bool scan_is_open()
{
    return vornelfocus::scan_is_open(fuzz_scan());
}

// f_set_pos, f_set_pos_tiff and f_set_pos_tiff_sized, on the targets' scan.
inline int finish_if_asked(int finish)
{
    return finish == 1 ? vornelfocus::scan_finish(&fuzz_scan()) : VORNELFOCUS_SCAN_OPEN;
}

inline int scan_lines(int finish, const unsigned short *lines, int samples_per_pixel, int width,
                      int line_count)
{
    int opened = 0;
    if (!vornelfocus::scan_open(&fuzz_scan(), &opened)) {
        return VORNELFOCUS_NO_MEMORY;
    }
    vornelfocus::scan_append_lines(&fuzz_scan(), opened, lines, samples_per_pixel, width,
                                   line_count);
    return finish_if_asked(finish);
}

inline int scan_tiff(int finish, const void *tiff, bool sized, std::size_t size)
{
    int opened = 0;
    if (!vornelfocus::scan_open(&fuzz_scan(), &opened)) {
        return VORNELFOCUS_NO_MEMORY;
    }
    vornelfocus::scan_append_tiff(&fuzz_scan(), opened, static_cast<const unsigned char *>(tiff),
                                  sized, size);
    return finish_if_asked(finish);
}

// Releases a scan left open, unscored, as unloading the library would.
inline void release_scan()
{
    vornelfocus::scan_release(&fuzz_scan());
}

// First byte of row y of the open scan image.
inline unsigned char *scan_row(int y)
{
    return fuzz_scan().image + vornelfocus::header_size +
           scan_row_bytes * static_cast<std::size_t>(y);
}

// Rows the open scan holds, after checking that its header is a started
// scan image's and counts them too.
inline int open_scan_rows()
{
    FUZZ_CHECK(scan_is_open());
    const unsigned char *header = fuzz_scan().image;
    FUZZ_CHECK(vornelfocus::load_i32(header + vornelfocus::offset_bi_width) ==
               vornelfocus::scan_width);
    FUZZ_CHECK(vornelfocus::load_u16(header + vornelfocus::offset_bi_bit_count) == 48);
    const int rows = fuzz_scan().rows;
    FUZZ_CHECK(rows >= 0 && rows <= scan_max_rows);
    FUZZ_CHECK(vornelfocus::load_i32(header + vornelfocus::offset_bi_height) == rows);
    return rows;
}

// Makes the open scan hold rows rows, as earlier calls of the scan would
// have left it (the record's count and the image's alike); what those rows
// hold is not looked at. A target sets it rather than loading the rows, so
// that one run can start from a full scan cheaply.
inline void set_scan_rows(int rows)
{
    FUZZ_CHECK(scan_is_open());
    fuzz_scan().rows = rows;
    vornelfocus::store_i32(fuzz_scan().image + vornelfocus::offset_bi_height, rows);
}

// What a finishing call may answer over rows stored rows.
inline void check_position(int result, int rows)
{
    if (rows < vornelfocus::fewest_scan_rows) {
        FUZZ_CHECK(result == VORNELFOCUS_TOO_SMALL);
    } else {
        FUZZ_CHECK(result >= 0 && result < rows);
    }
}

// The scan state when no scan is open: nothing of it left on the heap.
inline void check_closed(long long live_blocks_before)
{
    FUZZ_CHECK(!scan_is_open());
    FUZZ_CHECK(vornelfocus::heap_live_blocks() == live_blocks_before);
}

// FNV-1a over rows first to first + count - 1 of the open scan image.
inline std::uint64_t hash_rows(int first, int count)
{
    std::uint64_t h = 1469598103934665603ULL;
    const unsigned char *p = scan_row(first);
    for (std::size_t i = 0; i < scan_row_bytes * static_cast<std::size_t>(count); ++i) {
        h = (h ^ p[i]) * 1099511628211ULL;
    }
    return h;
}

} // namespace fuzz_support

#endif
