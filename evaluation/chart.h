// The pictures of the README's section "How well it finds focus", drawn
// on the tool's canvas (cairo): the verdicts' picture (the share of
// failures per condition, flagged or called clear, and every sweep's error
// against its confidence figure) and the peers' picture (each measure and
// fit per condition).
#ifndef VORNELFOCUS_EVALUATION_CHART_H
#define VORNELFOCUS_EVALUATION_CHART_H

#include "peer_report.h"
#include "sweeps.h"

#include <string>
#include <vector>

namespace vfeval {

bool draw_accuracy_picture(const std::string &path, const std::vector<sweep_result> &results,
                           std::string *error);

bool draw_peers_picture(const std::string &path, const peer_cells &cells, std::string *error);

} // namespace vfeval

#endif
