// Checks of the position scan's state that every fuzz target of the scan
// makes after each call, in the library's own layout names.
#ifndef VORNELFOCUS_FUZZ_SCAN_CHECKS_H
#define VORNELFOCUS_FUZZ_SCAN_CHECKS_H

#include "fuzz_input.h"

#include "scan/band_scoring.h"
#include "platform/bytes.h"
#include "platform/platform.h"
#include "scan/scan_rows.h"
#include "scan/scan_state.h"
#include "vornelfocus.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz_support {

using vornelfocus::scan_max_rows;
using vornelfocus::scan_row_bytes;

// First byte of row y of the open scan image.
inline unsigned char *scan_row(int y)
{
    return vornelfocus::g_scan_image + vornelfocus::header_size +
           scan_row_bytes * static_cast<std::size_t>(y);
}

// Rows the open scan holds, after checking that its header is a started
// scan image's.
inline int open_scan_rows()
{
    FUZZ_CHECK(vornelfocus::g_scan_open == 1);
    FUZZ_CHECK(vornelfocus::g_scan_image != nullptr);
    const unsigned char *header = vornelfocus::g_scan_image;
    FUZZ_CHECK(vornelfocus::load_i32(header + vornelfocus::offset_bi_width) ==
               vornelfocus::scan_width);
    FUZZ_CHECK(vornelfocus::load_u16(header + vornelfocus::offset_bi_bit_count) == 48);
    const std::int32_t rows = vornelfocus::load_i32(header + vornelfocus::offset_bi_height);
    FUZZ_CHECK(rows >= 0 && rows <= scan_max_rows);
    return rows;
}

// Makes the open scan hold rows rows, as earlier calls of the scan would
// have left it: the header's count is the one count of stored rows, and
// what those rows hold is not looked at. A target sets it rather than
// loading the rows, so that one run can start from a full scan cheaply.
inline void set_scan_rows(int rows)
{
    FUZZ_CHECK(vornelfocus::g_scan_open == 1);
    vornelfocus::store_i32(vornelfocus::g_scan_image + vornelfocus::offset_bi_height, rows);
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
    FUZZ_CHECK(vornelfocus::g_scan_open == 0);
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
