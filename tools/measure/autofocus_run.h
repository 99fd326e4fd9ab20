// An autofocus run of the library (vornelfocus_autofocus_*), driven as a
// host drives it: ask the next step, take the capture it asks for, feed it,
// until the run answers where to move or that it failed. The captures come
// from a replay (a folder of captures taken at many settings, each asked
// setting answered by the nearest one) or from a command of the user's that
// takes them. Nothing here writes anything.
#ifndef VORNELFOCUS_TOOL_MEASURE_AUTOFOCUS_RUN_H
#define VORNELFOCUS_TOOL_MEASURE_AUTOFOCUS_RUN_H

#include "decode/image48.h"
#include "inputs/capture_list.h"
#include "vornelfocus.h"

#include <functional>
#include <string>
#include <vector>

namespace vftool {

// One capture the run asked for, and what answered it.
struct autofocus_capture {
    vornelfocus_autofocus_step asked{}; // the step as vornelfocus_autofocus_next gave it
    std::string file;                   // the file that answered it
    int file_setting = 0;               // that file's own setting (a replay's nearest capture)
    bool scaled = false;                // replay: samples scaled to the asked exposure
    bool at_file_setting = false;       // fed at file_setting (a capture saved by hand and
                                        // named with its setting), not at the asked one
    bool fed = false;                   // the run measured it: value holds its answer
    int value = 0;
    std::string error; // why it could not be had or measured; one line
};

// The run from its plan to its end.
struct autofocus_record {
    vornelfocus_autofocus_plan plan{};
    int refusal = 0; // vornelfocus_autofocus_begin's code when it refused the plan
    std::vector<autofocus_capture> captures;
    // The step that ended the run (VORNELFOCUS_AUTOFOCUS_MOVE or _FAILED);
    // action 0 when the tool stopped it (error says why).
    vornelfocus_autofocus_step end{};
    vornelfocus_sweep_report report{}; // the run's judgement at its end
    std::string error;
};

// Takes the capture the step asks for: true with *image and the capture's
// file, file_setting and scaled set; false with its error set.
using capture_taker = std::function<bool(const vornelfocus_autofocus_step &step,
                                         autofocus_capture *capture, image48 *image)>;

// The capture in the file at path read and decoded; false with *error the
// cause (a file still being written among them), without the path.
bool decode_capture_file(const std::string &path, image48 *image, std::string *error);

// The capture nearest to setting among captures (in setting order, not
// empty); of two as near, the lower.
const listed_capture &nearest_capture(const std::vector<listed_capture> &captures, int setting);

// A replay: each asked setting answered by the nearest of captures (in
// setting order), read by the tool's decoders; an exposure other than the
// first one's (1000 per mille) is stood in for by scaling the samples,
// clipped at 65535.
capture_taker replay_taker(const std::vector<listed_capture> &captures);

// The user's command: words, then the setting, the exposure per mille and
// a path in folder, for each capture; the file it writes there is read by
// the tool's decoders (TIFF or PNG, told apart by its bytes) and removed.
capture_taker command_taker(const std::vector<std::string> &words, const std::string &folder);

// The path the command is given for the n-th capture (from 1).
std::string command_capture_path(const std::string &folder, std::size_t n);

// Told as the run goes: the record so far and the step the run has just
// asked for (not yet in record.captures), or null when the tool stopped the
// run after the last capture (its error set).
using autofocus_progress =
    std::function<void(const autofocus_record &record, const vornelfocus_autofocus_step *step)>;

// Runs the plan to its end.
autofocus_record run_autofocus(const vornelfocus_autofocus_plan &plan, const capture_taker &take,
                               const autofocus_progress &progress = {});

} // namespace vftool

#endif
