/*
 * Gathers samples into a sweep_judgement and lets cal_f_peak_report judge them in place. Both
 * builders fill the parallel vectors first and call judge last, so one index picks the same sample
 * in settings, values and source. source leads from there back to the caller's own numbering,
 * which differs once an unmeasured capture has been left out.
 */
#include "measure/sweep.h"

namespace vftool {

namespace {

void judge(sweep_judgement *s)
{
    s->report.size = sizeof s->report;
    s->result = cal_f_peak_report(static_cast<int>(s->settings.size()), s->settings.data(),
                                  s->values.data(),
                                  s->captures.empty() ? nullptr : s->captures.data(), &s->report);
}

} // namespace

sweep_judgement judge_samples(const std::vector<int> &settings, const std::vector<int> &values)
{
    sweep_judgement s;
    s.settings = settings;
    s.values = values;
    for (std::size_t k = 0; k < settings.size(); ++k) {
        s.source.push_back(k);
    }
    judge(&s);
    return s;
}

sweep_judgement judge_sweep(const std::vector<int> &settings,
                            const std::vector<capture_measurement> &captures)
{
    sweep_judgement s;
    for (std::size_t k = 0; k < captures.size() && k < settings.size(); ++k) {
        if (captures[k].ok) {
            s.settings.push_back(settings[k]);
            s.values.push_back(captures[k].value);
            s.captures.push_back(captures[k].report);
            s.source.push_back(k);
        }
    }
    judge(&s);
    return s;
}

bool is_used(const sweep_judgement &sweep, std::size_t k)
{
    for (const int i : sweep.report.used) {
        // With captures 0, 2 and 3 measured, source is {0, 2, 3}, so a used entry of 1 means
        // capture 2. Entries outside source, negative ones included, match nothing.
        if (i >= 0 && static_cast<std::size_t>(i) < sweep.source.size() &&
            sweep.source[static_cast<std::size_t>(i)] == k) {
            return true;
        }
    }
    return false;
}

std::size_t usable_count(const std::vector<capture_measurement> &captures)
{
    std::size_t n = 0;
    for (const capture_measurement &c : captures) {
        n += c.ok ? 1 : 0;
    }
    return n;
}

} // namespace vftool
