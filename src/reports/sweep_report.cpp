// cal_f_peak_report: a sweep of any number of samples, the five of it that
// cal_f_peak takes, its answer on them and the sweep's verdict.
#include "vornelfocus.h"

#include "measures/focus_peak.h"
#include "reports/report_fill.h"
#include "reports/verdict_rules.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vornelfocus {

namespace {

constexpr int five = peak_sample_count;

// Setting order, argument order among equal settings: a total order of the
// samples, so that each one has a single place.
bool before(const int *settings, int a, int b)
{
    return settings[a] < settings[b] || (settings[a] == settings[b] && a < b);
}

// The sample just before (or, with later, just after) at in setting order;
// -1 when there is none. One pass over the samples: no heap, no sort.
int neighbour(const int *settings, int count, int at, bool later)
{
    int found = -1;
    for (int i = 0; i < count; ++i) {
        const bool beyond = later ? before(settings, at, i) : before(settings, i, at);
        if (beyond &&
            (found < 0 || (later ? before(settings, i, found) : before(settings, found, i)))) {
            found = i;
        }
    }
    return found;
}

// The indexes of the samples cal_f_peak takes, in setting order: all of
// them when there are five or fewer; of more, the highest value (the first
// in setting order among equals) and its neighbours, the window of five
// moved inward at the ends. Answers how many were chosen.
int choose_five(const int *settings, const int *values, int count, int used[five])
{
    int best = 0;
    for (int i = 1; i < count; ++i) {
        if (values[i] > values[best] || (values[i] == values[best] && before(settings, i, best))) {
            best = i;
        }
    }
    if (count <= five) {
        // Insertion into setting order.
        for (int i = 0; i < count; ++i) {
            int k = i;
            while (k > 0 && before(settings, i, used[k - 1])) {
                used[k] = used[k - 1];
                --k;
            }
            used[k] = i;
        }
        return count;
    }
    int rank = 0;
    for (int i = 0; i < count; ++i) {
        rank += before(settings, i, best) ? 1 : 0;
    }
    const int half = five / 2;
    int start = rank < half ? 0 : rank - half;
    start = start > count - five ? count - five : start;
    const int at = rank - start;
    used[at] = best;
    for (int k = at - 1; k >= 0; --k) {
        used[k] = neighbour(settings, count, used[k + 1], false);
    }
    for (int k = at + 1; k < five; ++k) {
        used[k] = neighbour(settings, count, used[k - 1], true);
    }
    return five;
}

// One int field of the capture record at index of an array whose records
// lie stride bytes apart.
int capture_field(const vornelfocus_capture_report *captures, std::size_t stride, int index,
                  std::size_t offset)
{
    int value = 0;
    std::memcpy(&value,
                reinterpret_cast<const unsigned char *>(captures) +
                    stride * static_cast<std::size_t>(index) + offset,
                sizeof value);
    return value;
}

// What the used captures say. The records lie as many bytes apart as the
// first one's size says (a host built against another version of the
// record), which must hold the fields read here.
sweep_captures read_captures(const vornelfocus_capture_report *captures, const int used[five],
                             int used_count, int peak_sample)
{
    sweep_captures out{};
    const int stride = captures != nullptr ? report_size(captures) : 0;
    constexpr std::size_t needed = offsetof(vornelfocus_capture_report, next_step) + sizeof(int);
    if (stride < static_cast<int>(needed)) {
        return out;
    }
    const auto step = static_cast<std::size_t>(stride);
    out.given = true;
    for (int k = 0; k < used_count; ++k) {
        const auto warnings = static_cast<unsigned int>(
            capture_field(captures, step, used[k], offsetof(vornelfocus_capture_report, warnings)));
        ++out.count;
        out.dark += (warnings & VORNELFOCUS_WARN_DARK) != 0 ? 1 : 0;
        out.warnings |= warnings;
        if (k == peak_sample) {
            out.peak_known = true;
            out.peak_warnings = warnings;
            out.peak_verdict = capture_field(captures, step, used[k],
                                             offsetof(vornelfocus_capture_report, verdict));
            out.peak_cause = static_cast<unsigned int>(capture_field(
                captures, step, used[k], offsetof(vornelfocus_capture_report, cause)));
            out.peak_next_step = capture_field(captures, step, used[k],
                                               offsetof(vornelfocus_capture_report, next_step));
        }
    }
    return out;
}

void judge(int count, const int *settings, const int *values,
           const vornelfocus_capture_report *captures, vornelfocus_sweep_report *r)
{
    r->count = count;
    for (int k = 0; k < five; ++k) {
        r->used[k] = -1;
    }
    r->peak_index = -1;
    if (count < 1 || settings == nullptr || values == nullptr) {
        r->best_setting = VORNELFOCUS_NO_PEAK;
        apply_ruling(judge_no_samples(), r);
        return;
    }
    r->used_count = choose_five(settings, values, count, r->used);

    // With fewer than five, the rest are unusable samples at the last
    // setting: after every real one in setting order, so never the peak
    // (and before the first one when the peak is the last, below).
    sweep_facts facts{};
    for (int k = 0; k < five; ++k) {
        const int i = r->used[k < r->used_count ? k : r->used_count - 1];
        facts.setting[k] = settings[i];
        facts.value[k] = k < r->used_count ? values[i] : VORNELFOCUS_NO_PEAK;
    }
    focus_peak peak;
    find_focus_peak(facts.setting, facts.value, &peak);
    facts.result = peak.result;
    // A peak at the last real sample must stay an end for cal_f_peak, which
    // returns an end's own setting: there the fills go before the first
    // setting instead, at the far end from the peak. After the last one
    // they would stand beside the peak and pull the answer inward.
    const int fills = five - r->used_count;
    if (fills > 0 && r->used_count > 1 && peak.peak == r->used_count - 1) {
        std::int32_t setting[five], value[five];
        for (int k = 0; k < five; ++k) {
            const bool fill = k < fills;
            setting[k] = settings[r->used[fill ? 0 : k - fills]];
            value[k] = fill ? VORNELFOCUS_NO_PEAK : values[r->used[k - fills]];
        }
        focus_peak at_end;
        find_focus_peak(setting, value, &at_end);
        facts.result = at_end.result;
    }
    r->best_setting = facts.result;
    r->has_peak = peak.peak >= 0 ? 1 : 0;

    // The peak of the shape is the peak cal_f_peak took: the first highest
    // usable value in setting order.
    const int peak_sample = peak.peak;
    const sweep_judgement j =
        judge_sweep(facts, read_captures(captures, r->used, r->used_count, peak_sample));
    apply_ruling(j.v, r);
    r->next_from = j.next_from;
    r->next_to = j.next_to;
    r->confidence_permille = j.confidence_permille;
    r->peak_index = j.peak >= 0 ? r->used[j.peak] : -1;
    r->highest_value = j.highest_value;
    r->lowest_value = j.lowest_value;
    r->ratio_permille = j.ratio_permille;
}

} // namespace

} // namespace vornelfocus

using namespace vornelfocus;

extern "C" {

VORNELFOCUS_API int VORNELFOCUS_CALL cal_f_peak_report(int count, const int *settings,
                                                       const int *values,
                                                       const vornelfocus_capture_report *captures,
                                                       vornelfocus_sweep_report *report)
{
    vornelfocus_sweep_report full{};
    judge(count, settings, values, captures, &full);
    fill_report(report, &full, int_fields_cut(report_size(report), sizeof full));
    return full.best_setting;
}

} // extern "C"
