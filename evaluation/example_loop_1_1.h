// The closed-loop autofocus that the project's examples shipped with 1.1,
// kept here as the yardstick the library's own run must not fall behind:
// five captures over the range the host expects the focus in, then what
// the sweep's verdict says (extend toward the peak, widen, refine around
// the best setting at half the step) until the verdict is clear or the
// budget of captures is spent; then the motor goes to the best setting, or
// the loop reports why it could not focus and leaves the motor where it is.
//
// The camera is a record of two functions: capture at a setting, and move
// to a setting. Each capture is measured by cal_fpal_report and the sweep
// so far judged by cal_f_peak_report.
#ifndef VORNELFOCUS_EVALUATION_EXAMPLE_LOOP_1_1_H
#define VORNELFOCUS_EVALUATION_EXAMPLE_LOOP_1_1_H

#include "vornelfocus.h"

namespace vfeval {

// The most captures one run keeps.
constexpr int example_most_captures = 32;

struct example_camera {
    void *context; // handed to both functions
    // The capture at setting, as a 48-bit image that stays valid until the
    // next call; null when the camera could not capture.
    const vornelfocus_image_header *(*capture)(void *context, int setting);
    // Moves the motor to setting; 0 when it did.
    int (*move)(void *context, int setting);
};

struct example_plan {
    int first, last;     // the first sweep: five captures from first to last
    int lowest, highest; // the settings the motor can reach
    int budget;          // captures at most, 5 to example_most_captures
    int span_level;      // cal_fpal's span
};

// How a run ended.
enum example_status {
    example_focused = 0,      // the motor is at setting
    example_failed = 1,       // the verdict failed: nothing moved
    example_budget_spent = 2, // no clear verdict within the budget: nothing moved
    example_out_of_reach = 3, // the next step lies beyond the motor's range: nothing moved
    example_camera_error = 4, // a capture or the move failed
};

struct example_result {
    int status;              // example_status
    int setting;             // where the motor went (focused), else the best setting seen
    int captures;            // captures spent
    int sweeps;              // judgements made
    int verdict;             // of the last judgement: VORNELFOCUS_VERDICT_
    unsigned int cause;      // its cause: a VORNELFOCUS_WARN_ bit
    int next_step;           // its next step: VORNELFOCUS_NEXT_ (what the host should change)
    int confidence_permille; // its confidence
};

// Runs the loop; answers result->status.
int example_autofocus(const example_camera *camera, const example_plan *plan,
                      example_result *result);

} // namespace vfeval

#endif
