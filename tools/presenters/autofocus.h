// An autofocus run, as the tool shows it: the plan and how its settings
// were chosen, each step in plain words as the run goes (what the run
// asked, what answered it, its value, the phase, the judgement so far), the
// end and its headline, the picture of the run, and the same as one JSON
// document. The record is the library's run (vornelfocus_autofocus_*); the
// names and words of its phases, endings and warnings are the library's
// own (vornelfocus_code_name, vornelfocus_code_words).
#ifndef VORNELFOCUS_TOOL_PRESENTERS_AUTOFOCUS_H
#define VORNELFOCUS_TOOL_PRESENTERS_AUTOFOCUS_H

#include "inputs/capture_list.h"
#include "measure/autofocus_run.h"
#include "output/encoder.h"
#include "output/wording.h"
#include "parser/report_option.h"

#include <string>
#include <vector>

namespace vftool {

// Where a plan's settings came from: the command line, or chosen by the
// tool (from the captures' settings in a replay, from the travel live).
struct autofocus_setup {
    bool live = false;                    // --capture: the user's command takes the captures
    std::string watch_folder;             // --watch DIR (live): a person saves each capture there
    std::vector<std::string> command;     // its words
    std::vector<listed_capture> captures; // a replay's, in setting order
    bool first_given = false;             // --first; else the middle fifth's
    bool last_given = false;              // --last
    bool lowest_given = false;            // --lowest; else the captures' lowest
    bool highest_given = false;           // --highest
    bool resolution_given = false;        // --resolution; else a replay's the captures' spacing
};

// "gradient", "fixed": the measure's name (the library's).
std::string measure_name(int measure);

// The plan in a line: "first sweep 940 to 1060 (the middle fifth of the
// captures' settings), travel 700 to 1300 (...), at most 30 captures, the
// gradient measure, span 0".
std::string plan_line(const autofocus_setup &setup, const vornelfocus_autofocus_plan &plan);

// The phase a step starts, when it differs from the one before: "extend:
// the focus lies beyond the sweep: going toward it (1060 to 1180)".
std::string phase_line(const vornelfocus_autofocus_step &step);

// One capture in a line: "  3. at 1000: value 18000 (capture-1000.tif);
// so far doubtful: ...". after is the step the run asked next (its
// judgement includes this capture), null when there is none. with_file:
// name the file that answered (a replay's; a live capture's is gone).
std::string capture_line(std::size_t number, const autofocus_capture &capture,
                         const vornelfocus_autofocus_step *after, bool with_file);

// How the run ended, in a sentence: "move to 1002", "doubtful: ...: move to
// 1002", "failed: the focus lies beyond the end of the travel (...): leave
// the focus"; the tool's error when it stopped the run.
std::string autofocus_headline(const autofocus_record &record);

// The last line of the text: "end: move to 1002 after 12 of 30 captures
// (focused: a clear answer); confidence 0.71 (...)".
std::string end_line(const autofocus_record &record);

// Whether the run ended on a move (exit status 0) rather than failing.
bool autofocus_moved(const autofocus_record &record);

// The warnings of the run's end, in the tool's form.
std::vector<worded_warning> end_warnings(const autofocus_record &record);

// The text as the run goes: the plan before the first step, then each
// capture with the judgement after it, and each new phase.
autofocus_progress autofocus_text_progress(const autofocus_setup &setup);

// The end line and the picture's name, once the run is over.
void write_autofocus_end(const autofocus_record &record, const picture_outcome &picture);

// The picture of the run (pictures/autofocus_picture.h); nothing when path
// is empty.
picture_outcome draw_autofocus_picture(const std::string &path, const autofocus_setup &setup,
                                       const autofocus_record &record);

// The document: command, mode, command_line, captures, plan (with how its
// settings were chosen), steps (each as the run asked it, what answered it
// and its value), end, picture, status, error.
void write_autofocus_document(const autofocus_setup &setup, const autofocus_record &record,
                              const picture_outcome &picture, int status, const std::string &error);

// A plan the library refused, in words naming the options.
std::string plan_refusal_message(int code, const vornelfocus_autofocus_plan &plan);

} // namespace vftool

#endif
