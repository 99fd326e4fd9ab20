// The pictures of docs/accuracy.md and the README's section "How well it
// finds focus", drawn on the tool's canvas (cairo): the loops' picture, the
// verdicts' picture (the share of failures per condition, flagged or called
// clear, and every sweep's error against its confidence figure) and the
// peers' picture (each measure and fit per condition).
#ifndef VORNELFOCUS_EVALUATION_CHART_H
#define VORNELFOCUS_EVALUATION_CHART_H

#include "loop_runs.h"
#include "peer_report.h"
#include "sweeps.h"

#include <string>
#include <vector>

namespace vfeval {

bool draw_accuracy_picture(const std::string &path, const std::vector<sweep_result> &results,
                           std::string *error);

bool draw_peers_picture(const std::string &path, const peer_cells &cells, std::string *error);

// The loops' picture: per condition, the share of runs within 50 of focus
// of the library's run with each measure, the best peer loop and the
// example loop of 1.1, and the share moved to a wrong setting.
bool draw_loops_picture(const std::string &path, const std::vector<loop_result> &loops,
                        std::string *error);

} // namespace vfeval

#endif
