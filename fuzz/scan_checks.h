// Checks of the position scan's state that every fuzz target of the scan
// makes after each call.
#ifndef VORNELFOCUS_FUZZ_SCAN_CHECKS_H
#define VORNELFOCUS_FUZZ_SCAN_CHECKS_H

#include "fuzz_input.h"

#include "platform.h"
#include "scan_state.h"

#include <cstdint>
#include <cstring>

namespace fuzz_support {

constexpr int scan_max_rows = 768;
constexpr std::size_t scan_row_bytes = 1536;

inline std::int32_t scan_field(std::size_t offset)
{
    std::int32_t v;
    std::memcpy(&v, vornelfocus::g_scan_image + offset, sizeof v);
    return v;
}

// Rows the open scan holds, after checking that its header is a started
// scan image's.
inline int open_scan_rows()
{
    FUZZ_CHECK(vornelfocus::g_scan_open == 1);
    FUZZ_CHECK(vornelfocus::g_scan_image != nullptr);
    FUZZ_CHECK(scan_field(4) == 256);
    std::uint16_t bits;
    std::memcpy(&bits, vornelfocus::g_scan_image + 14, sizeof bits);
    FUZZ_CHECK(bits == 48);
    const std::int32_t rows = scan_field(8);
    FUZZ_CHECK(rows >= 0 && rows <= scan_max_rows);
    return rows;
}

// What a finishing call may answer over rows stored rows.
inline void check_position(int result, int rows)
{
    if (rows < 192) {
        FUZZ_CHECK(result == -10);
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
    const unsigned char *p =
        vornelfocus::g_scan_image + 40 + scan_row_bytes * static_cast<std::size_t>(first);
    for (std::size_t i = 0; i < scan_row_bytes * static_cast<std::size_t>(count); ++i) {
        h = (h ^ p[i]) * 1099511628211ULL;
    }
    return h;
}

} // namespace fuzz_support

#endif
