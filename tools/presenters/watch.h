// What the tool says while it watches a folder a person saves captures
// into: sweep --watch's verdict again each time a capture lands, in a
// short line or as one JSON object a line, and autofocus --watch's request
// for the next capture.
#ifndef VORNELFOCUS_TOOL_PRESENTERS_WATCH_H
#define VORNELFOCUS_TOOL_PRESENTERS_WATCH_H

#include "output/encoder.h"
#include "presenters/sweep.h"
#include "vornelfocus.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vftool {

// The sweep's verdict in a line: "7 captures, new at 1400 (value 5123):
// best setting 1210; confidence 0.78"; with fewer than five, how many
// more are needed. fresh: the indexes (into run.listed) of the captures
// that landed since the verdict before.
std::string sweep_watch_line(const sweep_run &run, const std::vector<std::size_t> &fresh);

// The sweep's document (sweep_document) with "watch": {folder, new: the
// files that landed}, written as one line, and flushed.
void write_sweep_watch_document(json document, const std::string &folder,
                                const std::vector<std::string> &fresh);

// The verdict's line, flushed, so that a person watching sees it at once.
void write_watch_line(const std::string &line);

// "set the focus to 1200 and save a capture into DIR"; with the exposure
// when the step asks for another than the first capture's.
std::string watch_request(const vornelfocus_autofocus_step &step, const std::string &folder);

} // namespace vftool

#endif
