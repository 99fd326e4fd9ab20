/*
 * Reduces sweeps to error figures and prints them as a table. tally_peers groups the sweeps that
 * carry peer answers by condition into a grid indexed by measure, fit and condition; peer_markdown
 * walks that grid in the same order, so both depend on the same three counts.
 */
#include "peer_report.h"

#include "text.h"

#include <cstdlib>

namespace vfeval {

peer_cells tally_peers(const std::vector<sweep_result> &five)
{
    const std::size_t n = static_cast<std::size_t>(sweep_condition_count());
    peer_cells cells(measure_count,
                     std::vector<std::vector<peer_cell>>(fit_count, std::vector<peer_cell>(n)));
    for (int m = 0; m < measure_count; ++m)
        for (int f = 0; f < fit_count; ++f)
            for (std::size_t c = 0; c < n; ++c) {
                long long sum = 0;
                int count = 0, off = 0;
                for (const sweep_result &r : five) {
                    if (!r.plan.peers || static_cast<std::size_t>(r.plan.condition) != c)
                        continue;
                    const int e = std::abs(r.peers.answer[m][f] - r.truth);
                    sum += e;
                    // The comparison is strict: an error equal to off_limit does not count. With a
                    // limit of 50, errors of 10, 60 and 20 give a mean of 30 and a share of 1/3.
                    off += e > off_limit;
                    ++count;
                }
                peer_cell &cell =
                    cells[static_cast<std::size_t>(m)][static_cast<std::size_t>(f)][c];
                cell.sweeps = count;
                // A condition without sweeps would divide by zero here; its figures stay 0, and so
                // does its sweeps count.
                cell.mean_error = count ? static_cast<double>(sum) / count : 0;
                cell.off_share = count ? static_cast<double>(off) / count : 0;
            }
    return cells;
}

std::string peer_markdown(const peer_cells &cells)
{
    std::string out = "| Measure | Fit |";
    std::string rule = "|---|---|";
    // Heading and rule grow together, because a Markdown table needs as many rule entries as
    // header cells.
    for (int c = 0; c < sweep_condition_count(); ++c) {
        out += std::string(" ") + conditions()[static_cast<std::size_t>(c)].name + " |";
        rule += "---:|";
    }
    out += "\n" + rule + "\n";
    for (int m = 0; m < measure_count; ++m)
        for (int f = 0; f < fit_count; ++f) {
            const bool fixed_method = m == fixed_measure && f == chords_fit;
            const std::string mark = fixed_method ? "**" : "";
            out += "| " + mark + measure_name(m) + mark + " | " + mark + fit_name(f) + mark + " |";
            for (const peer_cell &cell :
                 cells[static_cast<std::size_t>(m)][static_cast<std::size_t>(f)])
                out += " " + mark + fixed(cell.mean_error) + " · " + percent(cell.off_share) +
                       mark + " |";
            out += "\n";
        }
    return out;
}

} // namespace vfeval
