// The bounded TIFF entry point through whole scans: the input is the file.
//
// One run opens a scan with the file, appends a truncated copy of it and the
// file again, and finishes; a file that was loaded is then read once more by
// the unbounded entry point, which must store the very same rows. The
// bounded reader must never read outside the block it is given (the
// sanitizers see every byte past it), and the scan must stay a valid scan
// image whatever the file holds.
#include "fuzz_input.h"
#include "scan_checks.h"

#include "vornelfocus.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace fuzz_support;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > (1u << 22)) {
        return 0;
    }
    const auto file_size = static_cast<unsigned int>(size);
    if (vornelfocus::g_scan_open == 1) {
        f_set_pos(1, nullptr, 3, 0, 0);
    }
    const long long live_before = vornelfocus::heap_live_blocks();

    FUZZ_CHECK(f_set_pos_tiff_sized(0, data, file_size) == 0);
    const int loaded = open_scan_rows();
    const std::uint64_t loaded_hash = hash_rows(0, loaded);

    // A prefix in a block of its own, so that a read past the prefix is a
    // read past the block.
    const std::size_t prefix_size = size / 2;
    const std::unique_ptr<std::uint8_t[]> prefix(new std::uint8_t[prefix_size]);
    if (prefix_size > 0) {
        std::memcpy(prefix.get(), data, prefix_size);
    }
    FUZZ_CHECK(f_set_pos_tiff_sized(2, prefix.get(), static_cast<unsigned int>(prefix_size)) == 0);
    const int after_prefix = open_scan_rows();
    FUZZ_CHECK(after_prefix >= loaded);

    FUZZ_CHECK(f_set_pos_tiff_sized(0, data, file_size) == 0);
    const int after_again = open_scan_rows();
    if (loaded > 0) {
        // The same file appended after after_prefix rows stores its first
        // rows again, as many as still fit.
        const int room = scan_max_rows - after_prefix;
        const int expected = loaded < room ? loaded : room;
        FUZZ_CHECK(after_again - after_prefix == expected);
        if (expected == loaded) {
            FUZZ_CHECK(hash_rows(after_prefix, expected) == loaded_hash);
        }
    }
    check_position(f_set_pos(1, nullptr, 3, 0, 0), after_again);
    check_closed(live_before);

    if (loaded > 0) {
        // The bounded reader accepted the file and every byte it needed lay
        // inside it: the unbounded reader makes exactly the same reads.
        FUZZ_CHECK(f_set_pos_tiff(0, data) == 0);
        FUZZ_CHECK(open_scan_rows() == loaded);
        FUZZ_CHECK(hash_rows(0, loaded) == loaded_hash);
        f_set_pos(1, nullptr, 3, 0, 0);
        check_closed(live_before);
    }
    return 0;
}
