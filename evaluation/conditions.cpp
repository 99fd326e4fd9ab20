#include "conditions.h"

namespace vfeval {

const std::vector<condition> &conditions()
{
    // The names are those of the tables. The last three hold no detail in
    // the measured rows or too little light: a third of their sweeps have
    // the focus beyond an end, where telling the host to extend would be
    // tempting and wrong.
    static const std::vector<condition> list = {
        {"good light", light::good, false, detail::as_is, 0, 16, true},
        {"focus beyond an end", light::good, false, detail::as_is, 3, 12, true},
        {"noisier sensor", light::good, true, detail::as_is, 0, 8, true},
        {"dark (0.4 to 3 %)", light::dark, false, detail::as_is, 0, 6, true},
        {"over-exposed", light::over, false, detail::as_is, 0, 6, true},
        {"very dark, noisier sensor", light::very_dark, true, detail::as_is, 1, 6, false},
        {"detail below the measured rows", light::good, false, detail::below_flat, 1, 6, false},
        {"horizontal edges only", light::good, false, detail::horizontal_edges, 1, 6, false},
    };
    return list;
}

int condition_count()
{
    return static_cast<int>(conditions().size());
}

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
            views->push_back(std::move(v));
        }
    }
    return true;
}

} // namespace vfeval
