// The peers' picture: one row a measure and fit, one column a condition;
// each cell coloured by the share of sweeps more than 50 off and holding
// the mean error.
#include "chart.h"

#include "canvas.h" // the tool's canvas
#include "text.h"

#include <algorithm>
#include <cmath>

namespace vfeval {

namespace {

using vftool::colour;
constexpr colour ink{0.15, 0.15, 0.18};
constexpr colour mark{0.10, 0.10, 0.12};
// The two ends of the scale that shade() blends between, channel by channel.
constexpr colour none_off{0.93, 0.95, 0.97};
constexpr colour all_off{0.80, 0.12, 0.15};

// Columns start at label_width and take cell_width each: eight of them end at 380 + 8 * 96 = 1148,
// inside this width, and a ninth would not fit.
constexpr int picture_width = 1160;
constexpr double label_width = 380, cell_width = 96, cell_height = 17, header_height = 64;

// Blends from none_off to all_off. Clamping first keeps the root real and the channels between the
// two ends. A share of 0.04 gives t = 0.2, so green falls from 0.95 to 0.784, where a linear scale
// would reach only about 0.917.
colour shade(double share)
{
    // Square root, so that a few per cent already show.
    const double t = std::sqrt(std::clamp(share, 0.0, 1.0));
    return {none_off.r + (all_off.r - none_off.r) * t, none_off.g + (all_off.g - none_off.g) * t,
            none_off.b + (all_off.b - none_off.b) * t};
}

} // namespace

// Expects cells in the shape tally_peers builds, with an entry for every measure, fit and
// condition, since the loops index it without checking. The drawing runs down the page, with y
// carrying the position from row to row.
bool draw_peers_picture(const std::string &path, const peer_cells &cells, std::string *error)
{
    return vftool::write_picture(
        path, picture_width,
        [&](cairo_t *cr) {
            vftool::set_font(cr, 14, true);
            vftool::draw_text(cr, 10, 22,
                              "Peers on the same five captures: share more than 50 off (colour) "
                              "and mean error (number), per condition",
                              ink);
            const double top = 30 + header_height;
            vftool::set_font(cr, 10);
            for (int c = 0; c < sweep_condition_count(); ++c) {
                const double x = label_width + c * cell_width;
                vftool::draw_wrapped(cr, x + 3, top - header_height + 22, cell_width - 6, 12,
                                     conditions()[static_cast<std::size_t>(c)].name, ink);
            }
            double y = top;
            for (int m = 0; m < measure_count; ++m) {
                for (int f = 0; f < fit_count; ++f) {
                    const bool fixed_method = m == fixed_measure && f == chords_fit;
                    // Set anew on every row, so the bold of the fixed method's row does not carry
                    // over to the next.
                    vftool::set_font(cr, 10, fixed_method);
                    // The measure's name stands only on the first row of its group; the rows below
                    // show the fit alone.
                    vftool::draw_text(cr, label_width - 8, y + 12,
                                      std::string(f == 0 ? measure_name(m) : "") + "   " +
                                          fit_name(f),
                                      ink, vftool::align::right);
                    for (int c = 0; c < sweep_condition_count(); ++c) {
                        const peer_cell &cell =
                            cells[static_cast<std::size_t>(m)][static_cast<std::size_t>(f)]
                                 [static_cast<std::size_t>(c)];
                        const double x = label_width + c * cell_width;
                        vftool::fill_rectangle(cr, x, y, cell_width - 2, cell_height - 2,
                                               shade(cell.off_share));
                        // Above a share of 0.45 the shade is a strong red (green channel below
                        // 0.4), on which the dark ink would be hard to read.
                        vftool::draw_text(cr, x + cell_width / 2, y + 12, fixed(cell.mean_error),
                                          cell.off_share > 0.45 ? colour{1, 1, 1} : ink,
                                          vftool::align::centre);
                    }
                    if (fixed_method) {
                        const double right = label_width + sweep_condition_count() * cell_width;
                        // The fill is 2 short of the cell's height, and both lines run in such
                        // gaps, at y - 1 and y + 16. The next row's fill starts at y + 17 and so
                        // leaves the lower line visible.
                        vftool::draw_line(cr, 10, y - 1, right, y - 1, 1.5, mark);
                        vftool::draw_line(cr, 10, y + cell_height - 1, right, y + cell_height - 1,
                                          1.5, mark);
                    }
                    y += cell_height;
                }
                y += 5;
            }
            vftool::set_font(cr, 10);
            vftool::draw_text(cr, 10, y + 14,
                              "The fixed method's row is framed. White to red: none to all of "
                              "the sweeps more than 50 settings off (square-root scale).",
                              ink);
            // The depth reached, 12 below the note's baseline, so it follows the number of rows
            // drawn.
            return y + 26;
        },
        error);
}

} // namespace vfeval
