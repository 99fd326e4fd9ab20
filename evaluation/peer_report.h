// The fixed method beside the peers: each measure with each fit, per
// condition, over the five-capture sweeps.
#ifndef VORNELFOCUS_EVALUATION_PEER_REPORT_H
#define VORNELFOCUS_EVALUATION_PEER_REPORT_H

#include "sweeps.h"

#include <string>
#include <vector>

namespace vfeval {

struct peer_cell {
    int sweeps = 0;
    double mean_error = 0;
    double off_share = 0; // more than 50 off
};

// cells[measure][fit][condition]
using peer_cells = std::vector<std::vector<std::vector<peer_cell>>>;
peer_cells tally_peers(const std::vector<sweep_result> &five);

std::string peer_markdown(const peer_cells &cells);

} // namespace vfeval

#endif
