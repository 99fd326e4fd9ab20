// A position scan that owns its state: the scan image while the scan is
// open, the rows stored in it, what the protocol saw, and the last finished
// scan's scoring. The exports keep one process-wide scan (process_scan.h);
// a test, a fuzz target or a benchmark may run a record of its own.
#ifndef VORNELFOCUS_SCAN_RECORD_H
#define VORNELFOCUS_SCAN_RECORD_H

#include "vornelfocus.h"

#include "scan/band_scoring.h"

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

// What the protocol saw of the open scan, counted from the call that opened
// it: lines offered after it held 768 rows (raw lines and TIFF rows alike),
// TIFF files refused, and the last refusal's VORNELFOCUS_TIFF_ code. Each
// count stops at the largest int.
struct scan_tally {
    int lines_dropped;
    int tiff_refused;
    int last_refusal;
};

// The last finished scan: the finishing call's result (line) and scoring
// (scores is set only when line is not -10), the rows and width scored, and
// its tally. Kept in the record, so the report takes no heap.
struct finished_scan {
    int has_scan; // 0 until a scan has finished
    int line;
    int rows;
    int width;
    scan_tally tally;
    band_scores scores;
};

// A scan, open from the call that takes its image from the heap to the one
// that finishes it. A record of all zeros is a closed scan that has never
// finished.
struct scan_record {
    unsigned char *image; // the scan image while the scan is open, else null
    int rows;             // rows stored in it so far, 0 to 768
    scan_tally tally;     // of the open scan
    finished_scan last;   // of the last finished scan
};

inline bool scan_is_open(const scan_record &scan)
{
    return scan.image != nullptr;
}

// Opens the scan if it is closed: takes the scan image from the heap and
// starts it with no rows and a fresh tally. *opened is 1 when this call
// opened it, else 0. false when the heap refuses the image: the scan stays
// closed and nothing else changes.
bool scan_open(scan_record *scan, int *opened);

// Appends to an open scan, as f_set_pos reads raw lines (and counts the
// lines beyond 768 rows) ...
void scan_append_lines(scan_record *scan, int opened, const std::uint16_t *lines,
                       int samples_per_pixel, int width, int line_count);

// ... and as f_set_pos_tiff (sized false) or f_set_pos_tiff_sized (size
// bytes) read a file, counting a refusal or the rows beyond room.
void scan_append_tiff(scan_record *scan, int opened, const unsigned char *tiff, bool sized,
                      std::size_t size);

// Finishes an open scan: scores its rows as f_set_pos_cal does, keeps the
// scoring as the last finished scan, releases the image and returns the
// result (the focus line, or -10).
int scan_finish(scan_record *scan);

// Releases the image of a scan that was never finished and closes it; the
// last finished scan stays. A closed scan is left as it is.
void scan_release(scan_record *scan);

// Copies an open scan's image (a whole 40-byte header and the rows stored)
// into image when size bytes hold it, and returns the bytes it needs; 0 for
// a closed scan.
int scan_copy(const scan_record &scan, vornelfocus_image_header *image, unsigned int size);

} // namespace vornelfocus

#endif
