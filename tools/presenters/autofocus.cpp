/*
 * Turns the record of an autofocus run into text lines, a picture and a JSON document. While the
 * run goes, the callback from autofocus_text_progress writes the plan, then captures and new
 * phases; afterwards the end line, the picture and the document are made from the same record. The
 * line builders only return strings, and the headline is shared by the end line, the picture and
 * the document, so that they agree. An error in the record comes before the library's last step
 * when the ending is told. The picture is drawn before the end line and the document are written,
 * as both take its outcome.
 */
#include "presenters/autofocus.h"

#include "output/standard_output.h"
#include "output/messages.h"
#include "pictures/autofocus_picture.h"
#include "presenters/sweep.h"
#include "presenters/verdicts.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace vftool {

namespace {

// A code's name ("coarse") and its words for a person, the library's own
// (vornelfocus_code_name, vornelfocus_code_words); for a code the library
// does not know, "unknown" and its number.
std::string code_name(int kind, int code)
{
    // An empty string is taken as a code the library does not know, so that such a code leaves no
    // gap in a line or a JSON field.
    const std::string name = vornelfocus_code_name(kind, code);
    return name.empty() ? "unknown" : name;
}

std::string code_words(int kind, int code)
{
    const std::string words = vornelfocus_code_words(kind, code);
    return words.empty() ? "code " + std::to_string(code) : words;
}

std::string range_text(int from, int to)
{
    std::string text = std::to_string(from);
    text += " to ";
    text += std::to_string(to);
    return text;
}

bool ranged(int next_step)
{
    // The next steps whose next_from and next_to phase_line shows; for other steps it leaves the
    // two fields out.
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
    // Cause 0 stands for none and VORNELFOCUS_NO_PEAK for no best setting; each part is dropped
    // then, so that neither marker is printed as if it were a finding.
    if (s.cause != 0) {
        text += ": " + code_words(VORNELFOCUS_KIND_WARNING, static_cast<int>(s.cause));
    }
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
    // A width of 0 or less means no region, which is null in the document; the height is not
    // looked at.
    if (r.width <= 0) {
        return nullptr;
    }
    return {{"x", r.left}, {"y", r.top}, {"width", r.width}, {"height", r.height}};
}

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
    // Serves each step and also the end object, into which write_autofocus_document merges it: a
    // key added here must not be action, setting, ending or headline, or it would overwrite the
    // one there.
    json out;
    out["phase"] = code_name(VORNELFOCUS_KIND_PHASE, s.phase);
    out["captures"] = s.captures;
    out["budget"] = s.budget;
    out["verdict"] = verdict_name(s.verdict);
    out["cause"] =
        cause_json(s.cause, code_words(VORNELFOCUS_KIND_WARNING, static_cast<int>(s.cause)));
    out["next_step"] = next_step_json(s.next_step, code_words(VORNELFOCUS_KIND_NEXT, s.next_step),
                                      s.next_from, s.next_to);
    // Both arms are wrapped in json because an int and nullptr have no common type for the
    // conditional. Without a peak the field is null, not the marker's number.
    out["best_setting"] =
        s.best_setting != VORNELFOCUS_NO_PEAK ? json(s.best_setting) : json(nullptr);
    out["confidence_permille"] = s.confidence_permille;
    out["warnings"] = warnings_json(words_of(s.warnings));
    out["region"] = region_of(s.region);
    return out;
}

std::string intro_line(const autofocus_setup &setup)
{
    // The folder is tested first because a watched run is live too and may have no command, and
    // front() on an empty vector is undefined. The replay line below likewise needs at least one
    // capture, and the setting order of the captures for its range to be right.
    if (!setup.watch_folder.empty()) {
        return "live: each capture saved into " + setup.watch_folder + " by hand";
    }
    if (setup.live) {
        return "live: each capture taken by " + setup.command.front();
    }
    const std::vector<listed_capture> &c = setup.captures;
    return "replay of " + std::to_string(c.size()) + " captures at " +
           std::to_string(c.front().setting) + " to " + std::to_string(c.back().setting) +
           ": each setting asked is answered by the nearest capture";
}

