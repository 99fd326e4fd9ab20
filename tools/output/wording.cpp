/*
 * Puts the library's report records into English: short codes for scripts, one-line messages for
 * each warning bit, cause phrases, next steps and headlines. A headline joins the verdict's name,
 * the main cause and the advice, then ends with the figure or says that it means nothing. The list
 * builders split a warnings mask into single bits and pair each bit's code with its message.
 * Causes without a short phrase of their own fall back to the longer warning message. The
 * functions keep no state, so they can be called in any order.
 */
#include "output/wording.h"

#include <cstdio>

namespace vftool {

namespace {

// Rounds to the given number of decimals. snprintf never writes past the buffer, so a very long
// number would be cut short and not overrun it.
std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Takes the widest standard signed type, so int fields convert without loss and one helper serves
// them all.
std::string num(long long value)
{
    return std::to_string(value);
}

std::string range(int from, int to)
{
    // Appended, not added: g++ 12 warns wrongly (restrict) of "(" + a temporary.
    std::string text = "(";
    // The bounds are printed in the order given and are not sorted: 800 and 1000 give "(800 to
    // 1000)".
    text += num(from);
    text += " to ";
    text += num(to);
    text += ")";
    return text;
}

// The setting of the record's index k into the caller's settings, or
// nothing for a fill.
bool setting_at(const std::vector<int> &settings, int k, int *setting)
{
    // A negative index or one past the end of settings leaves *setting untouched, so the caller
    // has to test the result before using the number.
    if (k < 0 || static_cast<std::size_t>(k) >= settings.size()) {
        return false;
    }
    *setting = settings[static_cast<std::size_t>(k)];
    return true;
}

// Whether the highest value of the sweep stands at its first used setting
// (else at its last): the first used index holds it.
bool peak_at_first(const vornelfocus_sweep_report &sweep)
{
    // The first test keeps a record without a peak from matching: with peak_index and used[0] both
    // -1, the comparison alone would say that the peak stands at the first setting.
    return sweep.peak_index >= 0 && sweep.peak_index == sweep.used[0];
}

// The setting at the end of the sweep where its highest value stands.
std::string end_setting(const vornelfocus_sweep_report &sweep, const std::vector<int> &settings)
{
    int setting = 0;
    if (peak_at_first(sweep)) {
        return setting_at(settings, sweep.used[0], &setting) ? num(setting) : "?";
    }
    // Unused slots at the end of used hold no valid index, so the walk goes backwards to the last
    // one that leads to a setting: with used ending in 2, -1, -1 it returns settings[2].
    for (int k = VORNELFOCUS_PEAK_SAMPLES - 1; k >= 0; --k) {
        if (setting_at(settings, sweep.used[k], &setting)) {
            return num(setting);
        }
    }
    // No index led to a setting, for instance because settings is empty; the message then shows a
    // question mark in place of a number.
    return "?";
}

// The capture that speaks for the sweep's capture causes: the one of the
// highest value, else the first used.
const vornelfocus_capture_report *speaking_capture(const vornelfocus_sweep_report &sweep,
                                                   const vornelfocus_capture_report *captures)
{
    // Callers may have no capture reports. They then get null here too and leave the figures in
    // brackets out of their phrase.
    if (captures == nullptr) {
        return nullptr;
    }
    // Without a peak the first used index stands in. The result is checked against count before
    // the array is indexed, because used[0] may be a fill as well.
    const int k = sweep.peak_index >= 0 ? sweep.peak_index : sweep.used[0];
    return k >= 0 && k < sweep.count ? &captures[k] : nullptr;
}

// "; " and then what follows, or nothing.
std::string then(const std::string &text)
{
    // Headlines put this between the cause and the next step. An empty step adds nothing, so no
    // colon is left hanging in front of the closing part.
    return text.empty() ? std::string() : ": " + text;
}

} // namespace

// A per-mille figure as a percentage: 900 -> "90", 905 -> "90.5".
std::string percent_of_permille(int permille)
{
    // The remainder decides whether a decimal is shown: 10 gives "1", while 5 gives "0.5".
    return permille % 10 == 0 ? num(permille / 10) : fixed(permille / 10.0, 1);
}

// A ratio kept in thousandths, with two decimals: 1100 -> "1.10".
std::string ratio_of_permille(int permille)
{
    // The figure is rounded for display, so 1096 and 1100 both read "1.10"; the text is not meant
    // for comparing.
    return fixed(permille / 1000.0, 2);
}

// Returns a string literal, which the caller must not free and may keep for as long as the program
// runs.
const char *verdict_name(int verdict)
{
    switch (verdict) {
    case VORNELFOCUS_VERDICT_CLEAR:
        return "clear";
    case VORNELFOCUS_VERDICT_DOUBTFUL:
        return "doubtful";
    case VORNELFOCUS_VERDICT_FAILED:
        return "failed";
    default:
        return "unknown";
    }
}

// As with verdict_name, the result is a literal. It names the step only; the wording with its
// figures comes from the message functions below.
const char *next_step_code(int next_step)
{
    switch (next_step) {
    case VORNELFOCUS_NEXT_NONE:
        return "none";
    case VORNELFOCUS_NEXT_EXTEND_LOWER:
        return "extend_lower";
    case VORNELFOCUS_NEXT_EXTEND_HIGHER:
        return "extend_higher";
    case VORNELFOCUS_NEXT_RAISE_EXPOSURE:
        return "raise_exposure";
    case VORNELFOCUS_NEXT_LOWER_EXPOSURE:
        return "lower_exposure";
    case VORNELFOCUS_NEXT_MOVE_REGION:
        return "move_region";
    case VORNELFOCUS_NEXT_WIDEN:
        return "widen";
    case VORNELFOCUS_NEXT_REFINE:
        return "refine";
    default:
        return "unknown";
    }
}

// Expects exactly one bit. A mask with two bits set matches no case and gives "unknown", so
// callers split a mask with warning_bits first.
const char *warning_code(unsigned int bit)
{
    switch (bit) {
    case VORNELFOCUS_WARN_CLIPPED:
        return "clipped";
    case VORNELFOCUS_WARN_DARK:
        return "dark";
    case VORNELFOCUS_WARN_NO_DETAIL:
        return "no_detail";
    case VORNELFOCUS_WARN_FEW_ROWS:
        return "few_rows";
    case VORNELFOCUS_WARN_TOO_NARROW:
        return "too_narrow";
    case VORNELFOCUS_WARN_NO_MEMORY:
        return "no_memory";
    case VORNELFOCUS_WARN_SAMPLES:
        return "samples";
    case VORNELFOCUS_WARN_BITS:
        return "bits";
    case VORNELFOCUS_WARN_FLAT:
        return "flat";
    case VORNELFOCUS_WARN_WEAK_PEAK:
        return "weak_peak";
    case VORNELFOCUS_WARN_AT_END:
        return "at_end";
    case VORNELFOCUS_WARN_TIE:
        return "tie";
    case VORNELFOCUS_WARN_NOT_SINGLE_PEAK:
        return "not_single_peak";
    case VORNELFOCUS_WARN_FEW_SAMPLES:
        return "few_samples";
    case VORNELFOCUS_WARN_ALL_ZERO:
        return "all_zero";
    case VORNELFOCUS_WARN_NO_SHARP_BAND:
        return "no_sharp_band";
    case VORNELFOCUS_WARN_TOO_FEW_ROWS:
        return "too_few_rows";
    case VORNELFOCUS_WARN_LINES_DROPPED:
        return "lines_dropped";
    case VORNELFOCUS_WARN_TIFF_REFUSED:
        return "tiff_refused";
    default:
        return "unknown";
    }
}

std::vector<unsigned int> warning_bits(unsigned int warnings)
{
    std::vector<unsigned int> bits;
    // Shifting the highest bit out of an unsigned value gives 0, which ends the loop after each
    // bit has been tested once. A mask of 10 gives 2 and then 8; a mask of 0 gives an empty list.
    for (unsigned int bit = 1; bit != 0; bit <<= 1) {
        if ((warnings & bit) != 0) {
            bits.push_back(bit);
        }
    }
    return bits;
}

// The figures come from the record and the limits from the header's constants, so a changed limit
// shows up in the text by itself. A bit without a wording here still gives a line, made from its
// code.
std::string capture_warning_message(unsigned int bit, const vornelfocus_capture_report &c)
{
    switch (bit) {
    case VORNELFOCUS_WARN_CLIPPED:
        // Per mille divided by ten is a percentage: 123 reads "12.3 %". The decimal is kept even
        // for whole numbers, unlike the limit quoted after it.
        return fixed(c.clipped_permille / 10.0, 1) +
               " % of the green samples in the measured rows are at 65535 (more than " +
               percent_of_permille(VORNELFOCUS_LIMIT_CLIPPED_PERMILLE) +
               " %): clipped areas spread as focus is lost, which can make the value rise with "
               "blur";
    case VORNELFOCUS_WARN_DARK:
        return "the mean green sample in the measured rows is " + num(c.mean_green) +
               " of 65535 (below " + num(VORNELFOCUS_LIMIT_DARK_MEAN) +
               "): too dark, noise swamps the focus value";
    case VORNELFOCUS_WARN_NO_DETAIL:
        // The limit is a percentage of the noise value and not of full scale, so the message
        // quotes the value, the noise value and the percentage together; a reader needs all three
        // to follow the judgement.
        return "no detail between neighbouring columns in the measured rows beyond the "
               "capture's own noise (value " +
               num(c.value) + ", noise alone gives " + num(c.noise_value) +
               "; the value must exceed " + num(VORNELFOCUS_LIMIT_NOISE_PERCENT) +
               " % of that): the measure compares neighbouring columns of the first " +
               num(VORNELFOCUS_MEASURED_ROWS) +
               " rows, so horizontal edges and rows below them do not count (--roi measures "
               "another part)";
    case VORNELFOCUS_WARN_FEW_ROWS:
        return "the image has " + num(c.height) + " rows, fewer than the " +
               num(VORNELFOCUS_MEASURED_ROWS) + " the focus value measures";
    case VORNELFOCUS_WARN_TOO_NARROW:
        // false selects "the image" as the subject; the wording for a region is left to callers of
        // too_narrow_message that know one was measured.
        return too_narrow_message(c.width, false);
    case VORNELFOCUS_WARN_NO_MEMORY:
        return "the library could not get memory for its working buffer (result " +
               num(VORNELFOCUS_NO_MEMORY) + ")";
    default:
        return std::string("warning ") + warning_code(bit);
    }
}

// The settings are needed only for the warning about a peak at an end, where an index of the
// record has to be turned back into the caller's number. The other messages use the sweep record
// alone.
std::string sweep_warning_message(unsigned int bit, const vornelfocus_sweep_report &s,
                                  const std::vector<int> &settings)
{
    switch (bit) {
    case VORNELFOCUS_WARN_FLAT:
        // Both ratios are kept in thousandths and go through the same helper, so the figure and
        // its limit are shown with the same two decimals.
        return "no clear peak: the highest value is only " + ratio_of_permille(s.ratio_permille) +
               " times the lowest (below " + ratio_of_permille(VORNELFOCUS_LIMIT_FLAT_PERMILLE) +
               "), which noise alone gives";
    case VORNELFOCUS_WARN_WEAK_PEAK:
        return "a weak peak: the highest value is " + ratio_of_permille(s.ratio_permille) +
               " times the lowest (below " + ratio_of_permille(VORNELFOCUS_LIMIT_WEAK_PERMILLE) +
               ")";
    case VORNELFOCUS_WARN_AT_END: {
        // Which way to extend only when that is the next step: a sweep of
        // dark captures is not to be extended.
        const std::string p = end_setting(s, settings);
        const bool first = peak_at_first(s);
        std::string text = std::string("the highest value is at the ") +
                           (first ? "first" : "last") + " setting (" + p +
                           "): the focus may lie beyond it";
        if (s.next_step == VORNELFOCUS_NEXT_EXTEND_LOWER ||
            s.next_step == VORNELFOCUS_NEXT_EXTEND_HIGHER) {
            // The direction follows the end where the peak stands, and the setting named before is
            // repeated as the bound. With the peak at the first setting, 1000, the line ends "the
            // focus may lie beyond it; extend the sweep below 1000".
            text += first ? "; extend the sweep below " : "; extend the sweep above ";
            text += p;
        }
        return text;
    }
    case VORNELFOCUS_WARN_TIE:
        return "two or more captures share the highest value (" + num(s.highest_value) +
               "): the peak is not clear";
    case VORNELFOCUS_WARN_NOT_SINGLE_PEAK:
        return "the values do not rise and fall once in setting order (a fall and a rise again, "
               "each of more than " +
               percent_of_permille(VORNELFOCUS_LIMIT_WIGGLE_PERMILLE) +
               " % of the highest value): more than one peak, or noise";
    case VORNELFOCUS_WARN_FEW_SAMPLES:
        return "fewer than three of the samples used have a usable value (above " +
               num(VORNELFOCUS_NO_PEAK) +
               "): the setting is not interpolated from a peak and means nothing";
    case VORNELFOCUS_WARN_ALL_ZERO:
        return "every value is 0: the captures are saturated or hold no detail between columns, "
               "and the setting means nothing";
    // sweep_warnings masks out this bit and the three after it, so these wordings serve callers
    // that pass such a bit themselves. They carry no figures because those differ from capture to
    // capture.
    case VORNELFOCUS_WARN_CLIPPED:
        return "captures used are clipped (see their own warnings)";
    case VORNELFOCUS_WARN_DARK:
        return "captures used are too dark (see their own warnings)";
    case VORNELFOCUS_WARN_NO_DETAIL:
        return "captures used hold no detail beyond their own noise (see their own warnings)";
    case VORNELFOCUS_WARN_FEW_ROWS:
        return "captures used have fewer than the " + num(VORNELFOCUS_MEASURED_ROWS) +
               " rows the focus value measures";
    default:
        return std::string("warning ") + warning_code(bit);
    }
}

std::string scan_warning_message(unsigned int bit, const vornelfocus_scan_report &s)
{
    switch (bit) {
    case VORNELFOCUS_WARN_NO_SHARP_BAND: {
        // The chosen band may lie outside the table, so it is checked before it is used as an
        // index; the sharpness then reads 0.0.
        const bool scored = s.chosen_band >= 0 && s.chosen_band < VORNELFOCUS_BAND_COUNT;
        const double sharpness = scored ? s.bands[s.chosen_band].sharpness : 0.0;
        return "the chosen band is not sharper than the mean of the bands (sharpness " +
               fixed(sharpness, 1) + ", mean " + fixed(s.sharpness_threshold, 1) +
               "): no band stands out, and the line is the window's choice, not a sharp line";
    }
    case VORNELFOCUS_WARN_TOO_FEW_ROWS:
        return "the scan holds " + num(s.rows) + " rows, fewer than the " +
               num(VORNELFOCUS_SCAN_FEWEST_ROWS) + " it needs (result " +
               num(VORNELFOCUS_TOO_SMALL) + ")";
    case VORNELFOCUS_WARN_LINES_DROPPED:
        return num(s.lines_dropped) + " lines offered after the scan held " +
               num(VORNELFOCUS_SCAN_MAX_ROWS) + " rows were dropped";
    case VORNELFOCUS_WARN_TIFF_REFUSED:
        // Noun and verb change together: 1 gives "1 TIFF file was refused", 3 gives "3 TIFF files
        // were refused".
        return num(s.tiff_refused) + " TIFF file" + (s.tiff_refused == 1 ? " was" : "s were") +
               " refused by the reader and left out of the scan";
    default:
        return std::string("warning ") + warning_code(bit);
    }
}

// Takes the bare step because these wordings need no figure from a record. That lets the sweep and
// scan versions fall back to it. Steps it does not word, such as the sweep-only ones, give an
// empty string, which the headlines leave out.
std::string capture_next_step_message(int next_step)
{
    switch (next_step) {
    case VORNELFOCUS_NEXT_RAISE_EXPOSURE:
        return "raise the exposure";
    case VORNELFOCUS_NEXT_LOWER_EXPOSURE:
        return "lower the exposure";
    case VORNELFOCUS_NEXT_MOVE_REGION:
        return "measure another region (--roi), one with detail between columns in its first " +
               num(VORNELFOCUS_MEASURED_ROWS) + " rows";
    default:
        return std::string();
    }
}

std::string next_step_message(const vornelfocus_sweep_report &s)
{
    switch (s.next_step) {
    case VORNELFOCUS_NEXT_EXTEND_LOWER:
        // Going lower, the upper bound of the new range is the one quoted after "below".
        return "extend the sweep below " + num(s.next_to) + " " + range(s.next_from, s.next_to);
    case VORNELFOCUS_NEXT_EXTEND_HIGHER:
        // Going higher, it is the lower bound: a range from 1400 to 1600 reads "extend the sweep
        // above 1400 (1400 to 1600)".
        return "extend the sweep above " + num(s.next_from) + " " + range(s.next_from, s.next_to);
    case VORNELFOCUS_NEXT_WIDEN:
        return "sweep a wider range " + range(s.next_from, s.next_to);
    case VORNELFOCUS_NEXT_REFINE:
        // The centre named is the best setting, while the bounds come from the record as they
        // stand; neither is worked out here.
        return "sweep around " + num(s.best_setting) + " at half the step " +
               range(s.next_from, s.next_to);
    default:
        // The remaining steps concern the exposure or the region and read the same for a sweep as
        // for a single capture.
        return capture_next_step_message(s.next_step);
    }
}

std::string scan_next_step_message(const vornelfocus_scan_report &s)
{
    // The cause is tested before the step, so a scan that is too short gets this advice whatever
    // next_step holds.
    if (s.cause == VORNELFOCUS_WARN_TOO_FEW_ROWS) {
        return "feed at least " + num(VORNELFOCUS_SCAN_FEWEST_ROWS) + " rows";
    }
    return capture_next_step_message(s.next_step);
}

// Gives a shorter wording than capture_warning_message, to fit in a headline with the next step
// after it. The limits are left out and only the measured figures stay.
std::string capture_cause_phrase(const vornelfocus_capture_report &c)
{
    switch (c.cause) {
    case VORNELFOCUS_WARN_CLIPPED:
        return "the capture is clipped (" + fixed(c.clipped_permille / 10.0, 1) +
               " % of the green samples at 65535)";
    case VORNELFOCUS_WARN_DARK:
        return "the capture is too dark (mean green " + num(c.mean_green) + " of 65535)";
    case VORNELFOCUS_WARN_NO_DETAIL:
        return "the capture holds no detail beyond its own noise (value " + num(c.value) +
               ", noise alone " + num(c.noise_value) + ")";
    // A verdict can come without a cause bit; the headline then still reads as a full sentence.
    case 0:
        return "no cause given";
    default:
        // Causes without a short form use the full warning text, so a newly added bit needs a case
        // there before it needs one here.
        return capture_warning_message(c.cause, c);
    }
}

std::string sweep_cause_phrase(const vornelfocus_sweep_report &s,
                               const vornelfocus_capture_report *captures,
                               const std::vector<int> &settings)
{
    // May be null, so each use below tests it and drops the bracketed figures when there is no
    // capture to quote.
    const vornelfocus_capture_report *c = speaking_capture(s, captures);
    // Comes before the cause is looked at: without a usable value the other phrases would speak of
    // a highest value that does not exist. sweep_headline tests the same flag for its ending.
    if (s.has_peak == 0) {
        return "no sample has a usable value (all are " + num(VORNELFOCUS_NO_PEAK) + " or less)";
    }
    switch (s.cause) {
    case VORNELFOCUS_WARN_DARK:
        // One branch of the conditional is a std::string, so the whole expression is one, and
        // adding it to the literal is valid. Two plain literals could not be added this way.
        return "the captures are too dark" +
               (c != nullptr ? " (mean green " + num(c->mean_green) + " of 65535)" : "");
    case VORNELFOCUS_WARN_NO_DETAIL:
        return "the captures hold no detail beyond their own noise" +
               (c != nullptr
                    ? " (value " + num(c->value) + ", noise alone " + num(c->noise_value) + ")"
                    : "");
    case VORNELFOCUS_WARN_CLIPPED:
        // The percentage is that of the one speaking capture and not a mean over the sweep.
        return "the captures are clipped" +
               (c != nullptr ? " (" + fixed(c->clipped_permille / 10.0, 1) + " % at 65535)" : "");
    case VORNELFOCUS_WARN_FEW_ROWS:
        return "the captures have fewer than the " + num(VORNELFOCUS_MEASURED_ROWS) +
               " rows the focus value measures";
    case VORNELFOCUS_WARN_FLAT:
        return "no clear peak (the highest value is only " + ratio_of_permille(s.ratio_permille) +
               " times the lowest)";
    case VORNELFOCUS_WARN_WEAK_PEAK:
        return "a weak peak (the highest value is " + ratio_of_permille(s.ratio_permille) +
               " times the lowest)";
    case VORNELFOCUS_WARN_AT_END:
        // Names the end and its setting only. The advice to extend is left to next_step_message,
        // which the headline adds, so it is not said twice.
        return std::string("the highest value is at the ") + (peak_at_first(s) ? "first" : "last") +
               " setting (" + end_setting(s, settings) + ")";
    case VORNELFOCUS_WARN_TIE:
        return "two or more captures share the highest value (" + num(s.highest_value) + ")";
    case VORNELFOCUS_WARN_NOT_SINGLE_PEAK:
        return "the values rise and fall more than once";
    case VORNELFOCUS_WARN_FEW_SAMPLES:
        return "fewer than three usable values";
    case VORNELFOCUS_WARN_ALL_ZERO:
        return "every value is 0";
    case 0:
        return "no cause given";
    default:
        return sweep_warning_message(s.cause, s, settings);
    }
}

std::string scan_cause_phrase(const vornelfocus_scan_report &s)
{
    switch (s.cause) {
    case VORNELFOCUS_WARN_NO_SHARP_BAND: {
        // The same bounds test as in scan_warning_message: the band number is printed as recorded,
        // but the table is read only when the number lies inside it.
        const bool scored = s.chosen_band >= 0 && s.chosen_band < VORNELFOCUS_BAND_COUNT;
        return "no band stands out (band " + num(s.chosen_band) + "'s sharpness " +
               fixed(scored ? s.bands[s.chosen_band].sharpness : 0.0, 1) +
               " is not above the mean " + fixed(s.sharpness_threshold, 1) + ")";
    }
    case VORNELFOCUS_WARN_TOO_FEW_ROWS:
        return "the scan holds " + num(s.rows) + " rows, fewer than the " +
               num(VORNELFOCUS_SCAN_FEWEST_ROWS) + " it needs";
    case 0:
        return "no cause given";
    default:
        return scan_warning_message(s.cause, s);
    }
}

std::string sweep_headline(const vornelfocus_sweep_report &s,
                           const vornelfocus_capture_report *captures,
                           const std::vector<int> &settings)
{
    const std::string best = num(s.best_setting);
    // A clear verdict needs no explanation, so the cause and the next step are not worded at all.
    if (s.verdict == VORNELFOCUS_VERDICT_CLEAR) {
        return "best setting " + best;
    }
    // For a doubtful sweep with a weak peak of ratio 1150 and a refining step around 1200, the
    // line reads "doubtful: a weak peak (the highest value is 1.15 times the lowest): sweep around
    // 1200 at half the step (1150 to 1250); best setting 1200".
    const std::string lead = std::string(verdict_name(s.verdict)) + ": " +
                             sweep_cause_phrase(s, captures, settings) + then(next_step_message(s));
    // Tested before the verdict, because without a peak there is no number to call meaningless.
    if (s.has_peak == 0) {
        return lead + "; there is no setting";
    }
    // The number is still shown, so that it can be matched with the library's result, but marked
    // as not to be used.
    if (s.verdict == VORNELFOCUS_VERDICT_FAILED) {
        return lead + "; setting " + best + " means nothing";
    }
    return lead + "; best setting " + best;
}

std::string scan_headline(const vornelfocus_scan_report &s)
{
    const std::string line = num(s.line);
    if (s.verdict == VORNELFOCUS_VERDICT_CLEAR) {
        return "focus line " + line;
    }
    const std::string lead = std::string(verdict_name(s.verdict)) + ": " + scan_cause_phrase(s) +
                             then(scan_next_step_message(s));
    // The line field can hold this result code in place of a row. It is tested before the verdict
    // so that the code is not printed as if it were a line number.
    if (s.line == VORNELFOCUS_TOO_SMALL) {
        return lead + "; there is no focus line";
    }
    if (s.verdict == VORNELFOCUS_VERDICT_FAILED) {
        return lead + "; line " + line + " means nothing";
    }
    // Reached only for a verdict that is neither clear nor failed; the line is given, with the
    // remark that it does not rest on a sharp band.
    if (s.cause == VORNELFOCUS_WARN_NO_SHARP_BAND) {
        return lead + "; line " + line + " is the window's choice";
    }
    return lead + "; focus line " + line;
}

std::string capture_headline(const vornelfocus_capture_report &c)
{
    const std::string value = num(c.value);
    if (c.verdict == VORNELFOCUS_VERDICT_CLEAR) {
        return "value " + value;
    }
    const std::string lead = std::string(verdict_name(c.verdict)) + ": " + capture_cause_phrase(c) +
                             then(capture_next_step_message(c.next_step));
    // A negative value is a result code and not a measurement, so it is not quoted. Zero passes
    // this test and is shown like other values.
    if (c.value < 0) {
        return lead + "; there is no value";
    }
    if (c.verdict == VORNELFOCUS_VERDICT_FAILED) {
        return lead + "; value " + value + " means nothing";
    }
    return lead + "; value " + value;
}

std::string tiff_warning_message(unsigned int bit, const vornelfocus_tiff_report &tiff,
                                 bool can_decode)
{
    // The remedy is added only when the command has the option; otherwise the message ends after
    // the fact and does not name a switch the user cannot give.
    const std::string remedy = can_decode ? ": use --decode" : "";
    switch (bit) {
    case VORNELFOCUS_WARN_SAMPLES:
        return "the file holds " + num(tiff.samples_per_pixel) +
               " samples a pixel, but the reader takes 3, so the figure mixes samples of "
               "neighbouring pixels" +
               remedy;
    case VORNELFOCUS_WARN_BITS:
        return "the file holds " + num(tiff.bits_per_sample) +
               "-bit samples, but the reader takes 16-bit ones" + remedy;
    default:
        return std::string("warning ") + warning_code(bit);
    }
}

std::string too_narrow_message(int width, bool region)
{
    // The subject is made a std::string first, because the conditional alone yields a plain
    // pointer, which cannot be added to a literal.
    return std::string(region ? "the region" : "the image") + " is " + num(width) +
           " pixels wide, narrower than the " + num(VORNELFOCUS_NARROWEST_IMAGE) +
           " the focus value needs (result " + num(VORNELFOCUS_TOO_SMALL) + ")";
}

// Each entry copies its code and message into strings of its own, so the list stays valid after
// the report is gone.
std::vector<worded_warning> capture_warnings(const vornelfocus_capture_report &capture)
{
    std::vector<worded_warning> out;
    for (const unsigned int bit : warning_bits(capture.warnings)) {
        out.push_back({warning_code(bit), capture_warning_message(bit, capture)});
    }
    return out;
}

std::vector<worded_warning> sweep_warnings(const vornelfocus_sweep_report &sweep,
                                           const std::vector<int> &settings)
{
    // The captures' own warnings are shown with each capture, not again.
    const unsigned int captures_own = VORNELFOCUS_WARN_CLIPPED | VORNELFOCUS_WARN_DARK |
                                      VORNELFOCUS_WARN_NO_DETAIL | VORNELFOCUS_WARN_FEW_ROWS |
                                      VORNELFOCUS_WARN_TOO_NARROW | VORNELFOCUS_WARN_NO_MEMORY |
                                      VORNELFOCUS_WARN_SAMPLES | VORNELFOCUS_WARN_BITS;
    std::vector<worded_warning> out;
    // Only the known capture bits are removed. A bit that is not in the mask and has no name still
    // appears, with the code "unknown", and is not silently lost.
    for (const unsigned int bit : warning_bits(sweep.warnings & ~captures_own)) {
        out.push_back({warning_code(bit), sweep_warning_message(bit, sweep, settings)});
    }
    return out;
}

std::vector<worded_warning> scan_warnings(const vornelfocus_scan_report &scan)
{
    std::vector<worded_warning> out;
    // The order follows the bit values and not the importance of the warnings; the main cause is
    // in the record's cause field.
    for (const unsigned int bit : warning_bits(scan.warnings)) {
        out.push_back({warning_code(bit), scan_warning_message(bit, scan)});
    }
    return out;
}

// can_decode only affects the wording, not which warnings are listed.
std::vector<worded_warning> tiff_warnings(const vornelfocus_tiff_report &tiff, bool can_decode)
{
    std::vector<worded_warning> out;
    for (const unsigned int bit : warning_bits(tiff.warnings)) {
        out.push_back({warning_code(bit), tiff_warning_message(bit, tiff, can_decode)});
    }
    return out;
}

// The tests run upwards and each range excludes its upper bound: 69 is low, 70 is fair, 199 is
// fair and 200 is high. A new range has to be put in its place in this order.
std::string confidence_words(int permille)
{
    // The ranges of the accuracy evaluation's table: how often an answer
    // in each lay more than 50 settings off (README, "How well it finds
    // focus").
    if (permille <= 0) {
        return "none: the peak is at an end of the sweep, and the answer is nearly always off";
    }
    if (permille < 70) {
        return "low: an end is nearly as high as the peak; such answers are often far off";
    }
    if (permille < 200) {
        return "fair: the ends lie below the peak; such answers are seldom far off";
    }
    return "high: both ends lie far below the peak";
}

std::string confidence_figure(int permille)
{
    // Rounds to two decimals, so small confidences can look alike: 1 to 4 all read "0.00".
    return fixed(permille / 1000.0, 2);
}

} // namespace vftool
