#include "conditions.h"

namespace vfeval {

const std::vector<condition> &conditions()
{
    // The names are those of the tables. The sixth to eighth hold no
    // detail in the measured rows or too little light: a third of their
    // sweeps have the focus beyond an end, where telling the host to extend
    // would be tempting and wrong. Those after them are tried by the loops
    // only (the sweeps' tables and goals keep the eight).
    static const std::vector<condition> list = {
        {"good light", light::good, false, detail::as_is, 0, 16, true, false},
        {"focus beyond an end", light::good, false, detail::as_is, 3, 12, true, false},
        {"noisier sensor", light::good, true, detail::as_is, 0, 8, true, false},
        {"dark (0.4 to 3 %)", light::dark, false, detail::as_is, 0, 6, true, false},
        {"over-exposed", light::over, false, detail::as_is, 0, 6, true, false},
        {"very dark, noisier sensor", light::very_dark, true, detail::as_is, 1, 6, false, false},
        {"detail below the measured rows", light::good, false, detail::below_flat, 1, 6, false,
         false},
        {"horizontal edges only", light::good, false, detail::horizontal_edges, 1, 6, false, false},
        {"1/400 exposure, noisier sensor", light::four_hundredth, true, detail::as_is, 0, 0, false,
         false},
        {"black rows mixed with bright", light::good, false, detail::black_and_bright, 0, 0, true,
         false},
        {"light spreading (over-exposed subject)", light::bright_subject, false,
         detail::bright_subject, 0, 0, true, false},
        {"black rows, detail below", light::good, false, detail::below_black, 0, 0, false, false},
        {"fine texture at focus", light::good, false, detail::fine_texture, 0, 0, true, false},
        {"motor's travel limited", light::good, false, detail::as_is, 1, 0, true, true},
    };
    return list;
}

int condition_count()
{
    return static_cast<int>(conditions().size());
}

int sweep_condition_count()
{
    int count = 0;
    while (count < condition_count() && conditions()[static_cast<std::size_t>(count)].sweeps > 0)
        ++count;
    return count;
}

namespace {

// FNV-1a of the name: the same texture for a view on every machine.
std::uint64_t name_seed(const std::string &name)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return h;
}

} // namespace

bool make_views(const std::string &folder, const std::vector<std::string> &names, bool every_turn,
                std::vector<view> *views, std::string *error)
{
    // The widest defocus disk reaches 35 rows past the last one of a frame.
    constexpr int reach = 36;
    for (const std::string &name : names) {
        scene s;
        if (!load_scene(folder + "/" + name + ".png", &s, error))
            return false;
        for (int turns = 0; turns < 4; turns += every_turn ? 1 : 3) {
            const scene turned = turn_scene(s, turns);
            if (turned.width < 256 || turned.height < measured_rows + reach)
                continue;
            view v;
            v.name = s.name;
            v.quarter_turns = turns;
            const scene top = top_rows(turned, frame_rows + reach);
            v.forms[static_cast<int>(detail::as_is)] = top;
            v.forms[static_cast<int>(detail::below_flat)] =
                top_rows(below_flat_rows(top, flat_rows), frame_rows + reach);
            v.forms[static_cast<int>(detail::horizontal_edges)] = rows_made_constant(top);
            v.forms[static_cast<int>(detail::black_and_bright)] = black_row_bands(top);
            v.forms[static_cast<int>(detail::bright_subject)] =
                with_bright_spots(top, bright_subject_dimming, measured_rows + 2, 16, 64);
            v.forms[static_cast<int>(detail::below_black)] =
                top_rows(below_rows_of(top, flat_rows, 0), frame_rows + reach);
            v.forms[static_cast<int>(detail::fine_texture)] =
                with_fine_texture(top, name_seed(s.name) + static_cast<unsigned>(turns));
            views->push_back(std::move(v));
        }
    }
    return true;
}

} // namespace vfeval