json step_json(std::size_t number, const autofocus_capture &c)
{
    // c.asked is the step that requested this capture, so the state written with it is the
    // judgement before this value came in. The judgement that includes the value is in the state
    // of the next step, or in the end.
    json out;
    out["number"] = number;
    out["setting"] = c.asked.setting;
    out["exposure_permille"] = c.asked.exposure_permille;
    out["file"] = string_or_null(c.file);
    out["file_setting"] = c.file.empty() ? json(nullptr) : json(c.file_setting);
    // Asked 1000 and answered by a file at 990, exact is false and file_setting 990. Without a
    // file it is false too, whatever file_setting holds.
    out["exact"] = !c.file.empty() && c.file_setting == c.asked.setting;
    out["scaled"] = c.scaled;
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
    const char *whence = setup.live ? "the travel" : "the captures' settings";
    std::string line = "plan: first sweep " + range_text(plan.first, plan.last);
    // One end may be given alone: in a replay with only --first 900 and a middle fifth that ends
    // at 1060, this reads "first sweep 900 to 1060 (one end the middle fifth of the captures'
    // settings)". With both given there is no bracket.
    if (!setup.first_given || !setup.last_given) {
        line += std::string(" (") + (setup.first_given || setup.last_given ? "one end " : "") +
                "the middle fifth of " + whence + ")";
    }
    line += ", travel " + range_text(plan.lowest, plan.highest);
    // Names the end that was not given: --lowest alone leaves the highest to the captures, hence
    // "up to the captures' highest".
    if (!setup.lowest_given || !setup.highest_given) {
        line += setup.lowest_given    ? " (up to the captures' highest)"
                : setup.highest_given ? " (from the captures' lowest)"
                                      : " (the captures' range)";
    }
    line += ", at most " + std::to_string(plan.budget) + " captures, the " +
            measure_name(plan.measure) + " measure, span " + std::to_string(plan.span_level);
    // A live run without --resolution says nothing of the finest step, as it has no list of
    // captures whose spacing could explain the number.
    if (setup.resolution_given || !setup.live) {
        line += ", finest step " + std::to_string(plan.resolution) +
                (setup.resolution_given ? "" : " (the captures' spacing)");
    }
    line += plan.exposure_fixed != 0 ? ", the exposure fixed" : "";
    return line;
}

std::string phase_line(const vornelfocus_autofocus_step &s)
{
    std::string line = code_name(VORNELFOCUS_KIND_PHASE, s.phase) + ": " +
                       code_words(VORNELFOCUS_KIND_PHASE, s.phase);
    if (s.phase == VORNELFOCUS_PHASE_EXPOSURE) {
        line += " (exposure " + std::to_string(s.exposure_permille) + " per mille)";
    } else if (s.phase == VORNELFOCUS_PHASE_REGION) {
        // The coarse phase gets no range even when its next step has one: the plan line, written
        // before it, has already told the first sweep.
        line += " (" + region_text(s.region) + ")";
    } else if (s.phase != VORNELFOCUS_PHASE_COARSE && ranged(s.next_step)) {
        line += " (" + range_text(s.next_from, s.next_to) + ")";
    }
    if (s.captures > 0) {
        line += "; so far " + judgement(s);
    }
    return line;
}

std::string capture_line(std::size_t number, const autofocus_capture &c,
                         const vornelfocus_autofocus_step *after, bool with_file)
{
    std::string line = "  " + std::to_string(number) + ". at " + std::to_string(c.asked.setting);
    // 1000 per mille is the whole exposure, the plain case, and goes unsaid; 500 would add ",
    // exposure 500 per mille".
    if (c.asked.exposure_permille != 1000) {
        line += ", exposure " + std::to_string(c.asked.exposure_permille) + " per mille";
    }
    line += ": ";
    line += c.fed ? "value " + std::to_string(c.value) : std::string("no value");
    if (with_file && !c.file.empty()) {
        line += " (";
        if (c.file_setting != c.asked.setting) {
            // Widened before the subtraction, since the difference of two int settings can
            // overflow an int. Asked 1000 and answered at 990 gives "nearest capture 990, 10 away:
            // ".
            const long long off =
                std::llabs(static_cast<long long>(c.file_setting) - c.asked.setting);
            line += "nearest capture " + std::to_string(c.file_setting) + ", " +
                    std::to_string(off) + " away: ";
        }
        line += c.file;
        line += c.scaled ? ", samples scaled to the exposure" : "";
        line += ")";
    }
    // A capture that was not fed has no value to judge, so its error is shown and after is
    // ignored, even when it is given.
    if (!c.fed) {
        line += ": " + c.error;
    } else if (after != nullptr) {
        line += "; so far " + judgement(*after);
    }
    return line;
}

