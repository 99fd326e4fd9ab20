// The one process-wide scan of the exports (f_set_pos and its family), for
// the files of src/ that hold them and the unload hooks alone: tests, fuzz
// targets and benchmarks see it through f_set_pos_report and f_set_pos_copy.
#ifndef VORNELFOCUS_PROCESS_SCAN_H
#define VORNELFOCUS_PROCESS_SCAN_H

#include "scan/scan_record.h"

namespace vornelfocus {

scan_record &process_scan();

// Releases a scan the host left open when it unloads the library, so that
// its image's memory is not lost.
void release_process_scan();

} // namespace vornelfocus

#endif
