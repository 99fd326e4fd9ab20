/*
 * Builds the JSON pieces of a judgement from codes and finished messages, writing null where a
 * part does not apply.
 */
#include "presenters/verdicts.h"

#include "output/wording.h"

namespace vftool {

json warnings_json(const std::vector<worded_warning> &warnings)
{
    // Starting from an array makes an empty list come out as [] and not null.
    json out = json::array();
    for (const worded_warning &w : warnings) {
        out.push_back({{"code", w.code}, {"message", w.message}});
    }
    return out;
}

json cause_json(unsigned int bit, const std::string &message)
{
    if (bit == 0) {
        return nullptr;
    }
    return {{"code", warning_code(bit)}, {"message", message}};
}

json next_step_json(int next_step, const std::string &message, int from, int to)
{
    // For other steps from and to are ignored, so a caller's filler number cannot pass for a
    // setting.
    const bool ranged = next_step == VORNELFOCUS_NEXT_EXTEND_LOWER ||
                        next_step == VORNELFOCUS_NEXT_EXTEND_HIGHER ||
                        next_step == VORNELFOCUS_NEXT_WIDEN || next_step == VORNELFOCUS_NEXT_REFINE;
    json out;
    out["code"] = next_step_code(next_step);
    out["message"] = string_or_null(message);
    out["from"] = ranged ? json(from) : json(nullptr);
    out["to"] = ranged ? json(to) : json(nullptr);
    return out;
}

} // namespace vftool