bool autofocus_moved(const autofocus_record &record)
{
    // The error is tested as well, so a run the tool stopped is not a move whatever action its end
    // holds. The picture relies on this for its final setting and its warnings.
    return record.error.empty() && record.end.action == VORNELFOCUS_AUTOFOCUS_MOVE;
}

std::string autofocus_headline(const autofocus_record &record)
{
    const vornelfocus_autofocus_step &e = record.end;
    // The order of the tests matters: the tool's own error wins over the library's step, and after
    // that only a move has a setting to name. A clear move gives it bare, another verdict adds the
    // reason and "with care", and an action other than a move advises leaving the focus.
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
        // A doubtful move: why it is doubtful, and how the run ended when
        // not by its own choice (the captures ran out).
        std::string why = e.cause != 0
                              ? code_words(VORNELFOCUS_KIND_WARNING, static_cast<int>(e.cause))
                              : std::string("the run is not sure");
        if (e.ending != VORNELFOCUS_ENDING_FOCUSED) {
            why += "; " + ending;
        }
        return std::string(verdict_name(e.verdict)) + ": " + why + ": move to " +
               std::to_string(e.setting) + " with care";
    }
    return "failed: " + ending + cause + ": leave the focus";
}

std::string end_line(const autofocus_record &record)
{
    const vornelfocus_autofocus_step &e = record.end;
    // With an error the count is taken from the captures in the record, and neither the budget nor
    // the confidence of the last step is told.
    if (!record.error.empty()) {
        return "end: stopped after " + std::to_string(record.captures.size()) +
               (record.captures.size() == 1 ? " capture: " : " captures: ") + record.error;
    }
    std::string line = "end: " + autofocus_headline(record) + ", after " + captures_spent(e) +
                       " (the run's ending: " + code_name(VORNELFOCUS_KIND_ENDING, e.ending) + ")";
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

autofocus_progress autofocus_text_progress(const autofocus_setup &setup)
{
    // The phase announced last; it starts at 0, so a first phase with another code is announced.
    // It sits behind a shared pointer because by-value captures are const inside the lambda, and
    // so that copies of the callback go on from the same phase.
    auto phase = std::make_shared<int>(0);
    // Only the address is kept, so the setup must outlive the returned callback.
    const autofocus_setup *told = &setup;
    return [told, phase](const autofocus_record &record, const vornelfocus_autofocus_step *step) {
        const std::size_t taken = record.captures.size();
        // Expects one call before the first capture and one after each capture, so that back() is
        // the capture just taken and step the judgement that includes it. With a null step neither
        // the plan nor a phase is written.
        if (taken == 0 && step != nullptr) {
            write_out(escaped(intro_line(*told)) + "\n" + escaped(plan_line(*told, record.plan)) +
                      "\n");
        } else if (taken > 0) {
            // The file is named in a replay and in a watched run; a capture taken by the user's
            // command goes without.
            write_out(escaped(capture_line(taken, record.captures.back(), step,
                                           !told->live || !told->watch_folder.empty())) +
                      "\n");
        }
        // Only a step that asks for another capture opens a phase; the run's final step is left to
        // the end line.
        if (step != nullptr && step->action == VORNELFOCUS_AUTOFOCUS_CAPTURE &&
            step->phase != *phase) {
            *phase = step->phase;
            write_out(phase_line(*step) + "\n");
        }
    };
}

void write_autofocus_end(const autofocus_record &record, const picture_outcome &picture)
{
    write_out(escaped(end_line(record)) + "\n");
    if (!picture.written.empty()) {
        write_out("picture: " + escaped(picture.written) + "\n");
    }
}

picture_outcome draw_autofocus_picture(const std::string &path, const autofocus_setup &setup,
                                       const autofocus_record &record)
{
    picture_outcome outcome;
    if (path.empty()) {
        return outcome;
    }
    autofocus_picture_input input;
    input.title = setup.live ? "Autofocus, live"
                             : "Autofocus replayed over " + std::to_string(setup.captures.size()) +
                                   " captures";
    input.headline = autofocus_headline(record);
    input.plan = plan_line(setup, record.plan);
    input.lowest = record.plan.lowest;
    input.highest = record.plan.highest;
    input.measure = measure_name(record.plan.measure);
    // With an error, or an action of 0, the run has no ending of its own, and the verdict in end
    // may be just that of a step on the way. The picture shows failed instead.
    const bool ended = record.error.empty() && record.end.action != 0;
    input.verdict = ended ? record.end.verdict : VORNELFOCUS_VERDICT_FAILED;
    if (autofocus_moved(record)) {
        input.final_setting = record.end.setting;
    }
    for (const autofocus_capture &c : record.captures) {
        autofocus_picture_point p;
        p.setting = c.asked.setting;
        // -1 marks a capture without a value; it still gets a point, so the picture's input lists
        // what was asked as well as what was measured.
        p.value = c.fed ? c.value : -1;
        p.phase = c.asked.phase;
        p.exposure_permille = c.asked.exposure_permille;
        p.file_setting = c.file_setting;
        input.points.push_back(p);
    }
    // Warnings are handed over only for a move; otherwise the headline has to carry the reason
    // alone.
    if (autofocus_moved(record)) {
        for (const worded_warning &w : end_warnings(record)) {
            input.warnings.push_back(w.message);
        }
    }
    // On failure written stays empty and the reason is in outcome.error, which is how the writers
    // know not to name a picture.
    if (write_autofocus_picture(path, input, &outcome.error)) {
        outcome.written = path;
    }
    return outcome;
}

void write_autofocus_document(const autofocus_setup &setup, const autofocus_record &record,
                              const picture_outcome &picture, int status, const std::string &error)
{
    const vornelfocus_autofocus_plan &p = record.plan;
    json out;
    out["command"] = "autofocus";
    // Watch is tested before live because a watched run is live too and would otherwise be
    // reported as "capture". For the same reason command_line is null when a folder is watched.
    out["mode"] = !setup.watch_folder.empty() ? "watch" : setup.live ? "capture" : "replay";
    out["command_line"] =
        setup.live && setup.watch_folder.empty() ? json(setup.command) : json(nullptr);
    if (setup.live) {
        out["captures"] = nullptr;
    } else {
        // Started as an array so that an empty list is written as [] and not as null, which here
        // means a live run.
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
                   {"resolution", p.resolution},
                   {"exposure_fixed", p.exposure_fixed != 0}};
    json steps = json::array();
    for (std::size_t k = 0; k < record.captures.size(); ++k) {
        steps.push_back(step_json(k + 1, record.captures[k]));
    }
    out["steps"] = steps;
    const vornelfocus_autofocus_step &e = record.end;
    json end;
    // The same test as for the picture: without an ending of the run's own, action, setting and
    // ending are null, and only the headline tells what happened.
    const bool ended = record.error.empty() && e.action != 0;
    end["action"] = ended ? json(code_name(VORNELFOCUS_KIND_ACTION, e.action)) : json(nullptr);
    end["setting"] =
        ended && e.action == VORNELFOCUS_AUTOFOCUS_MOVE ? json(e.setting) : json(nullptr);
    end["ending"] = ended ? json({{"code", code_name(VORNELFOCUS_KIND_ENDING, e.ending)},
                                  {"message", code_words(VORNELFOCUS_KIND_ENDING, e.ending)}})
                          : json(nullptr);
    end["headline"] = autofocus_headline(record);
    if (ended) {
        // A finished run takes its counts and judgement from the library's last step. A stopped
        // one gets only the number of captures that were fed: with five taken and the last without
        // a value, captures is 4.
        end.update(state_json(e));
    } else {
        end["captures"] = std::count_if(record.captures.begin(), record.captures.end(),
                                        [](const autofocus_capture &c) { return c.fed; });
    }
    out["end"] = end;
    out["picture"] = string_or_null(picture.written);
    out["status"] = status;
    out["error"] = string_or_null(error);
    write_json(out);
}

std::string plan_refusal_message(int code, const vornelfocus_autofocus_plan &p)
{
    // The cases quote the refused values next to the options that set them. A code without a case
    // falls back to the library's words, with the code's name in brackets.
    switch (code) {
    case VORNELFOCUS_BAD_TRAVEL:
        return "--lowest " + std::to_string(p.lowest) + " lies above --highest " +
               std::to_string(p.highest);
    case VORNELFOCUS_BAD_RANGE:
        return "the first sweep " + range_text(p.first, p.last) +
               " must run upward within the travel " + range_text(p.lowest, p.highest) +
               " (--first, --last, --lowest, --highest)";
    case VORNELFOCUS_BAD_BUDGET:
        return "--budget " + std::to_string(p.budget) + ": from 5 to " +
               std::to_string(VORNELFOCUS_AUTOFOCUS_MOST_BUDGET) + " captures";
    default:
        return "the library refuses the plan: " + code_words(VORNELFOCUS_KIND_RESULT, code) + " (" +
               code_name(VORNELFOCUS_KIND_RESULT, code) + ")";
    }
}

} // namespace vftool
