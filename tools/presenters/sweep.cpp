#include "presenters/sweep.h"

#include "presenters/capture.h"

namespace vftool {

std::string headline_of(const sweep_judgement &sweep)
{
    return sweep_headline(sweep.report, sweep.captures.empty() ? nullptr : sweep.captures.data(),
                          sweep.settings);
}

bool sweep_failed(const sweep_judgement &sweep)
{
    return sweep.report.verdict == VORNELFOCUS_VERDICT_FAILED;
}

std::vector<worded_warning> own_warnings(const sweep_judgement &sweep)
{
    return sweep_warnings(sweep.report, sweep.settings);
}

std::string confidence_line(const vornelfocus_sweep_report &report)
{
    return "confidence: " + confidence_figure(report.confidence_permille) + " (" +
           confidence_words(report.confidence_permille) + ")";
}

void add_sweep_fields(const sweep_judgement &sweep, json *document)
{
    const vornelfocus_sweep_report &r = sweep.report;
    json &out = *document;
    out["best_setting"] = r.has_peak != 0 ? json(sweep.result) : json(nullptr);
    out["has_peak"] = r.has_peak != 0;
    out["verdict"] = verdict_name(r.verdict);
    out["cause"] = cause_json(
        r.cause, sweep_cause_phrase(r, sweep.captures.empty() ? nullptr : sweep.captures.data(),
                                    sweep.settings));
    out["next_step"] = next_step_json(r.next_step, next_step_message(r), r.next_from, r.next_to);
    out["headline"] = headline_of(sweep);
    out["confidence"] = r.has_peak != 0 ? json(r.confidence_permille / 1000.0) : json(nullptr);
    out["confidence_permille"] = r.has_peak != 0 ? json(r.confidence_permille) : json(nullptr);
    out["confidence_words"] =
        r.has_peak != 0 ? json(confidence_words(r.confidence_permille)) : json(nullptr);
    out["ratio"] = r.ratio_permille > 0 ? json(r.ratio_permille / 1000.0) : json(nullptr);
    out["warnings"] = warnings_json(own_warnings(sweep));
}

std::string sweep_warnings_help()
{
    return "Warnings of the sweep (values in setting order):\n"
           "  flat             highest / lowest value below " +
           ratio_of_permille(VORNELFOCUS_LIMIT_FLAT_PERMILLE) +
           "\n"
           "  weak_peak        highest / lowest value below " +
           ratio_of_permille(VORNELFOCUS_LIMIT_WEAK_PERMILLE) +
           "\n"
           "  at_end           the highest value at the first or last setting\n"
           "  tie              two or more captures share the highest value\n"
           "  not_single_peak  the values do not rise and fall once: they fall by more\n"
           "                   than " +
           percent_of_permille(VORNELFOCUS_LIMIT_WIGGLE_PERMILLE) +
           " % of the highest value, then rise again by more\n"
           "                   than that\n"
           "  few_samples      fewer than three usable values (above -9999): nothing to\n"
           "                   interpolate between\n"
           "  all_zero         every value is 0 (saturated or no detail)\n"
           "The library judges the sweep (verdict): clear, doubtful (act with care, or\n"
           "take the next step first) or failed (the setting means nothing: do not\n"
           "move there); when not clear, the output leads with the verdict, its main\n"
           "cause and the next step (extend the sweep below or above, raise or lower\n"
           "the exposure, measure another region, sweep wider, or refine around the\n"
           "best setting at half the step, with the range to cover).\n"
           "Confidence: 1 - (the higher of the two end values) / (the highest value)\n"
           "over the five used: 0 when the peak is at an end, near 1 when both ends\n"
           "lie far below it; its words say what the range means.\n";
}

} // namespace vftool
