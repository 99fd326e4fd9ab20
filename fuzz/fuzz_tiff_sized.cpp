// The bounded TIFF entry point: the input is a file and, in its last byte,
// the run's options.
//
// The file is appended to a scan that already holds 0 to 768 rows (the
// options choose how many), so the reader and the row loading meet an empty
// scan, one with a little room and a full one. The bounded reader must
// never read outside the block it is given (the sanitizers see every byte
// past it) and must answer with one refusal message or none. A file it
// accepts is then read again by the unbounded entry point over the same
// rows, which must store the very same rows. Some runs also append a
// truncated copy, and a few finish the scan.
//
// The scan stays open from one run to the next, because opening one takes
// a 1.5 MB block and finishing it scores all its bands: most runs pay for
// neither. The finishing runs open a scan of their own with the file
// (the new-scan path) and close it.
#include "fuzz_input.h"
#include "scan_checks.h"

#include "platform/platform.h"
#include "tiff/tiff_read.h"
#include "vornelfocus.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace fuzz_support;

namespace {

// Options byte: bits 0-2 choose the rows already stored, bit 3 adds the
// truncated copy, bits 4-6 all set finish the scan (one run in eight).
// Most runs leave a scan little room, since the rows that the reader
// loads cost the most and any few of them meet the same code: one run in
// four (and every finishing one) starts from an empty scan.
int rows_before_of(std::uint8_t options)
{
    static const int choices[] = {0, 640, 700, 740, 760, scan_max_rows - 1, scan_max_rows, 0};
    return choices[options & 7];
}
bool truncates(std::uint8_t options)
{
    return (options & 8) != 0;
}
bool finishes(std::uint8_t options)
{
    return ((options >> 4) & 7) == 7;
}

// One bounded or unbounded call's refusal message, if any.
struct call_messages {
    vornelfocus::message_sink sink;
    call_messages() { vornelfocus::message_sink_set(&sink); }
    ~call_messages() { vornelfocus::message_sink_set(nullptr); }
    call_messages(const call_messages &) = delete;
    call_messages &operator=(const call_messages &) = delete;
    bool refused() const { return sink.length > 0; }
    // A refusal is told by one of the reader's own messages.
    void check_one_message() const
    {
        FUZZ_CHECK(!sink.truncated);
        if (!refused()) {
            return;
        }
        static const char *const prefixes[] = {"This file isn't TIFF format.\n",
                                               "Too many colors. This file ",
                                               "BitsPerSample: Data Type isn't SHORT. This file ",
                                               "Bit size mis much.",
                                               "This file compressed.",
                                               "This Image is not RGB or normal BW.",
                                               "STRIP_BYTE_COUNTS: format error\n",
                                               "Image planes are not single.\n",
                                               "This file has no StripOffsets for its rows.\n",
                                               "This file's ImageWidth is less than 1.\n",
                                               "TIFF data lies outside the file.\n"};
        bool known = false;
        for (const char *prefix : prefixes) {
            const std::size_t n = std::strlen(prefix);
            known = known || std::strncmp(sink.text, prefix, n) == 0;
        }
        FUZZ_CHECK(known);
    }
};

// The rows one file stored, to compare the unbounded reader's with.
unsigned char g_loaded_rows[scan_row_bytes * scan_max_rows];

// Rows first to first + count - 1 of the scan came from the file: the first,
// the middle and the last of them hold, pixel for pixel, the samples that
// the directory's layout and the column map name.
void check_rows_from_file(const unsigned char *file, std::size_t size, int first, int count)
{
    vornelfocus::tiff_layout layout;
    FUZZ_CHECK(vornelfocus::describe_tiff(file, size, &layout));
    FUZZ_CHECK(layout.has_strip);
    const long long width = layout.info.image_width;
    FUZZ_CHECK(width >= 1 && count <= layout.info.image_length);
    const int rows[] = {0, count / 2, count - 1};
    for (const int j : rows) {
        const unsigned char *stored = scan_row(first + j);
        for (int i = 0; i < vornelfocus::scan_width; ++i) {
            const long long pixel = (static_cast<long long>(i) * (width - 1)) / 256;
            const unsigned long long at =
                layout.strip_offset + 6ULL * (static_cast<unsigned long long>(j) * width + pixel);
            FUZZ_CHECK(at + 6 <= size);
            FUZZ_CHECK(std::memcmp(stored + 6 * i, file + at, 6) == 0);
        }
    }
}

// An open scan holding rows rows.
void open_scan_with(int rows)
{
    if (!scan_is_open()) {
        FUZZ_CHECK(scan_lines(0, nullptr, 3, 0, 0) == VORNELFOCUS_SCAN_OPEN);
    }
    set_scan_rows(rows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > (1u << 22)) {
        return 0;
    }
    const std::uint8_t options = size > 0 ? data[size - 1] : 0;
    const std::size_t file_size = size > 0 ? size - 1 : 0;
    const auto *file = static_cast<const unsigned char *>(data);
    const bool finishing = finishes(options);
    const int before = finishing ? 0 : rows_before_of(options);

    // Blocks alive with no scan open: the scan that the runs keep open
    // holds one block.
    const long long live_closed = vornelfocus::heap_live_blocks() - (scan_is_open() ? 1 : 0);
    if (finishing && scan_is_open()) {
        const int rows = open_scan_rows();
        check_position(scan_lines(1, nullptr, 3, 0, 0), rows);
    }
    if (!finishing) {
        open_scan_with(before);
    }

    bool accepted = false;
    {
        const call_messages messages;
        FUZZ_CHECK(scan_tiff(0, file, true, static_cast<unsigned int>(file_size)) ==
                   VORNELFOCUS_SCAN_OPEN);
        messages.check_one_message();
        accepted = !messages.refused();
    }
    FUZZ_CHECK(vornelfocus::heap_live_blocks() == live_closed + 1);
    const int after = open_scan_rows();
    if (finishing && !accepted) {
        // A refused opening file stores nothing, and the scan is a started,
        // empty one all the same.
        FUZZ_CHECK(after == 0);
    }
    FUZZ_CHECK(after >= before);
    FUZZ_CHECK(accepted || after == before);
    const int loaded = after - before;
    if (loaded > 0) {
        check_rows_from_file(file, file_size, before, loaded);
    }
    std::memcpy(g_loaded_rows, scan_row(before), scan_row_bytes * static_cast<std::size_t>(loaded));

    if (accepted) {
        // Every byte the bounded reader needed lay inside the file, so the
        // unbounded reader, over the same rows, makes the same reads.
        set_scan_rows(before);
        const call_messages messages;
        FUZZ_CHECK(scan_tiff(0, file, false, 0) == VORNELFOCUS_SCAN_OPEN);
        FUZZ_CHECK(!messages.refused());
        FUZZ_CHECK(open_scan_rows() == after);
        FUZZ_CHECK(std::memcmp(scan_row(before), g_loaded_rows,
                               scan_row_bytes * static_cast<std::size_t>(loaded)) == 0);
    }

    if (truncates(options) && file_size > 0) {
        // A prefix in a block of its own, so that a read past the prefix is
        // a read past the block. A refused prefix leaves the scan as it was.
        const std::size_t prefix_size = file_size / 2;
        const std::unique_ptr<std::uint8_t[]> prefix(new std::uint8_t[prefix_size]);
        std::memcpy(prefix.get(), file, prefix_size);
        const int rows = open_scan_rows();
        const std::uint64_t last = rows > 0 ? hash_rows(rows - 1, 1) : 0;
        const call_messages messages;
        FUZZ_CHECK(scan_tiff(2, prefix.get(), true, static_cast<unsigned int>(prefix_size)) ==
                   VORNELFOCUS_SCAN_OPEN);
        messages.check_one_message();
        const int rows_after = open_scan_rows();
        FUZZ_CHECK(rows_after >= rows);
        FUZZ_CHECK(!messages.refused() || rows_after == rows);
        FUZZ_CHECK(rows == 0 || hash_rows(rows - 1, 1) == last);
    }

    if (finishing) {
        const int rows = open_scan_rows();
        check_position(scan_lines(1, nullptr, 3, 0, 0), rows);
        check_closed(live_closed);
    }
    return 0;
}
