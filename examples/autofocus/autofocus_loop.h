/*
 * A closed-loop autofocus on the library's report functions: five captures
 * over the range the host expects the focus in, then what the sweep's
 * verdict says (extend toward the peak, widen, refine around the best
 * setting at half the step) until the verdict is clear or the budget of
 * captures is spent; then the motor goes to the best setting, or the loop
 * reports why it could not focus and leaves the motor where it is.
 *
 * The host supplies its camera as a record of two functions: capture at a
 * setting, and move to a setting. The library itself takes no callback:
 * the loop calls the camera, measures each capture with cal_fpal_report and
 * judges the sweep so far with cal_f_peak_report.
 */
#ifndef VORNELFOCUS_AUTOFOCUS_LOOP_H
#define VORNELFOCUS_AUTOFOCUS_LOOP_H

#include "vornelfocus.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The most captures one run keeps. */
#define AUTOFOCUS_MOST_CAPTURES 32

typedef struct autofocus_camera {
    void *context; /* handed to both functions */
    /* The capture at setting, as a 48-bit image that stays valid until the
     * next call; null when the camera could not capture. */
    const vornelfocus_image_header *(*capture)(void *context, int setting);
    /* Moves the motor to setting; 0 when it did. */
    int (*move)(void *context, int setting);
} autofocus_camera;

typedef struct autofocus_plan {
    int first, last;     /* the first sweep: five captures from first to last */
    int lowest, highest; /* the settings the motor can reach */
    int budget;          /* captures at most, 5 to AUTOFOCUS_MOST_CAPTURES */
    int span_level;      /* cal_fpal's span */
} autofocus_plan;

/* How a run ended. */
#define AUTOFOCUS_FOCUSED 0      /* the motor is at setting */
#define AUTOFOCUS_FAILED 1       /* the verdict failed: nothing moved */
#define AUTOFOCUS_BUDGET_SPENT 2 /* no clear verdict within the budget: nothing moved */
#define AUTOFOCUS_OUT_OF_REACH 3 /* the next step lies beyond the motor's range: nothing moved */
#define AUTOFOCUS_CAMERA_ERROR 4 /* a capture or the move failed */

typedef struct autofocus_result {
    int status;              /* AUTOFOCUS_ */
    int setting;             /* where the motor went (FOCUSED), else the best setting seen */
    int captures;            /* captures spent */
    int sweeps;              /* judgements made */
    int verdict;             /* of the last judgement: VORNELFOCUS_VERDICT_ */
    unsigned int cause;      /* its cause: a VORNELFOCUS_WARN_ bit */
    int next_step;           /* its next step: VORNELFOCUS_NEXT_ (what the host should change) */
    int confidence_permille; /* its confidence */
} autofocus_result;

/* Runs the loop; answers result->status. */
int autofocus(const autofocus_camera *camera, const autofocus_plan *plan, autofocus_result *result);

#ifdef __cplusplus
}
#endif

#endif
