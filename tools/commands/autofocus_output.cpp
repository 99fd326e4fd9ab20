/*
 * Turns an autofocus run into words: the plan, the phases, the captures and the end as console
 * lines, the same run as JSON fields, and a refused plan as an error message. The functions read
 * the setup, steps and record passed in and keep no state of their own. Library codes become text
 * through code_name and code_words, and judgement words a step for both phase and capture lines.
 * In the JSON, state_json serves the single steps and the end, so both carry the same keys. A
 * non-empty error in the record outranks whatever its end holds.
 */
#include "commands/autofocus_output.h"

#include "commands/capture_output.h"

#include <algorithm>
#include <cstdlib>

namespace vftool {

namespace {

// The kind says which family the number belongs to, so it must match the field the code came from:
// an ending looked up as VORNELFOCUS_KIND_PHASE would be read as a phase.
std::string code_name(int kind, int code)
{
    return vornelfocus_code_name(kind, code);
}

std::string code_words(int kind, int code)
{
    return vornelfocus_code_words(kind, code);
}

std::string range_text(int from, int to)
{
    std::string text = std::to_string(from);
    text += " to ";
    text += std::to_string(to);
    return text;
}

// The next steps for which phase_line prints next_from and next_to. A new step with a range has to
// be added here, or its range stays out of the console line; the JSON passes both numbers on
// whatever the step.
bool ranged(int next_step)
{
    return next_step == VORNELFOCUS_NEXT_EXTEND_LOWER ||
           next_step == VORNELFOCUS_NEXT_EXTEND_HIGHER || next_step == VORNELFOCUS_NEXT_WIDEN ||
           next_step == VORNELFOCUS_NEXT_REFINE;
}

std::string region_text(const vornelfocus_region &r)
{
    return std::to_string(r.width) + " x " + std::to_string(r.height) + " pixels from column " +
           std::to_string(r.left) + ", row " + std::to_string(r.top);
}

// The judgement of a step in a few words: "clear, best 1002", "doubtful:
// the highest value at the first or last setting".
std::string judgement(const vornelfocus_autofocus_step &s)
{
    std::string text = verdict_name(s.verdict);
    if (s.cause != 0) {
        text += ": " + code_words(VORNELFOCUS_KIND_WARNING, static_cast<int>(s.cause));
    }
    // VORNELFOCUS_NO_PEAK marks the lack of a best setting and must not be printed as if it were
    // one; state_json writes null for it.
    if (s.best_setting != VORNELFOCUS_NO_PEAK) {
        text += ", best " + std::to_string(s.best_setting);
    }
    return text;
}

std::string captures_spent(const vornelfocus_autofocus_step &s)
{
    return std::to_string(s.captures) + " of " + std::to_string(s.budget) + " captures";
}

json region_of(const vornelfocus_region &r)
{
    // A width of zero or less counts as no region and gives null, so a reader of the JSON has to
    // test for null before asking for x or width.
    if (r.width <= 0) {
        return nullptr;
    }
    return {{"x", r.left}, {"y", r.top}, {"width", r.width}, {"height", r.height}};
}

// Unpacks the mask into one entry for each bit that warning_bits yields, pairing the code with its
// wording.
std::vector<worded_warning> words_of(unsigned int warnings)
{
    std::vector<worded_warning> out;
    for (const unsigned int bit : warning_bits(warnings)) {
        out.push_back(
            {warning_code(bit), code_words(VORNELFOCUS_KIND_WARNING, static_cast<int>(bit))});
    }
    return out;
}

// The run's state as a step gives it.
json state_json(const vornelfocus_autofocus_step &s)
{
    // A key added here appears in the state of each step and also in the end, where it is merged
    // beside action, setting, ending and headline; a key with one of those names would overwrite
    // theirs.
    json out;
    out["phase"] = code_name(VORNELFOCUS_KIND_PHASE, s.phase);
    out["captures"] = s.captures;
    out["budget"] = s.budget;
    out["verdict"] = verdict_name(s.verdict);
    out["cause"] =
        cause_json(s.cause, code_words(VORNELFOCUS_KIND_WARNING, static_cast<int>(s.cause)));
    out["next_step"] = next_step_json(s.next_step, code_words(VORNELFOCUS_KIND_NEXT, s.next_step),
                                      s.next_from, s.next_to);
    out["best_setting"] =
        s.best_setting != VORNELFOCUS_NO_PEAK ? json(s.best_setting) : json(nullptr);
    out["confidence_permille"] = s.confidence_permille;
    out["warnings"] = warnings_json(words_of(s.warnings));
    out["region"] = region_of(s.region);
    return out;
}

// The state comes from c.asked, the same step that gives the setting and the exposure, whereas
// capture_line takes its judgement from a separate step.
json step_json(std::size_t number, const autofocus_capture &c)
{
    json out;
    out["number"] = number;
    out["setting"] = c.asked.setting;
    out["exposure_permille"] = c.asked.exposure_permille;
    out["file"] = string_or_null(c.file);
    out["file_setting"] = c.file.empty() ? json(nullptr) : json(c.file_setting);
    // Without a file this is false even if the two settings happen to match. With 1200 asked for
    // and a file at 1190 it is false too, and file_setting shows the 1190.
    out["exact"] = !c.file.empty() && c.file_setting == c.asked.setting;
    out["scaled"] = c.scaled;
    // Null keeps a capture that was not fed apart from one measured as 0.
    out["value"] = c.fed ? json(c.value) : json(nullptr);
    out["error"] = string_or_null(c.error);
    out["state"] = state_json(c.asked);
    return out;
}

} // namespace

std::string measure_name(int measure)
{
    return code_name(VORNELFOCUS_KIND_MEASURE, measure);
}

std::string plan_line(const autofocus_setup &setup, const vornelfocus_autofocus_plan &plan)
{
    const char *whence = setup.live ? "the travel's" : "the captures'";
    std::string line = "plan: first sweep " + range_text(plan.first, plan.last);
    // With one end given the note reads "(one end the middle fifth of the captures' settings)";
    // with neither given, "one end" is dropped.
    if (!setup.first_given || !setup.last_given) {
        line += std::string(" (") + (setup.first_given || setup.last_given ? "one end " : "") +
                "the middle fifth of " + whence + " settings)";
    }
    line += ", travel " + range_text(plan.lowest, plan.highest);
    if (!setup.lowest_given || !setup.highest_given) {
        // At least one end of the travel is missing here, so a given lowest means that the highest
        // came from the captures, and the other way round. The last text covers both missing.
        line += setup.lowest_given    ? " (up to the captures' highest)"
                : setup.highest_given ? " (from the captures' lowest)"
                                      : " (the captures' range)";
    }
    line += ", at most " + std::to_string(plan.budget) + " captures, the " +
            measure_name(plan.measure) + " measure, span " + std::to_string(plan.span_level);
    line += plan.exposure_fixed != 0 ? ", the exposure fixed" : "";
    return line;
}

std::string phase_line(const vornelfocus_autofocus_step &s)
{
    std::string line = code_name(VORNELFOCUS_KIND_PHASE, s.phase) + ": " +
                       code_words(VORNELFOCUS_KIND_PHASE, s.phase);
    // At most one bracket is added: the exposure, the region, or the range of a ranged next step.
    // The coarse phase gets none, even when its next step has a range.
    if (s.phase == VORNELFOCUS_PHASE_EXPOSURE) {
        line += " (exposure " + std::to_string(s.exposure_permille) + " per mille)";
    } else if (s.phase == VORNELFOCUS_PHASE_REGION) {
        line += " (" + region_text(s.region) + ")";
    } else if (s.phase != VORNELFOCUS_PHASE_COARSE && ranged(s.next_step)) {
        line += " (" + range_text(s.next_from, s.next_to) + ")";
    }
    // Before the first capture there is nothing to judge, so the verdict is left out.
    if (s.captures > 0) {
        line += "; so far " + judgement(s);
    }
    return line;
}

// The pointer after may be null, and the line then ends without a judgement. Asked for 1200 and
// given a.tif at 1190 with value 57, capture 3 reads "3. at 1200: value 57 (nearest capture 1190,
// 10 away: a.tif)".
std::string capture_line(std::size_t number, const autofocus_capture &c,
                         const vornelfocus_autofocus_step *after)
{
    std::string line = "  " + std::to_string(number) + ". at " + std::to_string(c.asked.setting);
    // 1000 per mille is a factor of one, so it goes unmentioned.
    if (c.asked.exposure_permille != 1000) {
        line += ", exposure " + std::to_string(c.asked.exposure_permille) + " per mille";
    }
    line += ": ";
    line += c.fed ? "value " + std::to_string(c.value) : std::string("no value");
    if (!c.file.empty()) {
        line += " (";
        if (c.file_setting != c.asked.setting) {
            // Subtracting in long long keeps two settings far apart from overflowing an int.
            const long long off =
                std::llabs(static_cast<long long>(c.file_setting) - c.asked.setting);
            line += "nearest capture " + std::to_string(c.file_setting) + ", " +
                    std::to_string(off) + " away: ";
        }
        line += c.file;
        line += c.scaled ? ", samples scaled to the exposure" : "";
        line += ")";
    }
    // For a capture that was not fed the error takes the place of the judgement, even when a later
    // step is given.
    if (!c.fed) {
        line += ": " + c.error;
    } else if (after != nullptr) {
        line += "; so far " + judgement(*after);
    }
    return line;
}

// A run stopped by an error does not count as moved, even if its end holds a move.
bool autofocus_moved(const autofocus_record &record)
{
    return record.error.empty() && record.end.action == VORNELFOCUS_AUTOFOCUS_MOVE;
}

// The order of the tests matters: an error first, then a move with a clear verdict, then a move
// with another verdict; whatever is left tells the user to leave the focus. A clear move drops the
// ending and the cause, a doubtful one keeps both and adds "with care".
std::string autofocus_headline(const autofocus_record &record)
{
    const vornelfocus_autofocus_step &e = record.end;
    if (!record.error.empty()) {
        return "failed: " + record.error;
    }
    const std::string cause =
        e.cause != 0 ? " (" + code_words(VORNELFOCUS_KIND_WARNING, static_cast<int>(e.cause)) + ")"
                     : "";
    const std::string ending = code_words(VORNELFOCUS_KIND_ENDING, e.ending);
    if (e.action == VORNELFOCUS_AUTOFOCUS_MOVE) {
        if (e.verdict == VORNELFOCUS_VERDICT_CLEAR) {
            return "move to " + std::to_string(e.setting);
        }
        return std::string(verdict_name(e.verdict)) + ": " + ending + cause + ": move to " +
               std::to_string(e.setting) + " with care";
    }
    return "failed: " + ending + cause + ": leave the focus";
}

std::string end_line(const autofocus_record &record)
{
    const vornelfocus_autofocus_step &e = record.end;
    if (!record.error.empty()) {
        // This counts the recorded captures, fed or not, while the ordinary ending below takes its
        // number from the last step.
        return "end: stopped after " + std::to_string(record.captures.size()) +
               (record.captures.size() == 1 ? " capture: " : " captures: ") + record.error;
    }
    std::string line = "end: " + autofocus_headline(record) + ", after " + captures_spent(e) +
                       " (" + code_name(VORNELFOCUS_KIND_ENDING, e.ending) + ": " +
                       code_words(VORNELFOCUS_KIND_ENDING, e.ending) + ")";
    // The confidence belongs to the setting moved to, so a run that leaves the focus shows none.
    if (e.action == VORNELFOCUS_AUTOFOCUS_MOVE) {
        line += "; confidence " + confidence_figure(e.confidence_permille) + " (" +
                confidence_words(e.confidence_permille) + ")";
    }
    return line;
}

std::vector<worded_warning> end_warnings(const autofocus_record &record)
{
    return words_of(record.end.warnings);
}

// The document must not be null. Keys of the same names are replaced and its other keys stay.
void add_autofocus_fields(const autofocus_setup &setup, const autofocus_record &record,
                          json *document)
{
    const vornelfocus_autofocus_plan &p = record.plan;
    json &out = *document;
    out["mode"] = setup.live ? "capture" : "replay";
    out["command_line"] = setup.live ? json(setup.command) : json(nullptr);
    if (setup.live) {
        out["captures"] = nullptr;
    } else {
        // Starting from an array keeps the field an empty list, not null, when there are no
        // captures; steps below does the same.
        json captures = json::array();
        for (const listed_capture &c : setup.captures) {
            captures.push_back({{"setting", c.setting}, {"file", c.file}});
        }
        out["captures"] = captures;
    }
    out["plan"] = {{"first", p.first},
                   {"last", p.last},
                   {"first_chosen", setup.first_given ? "given" : "middle_fifth"},
                   {"last_chosen", setup.last_given ? "given" : "middle_fifth"},
                   {"lowest", p.lowest},
                   {"highest", p.highest},
                   {"lowest_chosen", setup.lowest_given ? "given" : "captures"},
                   {"highest_chosen", setup.highest_given ? "given" : "captures"},
                   {"budget", p.budget},
                   {"measure", measure_name(p.measure)},
                   {"span", p.span_level},
                   {"exposure_fixed", p.exposure_fixed != 0}};
    json steps = json::array();
    for (std::size_t k = 0; k < record.captures.size(); ++k) {
        steps.push_back(step_json(k + 1, record.captures[k]));
    }
    out["steps"] = steps;
    const vornelfocus_autofocus_step &e = record.end;
    json end;
    // An error and an action of 0 both count as not ended: action, setting and ending are then
    // null and the closing state is left out.
    const bool ended = record.error.empty() && e.action != 0;
    end["action"] = ended ? json(code_name(VORNELFOCUS_KIND_ACTION, e.action)) : json(nullptr);
    end["setting"] =
        ended && e.action == VORNELFOCUS_AUTOFOCUS_MOVE ? json(e.setting) : json(nullptr);
    end["ending"] = ended ? json({{"code", code_name(VORNELFOCUS_KIND_ENDING, e.ending)},
                                  {"message", code_words(VORNELFOCUS_KIND_ENDING, e.ending)}})
                          : json(nullptr);
    end["headline"] = autofocus_headline(record);
    if (ended) {
        end.update(state_json(e));
    } else {
        // Without a closing state the number comes from the records: three captures of which the
        // last was not fed give 2.
        end["captures"] = std::count_if(record.captures.begin(), record.captures.end(),
                                        [](const autofocus_capture &c) { return c.fed; });
    }
    out["end"] = end;
}

// Words a refusal with the plan's own numbers and the options behind them. A code without a case
// here falls back to the library's wording, so it still gives a message.
std::string plan_refusal_message(int code, const vornelfocus_autofocus_plan &p)
{
    switch (code) {
    case VORNELFOCUS_BAD_TRAVEL:
        return "--lowest " + std::to_string(p.lowest) + " lies above --highest " +
               std::to_string(p.highest);
    case VORNELFOCUS_BAD_RANGE:
        return "the first sweep " + range_text(p.first, p.last) +
               " must run upward within the travel " + range_text(p.lowest, p.highest) +
               " (--first, --last, --lowest, --highest)";
    case VORNELFOCUS_BAD_BUDGET:
        // The lower limit is written out while the upper one follows the library's constant, so a
        // change of the lower one needs an edit here.
        return "--budget " + std::to_string(p.budget) + ": from 5 to " +
               std::to_string(VORNELFOCUS_AUTOFOCUS_MOST_BUDGET) + " captures";
    default:
        return "the library refuses the plan: " + code_words(VORNELFOCUS_KIND_RESULT, code) + " (" +
               code_name(VORNELFOCUS_KIND_RESULT, code) + ")";
    }
}

} // namespace vftool
